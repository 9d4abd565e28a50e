// The evolution tree window's per-thread state: which squad member's tree
// is open, the model built for it, the focused kind, the view shown and the
// two views' scroll, press, pan and zoom; with the steps that run on them.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/battle/tree/model.h"
#include "ui/core/per_game.h"

namespace rules::content {
class Content;
}

namespace ui::evo_tree {

struct LinePress {
    gfx::Vec2 start;
    gfx::Vec2 last;
    bool dragging = false;
    bool operator==(const LinePress&) const = default;
};

struct WebPan {
    std::optional<LinePress> press;
    gfx::Vec2 offset;   // the web point at the view's centre, in layout units
    float zoom = 0.0f;  // pixels per layout unit
    bool fitted = false;
    bool operator==(const WebPan&) const = default;
};

// The squad index of the unit whose tree is open (none: closed) and the
// model built for it: the window closes when the game ends.
inline constinit per_game::Local<std::optional<std::size_t>> OPEN{
    [] { return std::optional<std::size_t>{}; }};
inline constinit per_game::Local<std::shared_ptr<const Model>> MODEL{
    [] { return std::shared_ptr<const Model>{}; }};
inline constinit local::Local<Kind> FOCUS{[] { return Kind{0}; }};
// 0 the line view, 1 the whole tree.
inline constinit local::Local<std::uint8_t> MODE{[] { return std::uint8_t{0}; }};
// The next whole-tree frame fits the web.
inline constinit local::Local<bool> WEB_FIT{[] { return false; }};
// The kind the line starts at instead of FOCUS.
inline constinit local::Local<std::optional<Kind>> VIEW_TOP{[] { return std::optional<Kind>{}; }};
inline constinit local::Local<bool> SCROLL_INIT{[] { return false; }};
inline constinit local::Local<float> SCROLL{[] { return 0.0f; }};
inline constinit local::Local<std::optional<LinePress>> LINE_PRESS{
    [] { return std::optional<LinePress>{}; }};
inline constinit local::Local<WebPan> PAN{[] { return WebPan{}; }};

// Builds the model over the whole content and opens the tree in `mode`.
void open(const rules::content::Content& content, std::size_t squad_index, Kind kind,
          std::uint8_t mode);
void close();
// Back to the line view, started at the focus.
void to_line();

// One frame's input to the web's pan and zoom.
struct PanFrame {
    const Model* model = nullptr;
    Kind focus = 0;
    float width = 0.0f;  // the web area
    float height = 0.0f;
    bool compact = false;
    float u = 1.0f;
    float zmin = 0.0f;
    float zmax = 0.0f;
    float zfit = 0.0f;
    bool over = false;   // the pointer is over the area
    float wheel = 0.0f;  // steps
    gfx::Vec2 pointer;
    gfx::Vec2 centre;  // the area's
    gfx::Vec2 pan;     // touch and gamepad panning, pixels
    bool over_button = false;
    float bound = 0.0f;
    bool held = false;  // input held elsewhere
    bool pressed = false;
    bool released = false;
};

// Updates the pan and zoom; the press's start when it ended in a tap.
std::optional<gfx::Vec2> pan_step(WebPan& pan, bool& web_fit, const PanFrame& in);

// A tap on empty web space zooms in on it while zoomed out below 24 u.
void tap_zoom(WebPan& pan, gfx::Vec2 tap, gfx::Vec2 centre, float u, float zmin, float zmax);

// The line view's first scroll: the focused box's extent (top, bottom) in
// content pixels when the line shows it, else the end of the line.
float first_scroll(float content_h, float view_h, std::optional<std::pair<float, float>> focus);

}  // namespace ui::evo_tree
