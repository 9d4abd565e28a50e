// What the widget kit's chrome needs of the world scene renderer, filled by
// that renderer: the map sprites' visibility factor and the builder of a
// depth card's drawable mesh. Until it sets them the factor is 1.0 and no
// card mesh is built. UI thread only.
#pragma once

#include <optional>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/cards.h"
#include "runtime/local.h"

namespace ui::world_view {

// The current visibility factor of map sprites.
inline constinit local::Local<float> SPRITE_VIS{[] { return 1.0f; }};

// A map sprite whose depth cards are drawn: its texture and fog cell.
struct CardSprite {
    gfx::Texture texture;
    std::optional<gfx::Vec2> fog_cell;
};

// Builds one card's mesh at a screen position and scale, ready for
// ui::sharp::draw_mesh_sharp; none when it cannot.
using CardMeshForm = std::optional<gfx::Mesh> (*)(const ka::cards::Card& card,
                                                  const CardSprite& sprite, gfx::Vec2 position,
                                                  float scale);
inline constinit local::Local<CardMeshForm> CARD_MESH_FORM{[] {
    return CardMeshForm{[](const ka::cards::Card&, const CardSprite&, gfx::Vec2,
                           float) -> std::optional<gfx::Mesh> { return std::nullopt; }};
}};

inline std::optional<gfx::Mesh> card_mesh_form(const ka::cards::Card& card,
                                               const CardSprite& sprite, gfx::Vec2 position,
                                               float scale) {
    const CardMeshForm form = CARD_MESH_FORM.slot();
    return form ? form(card, sprite, position, scale) : std::nullopt;
}

}  // namespace ui::world_view
