// Stand-in for the scene's hill layer, which joins with its own work: called
// where the scene draws it, it draws nothing yet. Beside it the record every
// layer is drawn with.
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
void hill(const Layer& layer, std::uint32_t object);

}  // namespace layers

}  // namespace ui::world_view
