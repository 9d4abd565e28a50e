// The night's point lights: the lit places and the torches that heroes and
// armies carry, gathered for a frame and sorted nearest the view's centre
// first; where a light stands on the screen, flat, tilted or bent; the soft
// round glow texture of lights and wakes; how many lights get their shadows
// and lit windows by the light quality; and the daylight pass that
// multiplies the scene by the light colour and adds the lights' glows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/sky/daylight.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::lights {

// How many of `count` sorted lights the scene treats fully: up to 8 at
// High, 4 at Medium, none at Low.
std::size_t budget(Quality quality, std::size_t count);

// The quality in force: MORVEK_LIGHT_QUALITY when it names one, else the
// preference.
Quality in_force();

}  // namespace ui::lights

namespace ui::world_view {

inline constexpr float TORCH_RADIUS = 1.6f;

// The lit places and carried torches inside the camera's view (with their
// margins), each with the night strength `night`, in the world's order:
// places, armies, the hero.
std::vector<lights::Light> point_lights(const rules::game::Game& game, const ka_art::KaArt* art,
                                        const Camera& camera, float night);

// Sorts lights by their squared distance from the view's centre, nearest
// first, keeping the order of equals.
void sort_lights(std::vector<lights::Light>& lights, const Camera& camera);

// The frame's light set-up: with a light colour in force the mist's tint
// takes it and the frame stores the view's sorted lights with the night
// strength and the quality in force; without one the tint is white and
// there are no lights.
void set_light_frame(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const std::optional<daylight::Light>& light);

// Where a map point's light shows on the screen; none beyond a bent
// ground's horizon or behind the eye.
std::optional<gfx::Vec2> light_screen(const Camera& camera, gfx::Vec2 point);

inline constexpr std::uint32_t GLOW_SIDE = 64;
// The glow's texels: warm white at the centre fading to transparent yellow
// at the rim, RGBA rows.
std::vector<std::uint8_t> glow_texels();
// A new glow texture, linearly filtered.
gfx::Texture glow_texture();
// This thread's glow texture (GLOW_TEX), made on first use.
const gfx::Texture& shared_glow();

// The daylight pass over the camera's area: the scene multiplied by the
// light colour, then by night the glows of the frame's lights added.
void draw_daylight(const rules::game::Game& game, const Camera& camera,
                   const std::optional<daylight::Light>& light);

}  // namespace ui::world_view
