// Stand-in for the scene's layers that join with their own work: building
// groups, picture shadows, the ground overlays, fog, mist and weather,
// smoke, flyovers, the decor scatter and the spell effects. Each is called where the
// scene draws it and draws nothing yet.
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

// The frame.
void flyovers(const rules::game::Game& game, const Camera& camera);

// The pass, in its order.
void ground_cards(const Layer& layer, std::span<const std::uint32_t> locations);
// A place's building cards with its picture's top-left at `at`; false while
// they are not drawn (the place then stands as one picture).
bool building_group(const Layer& layer, const rules::world::Location& place, gfx::Vec2 at,
                    bool hover);
void hill(const Layer& layer, std::uint32_t object);
void spell_layer(const Layer& layer, const SpellFx& spell, std::uint8_t slot);
void marks(const Layer& layer);
void edge_frame(const Layer& layer);
void picture_shadows(const Layer& layer, std::span<const std::uint32_t> locations, float strength);
void fog_flat(const Layer& layer);
void raised_mist(const Layer& layer);
void showing_flat(const Layer& layer);
void weather(const Layer& layer);
void chimney_smoke(const Layer& layer, std::span<const std::uint32_t> locations);

// A spell's visual effect on the map: target kind 0 none, 1 an army (its uid).
void spell_effect(const rules::game::Game& game, std::uint32_t spell, std::uint8_t target_kind,
                  std::uint32_t target);

}  // namespace layers

}  // namespace ui::world_view
