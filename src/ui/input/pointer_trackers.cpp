/*
 * Follows the pointer from frame to frame for a unit drag, an item pull and a rest timer. Each
 * keeps a small state that one call a frame moves on. A drag or pull begins when a caller writes
 * its state, since follow and item_pull::tick leave a value of 2 as it is; the rest timer starts
 * by itself.
 */
#include "ui/input/pointer_trackers.h"

#include <cmath>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/core/clock.h"
#include "ui/core/per_game.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/text/font_slots.h"

namespace ui::pointer_track {

gfx::Vec2 pointer() {
    if (const auto& over = widgets::POINTER.slot()) return *over;
    return input::mouse_position();
}

}  // namespace ui::pointer_track

namespace ui::unit_drag {

namespace {

// A drag names a unit of the running game and ends with it.
constinit per_game::Local<Drag> DRAG{[] { return Drag{}; }};

}  // namespace

Drag& drag() {
    return DRAG.slot();
}

std::optional<std::pair<std::uint8_t, Source>> follow(const PortraitDraw& art, float size) {
    Drag& d = drag();
    if (d.moved == 2) return std::nullopt;
    const gfx::Vec2 p = pointer_track::pointer();
    // The threshold stays passed once crossed. From a start at (100, 100), the point (103, 104) is
    // exactly 5 away and does not count yet; (104, 104) does.
    const bool moved = d.moved == 1 || std::hypot(p.x - d.start.x, p.y - d.start.y) > 5.0f;
    if (input::HELD.slot() || !input::is_mouse_button_down(input::Button::Left) ||
        widgets::BLOCKED.slot()) {
        // Held or blocked input ends the drag just as a release does, and a moved drag still
        // reports its source then. An unmoved one ends with no result.
        d.moved = 2;
        if (moved) return std::pair{d.kind, d.source};
        return std::nullopt;
    }
    if (moved) {
        const gfx::Rect square{p.x - size / 2, p.y - size / 2, size, size};
        if (art.portrait) art.portrait(d.unit, square);
        if (art.wound_bar) art.wound_bar(square, d.dead ? 0 : d.wounds, d.wound_cap);
        if (d.dead && art.death_veil) art.death_veil(square);
        if (gfx::window_open())
            gfx::draw_rectangle_lines(square.x, square.y, square.w, square.h, 2.0f,
                                      gfx::Color{1.0f, 0.82f, 0.42f, 1.0f});
    }
    d.moved = moved ? 1 : 0;
    return std::nullopt;
}

}  // namespace ui::unit_drag

namespace ui::item_pull {

State& state() {
    thread_local State s;
    return s;
}

bool& drop() {
    thread_local bool d = false;
    return d;
}

void tick() {
    State& s = state();
    if (s.phase == 2) {
        // The tick after a release clears the flag, so a drop is seen for one tick only.
        drop() = false;
        return;
    }
    const gfx::Vec2 p = pointer_track::pointer();
    const gfx::Rect& r = s.rect;
    // Phase 1 keeps this true, so an item pulled out and carried back over its slot still counts
    // as dropped on release.
    const bool outside =
        p.x < r.x || p.x > r.x + r.w || p.y < r.y || p.y > r.y + r.h || s.phase == 1;
    const bool released = input::is_mouse_button_released(input::Button::Left);
    if (released || !input::is_mouse_button_down(input::Button::Left))
        s.phase = 2;
    else
        s.phase = outside ? 1 : 0;
    // A button found up without a release event ends the pull with no drop.
    drop() = released && outside;
}

}  // namespace ui::item_pull

namespace ui::rest {

State& state() {
    thread_local State s;
    return s;
}

void tick() {
    State& s = state();
    const double now = clock::now();
    const gfx::Vec2 p = pointer_track::pointer();
    if (input::is_mouse_button_down(input::Button::Left) ||
        input::is_mouse_button_down(input::Button::Right)) {
        s = State{false, p, now};
        return;
    }
    // The distance is taken from where the rest began, not from the last frame, so slow drift adds
    // up: with steps of 1 in one direction, the third restarts the timer.
    if (s.resting && std::hypot(p.x - s.at.x, p.y - s.at.y) <= 2.0f) return;
    s = State{true, p, now};
}

double resting_secs() {
    const State& s = state();
    return s.resting ? clock::now() - s.since : 0.0;
}

}  // namespace ui::rest
