// Stand-in for the scene's layers that join with their own work: the lights'
// glows, the hills and the wakes. Each is called where the scene draws it and
// draws nothing yet. Beside them the record every layer is drawn with.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/texture.h"
#include "ui/draw/static_draw.h"
#include "ui/map/ground/water.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/world_items.h"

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

struct SceneArgs;
struct ShadowSpace;
struct Cast;

// What a layer of the pass is drawn with.
struct Layer {
    const rules::game::Game& game;
    const ka_art::KaArt* art;
    const Camera& camera;
    const SceneArgs& args;
    const FrameCtx& ctx;
};

namespace layers {

// The pass, in its order.
void light_glows(const Layer& layer);
void hill(const Layer& layer, std::uint32_t object);
void draw_wakes(const water::Wakes& wakes, double now, const gfx::Texture* glow,
                const Camera& camera, float fade);
// The glow texture of lights and wakes; none yet.
std::optional<gfx::Texture> glow_texture();

}  // namespace layers

}  // namespace ui::world_view
