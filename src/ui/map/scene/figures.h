// The living figures of the world map: an army, the hero and a ship drawn
// from their figure sheets facing their way, walking, idling or rowing; a
// plain drawn ship where the art lacks one, the ground ring of a mark, and
// the frame each army shows now.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/types.h"
#include "ui/map/camera/camera.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
}
namespace ui::assets {
class Assets;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

inline constexpr gfx::Color HERO_SAIL{0.35f, 0.8f, 0.45f, 1.0f};
inline constexpr gfx::Color CHASE_MARK{0.9f, 0.16f, 0.22f, 1.0f};

// An army's sail: pale while it is not hostile, dark when it is.
gfx::Color army_sail(const rules::world::Army& army);

// The animation clock in milliseconds (saturating; NaN 0).
std::int64_t anim_now_ms();

// The frame an army shows at `now_ms`: walking while its mind stands it in
// a place, else its idle clock while the hero is idle (kept in IDLE), the
// walking frame while it walks, the frame last kept; 0 for none.
std::uint32_t army_frame(const rules::game::Game& game, const rules::world::Army& army,
                         std::int64_t now_ms);

// The hero's frame and heading point: his walk clock while he moves, his
// ship's idle clock at rest at sea, else 0.
struct HeroPose {
    std::uint32_t frame = 0;
    std::optional<gfx::Vec2> heading;
};
HeroPose hero_pose(const rules::game::Game& game);

// Whether the camera looks through the hero's eyes.
bool eyes_camera(const Camera& camera);

void draw_army(const rules::game::Game& game, const rules::world::Army& army,
               const assets::Assets* assets, const ka_art::KaArt* art, const Camera& camera);
void draw_hero(const rules::game::Game& game, const assets::Assets* assets,
               const ka_art::KaArt* art, const Camera& camera);
// A plain ship at map point (x, y): its shadow on the water, hull, mast and
// sail.
void draw_ship(const Camera& camera, float x, float y, gfx::Color sail);
// The named ring turning on the ground at map point (x, y); an ellipse
// outline without its picture.
void draw_mark(const Camera& camera, float x, float y, std::string_view ring, gfx::Color colour);

}  // namespace ui::world_view
