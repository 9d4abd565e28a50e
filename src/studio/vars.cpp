/*
 * Looks up and renames story variables on two levels. Finding uses walks the loaded package's
 * typed triggers and dialogs, while renaming works on the TOML text of the story files. The rename
 * plan checks both names against the package, then has each story file's text parsed for byte
 * ranges and spliced, so bytes outside those ranges stay as they were. The row functions at the
 * end make the same change in a TOML tree instead of in text.
 */
#include "studio/vars.h"

#include <algorithm>

#include "pack/load/package.h"
#include "pack/triggers/read.h"

namespace studio::vars {

namespace {

namespace pt = pack::triggers;

// The keys of a row whose string value names a variable. The text rename and the tree rename both
// loop over this list, so a key added here reaches both.
constexpr std::string_view ROW_KEYS[] = {"var", "set", "add", "random_var"};

std::string in_ticks(std::string_view s) {
    return "`" + std::string(s) + "`";
}

bool reads(const std::vector<pt::Cond>& conds, std::string_view name) {
    return std::any_of(conds.begin(), conds.end(), [&](const pt::Cond& c) {
        const auto* v = std::get_if<pt::cond::Var>(&c);
        return v && v->name == name;
    });
}

bool writes(const std::vector<pt::Action>& actions, std::string_view name) {
    return std::any_of(actions.begin(), actions.end(), [&](const pt::Action& a) {
        if (const auto* s = std::get_if<pt::action::Set>(&a)) return s->var == name;
        if (const auto* s = std::get_if<pt::action::Add>(&a)) return s->var == name;
        if (const auto* s = std::get_if<pt::action::RandomVar>(&a)) return s->var == name;
        return false;
    });
}

// Compares the decoded text, so "hp" and 'hp' in a file both match the name hp.
bool is_old_string(const toml::Value& v, std::string_view old_name) {
    return v.type == toml::Value::Type::String && v.string == old_name;
}

// The byte ranges of a row's values to rewrite.
void row_spans(const toml::Value& row, std::string_view old_name, std::vector<toml::Range>& out) {
    // Anything but an inline table is passed over silently, so callers may hand in array elements
    // of whatever type.
    if (row.type != toml::Value::Type::InlineTable || !row.table) return;
    for (const std::string_view key : ROW_KEYS) {
        const toml::Item* item = (*row.table)->get(key);
        // Without a span there are no bytes to cut, so such a value is left out.
        if (item && item->is_value() && is_old_string(item->kv.value, old_name) &&
            item->kv.value.span)
            out.push_back(*item->kv.value.span);
    }
}

// Takes the result of a table lookup directly: a missing key, a header table or a value that is no
// array adds nothing.
void rows_spans(const toml::Item* item, std::string_view old_name, std::vector<toml::Range>& out) {
    if (!item || !item->is_value() || !item->kv.value.is_array()) return;
    for (const toml::Value& row : item->kv.value.items) row_spans(row, old_name, out);
}

const toml::Item* table_key(const toml::Table& t, std::string_view key) {
    return t.get(key);
}

}  // namespace

std::vector<VarUse> variable_uses(const pack::load::Package& package, std::string_view name) {
    std::vector<VarUse> uses;
    for (const auto& v : package.vars)
        if (v.value.name == name)
            uses.push_back({v.file, "the variable's declaration", holder::Declaration{}, v.line,
                            UseRole::Declared});
    for (const auto& t : package.triggers) {
        std::string place = "trigger " + in_ticks(t.value.id);
        if (t.value.map) place += " (map " + in_ticks(*t.value.map) + ")";
        const auto add = [&](UseRole role) {
            uses.push_back({t.file, place, holder::Trigger{t.value.id}, t.line, role});
        };
        // A trigger that fires on a change of the variable counts as reading it. If its conditions
        // read it too, two equal uses are added, and the last step below drops one.
        if (const auto* e = std::get_if<pt::event::VarChanged>(&t.value.when); e && e->var == name)
            add(UseRole::Read);
        if (reads(t.value.if_, name)) add(UseRole::Read);
        if (writes(t.value.then, name)) add(UseRole::Written);
    }
    for (const auto& d : package.dialogs)
        for (const auto& c : d.value.choice) {
            const std::string place =
                "dialog " + in_ticks(d.value.id) + ", choice " + in_ticks(c.id);
            const auto add = [&](UseRole role) {
                // The choices of one dialog all carry the dialog's line, so only the holder and
                // the place tell them apart.
                uses.push_back({d.file, place, holder::Choice{d.value.id, c.id}, d.line, role});
            };
            if (reads(c.if_, name)) add(UseRole::Read);
            if (writes(c.then, name)) add(UseRole::Written);
        }
    // Equal uses must end up side by side, as unique drops only neighbours. Ties keep the order of
    // the walk, so the uses of one choice stay together although its siblings share file, line and
    // role. A trigger giving Read, Read, Written ends as Read, Written.
    std::stable_sort(uses.begin(), uses.end(), [](const VarUse& a, const VarUse& b) {
        if (a.file != b.file) return a.file < b.file;
        if (a.line != b.line) return a.line < b.line;
        return a.role < b.role;
    });
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    return uses;
}

base::Result<RenamePlan, std::string> rename_plan(const pack::load::Package& package,
                                                  std::string_view old_name,
                                                  std::string_view new_name,
                                                  const TextSource& source) {
    if (!pt::is_name(new_name))
        return base::err(in_ticks(new_name) +
                         " is not a name: use lowercase letters, digits and _ only");
    const auto declared = [&](std::string_view n) {
        return std::any_of(package.vars.begin(), package.vars.end(),
                           [&](const auto& v) { return v.value.name == n; });
    };
    if (!declared(old_name)) return base::err("no variable " + in_ticks(old_name));
    // Must come before the check for a taken name: the old name is declared, so renaming it to
    // itself would otherwise be reported as a clash.
    if (old_name == new_name) return base::err(std::string("the new name is the same"));
    if (declared(new_name))
        return base::err("a variable " + in_ticks(new_name) + " already exists");
    RenamePlan plan;
    for (const auto& [path, bytes] : package.files.entries) {
        const std::string_view p = path;
        if (!(p.starts_with("triggers/") || p.starts_with("dialogs/")) || !p.ends_with(".toml"))
            continue;
        // The text to change comes from the source callback; the package's entries supply only the
        // paths.
        const std::optional<std::string> text = source(path);
        if (!text) continue;
        auto out = rename_in_story(*text, old_name, new_name);
        if (!out) return base::err(out.error());
        // The first star opens the result, the second the optional inside it. A file in which
        // nothing changes gets no entry in the plan.
        if (*out) plan.emplace_back(path, std::move(**out));
    }
    return plan;
}

base::Result<std::optional<std::string>, std::string> rename_in_story(std::string_view text,
                                                                      std::string_view old_name,
                                                                      std::string_view new_name) {
    // The tree serves only to find byte ranges; the new text is cut from the original and never
    // rendered from the tree.
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err(doc.error().message);
    const toml::Table& root = doc->root();
    std::vector<toml::Range> values;
    if (const toml::Item* triggers = table_key(root, "trigger");
        triggers && triggers->is_array_of_tables()) {
        for (const toml::Table& t : triggers->array.tables) {
            // A trigger's event is a single row, whereas its conditions and actions are arrays of
            // rows.
            if (const toml::Item* when = t.get("when"); when && when->is_value())
                row_spans(when->kv.value, old_name, values);
            rows_spans(t.get("if"), old_name, values);
            rows_spans(t.get("then"), old_name, values);
        }
    }
    if (const toml::Item* dialogs = table_key(root, "dialog");
        dialogs && dialogs->is_array_of_tables()) {
        for (const toml::Table& d : dialogs->array.tables) {
            const toml::Item* choices = d.get("choice");
            if (!choices) continue;
            // Choices written as header tables arrive as an array of tables, those written inline
            // as a plain array value, so each form needs its own walk.
            if (choices->is_array_of_tables()) {
                for (const toml::Table& c : choices->array.tables) {
                    rows_spans(c.get("if"), old_name, values);
                    rows_spans(c.get("then"), old_name, values);
                }
            } else if (choices->is_value() && choices->kv.value.is_array()) {
                // Choices written inline, as the example packages write them.
                for (const toml::Value& c : choices->kv.value.items) {
                    if (c.type != toml::Value::Type::InlineTable || !c.table) continue;
                    rows_spans((*c.table)->get("if"), old_name, values);
                    rows_spans((*c.table)->get("then"), old_name, values);
                }
            }
        }
    }
    // (range, replacement), in text order.
    std::vector<std::pair<toml::Range, std::string>> cuts;
    // A value's range takes in its quotes, so the replacement brings its own: 'hp' renamed to mana
    // becomes "mana".
    for (const toml::Range& r : values) cuts.emplace_back(r, toml::quote(new_name));
    const toml::Item* vars = table_key(root, "vars");
    const toml::Table* declared = nullptr;
    if (vars && vars->is_table()) declared = &*vars->table;
    // The variables may stand in a table or in an inline table; both lead to the same key lookup
    // below.
    if (vars && vars->is_value() && vars->kv.value.type == toml::Value::Type::InlineTable &&
        vars->kv.value.table)
        declared = &**vars->kv.value.table;
    if (declared) {
        const toml::Item* key = declared->get(old_name);
        if (key && key->is_value() && key->kv.key_span) {
            // A dotted key's span holds its earlier parts: the name is the
            // last occurrence within it (inside quotes when it is quoted).
            const toml::Range span = *key->kv.key_span;
            // Searching from the end matters when an earlier part contains the name. For the key
            // vars.var starting at byte 10 and the name var, the search gives 5 and the cut is
            // [15, 18); a search from the front would hit the table's own name.
            const std::size_t at = text.substr(span.start, span.end - span.start).rfind(old_name);
            if (at != std::string_view::npos)
                cuts.emplace_back(toml::Range{span.start + at, span.start + at + old_name.size()},
                                  std::string(new_name));
        }
    }
    if (cuts.empty()) return std::optional<std::string>();
    // The declaration was added last but may stand first in the text. The loop below only moves
    // forward, and a range starting before the copied part would make the unsigned subtraction
    // wrap.
    std::sort(cuts.begin(), cuts.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    std::string out;
    out.reserve(text.size() + cuts.size() * new_name.size());
    std::size_t at = 0;
    for (const auto& [range, with] : cuts) {
        // Copies the untouched bytes up to the cut, then steps over the old ones. In { var = "hp"
        // } the range is [8, 12): eight bytes are copied, the new quoted name follows, and copying
        // resumes at byte 12.
        out.append(text.substr(at, range.start - at));
        out += with;
        at = range.end;
    }
    out.append(text.substr(at));
    return std::optional<std::string>(std::move(out));
}

// The flag is only ever set, never cleared, so one flag started at false can collect the outcome
// of many rows.
void rename_row(toml::Value& row, std::string_view old_name, std::string_view new_name,
                bool& changed) {
    if (row.type != toml::Value::Type::InlineTable || !row.table) return;
    for (const std::string_view key : ROW_KEYS) {
        toml::Item* item = (*row.table)->get(key);
        if (!item || !item->is_value() || !is_old_string(item->kv.value, old_name)) continue;
        // A fresh value carries no remembered source text. Changing only the string in place would
        // leave the old spelling in repr, which is what rendering uses. Prefix and suffix are
        // copied over to keep the spacing and comments around it.
        toml::Value renamed = toml::Value::of_string(std::string(new_name));
        renamed.prefix = item->kv.value.prefix;
        renamed.suffix = item->kv.value.suffix;
        item->kv.value = std::move(renamed);
        changed = true;
    }
}

void rename_rows(toml::Value& rows, std::string_view old_name, std::string_view new_name,
                 bool& changed) {
    if (!rows.is_array()) return;
    for (toml::Value& row : rows.items) rename_row(row, old_name, new_name, changed);
}

// Only describes the change: one hop to the vars table, the name as key, and the integer 0.
// Nothing is applied here.
doc::DocEdit declare_edit(std::string_view name) {
    return doc::Set{
        {doc::Hop{"vars", doc::EntryPick::none()}}, std::string(name), toml::Value::of_integer(0)};
}

}  // namespace studio::vars
