/*
 * Works out what the map tools change and commits it. The cell functions turn positions, sizes and
 * seeds into cell lists; the edit builders compare such cells with the object rows they are given
 * and return edits without applying them. Most builders collect indexes to delete and texts to
 * add, then leave the ordering to finish. Objects are addressed by index, so a list of edits fits
 * just the rows it was built from and must be applied in order. commit is the one function that
 * changes a Workspace, and nothing is remembered between calls.
 */
#include "studio/brush.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "rules/world/rng.h"
#include "studio/edit.h"
#include "studio/geometry.h"
#include "studio/toml/toml.h"
#include "studio/workspace.h"

namespace studio::brush {

std::optional<std::string> retarget(std::string_view text, std::int64_t x, std::int64_t y,
                                    const std::optional<NewId>& new_id) {
    auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    toml::Table& root = doc->root();
    // The table count stands for "not found", since no item has that index.
    std::size_t at = root.size();
    for (std::size_t i = 0; i < root.size(); ++i)
        if (root.item_at(i).is_array_of_tables() && !root.item_at(i).array.tables.empty()) {
            at = i;
            break;
        }
    // The array must also be the very first item of the root: text with a loose key or another
    // table ahead of it gives none.
    if (at == root.size() || at != 0) return std::nullopt;
    toml::Table& entry = root.item_at(at).array.tables.front();
    edit::put(entry, "cell",
              toml::Value::of_array({toml::Value::of_integer(x), toml::Value::of_integer(y)}));
    // Without a new id the cell is the one thing changed, and an army's leader keeps its name.
    if (new_id) {
        edit::put(entry, "id", toml::Value::of_string(new_id->id));
        for (const auto& [key, value] : new_id->names)
            edit::put(entry, key, toml::Value::of_string(value));
        // An army that gets a new id loses the name in its inline leader table. A leader written
        // in another form is left alone, and the type is checked before the table is reached.
        if (root.key_at(at) == "army") {
            toml::Item* leader = entry.get("leader");
            if (leader && leader->is_value() &&
                leader->kv.value.type == toml::Value::Type::InlineTable)
                (*leader->kv.value.table)->remove("name");
        }
    }
    return doc->render();
}

namespace {

bool is_plant(std::string_view kind) {
    return kind == "trees" || kind == "dead_trees" || kind == "thicket";
}

// The side of a relief object's square.
std::int64_t relief_side(const ObjectRow& row) {
    // The side is the sprite's tens: 30 means 3 cells, matching the 10 * size that hill_edits
    // writes. A missing sprite, or one below 10, counts as one cell.
    return std::max<std::int64_t>(row.sprite ? *row.sprite / 10 : 1, 1);
}

bool in_square(const ObjectRow& row, std::int64_t x, std::int64_t y) {
    // The row's cell is the bottom-right corner of its square, so side 3 at (10, 10) covers 8 to
    // 10 both ways.
    const std::int64_t side = relief_side(row);
    return x > row.x - side && x <= row.x && y > row.y - side && y <= row.y;
}

// The seed of a cell's draws.
std::uint32_t cell_seed(std::int64_t a, std::int64_t b) {
    // Unsigned casts make negative coordinates wrap in a defined way. The last bit is forced on,
    // so the seed is never 0.
    return ((static_cast<std::uint32_t>(a) * 0x9E3779B9u) ^
            (static_cast<std::uint32_t>(b) * 0x85EBCA6Bu)) |
           1u;
}

std::int32_t draw12(std::uint32_t seed) {
    // A new generator for each call makes the draw depend on the seed alone; painting a cell again
    // gives the same tree.
    rules::rng::Rng rng{seed};
    return rng.random(12);
}

edit::Locator object_at(const std::string& file, std::size_t index) {
    return edit::Locator{file, edit::Kind::Object, std::nullopt, index};
}

}  // namespace

std::vector<Cell> footprint(std::int32_t x, std::int32_t y, std::uint32_t size, bool round) {
    const geometry::CellRect r = geometry::CellRect::brush(x, y, size);
    std::vector<Cell> cells;
    const bool circle = round && size > 1;
    // The + 1 reaches the far edge of the last cell: columns 4 to 6 have their centre at 5.5, the
    // middle of cell 5.
    const double cx = (static_cast<double>(r.left) + r.right + 1) / 2;
    const double cy = (static_cast<double>(r.top) + r.bottom + 1) / 2;
    // The quarter cell taken off trims the corners. At size 3 the radius is 1.25, so a corner at
    // squared distance 2 falls outside 1.5625 and a plus shape remains. At size 2 all four cells
    // stay, as 0.5 is within 0.5625.
    const double radius = static_cast<double>(size) / 2 - 0.25;
    for (std::int64_t j = r.top; j <= r.bottom; ++j)
        for (std::int64_t i = r.left; i <= r.right; ++i) {
            if (circle) {
                const double dx = static_cast<double>(i) + 0.5 - cx;
                const double dy = static_cast<double>(j) + 0.5 - cy;
                if (dx * dx + dy * dy > radius * radius) continue;
            }
            cells.emplace_back(i, j);
        }
    return cells;
}

std::vector<Cell> line_cells(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const std::int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx - dy;
    std::vector<Cell> cells{{x0, y0}};
    std::int64_t x = x0, y = y0;
    while (x != x1 || y != y1) {
        // Both tests use the same e2, so one pass may move along both axes. From (0, 0) to (3, 1)
        // the cells are (0, 0), (1, 0), (2, 1), (3, 1). Equal ends skip the loop and give one
        // cell.
        const std::int64_t e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
        cells.emplace_back(x, y);
    }
    return cells;
}

std::vector<Cell> stroke(Cell from, Cell to, std::uint32_t size, bool round) {
    std::vector<Cell> out;
    // Footprints of neighbouring steps overlap. The set tells whether a cell was met before, while
    // the vector keeps the order.
    std::set<Cell> seen;
    for (const auto& [x, y] : line_cells(from.first, from.second, to.first, to.second))
        for (const Cell& c :
             footprint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), size, round))
            if (seen.insert(c).second) out.push_back(c);
    return out;
}

