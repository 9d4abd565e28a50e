// The world's tile grid: surface codes, walking and sailing costs, map objects
// with lookups by row band and 16 x 16 bucket, grid geometry, flood fills and
// route search.
//
// A built map is never changed; every query is a pure function of the map and
// may run on any thread at the same time as others.
#pragma once

#include "record/fwd.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rules::map {

// A borrowed lambda or function object, valid for the duration of the call it
// is passed to.
template <class Sig>
class FnRef;

template <class R, class... A>
class FnRef<R(A...)> {
  public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> &&
             std::is_invocable_r_v<R, std::remove_reference_t<F>&, A...>) FnRef(F&& f)
    noexcept  // NOLINT: implicit by design
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* obj, A... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(obj))(std::forward<A>(args)...);
          }) {}

    R operator()(A... args) const { return call_(obj_, std::forward<A>(args)...); }

  private:
    void* obj_;
    R (*call_)(void*, A...);
};

// A tile: column and row.
struct Tile {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend auto operator<=>(const Tile&, const Tile&) = default;
};

// A tile is saved as [column, row].
void to_json(record::Writer& out, const Tile& v);
bool from_json(record::Reader& in, Tile& v);

using Route = std::vector<Tile>;

// Up to eight neighbouring cells, in a fixed order.
struct Cells {
    std::array<Tile, 8> cells{};
    std::size_t count = 0;
    const Tile* begin() const { return cells.data(); }
    const Tile* end() const { return cells.data() + count; }
    std::size_t size() const { return count; }
    const Tile& operator[](std::size_t i) const { return cells[i]; }
};

// Grid geometry: hex rows (odd rows shifted right by half a tile) or plain
// square rows. Positions are in map units, one unit per tile width.
class Grid {
  public:
    enum Kind : std::uint8_t { Hex = 0, Square = 1 };

    constexpr Grid(Kind kind = Square) : kind_(kind) {}  // NOLINT: implicit by design
    constexpr Kind kind() const { return kind_; }
    friend constexpr bool operator==(Grid, Grid) = default;

    // The centre of tile (col, row), in single precision.
    static std::pair<float, float> center(Grid grid, std::int32_t col, std::int32_t row);
    // The tile whose centre is nearest to the point; may lie outside any map.
    static Tile tile_at(Grid grid, float px, float py);
    // The 6 (hex) or 8 (square) neighbouring cells without bounds checks:
    // square W, E, N, S, NW, NE, SW, SE; hex W, E, upper-left, upper-right,
    // lower-left, lower-right.
    static Cells neighbours(Grid grid, std::int32_t col, std::int32_t row);

  private:
    Kind kind_;
};
static_assert(sizeof(Grid) == 1);

inline constexpr float HEX_ROW = 0.8660254f;
inline constexpr float SQUARE_ROW = 0.6875f;

// One of the 16 known surface codes with its terrain key (the name used by
// package maps), its medium and its base cost (negative: cannot be entered).
struct Surface {
    std::uint8_t code;
    std::string_view key;
    bool water;
    std::int32_t base_cost;
};

inline constexpr std::array<Surface, 16> SURFACES{{
    {0, "shallows_fords", true, 2},
    {1, "coastal_water", true, 1},
    {2, "deep_sea", true, -32},
    {3, "lava_fields", false, -32},
    {4, "road", false, 3},
    {5, "grass_lowland", false, 5},
    {6, "grass_plain", false, 5},
    {7, "dry_plain", false, 5},
    {8, "marsh", false, 8},
    {9, "impassable_swamp", false, -32},
    {10, "sand_dunes", false, 5},
    {11, "clay_soil", false, 5},
    {12, "stony_soil", false, 4},
    {13, "scorched_land", false, 5},
    {14, "snowy_ground", false, 6},
    {15, "impassable_snowdrifts", false, -32},
}};

// The terrain key of a code; nullopt for codes above 15.
std::optional<std::string_view> surface_key(std::uint8_t code);
// The code of a terrain key; nullopt for an unknown key.
std::optional<std::uint8_t> surface_from_key(std::string_view key);
// Codes 0 to 2 are water; every other code is land.
constexpr bool is_water(std::uint8_t code) {
    return code <= 2;
}

// One object standing on a tile. For objects larger than one tile, (x, y) is
// the lower-right tile of its block.
struct MapObject {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t dx = 0;  // drawing offsets and sway phase of trees (kinds 9 to 11)
    std::int32_t dy = 0;
    std::int32_t phase = 0;
    std::uint8_t kind = 0;
    std::uint8_t number = 0;  // variant; for kinds 1 to 8, number / 10 is the block side
    friend bool operator==(const MapObject&, const MapObject&) = default;
};

// Sets dx, dy and phase of a tree (kinds 9 to 11) from its tile, kind and
// number; clears them for every other kind.
void decorate(MapObject& object);

// A cell of a text map that held a character outside the legend.
struct Mark {
    char32_t ch = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};

// Walkable regions: a label per tile (-1 for tiles that cannot be walked) and
// the size of each region in region-number order.
struct Regions {
    std::vector<std::int32_t> labels;
    std::vector<std::uint32_t> sizes;
};

// The next value of the process-wide map counter: 1, 2, 3, ...
std::uint64_t next_generation();

// A step rule's answer: the step is possible when allowed and cost != 0.
struct Step {
    bool allowed = false;
    std::uint16_t cost = 0;
};

