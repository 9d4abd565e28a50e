/*
 * Turns one frame's input over the map canvas into an Outcome, then carries out the parts that
 * paint terrain or place entries. gesture() builds a Frame, resolves the hovered and pressed
 * cells, and hands it to one tool function; those functions fill `Frame::out` for the caller and
 * keep what must outlast the frame (grab, running stroke, anchor, lasso points, last brush point)
 * in the Canvas. Moves are the exception, being written to the deferred patches during the gesture
 * itself. paint(), end_stroke() and place() work on the workspace afterwards. On a click both
 * `paint` and `stroke_end` are set, so paint() has to run before end_stroke().
 */
#include "ui/studio/map_tab/gestures.h"

#include <algorithm>

#include "pack/compile/compile.h"
#include "runtime/i18n.h"
#include "studio/brush.h"
#include "studio/geometry.h"
#include "studio/place.h"
#include "studio/select.h"
#include "studio/workspace.h"
#include "ui/studio/map_tab/pick.h"
#include "ui/studio/map_tab/switch.h"

namespace ui::studio::map_tab {

namespace {

namespace m = ::studio::map;
namespace brush = ::studio::brush;
namespace edit = ::studio::edit;

Cell64 wide(Cell32 c) {
    return {c.first, c.second};
}

// Working state shared by the tool functions for one call of gesture(). The first five members
// come from its aggregate initialiser, so their order matters; gesture() fills in the view, the
// size and the two cells before a tool runs.
struct Frame {
    Viewer& v;
    Canvas& c;
    const InputSnapshot& in;
    const pack::map::MapFile* map;
    std::vector<Deferred>& deferred;
    const m::View* view = nullptr;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::optional<Cell32> hover;  // counting only
    // Unlike `hover`, this is not limited to the map, so tools that need a cell on the map must
    // test it themselves.
    std::optional<Cell32> press;
    Outcome out;

