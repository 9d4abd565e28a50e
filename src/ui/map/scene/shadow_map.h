// The baked ground shadows of buildings and map objects for the sun's and
// the moon's casts: two textures over the whole map, one a cast, rebaked
// only when the map, a cast's direction or the explored area changes (the
// explored area at most every half second), and laid on the scene at each
// cast's strength.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/map/scene/scene.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The pictures' lean of a tilted view without bend: pitch and yaw.
using Lean = std::optional<std::array<float, 2>>;

struct ShadowLayer {
    std::uint64_t key = 0;
    std::optional<gfx::RenderTarget> target;
};

struct ShadowMap {
    ShadowLayer a;  // the first cast
    ShadowLayer b;  // the second cast
    std::uint64_t map_key = 0;
    std::uint64_t fog = 0;  // the fog stamp of the last bake
    double last_bake = -std::numeric_limits<double>::infinity();
    ShadowSpace space;
};

inline constinit local::Local<std::optional<ShadowMap>> SHADOW_MAP{
    [] { return std::optional<ShadowMap>{}; }};

// Which layers a refresh baked.
struct Baked {
    bool a = false;
    bool b = false;
    bool operator==(const Baked&) const = default;
};

// Brings SHADOW_MAP up to date for the map key, space, fog stamp and time.
Baked refresh_shadow_map(std::uint64_t map_key, const ShadowSpace& space, std::uint64_t fog,
                         double time, const Cast& a, const Cast& b, const rules::game::Game& game,
                         const ka_art::KaArt& art, Lean lean);
// Lays both layers on the scene, each while its cast's strength is above 0.
void draw_shadow_map(const Cast& a, const Cast& b, const Camera& camera);
void drop_shadow_map();

// Whether the art's map-object atlas and building shadow atlas exist.
bool shadow_atlases(const ka_art::KaArt& art);

// Bakes one layer into `target`; false when the shadow sheets are missing
// and nothing was drawn.
bool bake_layer(const rules::game::Game& game, const ka_art::KaArt& art, const ShadowSpace& space,
                const Cast& cast, const gfx::RenderTarget& target, Lean lean);

// The side in cells of the square a map object covers left and up from its
// cell: a massif or hill (kinds 1 to 8) its number's tens, at least 1; any
// other object 1.
std::int32_t object_side(const rules::map::MapObject& object);

// The buildings (bridges left out) and map objects that cast onto the baked
// map: those with a cell explored or within 2 cells of an explored one.
struct CasterLists {
    std::vector<std::uint32_t> buildings;
    std::vector<std::uint32_t> objects;
};
void shadow_casters(const rules::game::Game& game, CasterLists& out);

// The strength at a texel point of the space: 0 off the map, 0.5 on water,
// else 1.
float baked_strength(const rules::map::TileMap& map, const ShadowSpace& space, gfx::Vec2 texel);

}  // namespace ui::world_view