std::vector<Cell> scatter(const std::vector<Cell>& cells, std::uint32_t density,
                          std::uint64_t seed) {
    const std::uint64_t keep = std::min<std::uint32_t>(density, 100);
    std::vector<Cell> out;
    for (const Cell& c : cells) {
        std::uint64_t h = seed ^ (static_cast<std::uint64_t>(c.first) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<std::uint64_t>(c.second) * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        // The remainder runs from 0 to 99, so density 0 keeps nothing and 100 keeps everything.
        // The choice depends on seed and cell, not on list position; with one seed, a higher
        // density keeps all that a lower one kept and adds more.
        if (h % 100 < keep) out.push_back(c);
    }
    return out;
}

Cell hill_centre(std::int64_t x, std::int64_t y, std::uint32_t size) {
    // Size 4 gives s = 3 and moves the cell by 3 - 1 = 2, and size 3 moves it by 1. Size 0 is
    // treated like size 1.
    const std::int64_t s = size == 0 ? 0 : std::int64_t{size} - 1;
    return {x + s - s / 2, y + s - s / 2};
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> flood(std::span<const std::uint8_t> codes,
                                                           std::uint32_t width,
                                                           std::uint32_t height, std::int64_t x,
                                                           std::int64_t y) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // Checked before the narrowing casts below, which would turn a negative coordinate into a
    // large positive one.
    if (x < 0 || y < 0 || x >= std::int64_t{width} || y >= std::int64_t{height}) return out;
    if (codes.size() < std::size_t{width} * height) return out;
    const auto at = [&](std::uint32_t cx, std::uint32_t cy) {
        return std::size_t{cy} * width + cx;
    };
    std::vector<bool> seen(std::size_t{width} * height);
    const auto sx = static_cast<std::uint32_t>(x), sy = static_cast<std::uint32_t>(y);
    const std::uint8_t code = codes[at(sx, sy)];
    // The output doubles as the first-in first-out queue.
    out.emplace_back(sx, sy);
    // Cells are marked when queued, not when taken out, so two neighbours cannot queue the same
    // cell twice.
    seen[at(sx, sy)] = true;
    for (std::size_t next = 0; next < out.size(); ++next) {
        // The pair is copied, not referenced: visit appends to out, and a reallocation would leave
        // a reference dangling.
        const auto [cx, cy] = out[next];
        const auto visit = [&](std::int64_t nx, std::int64_t ny) {
            if (nx < 0 || ny < 0 || nx >= std::int64_t{width} || ny >= std::int64_t{height}) return;
            const auto ux = static_cast<std::uint32_t>(nx), uy = static_cast<std::uint32_t>(ny);
            if (seen[at(ux, uy)] || codes[at(ux, uy)] != code) return;
            seen[at(ux, uy)] = true;
            out.emplace_back(ux, uy);
        };
        // Widened to signed 64 bits so that 0 - 1 is -1 and fails the bounds test, where an
        // unsigned value would wrap.
        visit(std::int64_t{cx} - 1, cy);
        visit(std::int64_t{cx} + 1, cy);
        visit(cx, std::int64_t{cy} - 1);
        visit(cx, std::int64_t{cy} + 1);
    }
    return out;
}

std::string object_fragment(std::string_view kind, std::int64_t x, std::int64_t y,
                            std::optional<std::uint8_t> sprite) {
    std::string out = "[[object]]\nkind = ";
    out += toml::Value::of_string(std::string(kind)).text();
    // The closing line break matters, because finish joins fragments end to end.
    out += "\ncell = [" + std::to_string(x) + ", " + std::to_string(y) + "]\n";
    if (sprite) out += "sprite = " + std::to_string(*sprite) + "\n";
    return out;
}

std::vector<edit::Edit> hill_edits(const std::string& file, std::span<const ObjectRow> rows,
                                   std::int64_t x, std::int64_t y, std::uint32_t size) {
    std::vector<std::size_t> deletes;
    // Relief is matched by its own cell, not by its square: a large hill anchored elsewhere stays
    // even if it reaches this cell.
    for (const ObjectRow& r : rows)
        if (r.x == x && r.y == y &&
            (r.kind == "mountains" || r.kind == "stones" || r.kind == "hills"))
            deletes.push_back(r.index);
    // The cap at 25 keeps the sprite within 8 bits: 250 fits, while 260 would wrap to 4.
    const auto sprite = static_cast<std::uint8_t>(10 * std::min<std::uint32_t>(size, 25));
    const std::string text = object_fragment("hills", x, y, sprite);
    return finish(file, std::move(deletes), std::span(&text, 1));
}

std::vector<edit::Edit> forest_edits(const std::string& file, std::span<const ObjectRow> rows,
                                     std::span<const Cell> cells, bool thicket, std::uint8_t family,
                                     bool replace_trees, std::uint32_t size) {
    std::vector<std::size_t> deletes;
    std::vector<std::string> texts;
    std::set<Cell> seen;
    for (const Cell& c : cells) {
        if (!seen.insert(c).second) continue;
        std::vector<std::size_t> taken;
        // In this mode a cell changes just when it already holds a plant of the same group,
        // thicket or trees, and empty cells stay empty. At size 1 replace_trees has no effect:
        // plants of either group are replaced and empty cells are planted.
        const bool only_family = replace_trees && size > 1;
        for (const ObjectRow& r : rows) {
            if (r.x != c.first || r.y != c.second || !is_plant(r.kind)) continue;
            if (only_family && (r.kind == "thicket") != thicket) continue;
            taken.push_back(r.index);
        }
        if (only_family && taken.empty()) continue;
        deletes.insert(deletes.end(), taken.begin(), taken.end());
        if (thicket) {
            texts.push_back(object_fragment("thicket", c.first, c.second, std::nullopt));
        } else {
            const std::int32_t v = draw12(cell_seed(c.first, c.second));
            // Each family owns a run of 12 sprites, so family 2 with a draw of 5 gives 29.
            // Families 8 and up are dead trees, starting at 96.
            const auto sprite = static_cast<std::uint8_t>(std::min<int>(family, 9) * 12 + v);
            texts.push_back(
                object_fragment(family < 8 ? "trees" : "dead_trees", c.first, c.second, sprite));
        }
    }
    return finish(file, std::move(deletes), texts);
}

std::vector<edit::Edit> burn_tree_edits(const std::string& file, std::span<const ObjectRow> rows) {
    std::vector<edit::Edit> edits;
    for (const ObjectRow& r : rows) {
        if (r.kind != "trees") continue;
        // Swapping the coordinates gives a second seed for the same cell. The parity of r1 picks
        // one of the two dead families and r2 the sprite within it: 7 and 4 give 96 + 12 + 4 =
        // 112.
        const std::int32_t r1 = draw12(cell_seed(r.y, r.x));
        const std::int32_t r2 = draw12(cell_seed(r.x, r.y));
        edits.emplace_back(
            edit::Set{object_at(file, r.index), "kind", toml::Value::of_string("dead_trees")});
        edits.emplace_back(edit::Set{object_at(file, r.index), "sprite",
                                     toml::Value::of_integer(96 + 12 * (r1 % 2) + r2)});
    }
    return edits;
}

std::vector<CellCode> burn_cells(std::span<const std::uint8_t> codes, std::uint32_t width) {
    std::vector<CellCode> out;
    // Guards the division by width below. Index 25 at width 10 is cell (5, 2).
    if (width == 0) return out;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] >= 4 && codes[i] <= 15 && codes[i] != 13)
            out.push_back(CellCode{static_cast<std::int64_t>(i % width),
                                   static_cast<std::int64_t>(i / width), 13});
    return out;
}

