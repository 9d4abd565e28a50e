/*
 * Builds tile maps from surface codes or from text, and answers the basic questions about them.
 * Building runs in a fixed order: objects outside the map are dropped, the rest are sorted and
 * indexed, then surcharges, base costs and adjustments are folded into one wide cost per tile,
 * which is finally split into walking and sailing costs. The text parser produces codes and
 * objects and hands them to the same builder. Lookups then read the finished arrays, the row index
 * and the buckets without recomputing anything. Hex geometry depends throughout on whether a row
 * is odd or even.
 */
#include "rules/map/map.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "base/num.h"
#include "base/panic.h"
#include "base/utf8.h"
#include "record/record.h"

namespace rules::map {

void to_json(record::Writer& out, const Tile& v) {
    out.write(std::pair{v.x, v.y});
}
// Reads into a temporary first, so a failed read leaves v as it was.
bool from_json(record::Reader& in, Tile& v) {
    std::pair<std::int32_t, std::int32_t> p;
    if (!in.read(p)) return false;
    v = Tile{p.first, p.second};
    return true;
}

namespace {

// Starts at 1 because the counter hands out its old value; 0 remains the mark of a map that has
// not been through the builder.
std::atomic<std::uint64_t> GENERATIONS{1};

// What an object kind does to the tiles it touches.
enum class Effect { None, Surcharge, Adjust };

// The amount means two things. A surcharge replaces any earlier surcharge on the tile and is added
// to the base cost; an adjustment is added to the resulting cost and accumulates.
struct KindRule {
    Effect effect;
    std::int32_t amount;
    bool block;  // the n x n block ending at the object's tile, else its own tile
};

KindRule kind_rule(std::uint8_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
            return {Effect::Surcharge, 2, true};
        case 4:
            return {Effect::Surcharge, 3, true};
        case 5:
        case 6:
        case 7:
        case 8:
            // Base plus surcharge is at most 8 + 3 = 11, so -32 brings a tile to 0 unless earlier
            // adjustments had raised it above 32.
            return {Effect::Adjust, -32, true};
        case 9:
        case 12:
            return {Effect::Adjust, 4, false};
        case 10:
            return {Effect::Adjust, 6, false};
        case 11:
            return {Effect::Adjust, -32, false};
        default:
            return {Effect::None, 0, false};
    }
}

// Calls f(index) for each tile an object touches that lies inside the map.
template <class F>
void for_touched(const TileMap& map, const MapObject& o, const KindRule& rule, F&& f) {
    // Number 23 gives a 2 x 2 block. A block object with a number below 10 has side 0 and touches
    // no tile at all.
    const std::int32_t n = rule.block ? o.number / 10 : 1;
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = 0; i < n; ++i) {
            // The block grows left and up from the object's tile: at (5, 7) with side 2 it covers
            // columns 4 to 5 and rows 6 to 7. The part that sticks out over the left or top edge
            // is skipped, the rest still counts.
            const std::int32_t x = o.x - i;
            const std::int32_t y = o.y - j;
            if (map.inside(x, y)) {
                f(static_cast<std::size_t>(x) +
                  static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width));
            }
        }
    }
}

std::size_t tile_count_of(std::int32_t width, std::int32_t height) {
    // Tested before the casts, since a negative side would turn into a huge unsigned number.
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::int32_t round_to_int(float v) {
    // Below 2^23 the whole part and the rest are exact: halves away from
    // zero without a library call.
    if (std::fabs(v) < 8388608.0f) {
        // The cast truncates towards zero, so the rest carries the sign of v: -2.5 gives whole -2
        // and rest -0.5, hence -3.
        const auto whole = static_cast<std::int32_t>(v);
        const float rest = v - static_cast<float>(whole);
        return rest >= 0.5f ? whole + 1 : rest <= -0.5f ? whole - 1 : whole;
    }
    // Large values, infinities and NaN end up here, where a plain cast to int could be undefined.
    return base::sat_cast<std::int32_t>(base::round_half_away(v));
}

// Unsigned arithmetic, so overflow wraps modulo 2^32 as the generator needs.
std::uint32_t lcg(std::uint32_t state) {
    return state * 214013u + 2531011u;
}

}  // namespace

