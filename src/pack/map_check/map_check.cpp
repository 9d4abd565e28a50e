/*
 * Checks the maps of a loaded package and pushes what it finds to a report. `check_maps` first
 * looks at the file layout under `maps/`, then runs `check_map` on each map entry. `check_map`
 * decodes the terrain, checks the map's own values, and passes a shared context to the hero,
 * object and placement checks, whose results feed the later reference checks. Imported packages
 * get milder treatment in places, and some of their warnings are gathered per map and flushed at
 * the end. `text_keys` stands apart and lists the text keys the maps use, with their lines.
 */
#include "pack/map_check/map_check.h"

#include <algorithm>
#include <set>
#include <variant>

#include "base/utf8.h"
#include "pack/compile/compile.h"
#include "pack/load/load.h"
#include "pack/map_check/placement.h"
#include "pack/reach/reach.h"
#include "pack/story_check/check_map.h"
#include "pack/terrain/terrain.h"

namespace pack::map_check {

namespace {

using diag::Severity;

// Returns a view into the package's own bytes, so the package must outlive it. A missing file and
// one that isn't valid UTF-8 both give an empty view, which leaves the line lookups without text
// to search.
std::string_view text_of(const load::Package& package, std::string_view path) {
    const auto f = package.files.entries.find(std::string(path));
    if (f == package.files.entries.end()) return {};
    const std::string_view t(reinterpret_cast<const char*>(f->second.data()), f->second.size());
    return base::unicode::is_valid(t) ? t : std::string_view{};
}

// A package without a manifest counts as not imported, so the stricter rules apply to it.
bool imported_package(const load::Package& package) {
    return package.manifest && package.manifest->imported_from;
}

// Needs `entry.file` to be set, since it is dereferenced unchecked; `check_map` returns early when
// it isn't. Raw data means an events file or an `ext` table on the map, the hero or one of the
// listed entries.
bool has_raw_data(const map::MapEntry& entry) {
    const map::MapFile& m = *entry.file;
    if (entry.events || m.ext || m.hero.ext) return true;
    const auto any = [](const auto& list) {
        return std::any_of(list.begin(), list.end(), [](const auto& e) { return e.value.ext; });
    };
    return any(m.object) || any(m.point) || any(m.building) || any(m.army);
}

// Walkable land: not water, not blocked ground.
bool walkable(std::uint8_t code) {
    // Codes above 15 are refused outright. Of the rest, 4 to 8 and 10 to 14 pass.
    if (code > 15) return false;
    return !(code <= 2 || code == 3 || code == 9 || code == 15);
}

std::string size_text(std::uint32_t w, std::uint32_t h) {
    return std::to_string(w) + "\u00d7" + std::to_string(h);
}

void check_victory(const map::MapEntry& entry, std::string_view text, bool imported,
                   const std::optional<terrain::TerrainGrid>& grid, std::uint32_t width,
                   std::uint32_t height, diag::Report& report) {
    const map::MapFile& m = *entry.file;
    // Every finding below points to this one line, where the victory table begins.
    const std::uint32_t line = load::line_of(text, m.victory.span.begin);
    const auto error = [&](std::string message, std::string hint) {
        report.push(Severity::Error, entry.path, line, std::move(message), std::move(hint));
    };
    const map::Victory& v = m.victory.value;
    if (std::holds_alternative<map::DefeatAll>(v)) {
        // One or two enemy armies pass, none or three and more are errors. Just the faction text
        // is compared, so the armies' positions don't matter here.
        const auto enemies = std::count_if(
            m.army.begin(), m.army.end(), [](const auto& a) { return a.value.faction == "enemy"; });
        if (enemies == 0)
            error("defeat_all: the map has no enemy army to beat",
                  "add an army with faction = \"enemy\", or use another victory");
        else if (enemies > 2)
            error("defeat_all counts " + std::to_string(enemies) +
                      " enemy armies: at most 2 in this slice (one event checks two armies)",
                  "use defeat_army for the armies that matter, or keep two enemy armies");
    } else if (const auto* d = std::get_if<map::DefeatArmy>(&v)) {
        // The set sorts the ids and drops repeats, so the hint lists each id once and in a stable
        // order.
        std::set<std::string> ids;
        for (const auto& a : m.army) ids.insert(a.value.id);
        if (!ids.contains(d->army)) {
            std::string list;
            for (const auto& id : ids) list += (list.empty() ? "" : ", ") + id;
            error("victory: no army `" + d->army + "`", "the armies are: " + list);
        }
    } else if (const auto* c = std::get_if<map::Capture>(&v)) {
        const map::BuildingSpec* target = nullptr;
        // The search doesn't stop at the first match, so with a repeated id the last building is
        // the one whose faction is judged.
        for (const auto& b : m.building)
            if (b.value.id == c->building) target = &b.value;
        if (!target)
            error("victory: no building `" + c->building + "`",
                  "name a building's id from [[building]]");
        else if (target->faction == "player")
            report.push(imported ? Severity::Warning : Severity::Error, entry.path, line,
                        "capture: `" + c->building + "` is the player's from the start",
                        std::string("a building the player holds at the start is already won: "
                                    "choose another or change its faction"));
    } else if (const auto* r = std::get_if<map::Reach>(&v)) {
        // This test must stay ahead of the grid lookup, which has no bounds check of its own. On a
        // grid 50 wide, cell (3, 2) is code 2 * 50 + 3 = 103. Without a grid the bounds test still
        // runs, against the fallback size.
        if (r->cell.x >= width || r->cell.y >= height)
            error("the reach cell at (" + std::to_string(r->cell.x) + ", " +
                      std::to_string(r->cell.y) + ") is outside the map (" +
                      size_text(width, height) + ")",
                  "cells count from 0 at the top left");
        else if (grid && !walkable(grid->codes[std::size_t{r->cell.y} * width + r->cell.x]))
            error("reach: the cell is not land a walker can stand on", "choose a cell on land");
    } else if (!entry.events) {
        error("victory: kind = \"kam\" needs `events.kam.toml` in the map folder",
              "add the events file, or use a typed victory kind");
    }
}

}  // namespace

// Finds the 1-based line whose whole trimmed content is `[name]`, or none. For "a\n[x]" and "x"
// the answer is 2.
std::optional<std::uint32_t> table_line(std::string_view text, std::string_view name) {
    const std::string header = "[" + std::string(name) + "]";
    std::uint32_t n = 1;
    for (std::size_t start = 0; start <= text.size(); ++n) {
        // `find` gives npos on the last line, and the `min` turns that into the end of the text,
        // which also ends the loop below.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        // Drops the carriage return of a CRLF file, which the trimming of blanks and tabs below
        // would leave in place.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
            if (line == header) return n;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return std::nullopt;
}

void imported_warn(diag::ImportedWarnings* gathered, diag::Report& report, bool imported,
                   std::string_view map_file, const MapFinding& f) {
    // Gathering takes both an imported package and a collector; with either missing, the finding
    // goes straight to the report with its own severity.
    if (imported && gathered) {
        gathered->record(f.kind, f.hint, f.line, f.where, f.message);
        return;
    }
    report.push(f.warning ? Severity::Warning : Severity::Error, map_file, f.line, f.message,
                f.hint);
}

void check_maps(const load::Package& package, diag::Report& report,
                const InstallUnits* install_units) {
    // Folders are collected from file paths, so one holding nothing but stray files is still
    // noticed when the maps are compared below.
    std::set<std::string> folders;
    for (const auto& [path, bytes] : package.files.entries) {
        if (!path.starts_with("maps/")) continue;
        // 5 is the length of "maps/". For "maps/a/map.toml" the slash is at 6, the folder is "a"
        // and the name "map.toml". A file directly in `maps/` has no further slash and is skipped.
        const std::size_t slash = path.find('/', 5);
        if (slash == std::string::npos) continue;
        folders.insert(path.substr(5, slash - 5));
        const std::string_view name = std::string_view(path).substr(slash + 1);
        if (name.find('/') != std::string_view::npos) {
            report.push(Severity::Warning, path, std::nullopt,
                        "not read: a map folder holds map.toml, terrain.png, events.kam.toml only",
                        std::string("move the file or remove it"));
        } else if (name != "map.toml" && name != "terrain.png" && name != "events.kam.toml" &&
                   !load::is_game_file(path)) {
            report.push(Severity::Warning, path, std::nullopt,
                        "not read: a map folder holds map.toml and terrain.png and "
                        "events.kam.toml only",
                        std::string("move the file or remove it"));
        }
    }
    // A map whose `map.toml` exists but doesn't read still has an entry, with an empty `file`, so
    // it isn't reported as missing here.
    for (const std::string& id : folders)
        if (!package.maps.contains(id))
            report.push(Severity::Error, "maps/" + id, std::nullopt, "the map has no map.toml",
                        "add maps/" + id + "/map.toml and maps/" + id + "/terrain.png");
    const bool imported = imported_package(package);
    for (const auto& [id, entry] : package.maps) {
        if (imported && entry.events)
            report.push(Severity::Warning, entry.path, std::nullopt,
                        "carries raw events from an import: the file `events.kam.toml` is read "
                        "as-is",
                        std::string("keep it, or replace the map with a hand-written one"));
        check_map(package, entry, report, install_units);
    }
}

void check_map(const load::Package& package, const map::MapEntry& entry, diag::Report& report,
               const InstallUnits* install_units) {
    // Nothing below can work without the parsed map, so an unread one is left without further
    // findings from this function.
    if (!entry.file) return;
    const map::MapFile& m = *entry.file;
    const std::string_view text = text_of(package, entry.path);
    const bool imported = imported_package(package);
    const std::string terrain_file = "maps/" + entry.id + "/terrain.png";
    std::optional<diag::ImportedWarnings> gathered;
    if (imported) gathered.emplace(entry.id);

    if (!imported && has_raw_data(entry))
        report.push(Severity::Error, entry.path, std::nullopt,
                    "only imported packages may carry raw .KAm data",
                    std::string("add `imported_from = \"<source file name>\"` to package.toml "
                                "(the importer does), or drop the raw data"));

    // Stays empty if the palette is bad, the image is missing or decoding fails. The steps form
    // one chain because each needs the one before, so a map gets the findings of the first step
    // that fails.
    std::optional<terrain::TerrainGrid> grid;
    auto palette = terrain::Palette::with_overrides(m.terrain_palette);
    if (!palette) {
        report.push(Severity::Error, entry.path, table_line(text, "terrain_palette"),
                    std::move(palette.error()),
                    std::string("the kinds are the palette's names, the colours #rrggbb"));
    } else if (auto png = package.files.entries.find(terrain_file);
               png == package.files.entries.end()) {
        report.push(Severity::Error, terrain_file, std::nullopt, "terrain.png is missing",
                    std::string("paint the map's terrain: one colour per terrain kind "
                                "(docs/reference/mvpack-format.md)"));
    } else if (auto decoded = terrain::decode(png->second, *palette); !decoded) {
        for (auto& p : decoded.error())
            report.push(Severity::Error, terrain_file, std::nullopt, std::move(p.message),
                        std::move(p.hint));
    } else {
        grid = std::move(*decoded);
    }
    // Without a grid the later checks go on with 50 by 50, so a terrain error doesn't hide errors
    // in the rest of the map.
    const std::uint32_t width = grid ? grid->width : 50;
    const std::uint32_t height = grid ? grid->height : 50;

    if (auto date = map::parse_date(m.start_date); !date)
        report.push(Severity::Error, entry.path, load::key_line(text, "start_date"),
                    std::move(date.error()), std::string("write the start as YYYY-MM-DD"));

    // One flag for all sixteen numbers, so several bad relations give a single error.
    bool out_of_range = false;
    for (const auto& row : m.relations)
        for (const std::int8_t r : row) out_of_range |= r < -3 || r > 3;
    if (out_of_range)
        report.push(Severity::Error, entry.path, load::key_line(text, "relations"),
                    "a relation is outside \u22123..3",
                    std::string("use whole numbers from -3 to 3"));

    const compile::Numbers units = compile::unit_ids(package);
    // Holds pointers to locals of this call, the grid, the units and the gathered warnings among
    // them, so it must not be kept after the function returns.
    const MapContext context{entry.path, text,
                             imported,   gathered ? &*gathered : nullptr,
                             &units,     grid ? &*grid : nullptr,
                             width,      height,
                             &report,    install_units};
    check_hero_and_objects(context, m);
    // Has to run before the greeter and reference checks, which take the placed entries and ids
    // from its result.
    const Placement placed = check_placement(context, m);

    check_victory(entry, text, imported, grid, width, height, report);

    triggers::check_greeters(package, entry.id, placed.placed, entry.path, report);

    // These checks need real terrain or real dimensions, so the fallback size is not enough for
    // them.
    if (grid) {
        std::set<std::string> armies, buildings;
        for (const auto& [id, index] : placed.army_ids) armies.insert(id);
        for (const auto& [id, index] : placed.building_ids) buildings.insert(id);
        triggers::check_map_refs(package, entry.id, static_cast<std::int32_t>(width),
                                 static_cast<std::int32_t>(height), armies, buildings, report);
        reach::check_map(package, entry.id, *grid, report, gathered ? &*gathered : nullptr);
    }
    // Must come last: the context and the reach check both receive the collector, and what they
    // record enters the report through this call.
    if (gathered) gathered->flush(entry.path, report);
}

// Goes through the maps in order and, within a map, title, description, buildings, armies and
// victory. Keys used twice are listed twice, each with its own line.
std::vector<MapText> text_keys(const load::Package& package) {
    std::vector<MapText> out;
    for (const auto& [id, entry] : package.maps) {
        if (!entry.file) continue;
        const map::MapFile& m = *entry.file;
        const std::string_view text = text_of(package, entry.path);
        const auto add = [&](const std::string& key, std::optional<std::uint32_t> line) {
            out.push_back({key, entry.path, line});
        };
        add(m.title, load::key_line(text, "title"));
        if (m.description) add(*m.description, load::key_line(text, "description"));
        for (const auto& b : m.building) {
            // The name and the description share the line where the building's table begins, not
            // the line of their own key.
            const auto line = load::line_of(text, b.span.begin);
            add(b.value.name, line);
            if (b.value.description) add(*b.value.description, line);
        }
        for (const auto& a : m.army) {
            const auto line = load::line_of(text, a.span.begin);
            add(a.value.name, line);
            if (a.value.leader) add(a.value.leader->name, line);
        }
        std::visit(
            [&](const auto& v) {
                // `Kam` has no `message` member, so the access must be compiled out for it; an
                // ordinary `if` would not build.
                if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, map::Kam>)
                    if (v.message) add(*v.message, load::line_of(text, m.victory.span.begin));
            },
            m.victory.value);
    }
    return out;
}

}  // namespace pack::map_check