    // Both sides are widened to 64 bits because comparing a signed cell with an unsigned size
    // directly would turn a negative cell into a huge number.
    bool inside(Cell32 cell) const {
        return cell.first >= 0 && cell.second >= 0 && std::int64_t{cell.first} < std::int64_t{w} &&
               std::int64_t{cell.second} < std::int64_t{h};
    }
    const ::studio::build::Compiled& compiled() const { return view->compiled; }
    ::studio::layers::Set layers() const { return layer_set(v.map_view, c); }
    std::optional<std::uint8_t> code_at(Cell32 cell) const {
        if (!inside(cell)) return std::nullopt;
        return compiled().scenario.terrain_at(static_cast<std::uint32_t>(cell.first),
                                              static_cast<std::uint32_t>(cell.second));
    }
    // A point in points as a map point in cells, unfloored.
    std::pair<double, double> in_cells(gfx::Vec2 p) const {
        // Undoes the camera: the middle of the canvas shows `centre`, and a cell is 32 by 22
        // pixels at zoom 1. With one pixel a point, the middle at (400, 300) and centre (10, 10),
        // the point (432, 311) gives (11, 10.5).
        const canvas::Cam& cam = *c.cam;
        const double s = c.pixels_per_point;
        return {(p.x * s - (cam.origin.x + cam.size.x * 0.5)) / (32.0 * cam.zoom) + cam.centre.x,
                (p.y * s - (cam.origin.y + cam.size.y * 0.5)) / (22.0 * cam.zoom) + cam.centre.y};
    }
};

// Keeps objects out of the select tool's drag; move_option does not ask this, so they can still be
// moved there.
bool draggable(const m::Selection& s) {
    return !std::holds_alternative<m::Object>(s);
}

// Writes the held entry's move to its `at` cell.
void write_move(Frame& f, const Grab::Holding& held) {
    // The select tool lets a held entry follow the pointer off the map, so the drop is checked
    // here before a patch is made.
    if (!f.inside(held.at)) {
        tell(f.v, "Outside the map: the move is not made");
        return;
    }
    if (f.map == nullptr) return;
    const std::string file = map_file_of(*f.v.map_view.shown());
    const auto locator = m::locator_now(f.v.workspace, file, *f.map, held.selection);
    if (!locator) {
        tell(f.v, "This object has no table in the file");
        return;
    }
    if (auto error = apply_deferred(f.v.workspace, f.deferred,
                                    edit::Move{*locator, held.at.first, held.at.second})) {
        f.v.output.push_back(*error);
        return;
    }
    f.v.changed = true;
    // Recorded only once the edit was accepted. Both callers empty the grab first and pass the
    // copy they took out, so a refused move leaves nothing held and this assignment cannot
    // overwrite `held` while it is being read.
    f.c.grab.state =
        Grab::Moved{f.view->revision.first, held.selection, held.from, held.at, held.offset};
}

// The cell is made signed so that the grab offsets, which are differences of cells, can go below
// zero.
std::optional<Cell32> cell_of_pick(const pack::map::MapFile& map, const m::Selection& pick) {
    const auto cell = m::cell_of(map, pick);
    if (!cell) return std::nullopt;
    return Cell32{static_cast<std::int32_t>(cell->x), static_cast<std::int32_t>(cell->y)};
}

// A drag moves the entry that is already selected, and a click chooses a new selection. The grab
// passes through the frames as Holding: created at the drag's start, updated while it lasts, and
// written at its end.
void select_tool(Frame& f) {
    const InputSnapshot& in = f.in;
    if (in.drag_start) {
        // A new drag discards whatever the last one left, including a Moved state.
        f.c.grab = {};
        if (f.map != nullptr && f.press && f.v.selection) {
            const m::Selection& sel = *f.v.selection;
            if (draggable(sel) && f.layers().allows(sel)) {
                const auto hit =
                    ::studio::map::hit(f.compiled(), *f.map, f.press->first, f.press->second);
                const auto cell = cell_of_pick(*f.map, sel);
                // The press has to land on the selected entry itself; pressing anything else
                // starts no move.
                if (hit && *hit == sel && cell) {
                    // A building can be grabbed by any cell of its footprint, so the distance to
                    // its own cell is kept. Pressing (12, 7) on a building at (10, 6) stores (2,
                    // 1), and with the pointer at (15, 9) the building sits at (13, 8).
                    const Cell32 offset =
                        std::holds_alternative<m::Building>(sel)
                            ? Cell32{f.press->first - cell->first, f.press->second - cell->second}
                            : Cell32{0, 0};
                    f.c.grab.state = Grab::Holding{sel, *cell, *cell, offset};
                }
            }
        }
    }
    if (in.dragged && !in.drag_start) {
        if (auto* held = std::get_if<Grab::Holding>(&f.c.grab.state)) {
            // Uses the raw pointer cell rather than `hover`, which is empty off the map; otherwise
            // a drop outside would silently land on the last cell inside.
            if (const auto at = cell_of(f.c, in.pointer))
                held->at = {at->first - held->offset.first, at->second - held->offset.second};
        }
    }
    if (in.drag_end) {
        // The grab is emptied before writing, so the drag is over whether or not the move
        // succeeds. A drop on the starting cell writes nothing.
        const Grab taken = std::exchange(f.c.grab, Grab{});
        if (const auto* held = std::get_if<Grab::Holding>(&taken.state);
            held && held->at != held->from)
            write_move(f, *held);
    }
    if (in.click()) {
        if (!f.hover || f.map == nullptr) {
            // The outer optional is set and the inner one is empty, which clears the selection;
            // leaving `select` unset would keep it.
            f.out.select = std::optional<m::Selection>{};
            return;
        }
        auto stack = stack_at(f.compiled(), *f.map, f.hover->first, f.hover->second);
        const ::studio::layers::Set set = f.layers();
        // Entries of the active layer come first. The sort must be stable so that the stacking
        // order holds within both groups: with A and C on the active layer, the stack B, A, C
        // becomes A, C, B.
        std::stable_sort(stack.begin(), stack.end(),
                         [&](const m::Selection& a, const m::Selection& b) {
                             return ::studio::layers::layer_of(a) == set.active &&
                                    ::studio::layers::layer_of(b) != set.active;
                         });
        f.out.select = set.first_pickable(stack);
    }
}

// Moving by two clicks: the first picks an entry up, it follows the hovered cell over the next
// frames, and the second click puts it down. Every kind of entry keeps its grab offset here, not
// just buildings.
void move_option(Frame& f) {
    const InputSnapshot& in = f.in;
    if (auto* held = std::get_if<Grab::Holding>(&f.c.grab.state); held && f.hover)
        held->at = {f.hover->first - held->offset.first, f.hover->second - held->offset.second};
    if (!in.plain_click()) return;
    if (std::holds_alternative<Grab::Holding>(f.c.grab.state)) {
        const Grab taken = std::exchange(f.c.grab, Grab{});
        const auto& held = std::get<Grab::Holding>(taken.state);
        // The offset can carry the entry off the map although the pointer is on it: hovering (0,
        // 0) with offset (2, 1) gives (-2, -1). Such a drop, like one on the starting cell, just
        // lets go of the entry without a message.
        if (f.inside(held.at) && held.at != held.from) write_move(f, held);
        return;
    }
    if (!f.hover || f.map == nullptr) return;
    const auto pick = pick_any(f.compiled(), *f.map, f.hover->first, f.hover->second);
    if (!pick) return;
    if (const auto cell = cell_of_pick(*f.map, *pick))
        f.c.grab.state = Grab::Holding{
            *pick, *cell, *cell, {f.hover->first - cell->first, f.hover->second - cell->second}};
}

// A segment added to the running stroke: each footprint cell on the map once.
void add_segment(Frame& f, Stroke& stroke, Cell64 a, Cell64 b) {
    for (const auto& [lx, ly] : brush::line_cells(a.first, a.second, b.first, b.second)) {
        for (const Cell64& cell :
             brush::footprint(static_cast<std::int32_t>(lx), static_cast<std::int32_t>(ly),
                              f.c.brush_size, f.c.brush_shape == 1)) {
            // Tested before the insertion, so neither `seen` nor `cells` holds a cell off the map.
            if (cell.first < 0 || cell.second < 0 || cell.first >= std::int64_t{f.w} ||
                cell.second >= std::int64_t{f.h})
                continue;
            // `second` is true only for a cell not seen before, so overlapping footprints add no
            // duplicates and `cells` keeps the order of first touch.
            if (stroke.seen.insert(cell).second) stroke.cells.push_back(cell);
        }
    }
}

// One linear congruential step; the unsigned arithmetic wraps instead of overflowing. forest_tool
// takes a step as a stroke begins, so the seed stays fixed until that stroke is scattered.
void next_seed(Canvas& c) {
    c.seed = c.seed * 6364136223846793005ULL + 1442695040888963407ULL;
}

void eyedrop(Frame& f, Cell32 cell) {
    if (const auto code = f.code_at(cell)) f.out.eyedrop = *code;
}

// Gives out each frame's cells at once, so the paint shows during the drag; forest_tool instead
// collects the whole stroke first. `last_point` survives the stroke's end so that a later Shift
// click can continue from it.
void terrain_tool(Frame& f) {
    const InputSnapshot& in = f.in;
    Canvas& c = f.c;
    const bool round = c.brush_shape == 1;
    std::vector<Cell64> cells;
    if (in.drag_start && f.press) {
        if (in.alt) {
            eyedrop(f, *f.press);
        } else {
            cells = brush::footprint(f.press->first, f.press->second, c.brush_size, round);
            c.last_point = wide(*f.press);
        }
    } else if (in.dragged && f.hover && c.last_point) {
        // The pointer can jump several cells between frames, so the brush is drawn from the last
        // point rather than stamped at the hovered cell. Off the map `last_point` stays put, and
        // the stroke resumes from there on return.
        cells = brush::stroke(*c.last_point, wide(*f.hover), c.brush_size, round);
        c.last_point = wide(*f.hover);
    }
    if (in.plain_click() && f.hover) {
        if (in.alt) {
            eyedrop(f, *f.hover);
        } else {
            // Shift joins the click to the previous point: after painting at (2, 2), a Shift click
            // on (8, 2) strokes from one to the other. Without an earlier point the line shrinks
            // to the clicked cell.
            const Cell64 from = in.shift && c.last_point ? *c.last_point : wide(*f.hover);
            cells = brush::stroke(from, wide(*f.hover), c.brush_size, round);
            c.last_point = wide(*f.hover);
        }
    }
    // Set even if no cells were produced, since end_stroke() also closes the workspace's paint and
    // resets the layer warning.
    f.out.stroke_end = in.drag_end || in.plain_click();
    if (!cells.empty() && !f.layers().pickable("terrain")) {
        cells.clear();
        // A drag produces cells on many frames; the flag limits the message to one until
        // end_stroke() clears it.
        if (!c.layer_warned) tell(f.v, "The layer is hidden or locked: nothing is painted");
        c.layer_warned = true;
    }
    f.out.paint = std::move(cells);
}

void hills_tool(Frame& f) {
    if (!f.in.plain_click() || !f.hover) return;
    const Cell64 cell = wide(*f.hover);
    if (f.c.delete_mode) {
        f.out.act = Act{Act::Erase{{cell}}};
        return;
    }
    // The centre serves only to test the brush square; the act carries the clicked cell and the
    // size.
    const auto [cx, cy] = brush::hill_centre(cell.first, cell.second, f.c.brush_size);
    const auto square = ::studio::geometry::CellRect::brush(
        static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), f.c.brush_size);
    // `right` and `bottom` are inclusive: on a map 100 cells wide, 99 still fits and 100 is
    // refused.
    if (square.left >= 0 && square.top >= 0 && std::int64_t{square.right} < std::int64_t{f.w} &&
        std::int64_t{square.bottom} < std::int64_t{f.h})
        f.out.act = Act{Act::Hill{cell, f.c.brush_size}};
    else
        tell(f.v, "The brush square reaches outside the map");
}

// Collects footprints in `running_stroke` from the press to the release, then gives out a single
// act for the whole stroke. A click builds and finishes its stroke within one frame.
void forest_tool(Frame& f) {
    const InputSnapshot& in = f.in;
    Canvas& c = f.c;
    const bool erasing = c.tool == Tool::Eraser || c.delete_mode;
    if (in.drag_start) {
        next_seed(c);
        Stroke stroke;
        if (f.press) {
            // A segment from a cell to itself stamps one footprint. If the press was off the map,
            // its cells there are dropped by add_segment.
            add_segment(f, stroke, wide(*f.press), wide(*f.press));
            c.last_point = wide(*f.press);
        }
        c.running_stroke = std::move(stroke);
    } else if (in.dragged && f.hover && c.last_point) {
        if (c.running_stroke) add_segment(f, *c.running_stroke, *c.last_point, wide(*f.hover));
        c.last_point = wide(*f.hover);
    }
    if (in.plain_click()) {
        next_seed(c);
        Stroke stroke;
        if (f.hover) {
            const Cell64 from = in.shift && c.last_point ? *c.last_point : wide(*f.hover);
            add_segment(f, stroke, from, wide(*f.hover));
            c.last_point = wide(*f.hover);
        }
        c.running_stroke = std::move(stroke);
    }
    if (in.drag_end || in.plain_click()) {
        // Taken out first, so the canvas holds no stroke afterwards even when this one is empty
        // and yields no act.
        std::optional<Stroke> taken = std::exchange(c.running_stroke, std::nullopt);
        if (taken && !taken->cells.empty()) {
            // Erasing covers every collected cell, while planting passes them through scatter with
            // the density and this stroke's seed.
            if (erasing)
                f.out.act = Act{Act::Erase{std::move(taken->cells)}};
            else
                f.out.act = Act{Act::Forest{brush::scatter(taken->cells, c.density, c.seed)}};
        }
    }
}

// The anchor is set at the drag's start and the rectangle is selected at its end; the preview
// between them is dropped while the pointer is off the map.
void marquee_tool(Frame& f, std::uint8_t mode) {
    const InputSnapshot& in = f.in;
    Canvas& c = f.c;
    if (in.drag_start) c.anchor = f.press;
    if (in.dragged && !in.drag_start) {
        if (c.anchor && f.hover)
            c.shape_preview = Shape{Shape::Rect{*c.anchor, *f.hover}};
        else
            c.shape_preview.reset();
    }
    if (in.drag_end) {
        c.shape_preview.reset();
        // Reads the pointer directly because `hover` is empty off the map. Clamping lets a drag
        // released outside select up to the edge: on a map 100 cells wide, column 130 becomes 99.
        if (const auto end = cell_of(c, in.pointer); end && c.anchor) {
            const Cell32 clamped{
                std::clamp<std::int32_t>(end->first, 0, static_cast<std::int32_t>(f.w) - 1),
                std::clamp<std::int32_t>(end->second, 0, static_cast<std::int32_t>(f.h) - 1)};
            f.out.act = Act{Act::Select{Shape{Shape::Rect{*c.anchor, clamped}}, mode}};
        }
        c.anchor.reset();
    }
    // In the adding and subtracting modes a stray click leaves the selection alone.
    if (in.plain_click() && mode == ::studio::select::Replace) f.out.act = Act{Act::Deselect{}};
}

// Points are kept as fractional cells, not screen points, so the outline stays fixed to the map if
// the camera changes during the drag.
void lasso_tool(Frame& f, std::uint8_t mode) {
    const InputSnapshot& in = f.in;
    Canvas& c = f.c;
    if (in.drag_start && in.press_origin) c.lasso = {f.in_cells(*in.press_origin)};
    if (in.dragged && in.pointer) c.lasso.push_back(f.in_cells(*in.pointer));
    if (in.drag_end) {
        auto points = std::exchange(c.lasso, {});
        // Fewer than three points enclose no area. The exchange has already emptied the lasso, so
        // a short one does not leak into the next drag.
        if (points.size() >= 3) f.out.act = Act{Act::Select{Shape{Shape::Polygon{points}}, mode}};
    }
}

void placing_tool(Frame& f) {
    const Tool tool = f.c.tool;
    // Buildings need a click of the pointer, while the other placing tools also accept the canvas
    // being activated from the keyboard.
    const bool asked = tool == Tool::Building ? f.in.plain_click() : f.in.click();
    if (!asked || !f.hover) return;
    if (tool == Tool::Building && f.c.delete_mode) {
        f.out.act = Act{Act::DeleteBuilding{wide(*f.hover)}};
        return;
    }
    f.out.place = Placement{tool, *f.hover};
}

}  // namespace

