/*
 * Changes the tree window's state and runs the arithmetic of its two views. open() fills the slots
 * that overlay() reads, and close() empties the two without which nothing is drawn. pan_step()
 * advances the web's pan and zoom by one frame, and a tap it returns that hits no kind goes on to
 * tap_zoom().
 */
#include "ui/battle/tree/state.h"

#include <algorithm>
#include <cmath>

#include "rules/content/content.h"

namespace ui::evo_tree {

void open(const rules::content::Content& content, std::size_t squad_index, Kind kind,
          std::uint8_t mode) {
    MODEL.slot() = std::make_shared<const Model>(model_of(content));
    OPEN.slot() = squad_index;
    FOCUS.slot() = kind;
    MODE.slot() = mode;
    WEB_FIT.slot() = mode == 1;
    VIEW_TOP.slot().reset();
    SCROLL_INIT.slot() = false;
    LINE_PRESS.slot().reset();
    PAN.slot() = WebPan{};
}

void close() {
    OPEN.slot().reset();
    MODEL.slot().reset();
}

void to_line() {
    MODE.slot() = 0;
    VIEW_TOP.slot().reset();
    SCROLL_INIT.slot() = false;
}

std::optional<gfx::Vec2> pan_step(WebPan& pan, bool& web_fit, const PanFrame& in) {
    const auto clampz = [&](float z) { return std::clamp(z, in.zmin, in.zmax); };
    if (!pan.fitted) {
        pan.fitted = true;
        const std::optional<View> view =
            in.model ? open_view(in.model->radial, in.model->graph.children, in.focus)
                     : std::nullopt;
        pan.offset = view ? view->centre : gfx::Vec2{};
        // q is the width to show in layout units: a view radius of 3 gives 8, so an area 800
        // pixels on its short side gives a zoom of 90 before the cap and the clamp.
        const float q = view ? 2.0f * view->radius + 2.0f : 4.0f;
        pan.zoom = clampz(std::min((in.compact ? 44.0f : 64.0f) * in.u,
                                   std::min(in.width, in.height) * 0.9f / q));
    }
    if (web_fit) {
        web_fit = false;
        pan.offset = {};
        pan.zoom = in.zfit;
    }
    if (in.over && in.wheel != 0.0f) {
        const float z1 = clampz(pan.zoom * std::pow(1.15f, in.wheel));
        // Keeps the web point under the pointer still: 100 pixels right of the centre, going from
        // zoom 50 to 100 shifts the offset by 2 - 1 = 1 unit.
        const gfx::Vec2 d{in.pointer.x - in.centre.x, in.pointer.y - in.centre.y};
        pan.offset = {pan.offset.x + d.x / pan.zoom - d.x / z1,
                      pan.offset.y + d.y / pan.zoom - d.y / z1};
        pan.zoom = z1;
    }
    pan.offset = {pan.offset.x - in.pan.x / pan.zoom, pan.offset.y - in.pan.y / pan.zoom};
    if (!in.held && in.pressed && in.over && !in.over_button) {
        pan.press = LinePress{in.pointer, in.pointer, false};
    }
    std::optional<gfx::Vec2> tap;
    if (pan.press) {
        LinePress& p = *pan.press;
        if (in.released && !in.held) {
            if (!p.dragging) tap = p.start;
            pan.press.reset();
        } else {
            const float moved = std::hypot(in.pointer.x - p.start.x, in.pointer.y - p.start.y);
            if (p.dragging || moved > 8.0f * in.u) {
                pan.offset = {pan.offset.x - (in.pointer.x - p.last.x) / pan.zoom,
                              pan.offset.y - (in.pointer.y - p.last.y) / pan.zoom};
                p.dragging = true;
            }
            // Updated below the threshold too, so a drag begins with one frame's movement and not
            // with a jump of 8 u.
            p.last = in.pointer;
        }
    }
    pan.offset = {std::clamp(pan.offset.x, -in.bound, in.bound),
                  std::clamp(pan.offset.y, -in.bound, in.bound)};
    return tap;
}

void tap_zoom(WebPan& pan, gfx::Vec2 tap, gfx::Vec2 centre, float u, float zmin, float zmax) {
    if (pan.zoom >= 24.0f * u) return;
    // Must come before the zoom changes, since the tap was made at the old one.
    pan.offset = {(tap.x - centre.x) / pan.zoom + pan.offset.x,
                  (tap.y - centre.y) / pan.zoom + pan.offset.y};
    pan.zoom = std::clamp(40.0f * u, zmin, zmax);
}

float first_scroll(float content_h, float view_h, std::optional<std::pair<float, float>> focus) {
    const float m = std::max(content_h - view_h, 0.0f);
    float target = m;
    if (focus) {
        const auto [top, bottom] = *focus;
        // With content 1000 and view 400 the end is 600: a box at 300 to 380 gives 300, one at 700
        // to 780 stays at 600.
        target = std::min(top, view_h + m < bottom ? bottom - view_h : m);
    }
    return std::clamp(target, 0.0f, m);
}

}  // namespace ui::evo_tree
