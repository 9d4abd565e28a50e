/*
 * Collects the units and items that a package defines in its own TOML files, each with its path
 * and line. units() and items() hand a folder prefix, a reader and a list member to located(),
 * which walks the loaded files in path order and sends problems to the report. The readers go
 * through list_file(), which parses one text and calls unit_spec() or item_spec() for the entries
 * of its single list. An error inside a file costs that file's entries, and the walk goes on with
 * the next.
 */
#include "pack/load/content.h"

#include <toml++/toml.h>

#include <array>

#include "pack/aliases/refs.h"
#include "pack/load/load.h"

namespace pack::content {

namespace {

using Number = std::optional<std::int32_t> UnitSpec::*;

// The index of a key is what unit_spec() switches on: 0 to 3 are handled by name, and 4 to 18 are
// numbers found through UNIT_NUMBERS at index - 4. A new number key must go into both tables at
// matching places, and a new text key before `cost` would shift that offset.
constexpr std::array<toml::Key, 19> UNIT_KEYS = {{
    {"id", true},     {"base", true},   {"name", true},    {"description"},       {"cost"},
    {"hits"},         {"attack_blow"},  {"attack_shot"},   {"magic_power"},       {"defence_blow"},
    {"defence_shot"}, {"protect_life"}, {"protect_death"}, {"protect_elemental"}, {"initiative"},
    {"manevres"},     {"regen"},        {"vampirism"},     {"evasion"},
}};
// The number keys of a unit, from `cost` on.
constexpr std::array<Number, 15> UNIT_NUMBERS = {
    &UnitSpec::cost,          &UnitSpec::hits,
    &UnitSpec::attack_blow,   &UnitSpec::attack_shot,
    &UnitSpec::magic_power,   &UnitSpec::defence_blow,
    &UnitSpec::defence_shot,  &UnitSpec::protect_life,
    &UnitSpec::protect_death, &UnitSpec::protect_elemental,
    &UnitSpec::initiative,    &UnitSpec::manevres,
    &UnitSpec::regen,         &UnitSpec::vampirism,
    &UnitSpec::evasion,
};
// The first four places agree with UNIT_KEYS; index 4, `cost`, is the one number and falls to the
// default case of item_spec().
constexpr std::array<toml::Key, 5> ITEM_KEYS = {
    {{"id", true}, {"base", true}, {"name", true}, {"description"}, {"cost"}}};
// Neither list key is marked as required, unlike `id`, `base` and `name` above, so a file without
// its list gives no entries and no error.
constexpr std::array<toml::Key, 1> UNIT_FILE_KEYS = {{{"unit"}}};
constexpr std::array<toml::Key, 1> ITEM_FILE_KEYS = {{{"item"}}};

// Moves a read value into its field, or passes the error on and leaves the field alone. `T` may be
// a plain type or an optional, which becomes engaged by the assignment.
template <class T, class R>
toml::Read<void> set(T& into, R read) {
    if (!read) return base::err(std::move(read.error()));
    into = std::move(*read);
    return {};
}

// `base`: a string that parses as a reference; a refusal is placed at it.
toml::Read<void> set_base(const toml::Doc& doc, const ::toml::node& v, refs::Ref& into) {
    auto s = doc.string(v);
    if (!s) return base::err(std::move(s.error()));
    auto ref = de_ref(*s);
    // de_ref() returns a bare text without a position, so the node is added here to let the report
    // point at the right place in the file.
    if (!ref) return base::err(doc.error(v, std::move(ref.error())));
    into = std::move(*ref);
    return {};
}

// Numbers that are not given stay empty, which keeps them apart from a written 0: `cost = 0` sets
// cost to 0, while no `cost` key leaves it without a value.
toml::Read<UnitSpec> unit_spec(const toml::Doc& doc, const ::toml::node& node) {
    UnitSpec u;
    auto r = doc.record(node, "struct UnitSpec", UNIT_KEYS,
                        [&](std::size_t i, const ::toml::node& v) -> toml::Read<void> {
                            switch (i) {
                                case 0:
                                    return set(u.id, doc.string(v));
                                case 1:
                                    return set_base(doc, v, u.base);
                                case 2:
                                    return set(u.name, doc.string(v));
                                case 3:
                                    return set(u.description, doc.string(v));
                                default:
                                    // `cost` arrives as 4 and lands on slot 0, `evasion` as 18 and
                                    // lands on slot 14, the last of the 15.
                                    return set(u.*UNIT_NUMBERS[i - 4], doc.i32(v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return u;
}

toml::Read<ItemSpec> item_spec(const toml::Doc& doc, const ::toml::node& node) {
    ItemSpec it;
    auto r = doc.record(node, "struct ItemSpec", ITEM_KEYS,
                        [&](std::size_t i, const ::toml::node& v) -> toml::Read<void> {
                            switch (i) {
                                case 0:
                                    return set(it.id, doc.string(v));
                                case 1:
                                    return set_base(doc, v, it.base);
                                case 2:
                                    return set(it.name, doc.string(v));
                                case 3:
                                    return set(it.description, doc.string(v));
                                default:
                                    return set(it.cost, doc.i32(v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return it;
}

// A file of one key, `key`, holding a list of entries read by `entry`.
template <class Spec, class Entry, std::size_t N>
toml::Read<std::vector<toml::Spanned<Spec>>> list_file(std::string_view text, std::string_view name,
                                                       const std::array<toml::Key, N>& keys,
                                                       Entry entry) {
    auto doc = toml::Doc::parse(text);
    if (!doc) return base::err(std::move(doc.error()));
    std::vector<toml::Spanned<Spec>> out;
    // The key index is ignored because the table passed in has a single key; with a second one,
    // both lists would end up in `out`.
    auto r = doc->record(
        doc->root(), name, keys, [&](std::size_t, const ::toml::node& list) -> toml::Read<void> {
            return doc->array(list, [&](const ::toml::node& e) -> toml::Read<void> {
                auto spec = entry(*doc, e);
                if (!spec) return base::err(std::move(spec.error()));
                // The span is stored with the entry because `doc` is gone once this function
                // returns, and located() still needs the start of the table to work out a line.
                out.push_back({std::move(*spec), doc->span(e)});
                return {};
            });
        });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

template <class Spec, class File, class Reader>
std::vector<load::Located<Spec>> located(const files::Files& files, diag::Report& report,
                                         std::string_view prefix, Reader read,
                                         std::vector<toml::Spanned<Spec>> File::*list) {
    std::vector<load::Located<Spec>> out;
    for (const auto& [path, bytes] : files.entries) {
        // The prefix ends in a slash, so "units/a/b.toml" is taken and "units_old/a.toml" is not.
        if (path.size() < prefix.size() || !path.starts_with(prefix)) continue;
        // Tested before the extension, otherwise game files would draw the warning below.
        if (load::is_game_file(path)) continue;
        if (!path.ends_with(".toml")) {
            report.push(diag::Severity::Warning, path, std::nullopt,
                        "not read: units and items are .toml files");
            continue;
        }
        const auto text = load::text_of(files, path, report);
        if (!text) continue;
        auto file = read(*text);
        if (!file) {
            load::report_unread(report, path, *text, file.error());
            continue;
        }
        // `list` selects the vector of UnitFile or ItemFile. The entries are moved out, as `file`
        // is dropped after this loop; the line is counted in the same text the reader parsed, so
        // the offsets match.
        for (auto& e : (*file).*list)
            out.push_back(
                load::Located<Spec>{path, std::move(e.value), load::line_of(*text, e.span.begin)});
    }
    return out;
}

}  // namespace

base::Result<refs::Ref, std::string> de_ref(std::string_view text) {
    return refs::parse(text);
}

// Wraps the list in the named type whose member units() passes to located().
toml::Read<UnitFile> read_units(std::string_view text) {
    return toml::guarded<UnitFile>([&]() -> toml::Read<UnitFile> {
        auto list = list_file<UnitSpec>(text, "struct UnitFile", UNIT_FILE_KEYS, unit_spec);
        if (!list) return base::err(std::move(list.error()));
        return UnitFile{std::move(*list)};
    });
}

toml::Read<ItemFile> read_items(std::string_view text) {
    return toml::guarded<ItemFile>([&]() -> toml::Read<ItemFile> {
        auto list = list_file<ItemSpec>(text, "struct ItemFile", ITEM_FILE_KEYS, item_spec);
        if (!list) return base::err(std::move(list.error()));
        return ItemFile{std::move(*list)};
    });
}

// The template ties the spec, the reader and the list member together by type, but the folder
// prefix is a plain string that nothing checks. Ids are not compared and bases are parsed but not
// looked up, so two entries with the same id are both returned.
std::vector<load::Located<UnitSpec>> units(const files::Files& files, diag::Report& report) {
    return located<UnitSpec>(files, report, "units/", read_units, &UnitFile::unit);
}

std::vector<load::Located<ItemSpec>> items(const files::Files& files, diag::Report& report) {
    return located<ItemSpec>(files, report, "items/", read_items, &ItemFile::item);
}

}  // namespace pack::content