// Shift alone adds and Alt alone subtracts; with neither or both held, the mode chosen in the
// panel applies.
std::uint8_t mode_of(const InputSnapshot& in, std::uint8_t select_mode) {
    if (!in.shift) return in.alt ? std::uint8_t{::studio::select::Subtract} : select_mode;
    return in.alt ? select_mode : std::uint8_t{::studio::select::Add};
}

// Order matters throughout: hover data and the secondary click are handled on every frame with a
// view and a camera, then the first matching case of the precedence returns early, so later modes
// and tools never see that input.
Outcome gesture(Viewer& viewer, const InputSnapshot& in, const pack::map::MapFile* map,
                std::vector<Deferred>& deferred) {
    Frame f{viewer, viewer.canvas, in, map, deferred};
    f.view = viewer.map_view.current();
    Canvas& c = f.c;
    if (f.view == nullptr || !c.cam) return {};
    f.w = f.view->compiled.scenario.header.width;
    f.h = f.view->compiled.scenario.header.height;
    std::optional<Cell32> raw = in.hovered && in.pointer ? cell_of(c, in.pointer) : std::nullopt;
    // The staged cell counts only when the real pointer gives none; it too must lie on the map to
    // become the hover.
    if (!raw) raw = c.staged_pointer;
    if (raw && f.inside(*raw)) f.hover = raw;
    c.hover = f.hover;
    f.press = cell_of(c, in.press_origin);
    f.out.press = f.press;

    c.hover_text.reset();
    // The terrain title needs just the compiled view; the entry's name and the tip also need the
    // parsed map and are left out without it.
    if (f.hover) {
        std::optional<std::string> name;
        if (map != nullptr) {
            if (const auto pick = pick_any(f.compiled(), *map, f.hover->first, f.hover->second))
                name = sel_name(*pick);
            f.out.tip = tip_of(c.marks, c.show_reach, c.sites, f.compiled(), *map, f.hover->first,
                               f.hover->second);
        }
        if (const auto code = f.code_at(*f.hover)) c.hover_text = {terrain_title(*code), name};
    }

    if ((in.secondary_click) &&
        (c.tool == Tool::Army || c.tool == Tool::Point || c.tool == Tool::Building))
        f.out.to_select = true;
    f.out.panned = pans(in, c.tool);
    // A pan is let through, so the user can scroll to the target while the pick is still waiting.
    if (viewer.pick_request && *viewer.pick_request && !f.out.panned) {
        f.out.story_pick = true;
        pick(viewer, in, f.hover, f.press);
        // A member of a local is not moved implicitly on return, so without std::move the whole
        // Outcome would be copied.
        return std::move(f.out);
    }
    if (f.out.panned) return std::move(f.out);
    // An armed paste takes every frame that is not a pan or a pick, so the current tool stays idle
    // until it is disarmed.
    if (c.paste_armed && c.clip) {
        if (in.plain_click() && f.hover) f.out.act = Act{Act::Paste{wide(*f.hover)}};
        return std::move(f.out);
    }
    if (c.move_mode) {
        move_option(f);
        return std::move(f.out);
    }
    const std::uint8_t mode = mode_of(in, c.select_mode);
    switch (c.tool) {
        case Tool::Select:
            select_tool(f);
            break;
        case Tool::Army:
        case Tool::Point:
        case Tool::Object:
        case Tool::Building:
            placing_tool(f);
            break;
        case Tool::Terrain:
            terrain_tool(f);
            break;
        case Tool::Hills:
            hills_tool(f);
            break;
        case Tool::Forest:
        case Tool::Eraser:
            forest_tool(f);
            break;
        case Tool::Fill:
            if (in.plain_click() && f.hover) f.out.act = Act{Act::Fill{wide(*f.hover)}};
            break;
        case Tool::Marquee:
            marquee_tool(f, mode);
            break;
        case Tool::Lasso:
            lasso_tool(f, mode);
            break;
        case Tool::Wand:
            if (in.plain_click() && f.hover)
                f.out.act = Act{Act::Select{Shape{Shape::Wand{*f.hover, c.contiguous}}, mode}};
            break;
        case Tool::Eyedropper:
            if (in.plain_click() && f.hover) eyedrop(f, *f.hover);
            break;
        case Tool::Stamp:
        // Dragging with the hand has already returned above as a pan.
        case Tool::Hand:
            break;
    }
    return std::move(f.out);
}

