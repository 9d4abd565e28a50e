/*
 * Holds the camera arithmetic between physical pixels and map cells, the tool table, and the steps
 * that change the canvas state. The camera is anchored at the canvas's middle: `centre` names the
 * map point drawn there and `zoom` scales around it. `update_cam` drives it once a frame, bringing
 * origin and size up to date before the wheel and the pan use them, and clamping the centre last.
 * Palette picks and gesture resets write straight into the shared `Canvas`.
 */
#include "ui/studio/map_tab/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.h"

namespace ui::studio::canvas {

float clamp_zoom(float zoom) {
    // The argument order matters for NaN: `std::max` then returns its first argument, so a NaN
    // zoom becomes `MIN_ZOOM`.
    return std::min(std::max(MIN_ZOOM, zoom), MAX_ZOOM);
}

Cell Cam::cell_at(float x, float y) const {
    // With origin 0, width 640, zoom 1 and centre 10, pixel 352 gives (352 - 320) / 32 + 10 = 11.
    // Floor keeps half a cell left of the map in column -1, where a plain cast would say 0.
    const float cx = std::floor((x - (origin.x + size.x * 0.5f)) / (CELL_W * zoom) + centre.x);
    const float cy = std::floor((y - (origin.y + size.y * 0.5f)) / (CELL_H * zoom) + centre.y);
    return {base::sat_cast<std::int32_t>(cx), base::sat_cast<std::int32_t>(cy)};
}

// The inverse of `cell_at` without the floor: a whole-numbered cell gives its top-left corner.
gfx::Vec2 Cam::point_of(gfx::Vec2 cell) const {
    return {origin.x + size.x * 0.5f + (cell.x - centre.x) * (CELL_W * zoom),
            origin.y + size.y * 0.5f + (cell.y - centre.y) * (CELL_H * zoom)};
}

float Cam::fit(gfx::Vec2 size, std::uint32_t w, std::uint32_t h) {
    const float a = size.x / (static_cast<float>(w) * CELL_W);
    const float b = size.y / (static_cast<float>(h) * CELL_H);
    // The tighter side wins: a 100 × 100 map on 800 × 600 pixels gives 0.25 across and about 0.27
    // down, so 0.25. A zero width on both canvas and map makes `a` NaN, and the height then
    // decides.
    const float f = std::isnan(a) ? b : std::min(a, b);
    return clamp_zoom(f);
}

void Cam::wheel(float notches, gfx::Vec2 pointer) {
    if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y) || !std::isfinite(notches)) return;
    // Clamped before the centre is moved, so at a zoom limit `next` equals `zoom` and the map does
    // not drift.
    const float next = clamp_zoom(zoom * std::pow(std::sqrt(2.0f), notches));
    const float dx = pointer.x - (origin.x + size.x * 0.5f);
    const float dy = pointer.y - (origin.y + size.y * 0.5f);
    // The pointer's distance from the middle, in cells, before and after. At 320 pixels, going
    // from zoom 1 to 2, that is 10 - 5, so the centre moves 5 cells towards the pointer.
    centre.x += dx / (CELL_W * zoom) - dx / (CELL_W * next);
    centre.y += dy / (CELL_H * zoom) - dy / (CELL_H * next);
    // Set last, since both lines above need the old zoom.
    zoom = next;
}

void Cam::pan(gfx::Vec2 delta, float pixels_per_point) {
    // Subtracted so that the map follows the pointer: 16 points to the right at 2 pixels per point
    // and zoom 1 move the centre one cell left.
    centre.x -= delta.x * pixels_per_point / (CELL_W * zoom);
    centre.y -= delta.y * pixels_per_point / (CELL_H * zoom);
}

void Cam::clamp_to(std::uint32_t w, std::uint32_t h) {
    const auto keep = [](float v, std::uint32_t top) {
        // Needed because `std::max` and `std::min`, in this argument order, would let a NaN
        // through.
        if (std::isnan(v)) return 0.0f;
        return std::min(std::max(v, 0.0f), static_cast<float>(top));
    };
    centre.x = keep(centre.x, w);
    centre.y = keep(centre.y, h);
}

}  // namespace ui::studio::canvas