std::vector<edit::Edit> plant_erase_edits(const std::string& file, std::span<const ObjectRow> rows,
                                          std::span<const Cell> cells) {
    const std::set<Cell> on(cells.begin(), cells.end());
    std::vector<std::size_t> deletes;
    for (const ObjectRow& r : rows)
        if (is_plant(r.kind) && on.contains({r.x, r.y})) deletes.push_back(r.index);
    return finish(file, std::move(deletes), {});
}

std::vector<edit::Edit> hills_erase_edits(const std::string& file, std::span<const ObjectRow> rows,
                                          std::span<const Cell> cells) {
    std::vector<std::size_t> deletes;
    for (const ObjectRow& r : rows) {
        if (r.kind != "hills") continue;
        // One touched cell is enough to remove the whole hill, and any_of lists each hill at most
        // once.
        if (std::any_of(cells.begin(), cells.end(),
                        [&](const Cell& c) { return in_square(r, c.first, c.second); }))
            deletes.push_back(r.index);
    }
    return finish(file, std::move(deletes), {});
}

std::vector<std::string> building_erase_ids(std::span<const BuildingAt> buildings, std::int64_t x,
                                            std::int64_t y) {
    std::vector<std::string> ids;
    for (const BuildingAt& b : buildings) {
        if (b.width <= 0) continue;
        // A building lower than it is wide takes one row more than its height: 3 wide and 2 high
        // covers 3 rows, while 3 by 3 stays at 3. covers_mountains applies the same rule and must
        // change with this one.
        const std::int64_t rows =
            std::max<std::int64_t>(b.height < b.width ? b.height + 1 : b.height, 0);
        if (x > b.x - b.width && x <= b.x && y > b.y - rows && y <= b.y) ids.push_back(b.id);
    }
    return ids;
}

