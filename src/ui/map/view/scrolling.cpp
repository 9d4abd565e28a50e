/*
 * Moves the view centre in map units from keys, window edges and drags. Both `scroll` and `pan`
 * start from the view's override, or from the hero when there is none, convert screen pixels to
 * map units, turn them by the camera's yaw when tilted, and store the result through `move_to`.
 * Neither moves anything while input is blocked or a show is queued.
 */
#include "ui/map/view/scrolling.h"

#include <cmath>
#include <string>

#include "gfx/window.h"
#include "ka/ini.h"
#include "rules/game/game.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/snapshot.h"
#include "ui/draw/memo.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/map/camera/camera.h"
#include "ui/map/view/map_view.h"
#include "ui/map/view/picking.h"

namespace ui::world_view {

namespace {

gfx::Vec2 followed(const rules::game::Game& game) {
    return {game.pos.first, game.pos.second};
}

// Turns a screen direction into a map direction. At a yaw of 90 degrees, right (1, 0) becomes (0,
// -1).
gfx::Vec2 turned(const Camera& camera, gfx::Vec2 v) {
    if (!camera.tilt) return v;
    const memo::Trig::SinCos sc = memo::sin_cos(camera.tilt->yaw);
    return {sc.cos * v.x + sc.sin * v.y, sc.cos * v.y - sc.sin * v.x};
}

// Looks at base + step; the view centre as the camera keeps it.
void move_to(const rules::game::Game& game, MapView& view, gfx::Vec2 at) {
    // Storing the camera's own centre, not the requested point, keeps pushes against the map's
    // border from piling up in the override.
    view.view_override = centre_of(Camera::looking_at(game, view.zoom, at));
}

// Only one held key is known, so the arrows alone give no diagonal; `scroll` gets one by adding
// the other directions.
gfx::Vec2 key_dir() {
    if (widgets::BLOCKED.slot() || widgets::SWALLOWED.slot()) return {};
    const std::optional<keymap::KeyCode>& held = widgets::HELD_KEY.slot();
    if (!held) return {};
    switch (*held) {
        case widgets::keys::LEFT:
            return {-1.0f, 0.0f};
        case widgets::keys::UP:
            return {0.0f, -1.0f};
        case widgets::keys::RIGHT:
            return {1.0f, 0.0f};
        case widgets::keys::DOWN:
            return {0.0f, 1.0f};
        default:
            return {};
    }
}

float interface_scale() {
    // A scale of zero or less means none is set, and the fitted scale stands in.
    const float s = display::SCALE.load();
    return s > 0.0f ? s : chrome::fit_k();
}

}  // namespace

gfx::Vec2 centre_of(const Camera& camera) {
    if (camera.tilt) return camera.tilt->target;
    return {(camera.scroll.x + camera.size.x * 0.5f) / camera.tile_px,
            (camera.scroll.y + camera.size.y * 0.5f) / camera.tile_px};
}

float scroll_divisor(std::optional<std::string_view> speed) {
    const float v = speed ? static_cast<float>(ka::ini::loose_int(*speed)) : 100.0f;
    // Faster options give a smaller divisor: 50 gives 1.25.
    return (1.0f - v / 100.0f) * 1.5f + 0.5f;
}

gfx::Vec2 scroll_pixels(std::int64_t ms, float divisor) {
    const double t = static_cast<double>(ms);
    // The down step is 22/32 of the step across: 16 ms at divisor 0.5 give 32 and 22 pixels, which
    // `scroll` turns into one map unit and one row.
    return {static_cast<float>(std::rint(t / divisor)),
            static_cast<float>(std::rint(t * 0.6875 / divisor))};
}

gfx::Vec2 edge_dir(gfx::Vec2 p, gfx::Vec2 screen, float m) {
    // Written as a negated range test so that a NaN position also gives no direction.
    if (!(p.x >= 0.0f && p.x <= screen.x && p.y >= 0.0f && p.y <= screen.y)) return {};
    const auto axis = [&](float v, float size) {
        // The axes are judged apart, so a corner scrolls diagonally. With a margin of 5 on 1280
        // pixels, x = 3 gives -1 and x = 1276 gives 1.
        return v < m ? -1.0f : v > size - m ? 1.0f : 0.0f;
    };
    return {axis(p.x, screen.x), axis(p.y, screen.y)};
}

void scroll(const rules::game::Game& game, MapView& view, std::int64_t ms, gfx::Vec2 dir) {
    if (widgets::BLOCKED.slot() || !view.shows.empty()) return;
    const gfx::Vec2 k = key_dir();
    gfx::Vec2 d{dir.x + k.x, dir.y + k.y};
    const std::optional<gfx::Vec2>& virtual_pointer = widgets::POINTER.slot();
    const gfx::Vec2 p = virtual_pointer ? *virtual_pointer : input::mouse_position();
    const gfx::Vec2 screen{frame_state::screen_w(), frame_state::screen_h()};
    const float margin = 0.9375f * 5.0f * interface_scale();
    const Camera here =
        Camera::looking_at(game, view.zoom, view.view_override.value_or(followed(game)));
    // The minimap may touch a window edge, so resting the pointer on it must not scroll the map.
    if (!on_minimap_pointer(game, view.minimap_open, here)) {
        const gfx::Vec2 e = edge_dir(p, screen, margin);
        if ((e.x != 0.0f || e.y != 0.0f) &&
            (snapshot::size().has_value() || gfx::cursor_in_window() != 0)) {
            d.x += e.x;
            d.y += e.y;
        }
    }
    if (d.x == 0.0f && d.y == 0.0f) return;
    std::optional<std::string> speed = chrome::option_override("ScrollSpeed");
    if (!speed) speed = chrome::base_option("ScrollSpeed");
    const gfx::Vec2 px = scroll_pixels(ms, scroll_divisor(speed));
    const float row = here.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    // Dividing by the zoom keeps the speed on screen the same at every zoom.
    const gfx::Vec2 step =
        turned(here, {d.x * px.x / 32.0f / view.zoom, d.y * (px.y / 22.0f) * row / view.zoom});
    const gfx::Vec2 base = view.view_override.value_or(followed(game));
    move_to(game, view, {base.x + step.x, base.y + step.y});
}

void pan(const rules::game::Game& game, MapView& view, gfx::Vec2 drag) {
    if ((drag.x == 0.0f && drag.y == 0.0f) || widgets::BLOCKED.slot() || !view.shows.empty())
        return;
    const gfx::Vec2 base = view.view_override.value_or(followed(game));
    const Camera camera = Camera::looking_at(game, view.zoom, base);
    gfx::Vec2 m{drag.x / camera.tile_px, drag.y / camera.tile_px};
    if (camera.tilt) {
        // Tilting shortens the ground's depth on screen, so a vertical drag covers more of it: at
        // a pitch of 30 degrees, 32 pixels at 32 per unit are 2 units, not 1.
        const float sin_pitch = memo::sin_cos(camera.tilt->pitch).sin;
        m = turned(camera, {drag.x / camera.tile_px, drag.y / (camera.tile_px * sin_pitch)});
    }
    // The centre moves against the drag, which makes the map follow the pointer.
    move_to(game, view, {base.x - m.x, base.y - m.y});
}

}  // namespace ui::world_view
