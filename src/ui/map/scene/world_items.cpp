/*
 * Gathers what stands on the map into one list of keyed entries and sorts it for painting. A pass
 * goes from view_range and view_key to find_candidates, object_entries and rest_of_list, in that
 * order. In the flat view the first of these steps takes the object memo out of OBJ_MEMO and the
 * last puts a new one back, so a pass that stops between them leaves none and the next one queries
 * the map again. Explored answers for locations are kept apart in LOC_EXPLORED, which other passes
 * can ask too.
 */
#include "ui/map/scene/world_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/map/fog.h"
#include "rules/world/footprint.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/memo.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/decor.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

namespace {

using rules::map::Tile;

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A sum overflows only when both numbers have the same sign, so the sign of b alone tells which
// limit was passed.
std::int64_t sat_add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return r;
}

// An overflowing product has no zero factor, so differing signs mean the lower limit and equal
// signs the upper.
std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    return r;
}

bool bridge(rules::world::LocationKind kind) {
    return kind == rules::world::LocationKind::StoneBridge ||
           kind == rules::world::LocationKind::WoodenBridge;
}

}  // namespace

// The subtraction is done in 64 bits and clamped after. The result may lie off the map: c0 = 0
// with a margin of 8 gives -8.
std::int32_t ViewRange::col0() const {
    return clamp32(std::int64_t{c0} - dx);
}
std::int32_t ViewRange::col1() const {
    return clamp32(std::int64_t{c1} + dx);
}
std::int32_t ViewRange::row0() const {
    return clamp32(std::int64_t{r0} - dy);
}
// The lower edge takes BOTTOM, not dy: sprites rise from their foot, so one standing several rows
// below the view can still reach into it.
std::int32_t ViewRange::row1() const {
    return clamp32(std::int64_t{r1} + BOTTOM);
}

ViewRange view_range(const Camera& camera, std::int32_t width, std::int32_t height) {
    ViewRange r;
    r.k = camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    const float t = camera.tile_px;
    // With tile_px 32, scroll.x 100 and a width of 640, c0 is floor(2.125) = 2 and c1 is 2 + 20 +
    // 3 = 25, short of the map's width. The spare columns cover the part cells at both edges.
    const std::int64_t c0 = sat<std::int32_t>(std::floor(camera.scroll.x / t - 1.0f));
    r.c0 = clamp32(std::max<std::int64_t>(c0, 0));
    // The end is counted from the unclamped start. Scrolled to -320 in the same view, the start is
    // -11 and the end 12; counting from the clamped 0 would give 23.
    r.c1 = clamp32(std::min<std::int64_t>(width, c0 + sat<std::int32_t>(camera.area.w / t) + 3));
    const float row_px = t * r.k;
    const std::int64_t r0 = sat<std::int32_t>(std::floor(camera.scroll.y / row_px - 1.0f));
    r.r0 = clamp32(std::max<std::int64_t>(r0, 0));
    r.r1 =
        clamp32(std::min<std::int64_t>(height, r0 + sat<std::int32_t>(camera.area.h / row_px) + 3));
    r.turned = camera.tilt && std::abs(camera.tilt->yaw) > 0.01f;
    // The range itself is still worked out as if unturned; only the margins grow for a turned
    // view.
    if (r.turned) r.dx = r.dy = 10;
    return r;
}

// Whatever a remembered object entry depends on must have a word here, or a flat pass would reuse
// stale feet and keys. The tilt has none because tilted passes neither read nor store the memo.
// Comparing floats by bits can at worst tell 0 from -0, which costs a new query.
ViewKey view_key(const rules::game::Game& game, const Camera& camera, const ViewRange& range) {
    const rules::map::TileMap& map = game.world.map;
    const rules::fog::Fog& fog = game.fog;
    const auto i = [](std::int32_t v) { return static_cast<std::uint64_t>(std::int64_t{v}); };
    return {map.generation,
            map.objects.size(),
            fog.generation.value,
            i(fog.width),
            i(fog.height),
            fog.enabled ? 1u : 0u,
            i(range.c0),
            i(range.c1),
            i(range.r0),
            i(range.r1),
            i(range.dx),
            i(range.dy),
            ViewRange::BOTTOM,
            bits(camera.scroll.x),
            bits(camera.scroll.y),
            bits(camera.tile_px),
            bits(camera.origin.x),
            bits(camera.origin.y),
            bits(camera.size.x),
            bits(camera.size.y),
            bits(camera.area.x),
            bits(camera.area.y),
            bits(camera.area.w),
            bits(camera.area.h),
            camera.square ? 1u : 0u};
}