using TileValue = FnRef<std::uint16_t(std::int32_t, std::int32_t)>;
using TileTest = FnRef<bool(std::int32_t, std::int32_t)>;
using StepRule = FnRef<Step(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;

// One start of a flood, with its initial distance.
struct FloodStart {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t value = 0;
};

inline constexpr std::uint16_t UNREACHED = 65535;

// A flood's distance map: UNREACHED, or a value of at least 1 per tile.
struct FloodField {
    std::vector<std::uint16_t> dist;
    std::size_t sources = 0;  // the starts actually used
    std::int32_t width = 0;
};

class TileMap {
  public:
    // The empty square map (width and height 0); draws a generation.
    TileMap();

    // Builds a map. `codes` must hold width x height bytes ("terrain size");
    // objects outside the map are dropped.
    static TileMap from_codes(Grid grid, std::int32_t width, std::int32_t height,
                              std::vector<std::uint8_t> codes, std::vector<MapObject> objects);
    // A hex map from a text map: one row per non-empty line.
    static TileMap parse(std::string_view text);

    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    std::size_t tile_count() const { return codes.size(); }

    // The surface kind 0..15; 2 (deep sea) outside the map and for codes above 15.
    std::uint8_t surface(std::int32_t x, std::int32_t y) const;
    // The stored code; 2 outside the map.
    std::uint8_t surface_code(std::int32_t x, std::int32_t y) const;
    // Walking cost; nullopt outside the map or where the tile cannot be walked.
    std::optional<std::uint16_t> cost(std::int32_t x, std::int32_t y) const;
    // Sailing cost; nullopt outside the map or where the tile cannot be sailed.
    std::optional<std::uint16_t> water_cost(std::int32_t x, std::int32_t y) const;

    std::pair<float, float> center(std::int32_t x, std::int32_t y) const {
        return Grid::center(grid, x, y);
    }
    Tile tile_at(float px, float py) const { return Grid::tile_at(grid, px, py); }

    // The objects with y0 <= y < y1 (bounds clamped to the map's rows).
    std::span<const MapObject> objects_in_rows(std::int32_t y0, std::int32_t y1) const;
    // Indices (ascending) of the objects with x0 <= x < x1 and y0 <= y < y1.
    std::vector<std::uint32_t> objects_in_rect(std::int32_t x0, std::int32_t x1, std::int32_t y0,
                                               std::int32_t y1) const;
    // The same into `out` (emptied first), reusing its storage.
    void objects_in_rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                         std::vector<std::uint32_t>& out) const;

    // The neighbours of a tile index clockwise from the upper left (square:
    // NW, N, NE, E, SE, S, SW, W; hex: W, E, upper-left, upper-right,
    // lower-left, lower-right, then two absent), absent outside the map.
    std::array<std::optional<std::uint32_t>, 8> neighbour_indices(std::uint32_t index) const;

    Regions regions() const;

    // Flood fills. Costs and masks give 0 for tiles that cannot be entered; a
    // tile's combined cost is cost x mask (16 bits, wrapping).
    FloodField flood_field(TileValue cost, TileValue mask, std::span<const FloodStart> starts,
                           std::int32_t target_x, std::int32_t target_y) const;
    // As flood_field with the costs and masks given per tile (row-major, at
    // least one entry per tile).
    FloodField flood_maps(std::span<const std::uint16_t> costs,
                          std::span<const std::uint16_t> masks, std::span<const FloodStart> starts,
                          std::int32_t target_x, std::int32_t target_y) const;
    // Floods towards the target and walks back down to a start; the total is
    // the cost of every tile left along the route (diagonals on square maps
    // one and a half times).
    std::optional<std::pair<Route, std::uint32_t>> flood_route(TileValue cost, TileValue mask,
                                                               std::span<const FloodStart> starts,
                                                               std::int32_t target_x,
                                                               std::int32_t target_y) const;
    // The route down the field from (x, y), ending where no neighbour is lower.
    Route descend(const FloodField& field, std::int32_t x, std::int32_t y) const;

    // Best-first route search from a start to the first tile passing the goal
    // test, at most `limit` expansions. The route excludes the start.
    Route search(std::int32_t start_x, std::int32_t start_y, TileTest goal,
                 std::optional<Tile> hint, std::int32_t weight, std::size_t limit,
                 StepRule step) const;
    // Greedy walking route over tiles passing the test.
    Route path_where(std::int32_t start_x, std::int32_t start_y, std::int32_t goal_x,
                     std::int32_t goal_y, std::size_t limit, TileTest test) const;
    // Route under any step rule (for example sailing).
    Route path_by(std::int32_t start_x, std::int32_t start_y, std::int32_t goal_x,
                  std::int32_t goal_y, std::size_t limit, StepRule step) const;

    Grid grid = Grid::Square;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> codes;                  // surface code per tile, row-major
    std::vector<std::uint16_t> costs;                 // walking cost; 0 = cannot be walked
    std::vector<std::uint16_t> water_costs;           // sailing cost; 0 = cannot be sailed
    std::vector<MapObject> objects;                   // sorted by (y, x), stable
    std::vector<std::uint32_t> row_start;             // height + 1 entries
    std::vector<std::vector<std::uint32_t>> buckets;  // object indices per 16 x 16 bucket
    std::int32_t bucket_cols = 0;
    std::vector<Mark> marks;  // cells outside the legend of a text map
    std::uint64_t generation = 0;

  private:
    struct Unbuilt {};
    explicit TileMap(Unbuilt) {}
};

}  // namespace rules::map