void paint(Viewer& v, std::vector<Cell64> cells) {
    Canvas& c = v.canvas;
    if (cells.empty() || !v.map_view.shown()) return;
    // Filtered first, so both the document and the live view receive the same restricted cells.
    if (c.only_in_selection && c.selection)
        cells = ::studio::select::keep_inside(std::move(cells), &*c.selection);
    const std::string map_id = *v.map_view.shown();
    const auto index = v.workspace.open_terrain(map_id);
    if (!index) {
        v.output.push_back(index.error());
        return;
    }
    const std::uint8_t code = c.terrain_code;
    std::vector<m::TerrainCell> live;
    {
        const auto& doc = v.workspace.terrain[*index];
        const std::int64_t w = doc.width();
        const std::int64_t h = doc.height();
        // Tells whether the stroke alters at least one cell. If none differs, `live` is emptied
        // and the view is not patched, though the cells still go to the workspace.
        bool changes = false;
        for (const auto& [x, y] : cells) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            // Codes are stored row by row: at width 100, cell (3, 2) is index 203. The bounds test
            // above keeps the index valid.
            changes = changes || doc.terrain.codes[static_cast<std::size_t>(y * w + x)] != code;
            live.push_back({x, y, code});
        }
        if (!changes) live.clear();
    }
    if (auto painted = v.workspace.paint(map_id, cells, code); !painted) {
        v.output.push_back(painted.error());
        return;
    }
    if (live.empty()) return;
    // Within the compiled width and height only: a picture resized since the
    // build would put x past the width onto the next row.
    v.map_view.patch_terrain(live);
    for (const auto& t : live)
        c.painted.emplace_back(static_cast<std::int32_t>(t.x), static_cast<std::int32_t>(t.y));
    c.stroke_painted = true;
    v.changed = true;
}

