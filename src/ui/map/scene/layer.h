// The record every layer of the scene pass is drawn with.
#pragma once

#include "ui/map/scene/frame_ctx.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

struct SceneArgs;

// What a layer of the pass is drawn with.
struct Layer {
    const rules::game::Game& game;
    const ka_art::KaArt* art;
    const Camera& camera;
    const SceneArgs& args;
    const FrameCtx& ctx;
};

}  // namespace ui::world_view