// Cell (3, 2) with rank 4 gives 66 * 524288 + 67 * 8 + 4 = 34603548. Ranks must stay below 8 and
// columns below 65472, or they would spill into the next column or row.
std::int64_t cell_key(Tile cell, std::uint8_t rank) {
    return (std::int64_t{cell.y} + 64) * (std::int64_t{1} << 19) + (std::int64_t{cell.x} + 64) * 8 +
           rank;
}

std::int64_t turned_key(const Camera& camera, gfx::Vec2 foot, std::uint8_t rank) {
    const memo::Trig::SinCos t = memo::sin_cos(camera.tilt ? camera.tilt->yaw : 0.0f);
    const float u = (foot.x + camera.scroll.x) / camera.tile_px;
    const float v = (foot.y + camera.scroll.y) / camera.tile_px;
    // A greater depth d is nearer the viewer and must give a greater key. At yaw 0, d is just v: v
    // = 2.5 gives step -160 and key 1280 plus the rank, the factor 8 leaving room for the ranks.
    const float d = t.sin * u + t.cos * v;
    const std::int64_t step = sat<std::int64_t>(std::floor(64.0f * -d));
    return sat_add(rank, sat_mul(-8, step));
}

// Cell keys of 32-bit cells stay around 2^50 in size, so taking off 2^62 cannot overflow and puts
// bridges below them, still in cell order among themselves.
std::int64_t bridge_key(Tile anchor) {
    return cell_key(anchor, 0) - (std::int64_t{1} << 62);
}

// With the corner as its cell, a building sorts before a figure on any cell of its footprint; on
// the corner cell itself the higher figure rank decides.
Tile ordering_cell(Tile anchor, std::int32_t w, std::int32_t h) {
    const rules::world::Footprint foot = rules::world::Footprint::of(anchor, w, h);
    if (foot.empty()) return anchor;
    const auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return {held(foot.left()), held(foot.top())};
}

std::int32_t explored_side(const rules::map::MapObject& object) {
    // Number 37 gives a side of 3, while 5 divides to 0 and is raised to 1.
    if (object.kind >= 1 && object.kind <= 8) return std::max(1, object.number / 10);
    return 1;
}

bool object_explored(const rules::fog::Fog& fog, const rules::map::MapObject& object) {
    const std::int32_t n = explored_side(object);
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = 0; i < n; ++i) {
            // The block runs left and up from the object's cell: side 3 at (10, 8) tests columns 8
            // to 10 and rows 6 to 8.
            if (fog.explored_near(object.x - i, object.y - j, 2)) return true;
        }
    }
    return false;
}

bool location_explored(const rules::game::Game& game, std::size_t index) {
    LocExplored& memo = LOC_EXPLORED.slot();
    const auto& locations = game.world.locations;
    // A change in any of these four drops the answers for the whole list, since state is indexed
    // by location. Moving or resizing a location must therefore come with one of them.
    if (memo.fog != game.fog.generation.value || memo.fog_on != game.fog.enabled ||
        memo.map != game.world.map.generation || memo.count != locations.size()) {
        memo.fog = game.fog.generation.value;
        memo.fog_on = game.fog.enabled;
        memo.map = game.world.map.generation;
        memo.count = locations.size();
        memo.state.assign(locations.size(), 0);
    }
    if (index >= memo.state.size()) return false;
    // Answers are worked out on first request, so locations outside the view cost nothing until
    // they are asked for.
    if (memo.state[index] == 0) {
        const rules::world::Location& l = locations[index];
        bool seen = false;
        for (const Tile& cell : rules::game::footprint(
                 game.world.map, {l.anchor.first, l.anchor.second}, l.size.first, l.size.second)) {
            if (game.fog.explored_near(cell.x, cell.y, 2)) {
                seen = true;
                break;
            }
        }
        memo.state[index] = seen ? 2 : 1;
    }
    return memo.state[index] == 2;
}

gfx::Vec2 flat_point(const Camera& camera, gfx::Vec2 p) {
    return {p.x * camera.tile_px - camera.scroll.x + camera.origin.x,
            p.y * camera.tile_px - camera.scroll.y + camera.origin.y};
}

