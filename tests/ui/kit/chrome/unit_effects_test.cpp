// Effects on unit cards and map figures: the rim copies (with a fake card
// mesh maker), highlight rings by the clock, shadows and the experience
// glow; an additive ring read back from the screen.
#include "ui/kit/chrome/unit_effects.h"

#include <gtest/gtest.h>

#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;
using piece_test::Px;

using Effects = piece_test::Pieces;

// A fake of the world scene's card meshes: a quad of the card's first
// vertex size at the position; none when `none`.
struct FakeMeshes final : chrome::CardMesh {
    explicit FakeMeshes(gfx::Texture texture, bool none = false)
        : texture(std::move(texture)), none(none) {}
    // The corners run from the top left to the right, down and back to the left, and tests index
    // points by that order. A card whose first vertex starts with 6 gives, at scale 3, a side of
    // 18. A card without vertices gets a side of 1 whatever the scale.
    std::optional<gfx::Mesh> mesh(const ka::cards::Card& card, gfx::Vec2 at,
                                  float scale) const override {
        // Stands for a card that has no mesh, which callers must skip rather than draw.
        if (none) return std::nullopt;
        gfx::Mesh m;
        const float w = card.verts.empty() ? 1.0f : card.verts[0].first * scale;
        for (const gfx::Vec2 p : {at, gfx::Vec2{at.x + w, at.y}, gfx::Vec2{at.x + w, at.y + w},
                                  gfx::Vec2{at.x, at.y + w}}) {
            gfx::Vertex v;
            v.position = {p.x, p.y, 0.0f};
            m.vertices.push_back(v);
        }
        // Two triangles share the diagonal from corner 0 to corner 2.
        m.indices = {0, 1, 2, 0, 2, 3};
        m.texture = texture;
        return m;
    }
    gfx::Texture texture;
    bool none;
};

TEST_F(Effects, HighlightRingsFollowThePulse) {
    // The pulse climbs one step per 100 ms from 8 to 15, holds 15 at both 700 and 800, and then
    // falls one step per 100 ms: at 1400 it is 15 - 6 = 9.
    EXPECT_EQ(chrome::highlight_pulse(0), 8);
    EXPECT_EQ(chrome::highlight_pulse(700), 15);
    EXPECT_EQ(chrome::highlight_pulse(800), 15);
    EXPECT_EQ(chrome::highlight_pulse(1400), 9);
    EXPECT_EQ(chrome::highlight_pulse(1500), 8);
    // Kind 3 at clock 0: rings 0..5 in red 128, 104 .. 8; 6 and 7 skipped.
    chrome::card_highlight({10, 10, 92, 141}, 3, 0);
    auto fills = of(Painted::Fill);
    // Six rings of four bars. Ring 0 has 8 * 16 = 128 and each further ring loses 24, so ring 5 is
    // left with 8 and ring 6 would be negative.
    ASSERT_EQ(fills.size(), 24u);
    for (std::size_t ring = 0; ring < 6; ++ring) {
        EXPECT_FLOAT_EQ(fills[ring * 4].color.r, (128.0f - 24.0f * ring) / 255.0f) << ring;
        EXPECT_EQ(fills[ring * 4].color.g, 0.0f);
    }
    // At a width of 92 the scale is 1, so ring n is inset by n pixels and one pixel thick. The
    // side columns run between the top and bottom bars: ring 5 is 141 - 10 = 131 high and its
    // column 131 - 2 = 129. Overlapping corners would be added twice and show as brighter dots.
    EXPECT_EQ(fills[0].rect, (gfx::Rect{10, 10, 92, 1}));
    EXPECT_EQ(fills[5 * 4 + 2].rect, (gfx::Rect{15, 16, 1, 129}));  // ring 5's left column
    // At clock 700 all eight rings, 240 down to 72.
    clear_log();
    chrome::card_highlight({10, 10, 184, 282}, 3, 700);
    fills = of(Painted::Fill);
    // The pulse is 15 here, so ring 0 starts at 15 * 16 = 240 and ring 7 still has 240 - 7 * 24 =
    // 72. A width of 184 doubles the inset and the bar thickness.
    ASSERT_EQ(fills.size(), 32u);
    EXPECT_FLOAT_EQ(fills[0].color.r, 240.0f / 255.0f);
    EXPECT_FLOAT_EQ(fills[28].color.r, 72.0f / 255.0f);
    EXPECT_EQ(fills[28].rect, (gfx::Rect{24, 24, 156, 2}));  // s = 2, inset 14
    // Kind 1 at c = 8: blue 128 .. 8 likewise.
    clear_log();
    chrome::card_highlight({0, 0, 92, 92}, 1, 1500);
    fills = of(Painted::Fill);
    ASSERT_EQ(fills.size(), 24u);
    // Index 20 is the first bar of ring 5.
    EXPECT_FLOAT_EQ(fills[20].color.b, 8.0f / 255.0f);
}

