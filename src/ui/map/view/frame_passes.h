// Passes the map frame draws around the world scene: the cloud shadows and
// the daylight, fog, lit windows and weather over it in their staged order,
// the pings of army clashes, the shows' overlays with the known place, the
// travel time of the planned route and the compass.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/map/scene/fog.h"
#include "ui/map/sky/cloud_shadow.h"
#include "ui/map/sky/daylight.h"

namespace rules::game {
struct Game;
}

namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

struct Camera;
struct ClashPing;

// --- the scene --------------------------------------------------------------

// The day factor of the cloud shadows at an hour: the smoothstep of
// (sin((hour - 6) × 2π / 24) + 0.3) / 0.6.
float cloud_day(float hour);
// What the cloud shadows draw this frame; none on hex rows, under a bent
// ground or a tilted view without a ground homography.
std::optional<cloud_shadow::CloudShadowParams> cloud_params(const rules::game::Game& game,
                                                            const Camera& camera);
void draw_cloud_shadows(const rules::game::Game& game, const Camera& camera);

// The passes over the drawn world, in their order.
enum class OverStep : std::uint8_t { Daylight, Fog, Windows, Weather };
// A flat mist look lies under the light, so the daylight follows the fog;
// the tilted scene draws its own fog; the windows are lit only with a light
// in force; the weather needs a flat view or a tilted one without bend.
std::vector<OverStep> over_steps(const Camera& camera, bool mist_look, bool lit);
// Runs the steps, each under its stage with its GPU marker; with the
// profiler on, the draw work submitted so far is then counted and reset.
void draw_over_world(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const std::optional<daylight::Light>& light, Shows shows, double clock);

// The shows' overlays of a flat view (the tilted scene draws its own) and
// the front show's known place, flat as it is, tilted laid on the ground.
void draw_show_marks(const rules::game::Game& game, const Camera& camera, Shows shows,
                     const Showing* front, double clock);

// --- the compass ---------------------------------------------------------------

inline constexpr gfx::Color COMPASS_DISC{0.05f, 0.06f, 0.08f, 0.85f};
inline constexpr gfx::Color COMPASS_RING{0.8f, 0.8f, 0.84f, 1.0f};
inline constexpr gfx::Color COMPASS_NORTH{0.85f, 0.22f, 0.2f, 1.0f};
inline constexpr gfx::Color COMPASS_SOUTH{0.9f, 0.9f, 0.92f, 1.0f};

// The compass in its button for north's screen direction `north`: the
// centre and half size, the two needles' tips and their shared base.
struct CompassLook {
    gfx::Vec2 centre;
    float half = 0.0f;
    gfx::Vec2 north_tip;
    gfx::Vec2 south_tip;
    gfx::Vec2 base_a;
    gfx::Vec2 base_b;
};
CompassLook compass_look(gfx::Rect button, gfx::Vec2 north);
// Draws it when the tilted camera shows north.
void draw_compass(const Camera& camera, gfx::Rect button);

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