void find_candidates(const rules::game::Game& game, const Camera& camera, const ViewRange& range,
                     const ViewKey& key, Candidates& out) {
    out.objects.clear();
    out.visible.clear();
    out.memo_entries.clear();
    out.locations.clear();
    out.hit = false;
    if (!camera.tilt) {
        auto memo = OBJ_MEMO.slot().borrow();
        if (*memo && (*memo)->key == key) {
            // Swapping moves the vectors without copying. The memo is then emptied on a hit and on
            // a miss alike; rest_of_list stores the next one.
            out.objects.swap((*memo)->candidates);
            out.visible.swap((*memo)->visible);
            out.memo_entries.swap((*memo)->entries);
            out.hit = true;
        }
        memo->reset();
    }
    const rules::map::TileMap& map = game.world.map;
    if (!out.hit) {
        note("items.object_query");
        map.objects_in_rect(range.col0(), range.col1(), range.row0(), range.row1(), out.objects);
        out.visible.reserve(out.objects.size());
        for (const std::uint32_t i : out.objects) {
            const rules::map::MapObject& o = map.objects[i];
            const bool in_columns = o.x >= range.col0() && o.x < range.col1();
            // A rejected object gets a 0 instead of being removed, so visible stays parallel to
            // objects.
            out.visible.push_back(in_columns && object_explored(game.fog, o) ? 1 : 0);
        }
    }
    const auto& locations = game.world.locations;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const rules::world::Location& l = locations[i];
        const std::int32_t col = l.anchor.first;
        const std::int32_t row = l.anchor.second;
        if (row < range.row0() || row >= range.row1() || col < range.col0()) continue;
        // The width is taken off the anchor column, so with col1 = 25 a location of width 4
        // anchored at 28 is kept (24) and one at 30 is dropped (26).
        if (std::int64_t{col} - l.size.first >= range.col1()) continue;
        if (location_explored(game, i)) out.locations.push_back(static_cast<std::uint32_t>(i));
    }
}

void object_entries(const rules::game::Game& game, const Camera& camera, const Candidates& c,
                    std::vector<Item>& list, std::vector<ObjMemo::Entry>& fresh, IndexRef hill) {
    fresh.clear();
    // Entries from a hit go to the list and also to fresh, because the memo they came from is
    // already empty and must be filled again.
    for (const ObjMemo::Entry& e : c.memo_entries) {
        list.emplace_back(e.key, item::Object{e.index, e.foot});
        fresh.push_back(e);
    }
    const rules::map::TileMap& map = game.world.map;
    const bool turned = camera.tilt && std::abs(camera.tilt->yaw) > 0.01f;
    for (std::size_t n = 0; n < c.objects.size(); ++n) {
        if (c.visible[n] != 1) continue;
        const std::uint32_t index = c.objects[n];
        const rules::map::MapObject& o = map.objects[index];
        // Hills come before the hit test because they have no memo entries; they need their
        // callback in every pass.
        if (o.kind >= 1 && o.kind <= 3) {
            hill(index);
            continue;
        }
        if (c.hit) continue;
        const gfx::Vec2 f = object_foot(o, camera);
        const std::uint8_t q = o.kind >= 9 ? RANK_HIGH_OBJECT : RANK_LOW_OBJECT;
        const std::int64_t key = turned ? turned_key(camera, f, q) : cell_key({o.x, o.y}, q);
        list.emplace_back(key, item::Object{index, f});
        // Tilted entries are not kept, as their feet and keys are not covered by the view key.
        if (!camera.tilt) fresh.push_back({key, index, f});
    }
}

namespace {

bool card_building(const ka_art::KaArt* art, const rules::world::Location& l) {
    if (art == nullptr) return false;
    const ka_art::Atlas* atlas = art->atlas();
    if (atlas == nullptr) return false;
    const auto [type, variant] = l.picture;
    // Both the cards and the atlas slot must exist; otherwise the building is listed as a plain
    // picture.
    if (atlas->building_cards(type, variant) == nullptr) return false;
    return atlas->rects.get({1, type, variant}) != nullptr;
}

}  // namespace

