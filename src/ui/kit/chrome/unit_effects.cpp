/*
 * Draws card and figure effects by pairing a blend material with quads, card meshes or plain
 * fills. The pictures come from the window art cache through win and win_scaled, and nearly all
 * drawing runs inside through, which applies the material. Rims and the lone shadow are dropped
 * when their material is missing, while the other effects fall back to a plain draw. Card effects
 * scale their measures by the rectangle's width over 92. No state is kept here; pulse and glow
 * positions come from the caller's clock and offset.
 */
#include "ui/kit/chrome/unit_effects.h"

#include <algorithm>
#include <optional>

#include "ui/core/scale.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"

namespace ui::chrome {

namespace {

// 1024 is a factor of one in scale_channels, so only the added numbers change the picture.
constexpr std::array<std::int32_t, 3> SAME{1024, 1024, 1024};

// The draw parameters' source rectangle and on-screen size.
gfx::Rect source_of(const gfx::Texture& t, const gfx::DrawTextureParams& p) {
    return p.source ? *p.source : gfx::Rect{0.0f, 0.0f, t.size().x, t.size().y};
}

void sprite_quad(const gfx::Texture& t, gfx::Vec2 at, const gfx::DrawTextureParams& p,
                 gfx::Color colour) {
    const gfx::Rect src = source_of(t, p);
    const gfx::Vec2 size = p.dest_size ? *p.dest_size : gfx::Vec2{src.w, src.h};
    paint::image(t, src, {at.x, at.y, size.x, size.y}, colour, p.flip_x, p.flip_y);
}

void card_copy(const ka::cards::Card& card, const CardMesh& meshes, gfx::Vec2 at, float scale,
               gfx::Color colour) {
    std::optional<gfx::Mesh> mesh = meshes.mesh(card, at, scale);
    if (!mesh) return;
    const std::array<std::uint8_t, 4> bytes = gfx::color_bytes(colour);
    // All vertices take the one rim colour in place of their own, so the copy carries none of the
    // card's vertex shading.
    for (gfx::Vertex& v : mesh->vertices) v.color = bytes;
    paint::mesh(*mesh, scale, scale);
}

// The blend's material, or the plain draw when it could not be made.
template <class F>
void through(const std::optional<gfx::Material>& material, F&& draw) {
    with_blend(material, true, std::forward<F>(draw));
}

}  // namespace

gfx::Color silhouette_colour(float vis) {
    return {1.0f, 0.82f, 0.42f, 0.9f * vis};
}

void silhouette(const gfx::Texture& texture, gfx::Vec2 position, float width,
                const gfx::DrawTextureParams& params, float vis) {
    const std::optional<gfx::Material> m = silhouette_material();
    // The plain draw that through falls back to would show eight tinted copies of the sprite
    // instead of a rim, so nothing is drawn without the material.
    if (!m) return;
    const gfx::Color colour = silhouette_colour(vis);
    through(m, [&] {
        for (const gfx::Vec2& o : SILHOUETTE_OFFSETS) {
            sprite_quad(texture, {position.x + o.x * width, position.y + o.y * width}, params,
                        colour);
        }
    });
}

void silhouette(const ka::cards::Card& card, const CardMesh& meshes, gfx::Vec2 base, float scale,
                float vis) {
    const std::optional<gfx::Material> m = silhouette_material();
    if (!m) return;
    const gfx::Color colour = silhouette_colour(vis);
    through(m, [&] {
        for (const gfx::Vec2& o : SILHOUETTE_OFFSETS) {
            // The offset is multiplied by the card's scale, so the rim thickens as the card grows;
            // the overload for several cards takes its width separately.
            card_copy(card, meshes, {base.x + o.x * scale, base.y + o.y * scale}, scale, colour);
        }
    });
}

void silhouette(std::span<const ka::cards::Card> cards, const CardMesh& meshes, gfx::Vec2 base,
                float scale, float width, float vis) {
    const std::optional<gfx::Material> m = silhouette_material();
    if (!m) return;
    const gfx::Color colour = silhouette_colour(vis);
    through(m, [&] {
        // With the offsets outside, the whole group is drawn once per offset, so the copies of
        // neighbouring cards interleave instead of each card finishing its rim alone.
        for (const gfx::Vec2& o : SILHOUETTE_OFFSETS) {
            for (const ka::cards::Card& card : cards) {
                if (card.ground) continue;
                card_copy(card, meshes, {base.x + o.x * width, base.y + o.y * width}, scale,
                          colour);
            }
        }
    });
}

void death_veil(gfx::Rect r) {
    // Taking 64 from each channel turns the darker parts black, and black adds nothing in an
    // additive draw.
    if (const std::optional<gfx::Texture> veil = win_scaled("Army-Death", SAME, {-64, -64, -64})) {
        through(additive_material(), [&] { paint::image(*veil, r, gfx::WHITE); });
        return;
    }
    // Without the picture, a dark fill and a red cross set 10 pixels in from the edges mark the
    // card.
    paint::fill(r, {0.0f, 0.0f, 0.0f, 0.55f});
    constexpr gfx::Color RED{0.9f, 0.1f, 0.1f, 1.0f};
    paint::line(r.x + 10.0f, r.y + 10.0f, r.x + r.w - 10.0f, r.y + r.h - 10.0f, 3.0f, RED);
    paint::line(r.x + r.w - 10.0f, r.y + 10.0f, r.x + 10.0f, r.y + r.h - 10.0f, 3.0f, RED);
}

void ground_ring(const gfx::Texture& texture, gfx::Rect r, gfx::Color colour, float angle) {
    std::optional<gfx::Material> m = ground_ring_material();
    // The angle exists only as a uniform, so without the material the ring is still drawn, but not
    // turned.
    if (m) m->set_uniform("Rotation", angle);
    through(m, [&] { paint::image(texture, r, colour); });
}

void shadow_only(float k, const gfx::Texture& texture, gfx::Vec2 position,
                 const gfx::DrawTextureParams& params) {
    std::optional<gfx::Material> m = shadow_only_material();
    if (!m) return;
    m->set_uniform("ShadowK", k);
    through(m, [&] { sprite_quad(texture, position, params, gfx::WHITE); });
}

void unit_shadow(gfx::Rect r) {
    const float s = r.w / 92.0f;
    if (const std::optional<gfx::Texture> shadow = win("Shadow-Unit")) {
        // Only the parts showing beyond the card are drawn: a right strip from x 94 and a bottom
        // strip from y 133. They meet at x 94 without overlapping, so the corner is not darkened
        // twice. The picture starts one card pixel up and left of the card.
        paint::image(*shadow, {94.0f, 0.0f, 7.0f, 141.0f},
                     {r.x - s + 94.0f * s, r.y - s, 7.0f * s, 141.0f * s}, gfx::WHITE);
        paint::image(*shadow, {0.0f, 133.0f, 94.0f, 8.0f},
                     {r.x - s, r.y - s + 133.0f * s, 94.0f * s, 8.0f * s}, gfx::WHITE);
        return;
    }
    paint::fill({r.x + 4.0f * k(), r.y + 4.0f * k(), r.w, r.h}, {0.0f, 0.0f, 0.0f, 0.45f});
}

gfx::Rect unit_shadow_bounds(gfx::Rect r) {
    const float s = r.w / 92.0f;
    // The size is that of both strips together, 94 + 7 by 133 + 8, and must change with
    // unit_shadow. The same win call decides the branch in both.
    if (win("Shadow-Unit")) return {r.x - s, r.y - s, 101.0f * s, 141.0f * s};
    return {r.x + 4.0f * k(), r.y + 4.0f * k(), r.w, r.h};
}

std::int32_t highlight_pulse(std::uint64_t clock) {
    const auto p = static_cast<std::int32_t>((clock / 100) % 15);
    // Steps 7 and 8 both give 15, so the peak lasts 200 ms. Step 14 gives 9, and the next cycle
    // starts again at 8.
    return (p <= 7 ? p : 15 - p) + 8;
}

void card_highlight(gfx::Rect r, std::uint8_t kind, std::uint64_t clock) {
    constexpr std::array<std::array<std::int32_t, 3>, 5> K{
        {{0, 8, 16}, {0, 0, 16}, {16, 8, 0}, {16, 0, 0}, {0, 16, 0}}};
    // Kinds above 4 use the last row.
    const std::array<std::int32_t, 3>& per = K[std::min<std::size_t>(kind, 4)];
    const std::int32_t c = highlight_pulse(clock);
    const float s = r.w / 92.0f;
    through(additive_material(), [&] {
        for (std::int32_t i = 0; i < 8; ++i) {
            std::array<float, 3> ch{};
            bool lit = false;
            for (std::size_t n = 0; n < 3; ++n) {
                // Eight nested rings fade inwards by 24 each. Kind 1 at pulse 15 runs from 240 in
                // the outer ring to 72 in the eighth; at pulse 8 it starts at 128 and the seventh
                // ring is already unlit.
                const std::int32_t v = std::max(per[n] * c - 24 * i, 0);
                lit = lit || v > 0;
                ch[n] = static_cast<float>(v) / 255.0f;
            }
            if (!lit) continue;
            const gfx::Color colour{ch[0], ch[1], ch[2], 1.0f};
            const float e = static_cast<float>(i) * s;
            const gfx::Rect in{r.x + e, r.y + e, r.w - 2.0f * e, r.h - 2.0f * e};
            paint::fill({in.x, in.y, in.w, s}, colour);
            paint::fill({in.x, in.y + in.h - s, in.w, s}, colour);
            // The side bars leave out the corner squares, which the top and bottom bars cover; an
            // additive draw would otherwise brighten them twice.
            paint::fill({in.x, in.y + s, s, in.h - 2.0f * s}, colour);
            paint::fill({in.x + in.w - s, in.y + s, s, in.h - 2.0f * s}, colour);
        }
    });
}

bool xp_glow(gfx::Rect r, float offset) {
    const std::optional<gfx::Texture> glow = win_scaled("exp", SAME, {-250, -30, -30});
    if (!glow) return false;
    const float dark = 64.0f / 255.0f;
    // The card is darkened before the glow is added on top, so the order of the two draws matters.
    through(subtract_material(), [&] { paint::fill(r, {dark, dark, dark, 1.0f}); });
    const float top = std::max(static_cast<float>(glow->height()) - 92.0f, 0.0f);
    // A 92 x 92 window slides down the tall picture and stops at its end: for a height of 200 the
    // offset stays within 0 to 108. A picture shorter than 92 pins it to 0.
    const float a = std::clamp(offset, 0.0f, top);
    through(additive_material(), [&] {
        paint::image(*glow, {0.0f, a, 92.0f, 92.0f}, r, gfx::WHITE);
    });
    return true;
}

bool xp_veil(gfx::Rect r, float offset) {
    // The hole is looked up before anything is drawn, so a missing hole picture means no glow
    // either. Its channels are halved, and it is subtracted last, from the finished glow.
    const std::optional<gfx::Texture> hole = win_scaled("exp-hole", {512, 512, 512}, {0, 0, 0});
    if (!hole) return false;
    const bool drew = xp_glow(r, offset);
    if (drew) through(subtract_material(), [&] { paint::image(*hole, r, gfx::WHITE); });
    return drew;
}

}  // namespace ui::chrome
