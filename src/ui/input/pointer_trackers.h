// Three pointer trackers over the merged input: a unit dragged as its
// portrait, an item pulled out of its slot, and the pointer at rest.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"

namespace ui::pointer_track {
// The widget kit's pointer override, else the mouse.
gfx::Vec2 pointer();
}  // namespace ui::pointer_track

namespace ui::unit_drag {

using Source = std::array<std::uint8_t, 8>;

struct Drag {
    Source source{};
    gfx::Vec2 start;
    std::uint32_t unit = 0;
    std::uint32_t wounds = 0;
    std::uint32_t wound_cap = 0;
    std::uint8_t kind = 0;
    bool dead = false;
    std::uint8_t moved = 2;  // 0 not yet moved, 1 moved, 2 no drag
    std::uint8_t extra = 0;
};
// This thread's drag.
Drag& drag();
// How units and items are arranged on the army screens.
inline constinit local::Local<Controls> CONTROLS{[] { return Controls::Both; }};

// Draws the dragged unit's portrait in a square; the art's own drawing.
struct PortraitDraw {
    std::function<void(std::uint32_t unit, gfx::Rect square)> portrait;
    std::function<void(gfx::Rect square, std::uint32_t wounds, std::uint32_t cap)> wound_bar;
    std::function<void(gfx::Rect square)> death_veil;
};

// Once a frame while a squad or garrison screen shows: draws a moved drag at
// the pointer; on the frame a moved drag ends, its kind and source.
std::optional<std::pair<std::uint8_t, Source>> follow(const PortraitDraw& art, float size);

}  // namespace ui::unit_drag

namespace ui::item_pull {

struct State {
    gfx::Rect rect;
    std::uint8_t phase = 2;  // 0 pressed inside, 1 has left the rect, 2 no pull
};
State& state();
// A pulled item was let go outside its slot this frame.
bool& drop();
void tick();

}  // namespace ui::item_pull

namespace ui::rest {

struct State {
    bool resting = false;
    gfx::Vec2 at;
    double since = 0.0;
};
State& state();
void tick();
// Seconds the pointer has rested; 0 when it does not.
double resting_secs();

}  // namespace ui::rest
