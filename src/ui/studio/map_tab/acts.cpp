/*
 * Carries out finished map acts: `run` reads the shown map into a `Shown`, checks the act against
 * it and turns it into object edits, terrain cells or a selection change. Acts that change the
 * map, apart from a paste, end in `commit`, which writes to the workspace first and patches the
 * compiled view after that succeeded. Select, deselect and paste go through the selection helpers
 * instead. Refusals and errors are added to the viewer's output. `apply_deferred` is a separate
 * path that applies one edit and queues its view patch, and `tip_of` only reads, building the
 * hover text.
 */
#include "ui/studio/map_tab/acts.h"

#include <algorithm>
#include <limits>

#include "runtime/i18n.h"
#include "studio/brush.h"
#include "studio/workspace.h"
#include "ui/studio/map_tab/switch.h"
#include "ui/studio/selection.h"

namespace ui::studio::map_tab {

namespace {

namespace m = ::studio::map;
namespace brush = ::studio::brush;
using ::studio::CellCode;
using ::studio::select::Mask;

// Codes 0, 1 and 2 are water. A missing code, as for a cell off the map, counts as not water.
bool is_water(std::optional<std::uint8_t> code) {
    return code && *code <= 2;
}

// What every act reads of the shown map.
struct Shown {
    std::string map_id;
    std::string file;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    // Borrowed from the compiled view, as `limit` is from the canvas selection, so a `Shown` must
    // not outlive the `run` call that filled it.
    const ka::kam::Scenario* scenario = nullptr;
    // Null when the act is not confined to a selection.
    const Mask* limit = nullptr;
    // Shared ownership keeps the rows alive while `run` holds a span over them.
    std::shared_ptr<const std::vector<brush::ObjectRow>> rows;
    // Compared in 64 bits, so negative or very large coordinates are rejected before anything
    // narrows them.
    bool inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < std::int64_t{w} && y < std::int64_t{h};
    }
    std::optional<std::uint8_t> code_at(std::int64_t x, std::int64_t y) const {
        // The bounds test must come before the casts: -1 would otherwise turn into column
        // 4294967295.
        if (!inside(x, y)) return std::nullopt;
        return scenario->terrain_at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
    // The cells kept to the selection limit and the map, in order.
    std::vector<Cell64> cut(std::vector<Cell64> cells) const {
        cells = ::studio::select::keep_inside(std::move(cells), limit);
        // The selection limit does not replace this test, since without a selection a stroke can
        // still run past the map's edge.
        std::erase_if(cells, [&](const Cell64& c) { return !inside(c.first, c.second); });
        return cells;
    }
};

}  // namespace

std::string map_file_of(const std::string& map_id) {
    return "maps/" + map_id + "/map.toml";
}

void tell(Viewer& v, std::string_view english) {
    v.output.emplace_back(i18n::tr(english));
}

::studio::layers::Set layer_set(const m::MapView& view, const Canvas& canvas) {
    return selection::set_of(canvas.layer_sets, view.shown());
}

// Takes the act by value so that its cell lists can be moved out. Each branch handles one
// alternative of the variant, and a branch that returns early has committed nothing.
void run(Viewer& v, Act act) {
    m::MapView& view = v.map_view;
    Canvas& canvas = v.canvas;
    ::studio::Workspace& ws = v.workspace;
    const m::View* compiled = view.current();
    if (!view.shown() || compiled == nullptr) return;
    Shown s;
    s.map_id = *view.shown();
    s.file = map_file_of(s.map_id);
    s.w = compiled->compiled.scenario.header.width;
    s.h = compiled->compiled.scenario.header.height;
    s.scenario = &compiled->compiled.scenario;
    // Both are needed: with the option on but no selection, the whole map is open to the act.
    if (canvas.only_in_selection && canvas.selection) s.limit = &*canvas.selection;
    if (auto rows = ws.object_rows(s.file)) s.rows = *rows;
    // If the object rows cannot be read, the act goes on as if the map had none. The empty list is
    // static so that the span over it stays valid.
    static const std::vector<brush::ObjectRow> NONE;
    const std::span<const brush::ObjectRow> rows = s.rows ? std::span(*s.rows) : std::span(NONE);
    const std::uint8_t code = canvas.terrain_code;

    if (auto* hill = std::get_if<Act::Hill>(&act.value)) {
        // The checks below look at this derived centre, not at the clicked cell, and not at the
        // other cells the hill covers.
        const auto [cx, cy] = brush::hill_centre(hill->cell.first, hill->cell.second, hill->size);
        if (s.limit != nullptr && !s.limit->get(cx, cy)) {
            tell(v, "The hill's centre is outside the selection");
            return;
        }
        if (is_water(s.code_at(cx, cy))) {
            tell(v, "A hill stands on land: the centre is on water");
            return;
        }
        commit(v, "hills", s.map_id, brush::hill_edits(s.file, rows, cx, cy, hill->size), {});
    } else if (auto* forest = std::get_if<Act::Forest>(&act.value)) {
        std::vector<Cell64> land;
        std::size_t water = 0;
        // Cutting comes first, so the count covers only water the act could have reached. Of 10
        // cells with 3 outside the selection and 2 of the rest on water, the message says 2 and 5
        // go on to be planted.
        for (const Cell64& c : s.cut(std::move(forest->cells))) {
            if (is_water(s.code_at(c.first, c.second)))
                ++water;
            else
                land.push_back(c);
        }
        // Told before the empty check, so a stroke wholly on water still explains why nothing
        // grew.
        if (water > 0)
            v.output.push_back(i18n::fill(
                i18n::tr("{n} cells on water kept free: trees stand on land"), {{"n", water}}));
        if (land.empty()) return;
        commit(
            v, "forests", s.map_id,
            brush::forest_edits(s.file, rows, land, canvas.forest_pick.first == 1,
                                canvas.forest_pick.second, canvas.replace_trees, canvas.brush_size),
            {});
    } else if (auto* erase = std::get_if<Act::Erase>(&act.value)) {
        const std::vector<Cell64> cells = s.cut(std::move(erase->cells));
        std::vector<::studio::edit::Edit> edits;
        // The current tool decides what is erased. Hills takes hills alone, any other tool takes
        // plants, and the Eraser turns to hills only when the stroke yielded no plant edits. A
        // stroke over both therefore removes the plants, and a second one the hills.
        if (canvas.tool == Tool::Hills) {
            edits = brush::hills_erase_edits(s.file, rows, cells);
        } else {
            edits = brush::plant_erase_edits(s.file, rows, cells);
            if (canvas.tool == Tool::Eraser && edits.empty())
                edits = brush::hills_erase_edits(s.file, rows, cells);
        }
        commit(v, "erase", s.map_id, std::move(edits), {});
    } else if (auto* del = std::get_if<Act::DeleteBuilding>(&act.value)) {
        std::vector<brush::BuildingAt> buildings;
        for (const BuildingAt& b : buildings_of(compiled->compiled))
            buildings.push_back(
                {b.id, b.anchor.first, b.anchor.second, b.size.first, b.size.second});
        // Several ids can come back for one cell; their deletions share one commit and so one undo
        // step.
        const auto ids = brush::building_erase_ids(buildings, del->cell.first, del->cell.second);
        if (ids.empty()) {
            tell(v, "No building covers that cell");
            return;
        }
        std::vector<::studio::edit::Edit> edits;
        for (const std::string& id : ids)
            edits.emplace_back(::studio::edit::Delete{
                ::studio::edit::Locator{s.file, ::studio::edit::Kind::Building, id, 0}});
        commit(v, "delete building", s.map_id, std::move(edits), {});
    } else if (auto* fill = std::get_if<Act::Fill>(&act.value)) {
        // The fill reads the workspace's terrain document and its own width and height, not the
        // compiled scenario that the other branches measure by.
        const auto index = ws.open_terrain(s.map_id);
        if (!index) return;
        const auto& doc = ws.terrain[*index];
        // Checked before the casts below, where 4294967296 would wrap to column 0 and fill from
        // the wrong cell.
        if (fill->cell.first < 0 || fill->cell.second < 0 ||
            fill->cell.first > std::numeric_limits<std::uint32_t>::max() ||
            fill->cell.second > std::numeric_limits<std::uint32_t>::max())
            return;
        const auto region =
            fill_region(doc.terrain.codes, doc.width(), doc.height(),
                        static_cast<std::uint32_t>(fill->cell.first),
                        static_cast<std::uint32_t>(fill->cell.second), code, s.limit);
        // Nothing to fill, for instance because the cell already holds the chosen code: no undo
        // step is made.
        if (!region) return;
        std::vector<CellCode> changes;
        for (const auto& [x, y] : *region) changes.push_back({x, y, code});
        commit(v, "fill", s.map_id, {}, std::move(changes));
    } else if (auto* sel = std::get_if<Act::Select>(&act.value)) {
        // The wand picks cells by their terrain, so it needs the terrain layer to be pickable.
        // Rectangles and polygons skip this test.
        if (std::holds_alternative<Shape::Wand>(sel->shape.value) &&
            !layer_set(view, canvas).pickable("terrain")) {
            tell(v, "The layer is hidden or locked: nothing is selected");
            return;
        }
        auto mask = selection::shape_mask(ws, s.map_id, s.w, s.h, sel->shape);
        if (!mask) {
            v.output.push_back(mask.error());
            return;
        }
        selection::apply_shape(canvas, *mask, sel->mode);
    } else if (std::holds_alternative<Act::Deselect>(act.value)) {
        selection::set_selection(canvas, std::nullopt);
    } else if (std::holds_alternative<Act::BurnAll>(act.value)) {
        // Works on the whole map: neither the rows nor the terrain are cut to the selection limit.
        auto edits = brush::burn_tree_edits(s.file, rows);
        const auto index = ws.open_terrain(s.map_id);
        // Leaving before the commit drops the tree edits too, so trees are not burnt without their
        // ground.
        if (!index) return;
        const auto& doc = ws.terrain[*index];
        commit(v, "burn everything", s.map_id, std::move(edits),
               brush::burn_cells(doc.terrain.codes, doc.width()));
    } else if (auto* paste = std::get_if<Act::Paste>(&act.value)) {
        // A paste does not pass through `commit` below, so this branch has to set `changed`
        // itself.
        const bool placed = selection::commit(ws, view, canvas, layer_set(view, canvas),
                                              paste->cell.first, paste->cell.second, v.output);
        // A one-time paste is disarmed even when it could not be placed.
        if (canvas.paste_once) {
            canvas.paste_armed = false;
            canvas.paste_once = false;
        }
        if (placed) v.changed = true;
    }
}

void commit(Viewer& v, const std::string& label, const std::string& map_id,
            std::vector<::studio::edit::Edit> edits, std::vector<CellCode> cells) {
    // Copied first, because `cells` is moved into the workspace commit. Negative coordinates are
    // left out of the view's copy.
    std::vector<m::TerrainCell> view_cells;
    for (const CellCode& c : cells)
        if (c.x >= 0 && c.y >= 0) view_cells.push_back({c.x, c.y, c.code});
    const std::string file = map_file_of(map_id);
    // The old text has to be read before the workspace commit replaces it; it stays empty when the
    // file cannot be read.
    std::optional<std::string> before;
    if (auto text = v.workspace.text_of(file)) before = std::move(*text);
    // On an error the message is shown and the compiled view is left as it was, so it never shows
    // a change the workspace refused.
    if (auto error = brush::commit(v.workspace, label, map_id, edits, std::move(cells))) {
        v.output.push_back(*error);
        return;
    }
    v.changed = true;
    // Cells past the compiled width or height (the picture was resized since
    // the build) are left for the next build rather than landing a row on.
    if (!view_cells.empty()) v.map_view.patch_terrain(view_cells);
    show_objects(v.workspace, v.map_view, before, edits);
}

std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> fill_region(
    std::span<const std::uint8_t> codes, std::uint32_t width, std::uint32_t height, std::uint32_t x,
    std::uint32_t y, std::uint8_t code, const Mask* mask) {
    // The product is taken in 64 bits: 70000 × 70000 is 4900000000, too large for 32. Passing this
    // test also keeps the index below in range.
    if (codes.size() != std::uint64_t{width} * height || x >= width || y >= height)
        return std::nullopt;
    // Row by row: with a width of 10, cell (3, 2) is at index 23.
    if (codes[std::size_t{y} * width + x] == code) return std::nullopt;
    auto region = mask != nullptr
                      ? ::studio::select::flood_within(codes, width, height, x, y, *mask)
                      : brush::flood(codes, width, height, x, y);
    // Reported like the other refusals, so a returned region always has at least one cell.
    if (region.empty()) return std::nullopt;
    return region;
}

// Returns the error text, or nothing on success. The text is read on both sides of the edit; if
// either read fails, the edit stays applied but no view patch is queued.
std::optional<std::string> apply_deferred(::studio::Workspace& ws, std::vector<Deferred>& deferred,
                                          ::studio::edit::Edit edit) {
    const std::string file = std::visit([](const auto& e) { return e.locator.file; }, edit.change);
    const auto before = ws.text_of(file);
    if (auto applied = ws.apply(edit); !applied) return applied.error();
    const auto after = ws.text_of(file);
    // The edit is moved only here, after `apply` has used it.
    if (before && after) deferred.push_back({*before, *after, {std::move(edit)}});
    return std::nullopt;
}

std::optional<std::string> tip_of(std::span<const m::Mark> marks, bool show_reach,
                                  std::span<const ::studio::build::Site> sites,
                                  const ::studio::build::Compiled& compiled,
                                  const pack::map::MapFile& map, std::int32_t x, std::int32_t y) {
    std::vector<std::string> lines;
    // Marks belong to entries, so they are looked up only when the cell hits one. Each matching
    // mark adds its own line.
    if (const auto hit = ::studio::map::hit(compiled, map, x, y)) {
        for (const m::Mark& mark : marks) {
            if (mark.target != *hit) continue;
            lines.push_back(std::string(i18n::tr(mark.warning ? "Warning" : "Error")) + ": " +
                            mark.message);
        }
    }
    if (show_reach) {
        // Sums an area's far edge in 64 bits and clamps it: x 2147483640 with width 100 ends at
        // 2147483647 instead of wrapping to a negative number.
        const auto sat = [](std::int64_t v) {
            return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
        };
        for (const ::studio::build::Site& site : sites) {
            bool holds = false;
            if (const auto* cell = std::get_if<pack::reach::Cell>(&site.place)) {
                holds = cell->x == x && cell->y == y;
            } else if (const auto* a = std::get_if<pack::reach::Area>(&site.place)) {
                // The far edges are exclusive: x 5 with width 3 holds columns 5, 6 and 7.
                holds = x >= a->x && y >= a->y && x < sat(std::int64_t{a->x} + a->width) &&
                        y < sat(std::int64_t{a->y} + a->height);
            }
            if (holds)
                lines.push_back(i18n::fill(i18n::tr("Cannot be reached on foot: {what}"),
                                           {{"what", site.label}}));
        }
    }
    if (lines.empty()) return std::nullopt;
    std::string out = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

}  // namespace ui::studio::map_tab
