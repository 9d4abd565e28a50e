// Effects on unit cards and map figures, drawn with the chrome's blend
// materials: the outline rim of a map figure, the death veil, the turning
// ground ring, a sprite's shadow alone, a card's drop shadow, the pulsing
// card highlight and the experience glow and veil. Cards are laid out for a
// card 92 pixels wide. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/cards.h"

namespace ui::chrome {

// The rim's copies, in drawing order.
inline constexpr std::array<gfx::Vec2, 8> SILHOUETTE_OFFSETS{{{-1.0f, 0.0f},
                                                              {1.0f, 0.0f},
                                                              {0.0f, -1.0f},
                                                              {0.0f, 1.0f},
                                                              {-1.0f, -1.0f},
                                                              {1.0f, -1.0f},
                                                              {-1.0f, 1.0f},
                                                              {1.0f, 1.0f}}};
// (1, 0.82, 0.42) at 0.9 of the sprites' visibility `vis`.
gfx::Color silhouette_colour(float vis);

// The mesh a depth card's rim copies are drawn from, made by the one who
// draws the card: the card at a screen position and scale, its texture set;
// none when it cannot be made.
struct CardMesh {
    virtual std::optional<gfx::Mesh> mesh(const ka::cards::Card& card, gfx::Vec2 position,
                                          float scale) const = 0;

  protected:
    ~CardMesh() = default;
};

// The rims below are drawn at the sprites' visibility `vis`.
// The sprite's quad at position + offset x width, eight times.
void silhouette(const gfx::Texture& texture, gfx::Vec2 position, float width,
                const gfx::DrawTextureParams& params, float vis);
// One depth card at base + offset x scale, eight times.
void silhouette(const ka::cards::Card& card, const CardMesh& meshes, gfx::Vec2 base, float scale,
                float vis);
// Every standing card (not `ground`), the offsets outside, the cards inside;
// the offsets `width` long.
void silhouette(std::span<const ka::cards::Card> cards, const CardMesh& meshes, gfx::Vec2 base,
                float scale, float width, float vis);

void death_veil(gfx::Rect rect);
// The ring turned by `angle` radians about its centre.
void ground_ring(const gfx::Texture& texture, gfx::Rect rect, gfx::Color colour, float angle);
// Only the sprite's half-transparent shadow pixels, weakened by k.
void shadow_only(float k, const gfx::Texture& texture, gfx::Vec2 position,
                 const gfx::DrawTextureParams& params);
void unit_shadow(gfx::Rect rect);
// The rectangle unit_shadow of `rect` draws within.
gfx::Rect unit_shadow_bounds(gfx::Rect rect);
// Kind 0 blue-green, 1 blue, 2 orange, 3 red, 4 green; `clock` in ms.
void card_highlight(gfx::Rect rect, std::uint8_t kind, std::uint64_t clock);
// The pulse step 8 .. 15 .. 9 at `clock` ms (a 1.5 s cycle).
std::int32_t highlight_pulse(std::uint64_t clock);
// Whether the "exp" picture exists (and so was drawn).
bool xp_glow(gfx::Rect rect, float offset);
bool xp_veil(gfx::Rect rect, float offset);

}  // namespace ui::chrome
