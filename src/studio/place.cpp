/*
 * Builds the TOML table of a new map entry and applies it to the map's file through the workspace.
 * The ids already in use are read first, a building or army gets a free one, and the table is
 * written around it. The entry and its name texts then go in as one group, which is cancelled at
 * the first failed step and gets its label only at the end.
 */
#include "studio/place.h"

#include <algorithm>
#include <vector>

#include "runtime/i18n.h"
#include "studio/edit.h"
#include "studio/texts.h"
#include "studio/toml/toml.h"
#include "studio/workspace.h"

namespace studio::place {

namespace {

// Quoting is left to the TOML value writer, so that the escapes are not handled a second time
// here.
std::string q(std::string_view text) {
    return toml::Value::of_string(std::string(text)).text();
}

// The variant's position decides the kind: a Building at index 0 gives 1, an Army at index 1 gives
// 2. The alternatives of NewEntry must stay in the order of edit::Kind's values, or entries land
// under the wrong kind.
edit::Kind kind_of(const NewEntry& entry) {
    return static_cast<edit::Kind>(entry.index() + 1);
}

std::string cell_line(std::uint32_t x, std::uint32_t y) {
    return "cell = [" + std::to_string(x) + ", " + std::to_string(y) + "]\n";
}

// Both the entry's name line and the language files take their key from here; the two must be
// equal for the name to be found.
std::string name_key(std::string_view map_id, edit::Kind kind, std::string_view id) {
    return std::string(map_id) + "." + std::string(edit::table_name(kind)) + "." + std::string(id) +
           ".name";
}

// Strips every leading "texts/" and every trailing ".toml".
std::string lang_of(std::string_view path) {
    while (path.starts_with("texts/")) path.remove_prefix(6);
    while (path.ends_with(".toml")) path.remove_suffix(5);
    return std::string(path);
}

}  // namespace

// Gaps are filled: with "army_1" and "army_3" taken, the base "army" gives "army_2". The set is
// finite, so the loop ends.
std::string unique_id(std::string_view base, const std::set<std::string>& taken) {
    for (std::uint64_t n = 1;; ++n) {
        std::string id = std::string(base) + "_" + std::to_string(n);
        if (!taken.contains(id)) return id;
    }
}

std::string fragment(std::string_view map_id, const NewEntry& entry,
                     const std::optional<std::string>& id) {
    const std::string the_id = id.value_or(std::string());
    const edit::Kind kind = kind_of(entry);
    if (const auto* b = std::get_if<Building>(&entry))
        return "[[building]]\nid = " + q(the_id) + "\ntype = " + q(b->type) +
               "\nname = " + q(name_key(map_id, kind, the_id)) + "\n" + cell_line(b->x, b->y) +
               "faction = \"neighbour\"\n";
    if (const auto* a = std::get_if<Army>(&entry))
        return "[[army]]\nid = " + q(the_id) + "\nname = " + q(name_key(map_id, kind, the_id)) +
               "\n" + cell_line(a->x, a->y) + "faction = \"neighbour\"\nmodel = " + q(a->model) +
               "\ntroops = [{ unit = \"ka:militiaman\", level = 1, count = 3 }]\n";
    // Points and objects are written without id or name, so the_id is not used from here on.
    if (const auto* p = std::get_if<Point>(&entry))
        return "[[point]]\n" + cell_line(p->x, p->y) + "radius = 3\nactive = true\n";
    const auto& o = std::get<Object>(entry);
    return "[[object]]\nkind = " + q(o.kind) + "\n" + cell_line(o.x, o.y);
}

base::Result<std::optional<std::string>, std::string> place(Workspace& ws,
                                                            const std::string& map_id,
                                                            const NewEntry& entry) {
    const std::string file = "maps/" + map_id + "/map.toml";
    // The spans read the current text: a read or parse error changes nothing.
    const auto spans = ws.spans(file);
    if (!spans) return base::err(spans.error());
    const edit::Kind kind = kind_of(entry);
    std::set<std::string> taken;
    // Only ids of the same kind count: a building and an army may share one.
    for (const edit::Span& s : *spans)
        if (s.locator.kind == kind && s.locator.id) taken.insert(*s.locator.id);
    std::optional<std::string> id;
    if (const auto* b = std::get_if<Building>(&entry)) id = unique_id(b->type, taken);
    if (std::holds_alternative<Army>(entry)) id = unique_id("army", taken);
    const std::string text = fragment(map_id, entry, id);
    const std::string label =
        "add " + std::string(edit::table_name(kind)) + " " + id.value_or(std::string());

    // The group opens after the last plain error return; from here on each failure must go through
    // fail, which cancels it.
    ws.begin_group();
    const auto fail =
        [&](std::string error) -> base::Result<std::optional<std::string>, std::string> {
        ws.cancel_group();
        return base::err(std::move(error));
    };
    if (auto r = ws.apply(edit::Edit(edit::Add{edit::Locator{file, kind, id, 0}, text})); !r)
        return fail(r.error());
    // Points and objects have no id and so need no name text.
    if (id) {
        const std::string key = name_key(map_id, kind, *id);
        std::vector<std::string> langs;
        for (const std::string& e : ws.entries)
            if (e.starts_with("texts/") && e.ends_with(".toml")) langs.push_back(e);
        const std::string code(i18n::lang().code());
        const std::string own = "texts/" + code + ".toml";
        // Every language file names the entry: one without the name would
        // be reported as lacking its text at once.
        if (langs.empty()) {
            // With no language file at all, one is made for the studio's current language, already
            // holding the key that is filled in below.
            if (auto r = ws.create_text_file(own, texts::empty_file({key}), "add texts"); !r)
                return fail(r.error());
            langs.push_back(own);
        }
        std::vector<std::pair<std::string, std::vector<doc::DocEdit>>> names;
        for (const std::string& target : langs) {
            // The id serves as the first name in each language; lang_of turns "texts/en.toml" into
            // "en".
            auto [path, doc_edit] = texts::set_cell(lang_of(target), key, *id);
            names.push_back({std::move(path), {std::move(doc_edit)}});
        }
        if (auto r = ws.apply_docs("add name", names); !r) return fail(r.error());
    }
    ws.end_group(label);
    return id;
}

}  // namespace studio::place

namespace studio {

// The workspace's side of placing an entry.
Result<std::optional<std::string>> Workspace::place(const std::string& map_id,
                                                    const studio::place::NewEntry& entry) {
    return studio::place::place(*this, map_id, entry);
}

}  // namespace studio
