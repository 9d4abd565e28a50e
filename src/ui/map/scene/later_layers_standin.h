// Stand-in for the scene's layers that join with their own work: figures,
// shadows, lights and glows, the ground overlays, smoke, garlands, the decor
// scatter and the spell effects. Each is called where the scene draws it and
// draws nothing yet.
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
// Draws the coverage of the figures casting `cast` into the target being
// filled, through a flat camera over `space`.
void figure_coverage(const rules::game::Game& game, const Camera& camera, const Cast& cast,
                     const ShadowSpace& space);

// The pass, in its order.
void ground_cards(const Layer& layer, std::span<const std::uint32_t> locations);
void light_glows(const Layer& layer);
void hill(const Layer& layer, std::uint32_t object);
void spell_layer(const Layer& layer, const SpellFx& spell, std::uint8_t slot);
void marks(const Layer& layer);
void draw_wakes(const water::Wakes& wakes, double now, const gfx::Texture* glow,
                const Camera& camera, float fade);
void edge_frame(const Layer& layer);
void picture_shadows(const Layer& layer, std::span<const std::uint32_t> locations, float strength);
void chimney_smoke(const Layer& layer, std::span<const std::uint32_t> locations);
void holiday_glows(const Layer& layer, std::span<const std::uint32_t> locations);
// The glow texture of lights and wakes; none yet.
std::optional<gfx::Texture> glow_texture();

// A spell's visual effect on the map: target kind 0 none, 1 an army (its uid).
void spell_effect(const rules::game::Game& game, std::uint32_t spell, std::uint8_t target_kind,
                  std::uint32_t target);

}  // namespace layers

}  // namespace ui::world_view
