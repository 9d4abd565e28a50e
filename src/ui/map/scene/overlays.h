// The layers the scene pass draws on the ground itself: the depth cards of
// buildings that lie on the ground, the flat shadows of their pictures when
// the sun casts none, the rings under the armies and the hero with the
// target mark and the route, and the frame along the map's edge. All are
// drawn in flat-view pixels under the pass's ground rule.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/map/camera/camera.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

struct Layer;
struct TargetMark;
struct Shade;

// The picture's top-left on the flat screen, the corner of building_picture.
gfx::Vec2 picture_origin(const rules::world::Location& place, const ka_art::KaArt* art,
                         const Camera& camera);

// One ring on the ground: where (map units), its picture and colour.
struct Mark {
    gfx::Vec2 at;
    std::string picture;
    gfx::Color colour;
    bool operator==(const Mark&) const = default;
};
inline constexpr gfx::Color ARMY_RING{0.95f, 0.15f, 0.10f, 0.55f};
inline constexpr gfx::Color HERO_RING{1.0f, 0.92f, 0.10f, 1.0f};

// The rings in drawing order: the armies on explored cells (not ships, not
// on the mark's cell), the target mark, the hero unless aboard or seen
// through his eyes.
std::vector<Mark> marks_of(const rules::game::Game& game, const TargetMark* mark,
                           const Camera& camera);

// The route drawn: none through the hero's eyes, else his own when he has
// one, else the given one.
std::optional<std::span<const rules::map::Tile>> route_of(
    const rules::game::Game& game, std::optional<std::span<const rules::map::Tile>> given,
    const Camera& camera);

// One outline of the map's edge frame.
struct EdgeLine {
    gfx::Rect rect;
    float thickness = 0.0f;
    float alpha = 0.0f;
    bool operator==(const EdgeLine&) const = default;
};
// The two outlines, on the edge and outside it, by the map's own rows.
std::array<EdgeLine, 2> edge_lines(const rules::map::TileMap& map, const Camera& camera);
// Whether the edge frame is drawn: always without a trailer camera; with
// one, only for a configured run of its first two modes with free edges.
bool edge_wanted();

// The shade handed to the sprite drawing at a screen point: the pass's
// shade when it has one, else clear.
float shade_at(const std::optional<Shade>& shade, const Camera& camera, float x, float y);

namespace layers {
void ground_cards(const Layer& layer, std::span<const std::uint32_t> locations);
void picture_shadows(const Layer& layer, std::span<const std::uint32_t> locations, float strength);
// The rings, the target mark and the route.
void marks(const Layer& layer);
void edge_frame(const Layer& layer);
}  // namespace layers

}  // namespace ui::world_view