void rest_of_list(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  const ViewRange& range, const ViewKey& key, const SpellFx* spell, Candidates& c,
                  std::vector<ObjMemo::Entry>& fresh, std::vector<Item>& list) {
    const rules::map::TileMap& map = game.world.map;
    const bool turned = range.turned;
    // Cell keys and turned keys use different scales, so one list must hold only one sort besides
    // the bridges. The choice has to agree with the yaw test in object_entries; a tilted view that
    // is not turned still sorts by cell.
    const auto keyed = [&](Tile cell, gfx::Vec2 foot, std::uint8_t rank) {
        return turned ? turned_key(camera, foot, rank) : cell_key(cell, rank);
    };
    for (const std::uint32_t i : c.locations) {
        const rules::world::Location& l = game.world.locations[i];
        const Tile anchor{l.anchor.first, l.anchor.second};
        if (bridge(l.kind)) {
            list.emplace_back(bridge_key(anchor), item::Building{i});
            continue;
        }
        const Tile cell = ordering_cell(anchor, l.size.first, l.size.second);
        const std::int64_t k = keyed(cell, building_foot(l, camera), RANK_LOCATION);
        if (camera.tilt && card_building(art, l)) {
            list.emplace_back(k, item::CardBuilding{i});
        } else {
            list.emplace_back(k, item::Building{i});
        }
    }
    const auto& armies = game.world.armies;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        const Tile cell = armies[i].tile(map);
        // An army needs its own cell explored, unlike objects and locations, for which an explored
        // cell within 2 is enough.
        if (!game.fog.explored(cell.x, cell.y)) continue;
        // Unturned, the army is ordered by its cell even when its shown point differs; turned, the
        // shown point sets the depth.
        const auto [x, y] = rules::game::army_display_pos(game, armies[i]);
        list.emplace_back(keyed(cell, flat_point(camera, {x, y}), RANK_FIGURE), item::Army{i});
    }
    if (game.ship && !game.ship->aboard &&
        game.fog.explored(game.ship->tile.x, game.ship->tile.y)) {
        const auto [x, y] = map.center(game.ship->tile.x, game.ship->tile.y);
        list.emplace_back(keyed(game.ship->tile, flat_point(camera, {x, y}), RANK_FIGURE),
                          item::Ship{});
    }
    {
        const auto [x, y] = rules::game::hero_shown_point(game);
        list.emplace_back(keyed(rules::game::tile(game), flat_point(camera, {x, y}), RANK_FIGURE),
                          item::Hero{});
    }
    if (spell != nullptr) {
        const gfx::Vec2 f = flat_point(camera, spell->at);
        // Ranks 3 and 5 put the halves around a figure of rank 4 on the same cell, so it is
        // painted between them.
        list.emplace_back(keyed(spell->cell, f, RANK_SPELL_BEHIND), item::Spell{2});
        list.emplace_back(keyed(spell->cell, f, RANK_SPELL_FRONT), item::Spell{3});
    }
    if (!camera.tilt) {
        auto memo = OBJ_MEMO.slot().borrow();
        if (!*memo) *memo = ObjMemo{};
        ObjMemo& m = **memo;
        // After these swaps the caller's objects, visible and fresh no longer hold this pass's
        // data, so this must come after object_entries. Decorations are added later and stay out
        // of the memo.
        m.candidates.swap(c.objects);
        m.visible.swap(c.visible);
        m.entries.swap(fresh);
        m.key = key;
    }
    if (decor::on()) {
        if (const auto decorations = decor::list(game)) {
            const auto& d = *decorations;
            const auto by_row = [](const rules::map::MapObject& o, std::int32_t row) {
                return o.y < row;
            };
            // The binary searches rely on the decorations being in row order; columns are not
            // ordered here and are tested one by one.
            const auto first = std::lower_bound(d.begin(), d.end(), range.row0(), by_row);
            const auto last = std::lower_bound(first, d.end(), range.row1(), by_row);
            for (auto it = first; it != last; ++it) {
                if (it->x < range.col0() || it->x >= range.col1()) continue;
                if (!object_explored(game.fog, *it)) continue;
                const gfx::Vec2 f = object_foot(*it, camera);
                const std::uint8_t q = it->kind >= 9 ? RANK_HIGH_OBJECT : RANK_LOW_OBJECT;
                list.emplace_back(keyed({it->x, it->y}, f, q),
                                  item::Decor{static_cast<std::uint64_t>(it - d.begin()), f});
            }
        }
    }
    if (list.size() >= 2) {
        // The stable sort keeps entries with equal keys in the order they were added, so a
        // decoration is painted over a map object of the same cell and rank, and ties do not
        // flicker between passes.
        std::stable_sort(list.begin(), list.end(),
                         [](const Item& a, const Item& b) { return a.first < b.first; });
    }
}

}  // namespace ui::world_view
