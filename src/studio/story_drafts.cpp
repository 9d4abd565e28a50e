/*
 * Turns one trigger or dialog of a TOML text into a plain draft, and turns form changes into edit
 * values. Reading parses the text afresh, finds the entry by its id and collects its rows. The
 * edit builders work without the text: they address an entry by id and return the edit for the
 * caller to apply. Rows pass through one helper that strips their old spacing before they are
 * placed anywhere new.
 */
#include "studio/story_drafts.h"

#include <algorithm>

#include "studio/edit.h"

namespace studio::story {

namespace {

// Null covers a missing key as well as a key that holds a table or an array of tables, so callers
// handle both as absent.
const toml::Value* value_at(const toml::Table& table, std::string_view key) {
    const toml::Item* item = table.get(key);
    if (!item || !item->is_value()) return nullptr;
    return &item->kv.value;
}

// The inline tables of the array under `key`, other elements skipped.
std::vector<Row> rows_at(const toml::Table& table, std::string_view key) {
    std::vector<Row> rows;
    const toml::Value* v = value_at(table, key);
    if (!v || !v->is_array()) return rows;
    for (const toml::Value& item : v->items)
        if (item.type == toml::Value::Type::InlineTable && item.table) rows.push_back(item);
    return rows;
}

// Counts the newlines before the table's start: in "a = 1\n[[trigger]]" the table starts at offset
// 6, one newline precedes it, and the result is 2. A table without a span gives 1.
std::size_t line_of(std::string_view text, const toml::Table& table) {
    if (!table.span) return 1;
    // The clamp keeps the iterator below within the text, since stepping past its end would be
    // undefined.
    const std::size_t at = std::min(table.span->start, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

doc::Path trigger_path(std::string_view id) {
    return {doc::entry_id("trigger", std::string(id))};
}

doc::Path dialog_path(std::string_view id) {
    return {doc::entry_id("dialog", std::string(id))};
}

toml::Value text_value(std::string_view s) {
    return toml::Value::of_string(std::string(s));
}

// A row as a new array element: without the spacing it stood in.
Row bare_row(Row row) {
    // The spacing belonged to the row's former place, such as after `when =`, and would otherwise
    // be carried into the new array or key.
    row.prefix.reset();
    row.suffix.reset();
    return row;
}

toml::Value rows_value(const std::vector<Row>& rows) {
    std::vector<toml::Value> items;
    items.reserve(rows.size());
    for (const Row& r : rows) items.push_back(bare_row(r));
    return edit::array_value(std::move(items), rows.size() >= 2);
}

}  // namespace

const std::string& Step::path() const {
    // Both alternatives have a `path`, so one generic lambda serves them. Its spelled-out return
    // type matters: a deduced one would return a copy, and the caller's reference would dangle.
    return std::visit([](const auto& s) -> const std::string& { return s.path; }, change);
}

// With duplicate ids the first entry wins. An entry without a text `id` matches nothing, not even
// an empty `id`, because an empty optional never equals a string. The result points into `table`
// and must not outlive it.
const toml::Table* find_entry(const toml::Table& table, std::string_view key, std::string_view id) {
    const toml::Item* item = table.get(key);
    if (!item || !item->is_array_of_tables()) return nullptr;
    for (const toml::Table& entry : item->array.tables)
        if (text_in(entry, "id") == id) return &entry;
    return nullptr;
}

// None when the text does not parse, the id is not found, or `when` is not an inline table. The
// remaining keys are lenient: a missing or mistyped one leaves its field empty.
std::optional<TriggerDraft> trigger_draft(std::string_view text, std::string_view id) {
    auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    const toml::Table* t = find_entry(doc->root(), "trigger", id);
    if (!t) return std::nullopt;
    const toml::Value* when = value_at(*t, "when");
    if (!when || when->type != toml::Value::Type::InlineTable || !when->table) return std::nullopt;
    TriggerDraft d;
    d.id = std::string(id);
    d.map = text_in(*t, "map");
    d.when = *when;
    d.if_rows = rows_at(*t, "if");
    d.then_rows = rows_at(*t, "then");
    // A value of another type, such as `once = 1`, leaves the field unset, just as a missing key
    // does.
    if (const toml::Value* once = value_at(*t, "once");
        once && once->type == toml::Value::Type::Boolean)
        d.once = once->boolean;
    if (const toml::Value* chance = value_at(*t, "chance");
        chance && chance->type == toml::Value::Type::Integer)
        d.chance = chance->integer;
    d.line = line_of(text, *t);
    return d;
}

// Only unparsable text or an unknown id gives none. A missing title or text becomes "", which the
// draft cannot tell from a written empty string, while a missing speaker stays unset.
std::optional<DialogDraft> dialog_draft(std::string_view text, std::string_view id) {
    auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    const toml::Table* t = find_entry(doc->root(), "dialog", id);
    if (!t) return std::nullopt;
    DialogDraft d;
    d.id = std::string(id);
    d.title = text_in(*t, "title").value_or("");
    d.text = text_in(*t, "text").value_or("");
    d.speaker = text_in(*t, "speaker");
    const auto add = [&](const toml::Table& c) {
        ChoiceDraft cd;
        // A choice without an id is still kept, with "" in its place.
        cd.id = text_in(c, "id").value_or("");
        cd.text = text_in(c, "text").value_or("");
        cd.if_rows = rows_at(c, "if");
        cd.then_rows = rows_at(c, "then");
        d.choices.push_back(std::move(cd));
    };
    // `[[dialog.choice]]` sections, or `choice = [{ … }]`.
    if (const toml::Item* choices = t->get("choice"); choices && choices->is_array_of_tables()) {
        for (const toml::Table& c : choices->array.tables) add(c);
    } else if (const toml::Value* inline_choices = value_at(*t, "choice");
               inline_choices && inline_choices->is_array()) {
        for (const toml::Value& c : inline_choices->items)
            if (c.type == toml::Value::Type::InlineTable && c.table) add(**c.table);
    }
    d.line = line_of(text, *t);
    return d;
}

doc::DocEdit set_when(std::string_view trigger, const Row& event) {
    return doc::Set{trigger_path(trigger), "when", bare_row(event)};
}

std::vector<doc::DocEdit> set_trigger_list(std::string_view trigger, std::string_view key,
                                           const std::vector<Row>& rows, bool remove_when_empty) {
    return list_edit(trigger_path(trigger), key, rows, remove_when_empty);
}

std::vector<doc::DocEdit> list_edit(const doc::Path& path, std::string_view key,
                                    const std::vector<Row>& rows, bool remove_when_empty) {
    // The whole array is replaced by one edit, so `rows` must hold the full list and not just the
    // changed rows.
    if (!rows.empty()) return {doc::Set{path, std::string(key), rows_value(rows)}};
    if (remove_when_empty) return {doc::Remove{path, std::string(key)}};
    // An empty result means no change, so a list already in the file stays there.
    return {};
}

doc::DocEdit set_dialog_key(std::string_view dialog, std::string_view key,
                            std::optional<toml::Value> value) {
    // Only an absent value removes the key; an empty text is still a value and gets written.
    if (!value) return doc::Remove{dialog_path(dialog), std::string(key)};
    return doc::Set{dialog_path(dialog), std::string(key), std::move(*value)};
}

doc::DocEdit drop_choice(std::string_view dialog, std::string_view choice) {
    return doc::Delete{dialog_path(dialog), "choice", doc::EntryPick::with_id(std::string(choice))};
}

doc::DocEdit new_trigger(std::string_view id, std::string_view map, const Row& event,
                         const std::vector<Row>& actions) {
    // The empty path appends at the top level of the file, whereas a new choice is appended under
    // its dialog's path.
    doc::Append a{{}, "trigger", {}};
    a.fields.emplace_back("id", text_value(id));
    a.fields.emplace_back("map", text_value(map));
    a.fields.emplace_back("when", bare_row(event));
    // Without actions the key is left out instead of being written as an empty array.
    if (!actions.empty()) a.fields.emplace_back("then", rows_value(actions));
    return a;
}

doc::DocEdit new_dialog(std::string_view id, std::string_view title_key,
                        std::string_view text_key) {
    doc::Append a{{}, "dialog", {}};
    a.fields.emplace_back("id", text_value(id));
    a.fields.emplace_back("title", text_value(title_key));
    a.fields.emplace_back("text", text_value(text_key));
    return a;
}

doc::DocEdit add_choice(std::string_view dialog, std::string_view choice,
                        std::string_view text_key) {
    doc::Append a{dialog_path(dialog), "choice", {}};
    a.fields.emplace_back("id", text_value(choice));
    a.fields.emplace_back("text", text_value(text_key));
    return a;
}

}  // namespace studio::story
