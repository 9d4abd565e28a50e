// The world record: its saved form, the blank world and the footprints of
// its locations.
#include "rules/world/world.h"

#include <algorithm>

#include "record/record.h"
#include "rules/world/footprint.h"

namespace rules::world {

namespace {

// Only respawns may be missing from a save. The map, the texts and the look-up tables have no key
// here, so a world just read lacks them until restore_statics().
constexpr auto WORLD = record::table<World>(
    "World", record::key("locations", &World::locations), record::key("armies", &World::armies),
    record::key("inactive", &World::inactive), record::key("gang", &World::gang),
    record::key("start", &World::start), record::key("relations", &World::relations),
    record::key("demo", &World::demo), record::key("dropped_units", &World::dropped_units),
    record::key("next_uid", &World::next_uid),
    record::key("respawns", &World::respawns).or_default());

// Row = the feeling faction; −2 is stored as its byte.
constexpr Relations DEFAULT_RELATIONS = {{
    {3, 2, 1, 254},
    {2, 3, 1, 254},
    {1, 1, 3, 1},
    {254, 254, 1, 3},
}};

bool sea_code(std::uint8_t code) {
    return code <= 2 || code > 15;
}

}  // namespace

void to_json(record::Writer& out, const World& v) {
    WORLD.write(out, v);
}
bool from_json(record::Reader& in, World& v) {
    return WORLD.read(in, v);
}

// The tables sea_cells and covering stay empty here; place_buildings() fills them once there are
// locations.
World World::empty(std::string title, map::TileMap map, double start) {
    World w;
    w.title = std::move(title);
    w.map = std::move(map);
    w.start = clock::Clock{start};
    w.relations = DEFAULT_RELATIONS;
    return w;
}

// Starts covering and sea_cells afresh, but the costs it overwrites in the map are not put back.
// Run it again after any change to a location's anchor or size, since covering holds location
// indices and footprints.
void World::place_buildings() {
    covering.clear();
    // Keeps the upper bound at 0 or more for a map without cells, because std::clamp needs its
    // bounds in order.
    const std::int32_t max_x = std::max(map.width - 1, 0);
    const std::int32_t max_y = std::max(map.height - 1, 0);
    for (std::size_t i = 0; i < locations.size(); ++i) {
        Location& l = locations[i];
        const std::int64_t ax = l.anchor.first;
        const std::int64_t ay = l.anchor.second;
        const std::int64_t w = l.size.first;
        const std::int64_t h = l.size.second;
        // The anchor is the lower-right tile. Anchor x 10 with width 3 covers 8 to 10 and gives 9;
        // width 4 covers 7 to 10 and also gives 9, the right one of the two middle tiles. The sums
        // are 64-bit so that extreme anchors or sizes cannot overflow before the clamp.
        const std::int64_t tx = ax - w + w / 2 + 1;
        const std::int64_t ty = ay - h + h / 2 + 1;
        l.tile = {static_cast<std::int32_t>(std::clamp<std::int64_t>(tx, 0, max_x)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(ty, 0, max_y))};
        for (const map::Tile cell : Footprint::of(l).cells_within(0, 0, std::int64_t{map.width} - 1,
                                                                  std::int64_t{map.height} - 1)) {
            // Where footprints overlap, the later location takes the tile.
            covering[cell] = i;
            const std::size_t index =
                static_cast<std::size_t>(cell.x) + static_cast<std::size_t>(cell.y) * map.width;
            if (index < map.costs.size()) map.costs[index] = 3;
            if (index < map.water_costs.size()) map.water_costs[index] = 3;
        }
    }
    // This has to follow the loop above, as it reads the finished covering. A footprint's water
    // cost is 3, not 0, so the cost test alone would still let its tiles count as sea.
    sea_cells.assign(map.codes.size(), false);
    for (std::int32_t y = 0; y < map.height; ++y) {
        for (std::int32_t x = 0; x < map.width; ++x) {
            const std::size_t index =
                static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * map.width;
            if (index >= sea_cells.size()) continue;
            sea_cells[index] = sea_code(map.codes[index]) && index < map.water_costs.size() &&
                               map.water_costs[index] != 0 && !covering.contains({x, y});
        }
    }
}

std::uint32_t World::take_uid() {
    // Raises a smaller saved counter first: 0 becomes 256 and the call gives 257. The counter
    // holds the last uid given, so it steps before it is returned. At UINT32_MAX it stays there
    // instead of wrapping to 0.
    next_uid = std::max(next_uid, FIRST_NEXT_UID);
    if (next_uid < UINT32_MAX) ++next_uid;
    return next_uid;
}

}  // namespace rules::world