bool covers_mountains(std::span<const ObjectRow> rows, std::int64_t x, std::int64_t y,
                      std::uint8_t width, std::uint8_t height) {
    // A zero width or height counts as one cell here, whereas building_erase_ids skips a building
    // without width.
    const std::int64_t w = std::max<std::int64_t>(width, 1), h = std::max<std::int64_t>(height, 1);
    const std::int64_t k = h < w ? h + 1 : h;
    const std::int64_t left = x - w + 1, top = y - k + 1;
    for (const ObjectRow& r : rows) {
        if (r.kind != "mountains") continue;
        const std::int64_t side = relief_side(r);
        // Two inclusive rectangles meet.
        if (r.x - side + 1 <= x && r.x >= left && r.y - side + 1 <= y && r.y >= top) return true;
    }
    return false;
}

std::vector<edit::Edit> finish(const std::string& file, std::vector<std::size_t> deletes,
                               std::span<const std::string> texts) {
    // Sorting comes first because std::unique drops just neighbouring duplicates.
    std::sort(deletes.begin(), deletes.end());
    deletes.erase(std::unique(deletes.begin(), deletes.end()), deletes.end());
    std::vector<edit::Edit> edits;
    // Going down from the highest index keeps the lower ones valid, since removing an object can
    // shift only those after it. The add comes last for the same reason: the deletes still refer
    // to the rows as they were read.
    for (auto it = deletes.rbegin(); it != deletes.rend(); ++it)
        edits.emplace_back(edit::Delete{object_at(file, *it)});
    if (!texts.empty()) {
        std::string all;
        for (const std::string& t : texts) all += t;
        edits.emplace_back(edit::Add{object_at(file, 0), std::move(all)});
    }
    return edits;
}

std::optional<std::string> commit(Workspace& ws, const std::string& label,
                                  const std::string& map_id, std::span<const edit::Edit> edits,
                                  std::vector<CellCode> cells) {
    // Every way out below closes the group, by cancel_group on an error or end_group on success; a
    // new early return must do so too.
    ws.begin_group();
    if (!cells.empty()) {
        if (auto painted = ws.paint_codes(map_id, std::move(cells)); !painted) {
            ws.cancel_group();
            return painted.error();
        }
        // Painting is finished before the edits start, yet both share the group, so a failed edit
        // also takes back the painted cells.
        ws.paint_end();
    }
    if (!edits.empty()) {
        if (auto applied = ws.apply_all(label, edits); !applied) {
            ws.cancel_group();
            return applied.error();
        }
    }
    ws.end_group(label);
    return std::nullopt;
}

}  // namespace studio::brush
