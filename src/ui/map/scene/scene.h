// The one entry through which the world map, the watched map and the map
// backdrops draw: `draw_world` prepares what the scene pass needs and lays
// the scene onto the screen flat, tilted or bent; `draw_world_in` draws
// everything on and above the ground in a fixed order of layers, back to
// front, without a depth buffer. Every per-thread value a step changes is
// back as it was afterwards, also when a step throws.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/map/camera/camera.h"
#include "ui/map/ground/water.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/daylight.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// A map point (a rules position in tiles) as a drawing vector.
inline gfx::Vec2 vec_of(std::pair<float, float> p) {
    return {p.first, p.second};
}

// A mark to show on one cell: the cell, the mark picture's name, its colour.
struct TargetMark {
    rules::map::Tile cell;
    std::string picture;
    gfx::Color color;
};

// What draw_world hands on to the scene pass unchanged.
struct SceneArgs {
    std::optional<std::span<const rules::map::Tile>> route;
    const SpellShown* spell = nullptr;
    const TargetMark* mark = nullptr;
    bool live = false;  // the interactive map, not a backdrop
    Reveals reveals;
    std::optional<float> light;              // the night light level while point lights are on
    const assets::Assets* assets = nullptr;  // the units drawn where a figure has no sheet
};

void draw_world(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                const SceneArgs& args);
void draw_world_in(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                   const SceneArgs& args);

// --- the frame's per-thread state --------------------------------------------------

// Where an army's idle spell began and what it last showed.
struct IdleSprite {
    std::int64_t start = 0;  // animation milliseconds
    std::uint32_t watched = 0;
    std::uint32_t frame = 0;
};
inline constinit local::Local<std::map<std::uint32_t, IdleSprite>> IDLE{
    [] { return std::map<std::uint32_t, IdleSprite>{}; }};
// The idle bookkeeping of one frame at animation millisecond `ms`.
void idle_bookkeeping(const rules::game::Game& game, std::int64_t ms);

// The ground a map's figure shadow targets cover: origin and size in map
// units, texture size, texels per map unit.
struct ShadowSpace {
    gfx::Vec2 origin;
    gfx::Vec2 size;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float k = 0.0f;
    bool operator==(const ShadowSpace&) const = default;
};
// One cast of daylight: direction, length factor, strength.
struct Cast {
    gfx::Vec2 dir;
    float length = 0.0f;
    float strength = 0.0f;
    bool operator==(const Cast&) const = default;
};
struct FigureMap {
    std::vector<Cast> casts;
    std::vector<gfx::RenderTarget> targets;
    ShadowSpace space;
};
inline constinit local::Local<std::optional<FigureMap>> FIGURE_MAP{
    [] { return std::optional<FigureMap>{}; }};

inline constinit local::Local<water::Wakes> WAKES{[] { return water::Wakes{}; }};
inline constinit local::Local<std::optional<gfx::Texture>> GLOW_TEX{
    [] { return std::optional<gfx::Texture>{}; }};

// The texels per map unit of a map's shadow textures.
float shadow_density(std::int32_t width, std::int32_t height, bool square);
// The whole map's shadow space, 8 units of margin round it.
ShadowSpace map_shadow_space(std::int32_t width, std::int32_t height, bool square);
// The figure shadow space round the view; none when it misses the map.
std::optional<ShadowSpace> figure_shadow_space(const Camera& camera, std::int32_t width,
                                               std::int32_t height);

// What the shadow map of a frame is refreshed with: its key (the map by its
// generation), the fog's stamp and the time.
struct ShadowMapKeys {
    std::uint64_t map = 0;
    std::uint64_t shadow = 0;
    std::uint64_t fog = 0;
    double time = 0.0;
    ShadowSpace space;
    std::optional<std::array<float, 2>> lean;
};
ShadowMapKeys shadow_map_keys(const rules::game::Game& game, const Camera& camera);

// The casts of the frame as pairs of the sun's and the fixed one.
std::array<Cast, 2> casts_of(const daylight::Casts& casts);

// The hash of the showings' identities and their finished flags.
std::uint64_t reveal_hash(const Reveals& reveals);

// The words of the static-draw key, into `out` (emptied first).
void static_draw_key(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const ViewRange& range, const FrameCtx& ctx, std::optional<float> light,
                     std::vector<std::uint64_t>& out);

// A serial number per holder of art, never reused in a run.
std::uint64_t art_serial(const ka_art::KaArt* art);

}  // namespace ui::world_view
