// Passes the map frame draws over the scene: the pings of army clashes and
// the travel time of the planned route.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct Camera;
struct ClashPing;

// How long a clash ping stays (seconds).
inline constexpr double PING_LIFE = 3.0;
inline constexpr gfx::Color TRAVEL_COLOUR{0.95f, 0.78f, 0.3f, 1.0f};

// One ping as drawn: its square on the screen, the animation frame and the
// opacity.
struct PingLook {
    gfx::Rect rect;
    std::size_t frame = 0;
    float alpha = 0.0f;
};

// Drops the pings older than PING_LIFE at `now`.
void age_pings(std::deque<ClashPing>& pings, double now);
// The pings' squares for an animation of `frames` frames; none without frames.
std::vector<PingLook> ping_looks(const std::deque<ClashPing>& pings, double now,
                                 const Camera& camera, std::size_t frames);
// Ages the pings and draws the rest with "Windows/Swords.ugs".
void draw_clash_pings(std::deque<ClashPing>& pings, double now, const Camera& camera);

// The travel time's text and where it is centred (its baseline); none for
// an empty path.
struct TravelLabel {
    std::string text;
    gfx::Vec2 at;
    float size = 0.0f;
};
std::optional<TravelLabel> travel_label(const rules::game::Game& game,
                                        std::span<const rules::map::Tile> path,
                                        const Camera& camera);
void draw_travel_time(const rules::game::Game& game, std::span<const rules::map::Tile> path,
                      const Camera& camera);

}  // namespace ui::world_view
