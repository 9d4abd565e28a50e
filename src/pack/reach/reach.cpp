/*
 * Finds the places of a map that nobody can walk to. `check_map` drives it: `story` collects the
 * places from the map and trigger files, `foot_map` builds the ground with its costs, and
 * `unreached` floods that ground from each walker's starting cell and keeps the places left dry.
 * Places are first held as `Raw` entries that only name their army, because the trigger that
 * spawns it may be read later. They become `Site` entries with a starting cell once all files are
 * walked.
 */
#include "pack/reach/reach.h"

#include <toml++/toml.h>

#include <cmath>
#include <limits>
#include <set>

#include "base/utf8.h"
#include "pack/compile/compile.h"
#include "pack/map/kinds.h"
#include "pack/toml/toml.h"

namespace pack::reach {

namespace {

using ::toml::array;
using ::toml::node;
using ::toml::table;

// An integer that fits 32 bits.
std::optional<std::int32_t> int32_of(const node& n) {
    // `value_exact` takes TOML integers only, so 3.0 is refused. The range test has to precede the
    // cast: 5000000000 gives nothing instead of wrapping to 705032704.
    const auto v = n.value_exact<std::int64_t>();
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// Exactly `n` integers of 32 bits.
std::optional<std::vector<std::int32_t>> ints(const node* n, std::size_t count) {
    // A null `n` is allowed, so a lookup result can be passed straight in. The length must match
    // exactly, which is how `walk_table` tells an area of four numbers from a cell of two.
    const array* a = n ? n->as_array() : nullptr;
    if (!a || a->size() != count) return std::nullopt;
    std::vector<std::int32_t> out;
    for (const node& e : *a) {
        auto v = int32_of(e);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::optional<Cell> cell_of(const node* n) {
    auto v = ints(n, 2);
    if (!v) return std::nullopt;
    return Cell{(*v)[0], (*v)[1]};
}

// An absent key and a value that is not a string look the same to the caller, while an empty
// string that is present is returned as a value.
std::optional<std::string> string_of(const table& t, std::string_view key) {
    if (const node* n = t.get(key))
        if (auto s = n->value<std::string>()) return *s;
    return std::nullopt;
}

// Calls `f` for the tables in the array under `key`, in document order. A key holding a single
// table instead of an array of tables yields no calls.
template <class F>
void each_table(const table& doc, std::string_view key, F f) {
    const node* n = doc.get(key);
    const array* a = n ? n->as_array() : nullptr;
    if (!a) return;
    for (const node& e : *a)
        if (const table* t = e.as_table()) f(*t);
}

constexpr std::string_view BRIDGE_HINT =
    "walkers never cross water: a river is crossed on a bridge (a stone or wooden bridge on each "
    "water cell); move the cell, or add the bridge";

// The older game's generator: each draw is bits 16..30 of the new state.
struct Lcg {
    // The arithmetic is unsigned and wraps at 32 bits, as the sequence requires. From state 0 the
    // new state is 2531011, and its upper bits give the draw 38.
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 32767u;
    }
};

// A double to 64 bits saturating at both ends, NaN to 0.
std::int64_t saturate(double v) {
    // NaN is tested first because it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63 as a double, one more than the largest 64-bit integer, so
    // equality must saturate too.
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

}  // namespace

base::Result<std::shared_ptr<table>, std::string> parse(const files::Files& files,
                                                        std::string_view path) {
    const auto f = files.entries.find(std::string(path));
    const std::string_view text =
        f == files.entries.end()
            ? std::string_view{}
            : std::string_view(reinterpret_cast<const char*>(f->second.data()), f->second.size());
    // Text that is not valid UTF-8 is reported as missing as well, before the TOML parser sees it.
    if (f == files.entries.end() || !base::unicode::is_valid(text))
        return base::err(std::string(path) + " is missing");
    auto doc = pack::toml::parse_table(text);
    if (!doc) return base::err(std::string(path) + ": " + doc.error().message);
    return std::shared_ptr<table>(std::move(*doc));
}

// Recurses with `walk_table` through nested tables and arrays; any other value ends the descent.
// The label is passed down unchanged, so a place deep inside a trigger still carries that
// trigger's name.
void walk_value(const node& value, std::string_view file, std::string_view label,
                std::vector<Raw>& raws, Spawned& spawned) {
    if (const table* t = value.as_table()) {
        walk_table(*t, file, label, raws, spawned);
    } else if (const array* a = value.as_array()) {
        for (const node& e : *a) walk_value(e, file, label, raws, spawned);
    }
}

// Recognises places mostly by the shape of the value, then uses the key to decide who walks there
// and how precisely. The event, goal and spawn read here affect only this table's own keys, not
// those of nested tables.
void walk_table(const table& t, std::string_view file, std::string_view label,
                std::vector<Raw>& raws, Spawned& spawned) {
    const bool hero_enters = string_of(t, "event") == "hero_enters";
    const std::optional<std::string> goal = string_of(t, "army_goal");
    const std::optional<std::string> spawn = string_of(t, "spawn_army");
    if (spawn) {
        // The lookup enters the army even when no cell is given. A later spawn of the same army
        // replaces the cell if it has one of its own, and otherwise leaves the earlier one.
        auto& at = spawned[*spawn];
        if (auto c = cell_of(t.get("at"))) at = *c;
    }
    for (auto&& [k, value] : t) {
        const std::string_view key = k.str();
        const std::string named = std::string(label) + ": `" + std::string(key) + "`";
        if (value.is_array()) {
            // Four integers are taken as x, y, width and height, so `at = [3, 4, 2, 5]` covers
            // columns 3 to 4 and rows 4 to 8. Under other keys such an array is passed over
            // without making a place.
            if (auto area = ints(&value, 4)) {
                if (key == "at" || key == "hero_at")
                    raws.push_back({std::string(label) + ": area `" + std::string(key) + "`",
                                    std::string(file), std::nullopt,
                                    Area{(*area)[0], (*area)[1], (*area)[2], (*area)[3]}, true});
                continue;
            }
            if (auto c = cell_of(&value)) {
                // These keys need the very cell. Elsewhere a neighbour will do: a plain `at = [10,
                // 12]` is met by any cell in columns 9 to 11 and rows 11 to 13.
                const bool exact = key == "go_to" || key == "hero_at" || key == "teleport_hero" ||
                                   (key == "at" && (hero_enters || spawn));
                // Only `go_to` is walked by the army of `army_goal`; without a goal, or under
                // another key, the walker is the hero.
                raws.push_back({named, std::string(file),
                                key == "go_to" ? goal : std::optional<std::string>{}, *c, exact});
                continue;
            }
            const array& a = *value.as_array();
            std::vector<Cell> cells;
            // The array counts as a list of cells only if each element is one. Stopping early
            // leaves `cells` shorter than the array, so a mixed array fails the size test and is
            // descended into instead.
            for (const node& e : a) {
                auto c = cell_of(&e);
                if (!c) break;
                cells.push_back(*c);
            }
            if (!a.empty() && cells.size() == a.size()) {
                // A patrol is walked by the goal army and must touch its exact cells; other lists
                // belong to the hero and accept a neighbouring cell.
                const bool patrol = key == "patrol";
                for (const Cell& c : cells)
                    raws.push_back({named, std::string(file),
                                    patrol ? goal : std::optional<std::string>{}, c, patrol});
                continue;
            }
        }
        walk_value(value, file, label, raws, spawned);
    }
}

base::Result<Story, std::string> story(const load::Package& package, std::string_view map_id) {
    const std::string path = "maps/" + std::string(map_id) + "/map.toml";
    auto doc = parse(package.files, path);
    if (!doc) return base::err(std::move(doc.error()));
    const table& m = **doc;
    Story out;
    const node* hero = m.get("hero");
    const auto start =
        hero && hero->as_table() ? cell_of(hero->as_table()->get("cell")) : std::nullopt;
    // Without this cell there would be no start for the hero, nor for walkers whose own cell is
    // unknown.
    if (!start) return base::err(path + ": the hero has no cell");
    out.start = *start;

    std::vector<Raw> raws;
    std::map<std::string, Cell, std::less<>> army_cells;
    std::set<std::string, std::less<>> at_sea;
    each_table(m, "army", [&](const table& a) {
        const auto c = cell_of(a.get("cell"));
        if (!c) return;
        const std::string id = string_of(a, "id").value_or("");
        // With duplicate ids the last army's cell is kept as the origin, though each army on land
        // still adds its own place.
        army_cells[id] = *c;
        // An army on a ship need not be reached on foot. Its id is remembered so that its story
        // walks are dropped further down as well.
        if (auto ship = string_of(a, "ship"); ship && *ship != "none") {
            at_sea.insert(id);
            return;
        }
        raws.push_back({"army `" + id + "`", path, std::nullopt, *c, true});
    });
    each_table(m, "building", [&](const table& b) {
        if (const auto c = cell_of(b.get("cell")))
            raws.push_back({"building `" + string_of(b, "id").value_or("") + "`", path,
                            std::nullopt, *c, true});
    });
    each_table(m, "point", [&](const table& p) {
        const auto id = string_of(p, "id");
        const auto c = cell_of(p.get("cell"));
        if (id && c) raws.push_back({"travel point `" + *id + "`", path, std::nullopt, *c, true});
    });
    Spawned spawned;
    for (const auto& [file, bytes] : package.files.entries) {
        if (!file.starts_with("triggers/") || !file.ends_with(".toml")) continue;
        auto triggers = parse(package.files, file);
        // One trigger file that does not parse fails the whole collection, not just its own
        // places.
        if (!triggers) return base::err(std::move(triggers.error()));
        each_table(**triggers, "trigger", [&](const table& t) {
            // A trigger that names no map applies to all of them.
            if (auto map = string_of(t, "map"); map && *map != map_id) return;
            walk_table(t, file, "trigger `" + string_of(t, "id").value_or("") + "`", raws, spawned);
        });
    }
    // Runs after all trigger files, when every spawn is known. An army placed on the map takes
    // precedence over a spawn of the same id. If neither gives a cell, the origin stays empty and
    // the walk starts at the hero's.
    for (Raw& r : raws) {
        Site site{std::move(r.label), std::move(r.file), r.place, std::nullopt, r.exact};
        if (r.army) {
            if (at_sea.contains(*r.army)) continue;
            if (auto c = army_cells.find(*r.army); c != army_cells.end())
                site.origin = c->second;
            else if (auto s = spawned.find(*r.army); s != spawned.end())
                site.origin = s->second;
        }
        out.sites.push_back(std::move(site));
    }
    return out;
}

// The result depends on nothing but the arguments, so the same object at the same cell scatters
// alike each time. For cell (0, 0), kind 9 and sprite 0, `s` is 2304, the value and seed are
// 12304, the first draw is 7450 with low four bits 10, and the offset is 28 - 10 = 18.
Scatter scatter(std::int32_t x, std::int32_t y, std::uint8_t kind, std::uint8_t sprite) {
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(kind << 8 | sprite));
    const double value =
        std::trunc(std::cos(600.0 * x + y) * 10000.0 + std::sin(800.0 * y + x) * 1000000.0 + s);
    // Keeps the low 32 bits, for negative values too: -1 seeds the generator with 4294967295.
    Lcg lcg{static_cast<std::uint32_t>(static_cast<std::uint64_t>(saturate(value)))};
    // The draws are taken in this order, and each has its own use below, so swapping them would
    // change the result.
    const std::uint32_t r1 = lcg.next(), r2 = lcg.next(), r3 = lcg.next();
    Scatter out;
    // Offsets run from 13 to 28 on even rows and from 4 to 19 on odd ones.
    out.offset = y % 2 == 0 ? 28 - static_cast<std::int32_t>(r1 & 15)
                            : static_cast<std::int32_t>(r1 & 15) + 4;
    out.frame = static_cast<std::int32_t>(r2 % 11);
    out.phase = static_cast<std::int32_t>(r3 % 1000);
    return out;
}

base::Result<rules::map::TileMap, std::string> foot_map(const load::Package& package,
                                                        std::string_view map_id,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> codes) {
    const std::string path = "maps/" + std::string(map_id) + "/map.toml";
    auto doc = parse(package.files, path);
    if (!doc) return base::err(std::move(doc.error()));
    const table& m = **doc;
    std::vector<rules::map::MapObject> objects;
    each_table(m, "object", [&](const table& o) {
        const auto kind_name = string_of(o, "kind");
        const map::ObjectKind* kind = kind_name ? map::object_kind(*kind_name) : nullptr;
        const auto c = cell_of(o.get("cell"));
        if (!kind || !c) return;
        // The kind's sprite is the default; an integer in the entry replaces it and also enters
        // the scatter.
        std::uint8_t sprite = kind->sprite;
        if (const node* n = o.get("sprite"))
            if (auto v = n->value_exact<std::int64_t>()) sprite = static_cast<std::uint8_t>(*v);
        rules::map::MapObject object{c->x, c->y, 0, 0, 0, kind->object_class, sprite};
        // Only these classes are scattered; the rest keep zeros. For them `dy` carries the frame
        // number and `dx` the offset.
        if (kind->object_class >= 9 && kind->object_class <= 11) {
            const Scatter s = scatter(c->x, c->y, kind->object_class, sprite);
            object.dx = s.offset;
            object.dy = s.frame;
            object.phase = s.phase;
        }
        objects.push_back(object);
    });
    // The tiles must exist before the building pass, which overwrites their costs.
    auto tiles = rules::map::TileMap::from_codes(
        rules::map::Grid::Square, static_cast<std::int32_t>(width),
        static_cast<std::int32_t>(height), std::vector<std::uint8_t>(codes.begin(), codes.end()),
        std::move(objects));
    each_table(m, "building", [&](const table& b) {
        const auto c = cell_of(b.get("cell"));
        if (!c) return;
        std::int64_t w = 1, h = 1;
        // An explicit size wins over the footprint of the type, and with neither the building is a
        // single cell.
        if (auto size = ints(b.get("size"), 2)) {
            w = (*size)[0];
            h = (*size)[1];
        } else if (auto type = string_of(b, "type")) {
            if (auto d = compile::default_footprint(*type)) {
                w = d->first;
                h = d->second;
            }
        }
        if (w <= 0) return;
        // A building wider than it is tall gets one more row. At cell (10, 10), a size of 3 by 2
        // opens columns 8 to 10 and rows 8 to 10, while 2 by 2 opens only rows 9 to 10.
        const std::int64_t rows = h + (w > h ? 1 : 0);
        for (std::int64_t j = 0; j < rows; ++j)
            for (std::int64_t i = 0; i < w; ++i) {
                // The footprint grows left and up from its cell, which is the bottom right corner.
                // Parts beyond the map's edge are skipped, and 64 bits keep the subtraction from
                // overflowing.
                const std::int64_t x = c->x - i, y = c->y - j;
                if (x < 0 || y < 0 || x >= tiles.width || y >= tiles.height) continue;
                const auto at = static_cast<std::size_t>(y * tiles.width + x);
                // The flood treats only cost 0 as closed, so this opens the cell even where
                // terrain or an object had blocked it.
                tiles.costs[at] = 3;
                tiles.water_costs[at] = 3;
            }
    });
    return tiles;
}

std::vector<Site> unreached(const rules::map::TileMap& map, Cell start,
                            std::span<const Site> sites) {
    const std::int32_t w = map.width, h = map.height;
    const auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h;
    };
    // One flood per distinct origin, kept for later sites that start there. Inserting into a map
    // does not move its other elements, so the returned references stay valid.
    std::map<Cell, std::vector<std::uint8_t>> reach;
    // One slot per tile is enough, since a tile is marked when queued and never queued twice. The
    // floods run one after another and can share the buffer.
    std::vector<std::int32_t> queue(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const bool square = map.grid == rules::map::Grid::Square;
    const std::uint16_t* costs = map.costs.data();
    const auto reach_of = [&](Cell from) -> const std::vector<std::uint8_t>& {
        auto [it, fresh] = reach.try_emplace(from);
        if (!fresh) return it->second;
        std::vector<std::uint8_t>& marks = it->second;
        marks.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        // An origin outside the map reaches nothing, so its sites inside the map are all returned
        // as unreached.
        if (!inside(from.x, from.y)) return marks;
        // Plain locals and pointers: a byte store may alias anything the
        // loop would otherwise keep in registers.
        std::uint8_t* m = marks.data();
        std::int32_t* q = queue.data();
        const std::int32_t cols = w, rows = h;
        std::size_t head = 0, tail = 0;
        // The origin is marked whatever its cost, so a walker standing on closed ground can still
        // step off it.
        m[static_cast<std::size_t>(from.y) * cols + from.x] = 1;
        q[tail++] = from.y * cols + from.x;
        std::array<std::array<std::int32_t, 2>, 8> steps{
            {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
        const std::size_t n = square ? 8 : 6;
        while (head < tail) {
            const std::int32_t at = q[head++], x = at % cols, y = at / cols;
            if (!square) {
                // On the other grid a cell has six neighbours, and odd rows sit half a cell to the
                // right. From (4, 2) the row above offers x 3 and 4; from (4, 3) it offers 4 and
                // 5.
                const std::int32_t o = y & 1;
                steps = {{{-1, 0}, {1, 0}, {-1 + o, -1}, {o, -1}, {-1 + o, 1}, {o, 1}}};
            }
            for (std::size_t k = 0; k < n; ++k) {
                const std::int32_t nx = x + steps[k][0], ny = y + steps[k][1];
                if (nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
                const std::int32_t next = ny * cols + nx;
                // A diagonal step is tested like any other: only its target must be open, not the
                // cells beside it.
                if (m[next] || costs[next] == 0) continue;
                m[next] = 1;
                q[tail++] = next;
            }
        }
        return marks;
    };
    std::vector<Site> out;
    for (const Site& site : sites) {
        bool reached = false;
        if (const auto* a = std::get_if<Area>(&site.place)) {
            // Clips the area to the map, in 64 bits because x plus width may exceed 32. On a map
            // 50 wide, x 48 with width 5 leaves columns 48 and 49.
            const std::int64_t x0 = std::max<std::int64_t>(a->x, 0),
                               y0 = std::max<std::int64_t>(a->y, 0);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{a->x} + a->width, w),
                               y1 = std::min<std::int64_t>(std::int64_t{a->y} + a->height, h);
            // An area wholly off the map is passed over here, not returned as unreached; cells
            // outside the map are treated the same below.
            if (x0 >= x1 || y0 >= y1) continue;
            const auto& marks = reach_of(site.origin.value_or(start));
            // One marked cell is enough for the whole area.
            for (std::int64_t y = y0; y < y1 && !reached; ++y)
                for (std::int64_t x = x0; x < x1 && !reached; ++x)
                    reached = marks[static_cast<std::size_t>(y * w + x)] != 0;
        } else {
            const Cell c = std::get<Cell>(site.place);
            if (!inside(c.x, c.y)) continue;
            const auto& marks = reach_of(site.origin.value_or(start));
            const std::int32_t r = site.exact ? 0 : 1;
            for (std::int32_t dy = -r; dy <= r && !reached; ++dy)
                for (std::int32_t dx = -r; dx <= r && !reached; ++dx)
                    if (inside(c.x + dx, c.y + dy))
                        reached = marks[static_cast<std::size_t>(c.y + dy) * w + c.x + dx] != 0;
        }
        if (!reached) out.push_back(site);
    }
    return out;
}

void check_map(const load::Package& package, std::string_view map_id,
               const terrain::TerrainGrid& terrain, diag::Report& report,
               diag::ImportedWarnings* gathered) {
    auto s = story(package, map_id);
    // A map or trigger file that cannot be read ends the check without a finding from here.
    if (!s) return;
    auto tiles = foot_map(package, map_id, terrain.width, terrain.height, terrain.codes);
    if (!tiles) return;
    for (const Site& site : unreached(*tiles, s->start, s->sites)) {
        const std::string message =
            site.label + " cannot be reached on foot " +
            (site.origin ? "from its army's cell" : "from the hero's start");
        std::optional<std::string_view> group;
        // The groups rest on the label prefixes that `story` writes, so a change of wording there
        // must be matched here. Travel points and triggers match neither and get a warning each,
        // even on an imported map.
        if (site.label.starts_with("building"))
            group = "buildings cannot be reached on foot";
        else if (site.label.starts_with("army"))
            group = "armies cannot be reached on foot";
        if (gathered && group) {
            const Cell c = std::holds_alternative<Cell>(site.place)
                               ? std::get<Cell>(site.place)
                               : Cell{std::get<Area>(site.place).x, std::get<Area>(site.place).y};
            gathered->record(*group, BRIDGE_HINT, std::nullopt,
                             "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")", message);
            continue;
        }
        report.push(diag::Severity::Warning, site.file, std::nullopt, message,
                    std::string(BRIDGE_HINT));
    }
}

}  // namespace pack::reach