// The atomic add gives each caller a different value, even when maps are built on several threads.
std::uint64_t next_generation() {
    return GENERATIONS.fetch_add(1);
}

std::optional<std::string_view> surface_key(std::uint8_t code) {
    if (code >= SURFACES.size()) return std::nullopt;
    // Indexing by code works because entry i of the table holds code i; keep that order when
    // editing the table.
    return SURFACES[code].key;
}

std::optional<std::uint8_t> surface_from_key(std::string_view key) {
    for (const Surface& s : SURFACES) {
        if (s.key == key) return s.code;
    }
    return std::nullopt;
}

void decorate(MapObject& o) {
    // Cleared before the kind test, so stale offsets do not survive on an object of another kind.
    o.dx = o.dy = o.phase = 0;
    if (o.kind < 9 || o.kind > 11) return;
    const double x = o.x;
    const double y = o.y;
    // The seed depends on nothing but tile, kind and number, so the same tree looks the same each
    // time. Changing a constant or the order of the draws below moves the trees.
    const double s = std::cos(x * 600.0 + y) * 10000.0 + std::sin(y * 800.0 + x) * 1000000.0 +
                     static_cast<double>(o.kind * 256 + o.number);
    // Goes through a signed 64-bit integer because s can be negative, and casting a negative
    // double straight to unsigned is undefined. A value of -1.7 becomes -1 and then 4294967295.
    std::uint32_t state = static_cast<std::uint32_t>(base::sat_cast<std::int64_t>(std::trunc(s)));
    std::uint32_t draws[3];
    for (std::uint32_t& d : draws) {
        state = lcg(state);
        // Takes bits 16 to 30, since the low bits of such a generator repeat after short periods.
        d = (state >> 16) & 0x7fffu;
    }
    const std::int32_t low = static_cast<std::int32_t>(draws[0] & 15u);
    // Odd rows get 4 to 19 and even rows 13 to 28, so trees in adjacent rows lean to opposite
    // sides.
    o.dx = (o.y & 1) ? low + 4 : 28 - low;
    o.dy = static_cast<std::int32_t>(draws[1] % 11u);
    o.phase = static_cast<std::int32_t>(draws[2] % 1000u);
}

// --- Grid -------------------------------------------------------------------

std::pair<float, float> Grid::center(Grid grid, std::int32_t col, std::int32_t row) {
    // The parity test also holds for negative rows: row -1 gives 1 and is shifted like any odd
    // row.
    if (grid.kind() == Hex) {
        return {static_cast<float>(col) + 0.5f * static_cast<float>(row & 1),
                HEX_ROW * static_cast<float>(row)};
    }
    return {static_cast<float>(col), SQUARE_ROW * static_cast<float>(row)};
}

Tile Grid::tile_at(Grid grid, float px, float py) {
    // Columns and rows are independent on a square grid, so rounding each axis already finds the
    // nearest centre.
    if (grid.kind() == Square) return {round_to_int(px), round_to_int(py / SQUARE_ROW)};
    // On hex grids rounding gives just a first guess, because the row bands overlap near the
    // corners. The point (0.5, 0.42) rounds to tile (1, 0) at squared distance 0.43, but tile (0,
    // 1) is at 0.20 and wins in the loop below.
    const std::int32_t row = round_to_int(py / HEX_ROW);
    const std::int32_t col = round_to_int(px - 0.5f * static_cast<float>(row & 1));
    auto dist2 = [&](Tile t) {
        const auto [cx, cy] = center(grid, t.x, t.y);
        const float ex = cx - px;
        const float ey = cy - py;
        return ex * ex + ey * ey;
    };
    Tile best{col, row};
    float best_d = dist2(best);
    for (Tile n : neighbours(grid, col, row)) {
        const float d = dist2(n);
        // Strictly less, so on a tie the earlier candidate stays.
        if (d < best_d) {
            best = n;
            best_d = d;
        }
    }
    return best;
}