namespace ui::studio::map_tab {

namespace {

// Rows must stay in the order of the `Tool` values, because `info` uses the value as the index.
constexpr std::array<ToolInfo, 16> TOOLS = {{
    {Tool::Select, "tool-select", "V", "Click selects an object, drag moves it"},
    {Tool::Army, "tool-army", "A", "Click places an army"},
    {Tool::Point, "tool-point", "P", "Click places a point"},
    {Tool::Object, "", "", "Click places an object"},
    {Tool::Building, "tool-building", "U", "Click places a building"},
    {Tool::Terrain, "", "", "Drag paints terrain"},
    {Tool::Hills, "", "", "Drag paints hills"},
    {Tool::Forest, "", "", "Drag paints forests"},
    {Tool::Fill, "tool-fill", "G", "Click fills an area"},
    {Tool::Marquee, "tool-marquee", "M", "Drag takes a rectangle of cells"},
    {Tool::Lasso, "tool-lasso", "L", "Drag draws a lasso round cells"},
    {Tool::Wand, "tool-wand", "W", "Click selects the cells of its terrain"},
    {Tool::Eraser, "tool-eraser", "E", "Drag erases plants, then hills"},
    {Tool::Eyedropper, "tool-eyedrop", "I", "Click takes the cell's terrain"},
    {Tool::Stamp, "tool-stamp", "S", "Click places the armed stamp"},
    {Tool::Hand, "tool-hand", "H", "Drag pans the view"},
}};

}  // namespace

std::span<const ToolInfo> tools() {
    return TOOLS;
}

const ToolInfo& info(Tool tool) {
    // The remainder keeps an out-of-range value inside the table: 16 gives row 0.
    return TOOLS[static_cast<std::size_t>(tool) % TOOLS.size()];
}

void Pick::apply(Canvas& canvas) const {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Terrain>) {
                canvas.tool = Tool::Terrain;
                canvas.terrain_code = v.code;
            } else if constexpr (std::is_same_v<V, Hills>) {
                canvas.tool = Tool::Hills;
            } else if constexpr (std::is_same_v<V, Forest>) {
                canvas.tool = Tool::Forest;
                canvas.forest_pick = {v.kind, v.family};
            } else if constexpr (std::is_same_v<V, Object>) {
                canvas.tool = Tool::Object;
                canvas.object_kind = v.kind;
            } else if constexpr (std::is_same_v<V, Building>) {
                canvas.tool = Tool::Building;
                canvas.building_kind = v.kind;
            } else {
                // Takes whatever alternative is left, which is `Army`; a new one needs its own
                // branch above.
                canvas.tool = Tool::Army;
                canvas.army_kind = v.kind;
            }
        },
        value);
    canvas.paste_armed = false;
}

bool Pick::operator==(const Pick& other) const {
    // Must come first: `std::get` below throws when the other pick holds a different alternative.
    if (value.index() != other.value.index()) return false;
    return std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            const V& o = std::get<V>(other.value);
            if constexpr (std::is_same_v<V, Terrain>) {
                return v.code == o.code;
            } else if constexpr (std::is_same_v<V, Hills>) {
                return true;
            } else if constexpr (std::is_same_v<V, Forest>) {
                return v.kind == o.kind && (v.kind == 1 || v.family == o.family);
            } else {
                return v.kind == o.kind;
            }
        },
        value);
}

// Clears what a running drag has built up. The finished selection, the held clip and an armed
// paste stay.
void Canvas::drop_gesture() {
    grab = {};
    shape_preview.reset();
    anchor.reset();
    running_stroke.reset();
    last_point.reset();
    lasso.clear();
}

void Canvas::zoom_by(float factor) {
    if (!cam) return;
    cam->zoom = canvas::clamp_zoom(cam->zoom * factor);
}

void update_cam(Canvas& canvas, std::uint32_t w, std::uint32_t h, const CamInput& input) {
    const float s = canvas.pixels_per_point;
    const gfx::Vec2 origin{input.q.x * s, input.q.y * s};
    const gfx::Vec2 size{input.q.w * s, input.q.h * s};
    // Shows the whole map, centred. The `whole` test below relies on these same expressions, since
    // it compares the centre exactly.
    const auto refit = [&](canvas::Cam& cam) {
        cam.centre = {static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
        cam.zoom = canvas::Cam::fit(size, w, h);
    };
    if (!canvas.cam) {
        canvas.cam.emplace();
        canvas.cam->origin = origin;
        canvas.cam->size = size;
        refit(*canvas.cam);
    } else {
        // A map shown whole stays whole when the canvas changes its size (a
        // split opened beside it); a zoom of the user's own is kept.
        const canvas::Cam before = *canvas.cam;
        // Judged against the old size, hence the copy. Without the size test a map near its
        // fitting zoom would be refitted every frame; the tolerance is relative, 0.000025 at zoom
        // 0.25.
        const bool whole =
            before.size != size &&
            std::abs(before.zoom - canvas::Cam::fit(before.size, w, h)) <= 1e-4f * before.zoom &&
            before.centre == gfx::Vec2{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
        canvas.cam->origin = origin;
        canvas.cam->size = size;
        if (canvas.fit_request || whole) refit(*canvas.cam);
    }
    // Cleared after either branch, as a new camera has just been fitted anyway.
    canvas.fit_request = false;
    canvas::Cam& cam = *canvas.cam;
    // Comes after the refit, which would otherwise overwrite the requested centre.
    if (canvas.centre_request) {
        cam.centre = *canvas.centre_request;
        canvas.centre_request.reset();
    }
    if (input.notches != 0.0f && input.ctrl && input.pointer)
        cam.wheel(input.notches, *input.pointer);
    if (input.pan) cam.pan(*input.pan, s);
    // Last, because a request, the wheel or the pan may have pushed the centre off the map: on a
    // map 40 cells wide, -3 becomes 0 and 45 becomes 40.
    cam.clamp_to(w, h);
}

}  // namespace ui::studio::map_tab
