// Now and then something crosses the world map's sky: a small flock of
// birds drawn as strokes or, in the holiday look, a flying sleigh dropping
// sparkles. Each 40 s window of the animation clock holds at most one 14 s
// crossing drawn from a sequence fixed by the window's number; nothing is
// kept between frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/map/camera/camera.h"
#include "ui/map/sky/holiday.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view::flyover {

inline constexpr double WINDOW = 40.0;
inline constexpr double CROSSING = 14.0;

// SplitMix64's finaliser.
std::uint64_t mix(std::uint64_t z);
// The unit draw of stream `c` in window value `v`, in [0, 1).
double unit(std::uint64_t v, std::uint64_t c);
// The value of window n.
std::uint64_t window_value(std::uint64_t n);

// One crossing as it stands at a time: its progress and path.
struct Flight {
    std::uint64_t value = 0;  // the window's value
    double start = 0.0;       // clock seconds
    double t = 0.0;           // 0 to 1 along the path
    gfx::Vec2 p0;
    gfx::Vec2 p1;
    gfx::Vec2 d;       // p1 - p0
    gfx::Vec2 normal;  // the path's unit left side
    float bow = 0.0f;  // the sideways bow's size
    std::uint32_t flock = 0;
    // The point on the path at progress t.
    gfx::Vec2 at(double t) const;
};
// The crossing at clock time `now` over a view with origin `m` and size
// `size` (map units); none outside a crossing or before 0.
std::optional<Flight> flight_at(double now, gfx::Vec2 m, gfx::Vec2 size);

// The map points of the flock's birds with their wing phases.
struct Bird {
    gfx::Vec2 at;
    float phase = 0.0f;
};
std::vector<Bird> birds(const Flight& flight, double now);

// The sparkles alive at `now`: their map point, drop progress, alpha and
// jitter draw.
struct Sparkle {
    gfx::Vec2 at;
    float drop = 0.0f;
    float alpha = 0.0f;
    float jitter = 0.0f;
};
std::vector<Sparkle> sparkles(const Flight& flight, double now);

// The fade-in by zoom.
float zoom_fade(float tile_px);

// The view rectangle in map units the step flies over.
gfx::Rect view_of(const Camera& camera);

// Draws this frame's crossing, if any.
void draw(const rules::game::Game& game, const Camera& camera, double now);

}  // namespace ui::world_view::flyover