Cells Grid::neighbours(Grid grid, std::int32_t col, std::int32_t row) {
    // Wrapping keeps the arithmetic defined for cells at the integer limits.
    auto add = [](std::int32_t a, std::int32_t b) { return base::wrapping_add(a, b); };
    Cells out;
    if (grid.kind() == Hex) {
        // Odd rows sit half a tile to the right, so their diagonal neighbours start one column
        // later: (4, 2) touches columns 3 and 4 of the row above, (4, 3) touches columns 4 and 5.
        const std::int32_t p = row & 1;
        out.cells = {Tile{add(col, -1), row},
                     Tile{add(col, 1), row},
                     Tile{add(col, p - 1), add(row, -1)},
                     Tile{add(col, p), add(row, -1)},
                     Tile{add(col, p - 1), add(row, 1)},
                     Tile{add(col, p), add(row, 1)},
                     Tile{},
                     Tile{}};
        // Stops iteration before the two filler tiles, which would otherwise read as tile (0, 0).
        out.count = 6;
    } else {
        out.cells = {Tile{add(col, -1), row},          Tile{add(col, 1), row},
                     Tile{col, add(row, -1)},          Tile{col, add(row, 1)},
                     Tile{add(col, -1), add(row, -1)}, Tile{add(col, 1), add(row, -1)},
                     Tile{add(col, -1), add(row, 1)},  Tile{add(col, 1), add(row, 1)}};
        out.count = 8;
    }
    return out;
}

// --- Construction -------------------------------------------------------------

TileMap::TileMap() : TileMap(from_codes(Grid::Square, 0, 0, {}, {})) {}