TEST_F(Effects, AdditiveRingReadBack) {
    gfx::clear_background({50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f});
    chrome::card_highlight({0, 0, 92, 48}, 3, 0);
    gfx::flush();
    // Row 20 is clear of the top and bottom bars, so one side column covers each probe: 50 + 128 =
    // 178 in ring 0, and 128 - 3 * 24 = 56 is added in ring 3. Column 20 lies inside the innermost
    // ring and keeps the background.
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(0, 20), {178, 50, 50, 255}));
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(3, 20), {50 + 56, 50, 50, 255}));
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(20, 20), {50, 50, 50, 255}));
}

TEST_F(Effects, UnitShadowPieces) {
    art("Shadow-Unit", chrome_test::bmp(101, 141, {0, 0, 0, 255}));
    use_install();
    chrome::unit_shadow({100, 50, 184, 282});
    const auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 2u);
    // The 101 x 141 picture is laid at scale 2 from (98, 48), and two strips of it are drawn. The
    // right one is its last 7 columns, at 98 + 94 * 2 = 286. The bottom one is 8 rows high, starts
    // at 133 * 2 = 266 and ends at x = 286, so the strips meet without darkening the corner twice.
    EXPECT_EQ(images[0].rect, (gfx::Rect{286, 48, 14, 282}));
    EXPECT_EQ(images[0].source, (gfx::Rect{94, 0, 7, 141}));
    EXPECT_EQ(images[1].rect, (gfx::Rect{98, 48 + 266, 188, 16}));
    chrome_test::reset_chrome();
    clear_log();
    // With the art gone the shadow is one translucent rectangle of the card's own size, moved by 4
    // both ways.
    chrome::unit_shadow({100, 50, 92, 141});
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{104, 54, 92, 141}));
    EXPECT_FLOAT_EQ(log()[0].color.a, 0.45f);
}