// Closes the paint even if nothing was painted; the ground refresh is requested only when paint()
// changed the view during the stroke.
void end_stroke(Viewer& v) {
    Canvas& c = v.canvas;
    c.layer_warned = false;
    v.workspace.paint_end();
    if (c.stroke_painted) {
        c.stroke_painted = false;
        c.ground_refresh = true;
    }
}

void place(Viewer& v, const Placement& p) {
    Canvas& c = v.canvas;
    std::string_view layer;
    edit::Kind kind = edit::Kind::Army;
    switch (p.tool) {
        case Tool::Army:
            layer = "armies", kind = edit::Kind::Army;
            break;
        case Tool::Point:
            layer = "points", kind = edit::Kind::Point;
            break;
        case Tool::Object:
            layer = "objects", kind = edit::Kind::Object;
            break;
        case Tool::Building:
            layer = "buildings", kind = edit::Kind::Building;
            break;
        default:
            return;
    }
    if (!layer_set(v.map_view, c).pickable(layer)) {
        tell(v, "The layer is hidden or locked: nothing is placed");
        return;
    }
    const m::View* view = v.map_view.current();
    if (!v.map_view.shown() || view == nullptr) return;
    const auto [x, y] = p.cell;
    // The signs are tested first, because a negative coordinate cast to unsigned would wrap.
    if (x < 0 || y < 0 || std::uint32_t(x) >= view->compiled.scenario.header.width ||
        std::uint32_t(y) >= view->compiled.scenario.header.height)
        return;
    const std::string map_id = *v.map_view.shown();
    const std::string file = map_file_of(map_id);
    // Counts the entries of this kind before the new one is added, which gives its zero-based
    // index: with three points in the file, the new one is selected as number 3.
    const std::size_t n =
        v.workspace
            .with_spans(file,
                        [&](const std::vector<edit::Span>& spans) {
                            return static_cast<std::size_t>(std::count_if(
                                spans.begin(), spans.end(),
                                [&](const edit::Span& s) { return s.locator.kind == kind; }));
                        })
            .value_or(0);
    if (p.tool == Tool::Building && !c.ignore_mountains) {
        // A kind without a default footprint is checked as a single cell. The check only warns,
        // and is skipped when the object rows cannot be had.
        const auto size = pack::compile::default_footprint(c.building_kind)
                              .value_or(std::pair<std::uint32_t, std::uint32_t>{1, 1});
        if (auto rows = v.workspace.object_rows(file);
            rows && brush::covers_mountains(**rows, x, y, static_cast<std::uint8_t>(size.first),
                                            static_cast<std::uint8_t>(size.second)))
            tell(v, "Warning: the building covers a mountain (placed anyway)");
    }
    // Must be read before the placement changes the file, because show_objects needs the earlier
    // text.
    std::optional<std::string> before;
    if (auto text = v.workspace.text_of(file)) before = std::move(*text);
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    ::studio::place::NewEntry entry = ::studio::place::Point{ux, uy};
    if (p.tool == Tool::Army) entry = ::studio::place::Army{ux, uy, c.army_kind};
    if (p.tool == Tool::Object) entry = ::studio::place::Object{ux, uy, c.object_kind};
    if (p.tool == Tool::Building) entry = ::studio::place::Building{ux, uy, c.building_kind};
    std::vector<edit::Edit> added;
    // Describes the addition for show_objects only; the file itself is written by the place call
    // below.
    if (p.tool == Tool::Object)
        added.emplace_back(edit::Add{edit::Locator{file, edit::Kind::Object, std::nullopt, n},
                                     ::studio::place::fragment(map_id, entry, std::nullopt)});
    const auto placed = v.workspace.place(map_id, entry);
    if (!placed) {
        v.output.push_back(placed.error());
        return;
    }
    if (p.tool == Tool::Object) show_objects(v.workspace, v.map_view, before, added);
    // Points and objects are identified by index, armies and buildings by the name the placement
    // returned.
    m::Selection made = m::Point{n};
    if (p.tool == Tool::Object) made = m::Object{n};
    if (p.tool == Tool::Army) made = m::Army{placed->value_or("")};
    if (p.tool == Tool::Building) made = m::Building{placed->value_or("")};
    v.output.push_back(i18n::fill(i18n::tr("Added {what} at ({x}, {y})"),
                                  {{"what", sel_name(made)}, {"x", x}, {"y", y}}));
    v.changed = true;
    v.select(made);
}

}  // namespace ui::studio::map_tab