TileMap TileMap::from_codes(Grid grid, std::int32_t width, std::int32_t height,
                            std::vector<std::uint8_t> codes, std::vector<MapObject> objects) {
    const std::size_t n = tile_count_of(width, height);
    // Besides matching the array to the map, this keeps tile indices within the 32 bits used by
    // the neighbour lookup and the region fill.
    base::check(codes.size() == n && n < std::numeric_limits<std::uint32_t>::max(), "terrain size");

    // The private constructor is needed here: the public default constructor calls this function
    // and would recurse without end.
    TileMap map{Unbuilt{}};
    map.grid = grid;
    map.width = width;
    map.height = height;
    map.codes = std::move(codes);

    // List A: the objects inside the map, in input order.
    std::erase_if(objects, [&](const MapObject& o) { return !map.inside(o.x, o.y); });
    // A copy, because both orders are needed: the sorted list for lookups and surcharges, the
    // input order for adjustments.
    map.objects = objects;
    // Stability keeps objects on the same tile in input order, which settles whose surcharge wins.
    std::stable_sort(
        map.objects.begin(), map.objects.end(),
        [](const MapObject& a, const MapObject& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    const std::int32_t rows = std::max(height, 0);
    // Entry r is the index of the first object in row r or below, and the extra last entry is the
    // object count. With objects in rows 0, 0 and 2 of a map three rows high the entries are 0, 2,
    // 2, 3.
    map.row_start.resize(static_cast<std::size_t>(rows) + 1);
    {
        std::size_t i = 0;
        for (std::int32_t row = 0; row <= rows; ++row) {
            while (i < map.objects.size() && map.objects[i].y < row) ++i;
            map.row_start[static_cast<std::size_t>(row)] = static_cast<std::uint32_t>(i);
        }
    }

    // Rounds up, so a map 17 tiles wide gets two bucket columns.
    map.bucket_cols = (std::max(width, 0) + 15) / 16;
    const std::int32_t bucket_rows = (rows + 15) / 16;
    map.buckets.resize(static_cast<std::size_t>(map.bucket_cols) *
                       static_cast<std::size_t>(bucket_rows));
    for (std::size_t i = 0; i < map.objects.size(); ++i) {
        const MapObject& o = map.objects[i];
        // The divisions need no bounds check because objects outside the map were dropped above.
        const std::size_t b =
            static_cast<std::size_t>(o.x / 16) +
            static_cast<std::size_t>(o.y / 16) * static_cast<std::size_t>(map.bucket_cols);
        map.buckets[b].push_back(static_cast<std::uint32_t>(i));
    }

    // Surcharges are assigned in sorted order: the later object wins.
    std::vector<std::int64_t> cost(n, 0);
    for (const MapObject& o : map.objects) {
        const KindRule rule = kind_rule(o.kind);
        if (rule.effect != Effect::Surcharge) continue;
        for_touched(map, o, rule, [&](std::size_t t) { cost[t] = rule.amount; });
    }
    for (std::size_t t = 0; t < n; ++t) {
        const std::uint8_t code = map.codes[t];
        // Unknown codes have no base cost; at 0 the tile can be neither walked nor sailed, and the
        // adjustments below cannot revive it.
        if (code >= SURFACES.size()) {
            cost[t] = 0;
            continue;
        }
        // Marsh under a surcharge of 3 costs 8 + 3 = 11, while deep sea gives -32 + 3 = -29 and is
        // stored as 0.
        const std::int64_t c = SURFACES[code].base_cost + cost[t];
        cost[t] = c < 1 ? 0 : c;
    }
    // Adjustments in input order; a tile at 0 stays 0 and water never takes one.
    for (const MapObject& o : objects) {
        const KindRule rule = kind_rule(o.kind);
        if (rule.effect != Effect::Adjust) continue;
        for_touched(map, o, rule, [&](std::size_t t) {
            // On water the object closes the tile whatever the sign of its amount: coastal water
            // at 1 drops to 0.
            if (is_water(map.codes[t])) {
                cost[t] = 0;
            } else if (cost[t] > 0) {
                // Grass at 5 with a tree of kind 9 becomes 9; after a -32 it is 0, and a later
                // tree no longer raises it.
                cost[t] = std::max<std::int64_t>(cost[t] + rule.amount, 0);
            }
        });
    }

    map.costs.assign(n, 0);
    map.water_costs.assign(n, 0);
    for (std::size_t t = 0; t < n; ++t) {
        // Capped before narrowing, since a wrapped value could come out as 0 and close the tile.
        const auto c = static_cast<std::uint16_t>(std::min<std::int64_t>(cost[t], 65535));
        if (is_water(map.codes[t])) {
            map.water_costs[t] = c;
        } else {
            map.costs[t] = c;
        }
    }
    map.generation = next_generation();
    return map;
}

TileMap TileMap::parse(std::string_view text) {
    std::vector<std::vector<char32_t>> rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool terminated = end != std::string_view::npos;
        if (!terminated) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The carriage return is removed just from lines that end in a newline; on an unterminated
        // last line it stays and becomes a marked cell.
        if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = terminated ? end + 1 : end;
        // Skipped lines take no row number, so row coordinates count non-empty lines.
        if (line.empty()) continue;

        std::vector<char32_t> row;
        std::size_t i = 0;
        while (i < line.size()) row.push_back(base::unicode::next_lossy(line, i));
        rows.push_back(std::move(row));
    }

    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    const auto w = base::sat_narrow<std::int32_t>(width);
    const auto h = base::sat_narrow<std::int32_t>(rows.size());

    // Rows shorter than the widest one are filled up with code 6.
    std::vector<std::uint8_t> codes(tile_count_of(w, h), 6);
    std::vector<MapObject> objects;
    std::vector<Mark> marks;
    for (std::int32_t row = 0; row < h; ++row) {
        const auto& chars = rows[static_cast<std::size_t>(row)];
        for (std::int32_t col = 0; col < static_cast<std::int32_t>(chars.size()); ++col) {
            const char32_t ch = chars[static_cast<std::size_t>(col)];
            std::uint8_t& code =
                codes[static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * width];
            switch (ch) {
                case U',':
                    code = 8;
                    break;
                case U'.':
                    code = 6;
                    break;
                case U'=':
                    code = 4;
                    break;
                case U'~':
                    code = 2;
                    break;
                case U'T': {
                    code = 6;
                    MapObject tree{.x = col, .y = row, .kind = 9};
                    // Gives 0 to 8: row 1, column 2 yields 3 + 14 = 17, and 17 % 9 = 8.
                    tree.number = static_cast<std::uint8_t>(((3 * row % 256) + 7 * col) % 256 % 9);
                    decorate(tree);
                    objects.push_back(tree);
                    break;
                }
                case U'^': {
                    code = 12;
                    MapObject rock{.x = col, .y = row, .kind = 5};
                    // Stays within 10 to 13, so the block side is 1 and the rock closes just its
                    // own tile: 4 - 32 is cut to 0.
                    rock.number = static_cast<std::uint8_t>(10 + (row + col) % 4);
                    objects.push_back(rock);
                    break;
                }
                default:
                    code = 4;
                    // The character is kept with its position so that callers can give it a
                    // meaning; the tile itself is walkable road.
                    marks.push_back({ch, col, row});
                    break;
            }
        }
    }
    TileMap map = from_codes(Grid::Hex, w, h, std::move(codes), std::move(objects));
    map.marks = std::move(marks);
    return map;
}

// --- Lookups -----------------------------------------------------------------

std::uint8_t TileMap::surface(std::int32_t x, std::int32_t y) const {
    const std::uint8_t code = surface_code(x, y);
    // Differs from the stored code just for codes above 15, which are reported as deep sea here.
    return code >= SURFACES.size() ? 2 : code;
}

std::uint8_t TileMap::surface_code(std::int32_t x, std::int32_t y) const {
    if (!inside(x, y)) return 2;
    return codes[static_cast<std::size_t>(x) +
                 static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
}

std::optional<std::uint16_t> TileMap::cost(std::int32_t x, std::int32_t y) const {
    if (!inside(x, y)) return std::nullopt;
    const std::uint16_t c = costs[static_cast<std::size_t>(x) +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    // Zero is the stored form of "no entry", so callers never see a cost of 0.
    if (c == 0) return std::nullopt;
    return c;
}

std::optional<std::uint16_t> TileMap::water_cost(std::int32_t x, std::int32_t y) const {
    if (!inside(x, y)) return std::nullopt;
    const std::uint16_t c =
        water_costs[static_cast<std::size_t>(x) +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    if (c == 0) return std::nullopt;
    return c;
}

std::span<const MapObject> TileMap::objects_in_rows(std::int32_t y0, std::int32_t y1) const {
    const std::int32_t rows = std::max(height, 0);
    // The upper bound may equal the row count because the row index has one entry more than there
    // are rows. The returned span points into this map's objects and must not outlive them.
    y0 = std::clamp(y0, 0, rows);
    y1 = std::clamp(y1, 0, rows);
    if (y0 >= y1) return {};
    const std::uint32_t from = row_start[static_cast<std::size_t>(y0)];
    const std::uint32_t to = row_start[static_cast<std::size_t>(y1)];
    return std::span<const MapObject>(objects).subspan(from, to - from);
}

std::vector<std::uint32_t> TileMap::objects_in_rect(std::int32_t x0, std::int32_t x1,
                                                    std::int32_t y0, std::int32_t y1) const {
    std::vector<std::uint32_t> out;
    objects_in_rect(x0, x1, y0, y1, out);
    return out;
}

void TileMap::objects_in_rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                              std::vector<std::uint32_t>& out) const {
    x0 = std::clamp(x0, 0, std::max(width, 0));
    x1 = std::clamp(x1, 0, std::max(width, 0));
    y0 = std::clamp(y0, 0, std::max(height, 0));
    y1 = std::clamp(y1, 0, std::max(height, 0));
    // Emptied before the early return, so an empty rectangle does not leave old results behind.
    out.clear();
    if (x0 >= x1 || y0 >= y1) return;
    // The upper bounds are exclusive, hence the -1: columns 10 to 32 (x1 = 33) visit buckets 0 to
    // 2, while x1 = 32 stops at bucket 1.
    for (std::int32_t by = y0 / 16; by <= (y1 - 1) / 16; ++by) {
        for (std::int32_t bx = x0 / 16; bx <= (x1 - 1) / 16; ++bx) {
            const auto& bucket =
                buckets[static_cast<std::size_t>(bx) +
                        static_cast<std::size_t>(by) * static_cast<std::size_t>(bucket_cols)];
            out.insert(out.end(), bucket.begin(), bucket.end());
        }
    }
    // Each bucket is ascending, but walking bucket by bucket mixes rows, so the joined list has to
    // be sorted.
    std::sort(out.begin(), out.end());
    // Buckets on the border of the rectangle also hold objects outside it.
    std::erase_if(out, [&](std::uint32_t i) {
        const MapObject& o = objects[i];
        return o.x < x0 || o.x >= x1 || o.y < y0 || o.y >= y1;
    });
}

std::array<std::optional<std::uint32_t>, 8> TileMap::neighbour_indices(std::uint32_t index) const {
    std::array<std::optional<std::uint32_t>, 8> out{};
    // Guards the division by width below.
    if (width <= 0 || height <= 0) return out;
    const auto x = static_cast<std::int32_t>(index % static_cast<std::uint32_t>(width));
    const auto y = static_cast<std::int32_t>(index / static_cast<std::uint32_t>(width));
    auto at = [&](std::int32_t cx, std::int32_t cy) -> std::optional<std::uint32_t> {
        // An absent neighbour keeps its slot, so a position in the result stands for the same
        // direction on every tile of a row.
        if (!inside(cx, cy)) return std::nullopt;
        return static_cast<std::uint32_t>(cx) +
               static_cast<std::uint32_t>(cy) * static_cast<std::uint32_t>(width);
    };
    if (grid.kind() == Grid::Hex) {
        const std::int32_t p = y & 1;
        out = {at(x - 1, y),         at(x + 1, y),     at(x - 1 + p, y - 1), at(x + p, y - 1),
               at(x - 1 + p, y + 1), at(x + p, y + 1), std::nullopt,         std::nullopt};
    } else {
        // This clockwise order is not the one Grid::neighbours uses for square maps; the two
        // results cannot be matched by position.
        out = {at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1), at(x + 1, y),
               at(x + 1, y + 1), at(x, y + 1), at(x - 1, y + 1), at(x - 1, y)};
    }
    return out;
}

Regions TileMap::regions() const {
    const std::size_t n = tile_count();
    Regions out;
    out.labels.assign(n, -1);
    std::vector<std::uint32_t> stack;
    for (std::size_t start = 0; start < n; ++start) {
        if (costs[start] == 0 || out.labels[start] != -1) continue;
        // The label is the position its size will take in the list, so regions are numbered by
        // their first tile in row-major order.
        const auto label = static_cast<std::int32_t>(out.sizes.size());
        std::uint32_t size = 1;
        // Tiles are labelled when pushed, not when popped; otherwise a tile reached from two sides
        // would be stacked and counted twice.
        out.labels[start] = label;
        stack.push_back(static_cast<std::uint32_t>(start));
        while (!stack.empty()) {
            const std::uint32_t t = stack.back();
            stack.pop_back();
            const auto x = static_cast<std::int32_t>(t % static_cast<std::uint32_t>(width));
            const auto y = static_cast<std::int32_t>(t / static_cast<std::uint32_t>(width));
            // On square maps this includes diagonals, so two areas that touch at a corner form one
            // region.
            for (Tile c : Grid::neighbours(grid, x, y)) {
                if (!inside(c.x, c.y)) continue;
                const std::size_t i =
                    static_cast<std::size_t>(c.x) +
                    static_cast<std::size_t>(c.y) * static_cast<std::size_t>(width);
                if (costs[i] == 0 || out.labels[i] != -1) continue;
                out.labels[i] = label;
                ++size;
                stack.push_back(static_cast<std::uint32_t>(i));
            }
        }
        out.sizes.push_back(size);
    }
    return out;
}

}  // namespace rules::map