TEST_F(Effects, SilhouetteCopiesAtTheOffsets) {
    const gfx::Texture sprite = sharp_test::solid(8, 8, {255, 255, 255, 255});
    gfx::DrawTextureParams p;
    p.dest_size = gfx::Vec2{16, 16};
    chrome::silhouette(sprite, {100, 100}, 2.0f, p, 0.5f);
    const auto images = of(Painted::Image);
    // One copy per offset. The scale of 2 stretches the offsets, while the copies keep the 16 x 16
    // size from the parameters.
    ASSERT_EQ(images.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(images[i].rect.x, 100 + 2 * chrome::SILHOUETTE_OFFSETS[i].x) << i;
        EXPECT_EQ(images[i].rect.y, 100 + 2 * chrome::SILHOUETTE_OFFSETS[i].y) << i;
        EXPECT_EQ(images[i].rect.w, 16);
    }
    EXPECT_EQ(images[0].color, (gfx::Color{1.0f, 0.82f, 0.42f, 0.45f}));
    // The cards through the scene's meshes; ground cards are left out.
    const FakeMeshes cut{sprite};
    clear_log();
    ka::cards::Card standing{{{4.0f, 0.0f}}, {0, 0, 0}, {0, 0}, false};
    ka::cards::Card ground = standing;
    ground.ground = true;
    ka::cards::Card tall{{{6.0f, 0.0f}}, {0, 0, 0}, {0, 0}, false};
    const ka::cards::Card cards[] = {standing, ground, tall};
    chrome::silhouette(cards, cut, {50, 60}, 3.0f, 3.0f, 0.5f);
    const auto meshes = of(Painted::Mesh);
    // Two standing cards times eight offsets. The offset is the outer loop, so both cards are
    // drawn at one offset before the next begins, which the indices below rely on.
    ASSERT_EQ(meshes.size(), 16u);
    EXPECT_EQ(meshes[0].points[0], (gfx::Vec2{47, 60}));       // offset (-1, 0), first card
    EXPECT_EQ(meshes[1].points[1], (gfx::Vec2{47 + 18, 60}));  // same offset, the tall card
    EXPECT_EQ(meshes[2].points[0], (gfx::Vec2{53, 60}));       // next offset
    // 0.45 * 255 = 114.75 is cut to 114, hence the comparison with a byte fraction instead of
    // 0.45.
    EXPECT_FLOAT_EQ(meshes[0].color.a, 114.0f / 255.0f);       // 0.45 as a byte
    EXPECT_EQ(meshes[0].texture, sprite.id());
    clear_log();
    chrome::silhouette(standing, cut, {0, 0}, 1.0f, 0.5f);
    EXPECT_EQ(of(Painted::Mesh).size(), 8u);
    // A card without a mesh draws nothing.
    clear_log();
    chrome::silhouette(standing, FakeMeshes{sprite, true}, {0, 0}, 1.0f, 0.5f);
    EXPECT_TRUE(of(Painted::Mesh).empty());
}

TEST_F(Effects, ExperienceGlowAndVeil) {
    art("exp", chrome_test::bmp(92, 200, {255, 255, 255, 255}));
    use_install();
    EXPECT_TRUE(chrome::xp_glow({0, 0, 92, 92}, 500));
    auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 1u);
    // The source window is as high as the card and slides down the 200-row picture. 500 would pass
    // the end, so it stops at 200 - 92 = 108; a negative value stops at row 0.
    EXPECT_EQ(images[0].source, (gfx::Rect{0, 108, 92, 92}));  // the last 92 rows
    EXPECT_EQ(of(Painted::Fill)[0].color, (gfx::Color{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1}));
    clear_log();
    EXPECT_TRUE(chrome::xp_glow({0, 0, 92, 92}, -3));
    EXPECT_EQ(of(Painted::Image)[0].source.y, 0.0f);
    // The veil needs its own picture.
    clear_log();
    EXPECT_FALSE(chrome::xp_veil({0, 0, 92, 92}, 0));
    // The empty log matters as much as the answer: a refused veil must not leave the glow half
    // drawn.
    EXPECT_TRUE(log().empty());
}

TEST_F(Effects, VeilWithoutTheGlowDrawsNothing) {
    art("exp-hole", chrome_test::bmp(92, 92, {255, 255, 255, 255}));
    art("Short", chrome_test::bmp(92, 50, {255, 255, 255, 255}));
    use_install();
    // The reverse of the case above: the veil's own picture is present but the glow's is not, and
    // again neither is drawn.
    EXPECT_FALSE(chrome::xp_veil({0, 0, 92, 92}, 0));
    EXPECT_TRUE(log().empty());
    // The death veil's drawn form.
    chrome::death_veil({0, 0, 92, 141});
    // One shade and two crossing lines. The ends are inset by 10 from the corners: 92 - 10 = 82
    // and 141 - 10 = 131.
    ASSERT_EQ(log().size(), 3u);
    EXPECT_FLOAT_EQ(log()[0].color.a, 0.55f);
    EXPECT_EQ(log()[1].points, (std::vector<gfx::Vec2>{{10, 10}, {82, 131}}));
    EXPECT_EQ(log()[2].points, (std::vector<gfx::Vec2>{{82, 10}, {10, 131}}));
    EXPECT_EQ(log()[1].thickness, 3.0f);
}

}  // namespace
