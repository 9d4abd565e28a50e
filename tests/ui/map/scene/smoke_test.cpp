// Chimney smoke: the exact SplitMix64 seeds, the puffs' ages, alphas, places
// and sizes, the meshes the view's smoke goes out in, the layer over a place
// with chimneys at the zoom where smoke starts, and the garlands' strength.
#include "ui/map/scene/smoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"

namespace {
namespace smoke_tests {

using namespace scene_test;
namespace smoke = wv::smoke;

TEST(SmokeSeeds, SplitMixExactOnSixtyFourBits) {
    // The generator's first two outputs from seed 0.
    EXPECT_EQ(smoke::mix(smoke::GOLDEN), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(smoke::mix(2 * smoke::GOLDEN), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(smoke::uniform(0xffffff0000000000ULL), 16777215.0 / 16777216.0);
    EXPECT_EQ(smoke::uniform(0x000000ffffffffffULL), 0.0);
    // Cells as unsigned words: a negative column wraps, it does not fail.
    EXPECT_EQ(smoke::building_seed(-1, 2), smoke::m(0xffffffff00000002ULL + smoke::GOLDEN));
    EXPECT_NE(smoke::building_seed(2, 3), smoke::building_seed(3, 2));
    const std::uint64_t h = smoke::building_seed(2, 3);
    const std::uint64_t z = smoke::m(1 + smoke::GOLDEN) ^ h;
    EXPECT_EQ(smoke::chimney_seed(h, 0), z ^ (z >> 31));
}

TEST(SmokePuffs, AgesAlphasPlacesAndSizes) {
    const gfx::Vec2 c{100, 200};
    const float t = 32;
    // N = 7, phase 0, no sway: ages k/7; the newest unseen, the oldest faint.
    std::vector<std::optional<smoke::Puff>> puffs;
    for (std::uint32_t i = 0; i < 7; ++i) puffs.push_back(smoke::puff(5, i, 7, 0.0, 0.0, c, t, 1));
    EXPECT_FALSE(puffs[0]);
    ASSERT_TRUE(puffs[6]);
    EXPECT_NEAR(puffs[6]->alpha, std::pow(1.0 / 7.0, 1.5) * 0.85, 1e-6);
    EXPECT_NEAR(puffs[6]->alpha, 0.046, 0.0005);
    // Age 0.5 (puff 1 of 2): full fade-in, alpha ~0.30, 1.5 p cells up, p + 0.4 wide.
    const auto half = smoke::puff(5, 1, 2, 0.0, 0.0, c, t, 1);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->alpha, 0.3005, 0.0005);
    EXPECT_NEAR(half->centre.y, 200 - 1.5f * 0.5f * t, 1e-3f);
    EXPECT_NEAR(2 * half->half, (0.5f + 0.4f) * t, 1e-3f);
    // The shade scales it; too faint a puff is not made.
    EXPECT_NEAR(smoke::puff(5, 1, 2, 0.0, 0.0, c, t, 0.5f)->alpha, 0.15025, 0.0005);
    EXPECT_FALSE(smoke::puff(5, 6, 7, 0.0, 0.0, c, t, 0.05f));
    // The quad's corners and colour.
    const auto quad = smoke::puff_quad(*half, std::nullopt);
    EXPECT_EQ(quad[0].texcoord, (gfx::Vec2{0, 0}));
    EXPECT_EQ(quad[2].texcoord, (gfx::Vec2{1, 1}));
    EXPECT_NEAR(quad[1].position.x - quad[0].position.x, 2 * half->half, 1e-4f);
    EXPECT_EQ(quad[0].color, (std::array<std::uint8_t, 4>{219, 219, 224, 76}));
}

class SmokeDrawn : public art_test::ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        put("Graphics/Objects/Objects.ugs", art_test::objects_file({
                                                {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
                                                {3, 1, 12, 10, {1, 2, 11, 9}, 4, 7},
                                            }));
        gfx::next_frame();
        living = ui::display::map_switches().living;
        ui::display::map_switches().living = true;
        ui::clock::fixed::FIXED = true;
        ui::clock::FRAMES = 600;
    }
    void TearDown() override {
        gfx::batcher().flush();
        ui::display::map_switches().living = living;
        ui::clock::fixed::FIXED = false;
        ui::clock::FRAMES = 0;
        ArtTest::TearDown();
    }
    // The vertices the layer sends the batcher for the place at `tile_px`.
    std::vector<gfx::Vertex> smoke_of(const ui::ka_art::KaArt& art, float tile_px) {
        rules::game::Game game = game_of(20, 20);
        rules::world::Location l;
        l.kind = rules::world::LocationKind::Town;
        l.anchor = {5, 5};
        l.picture = {3, 1};
        game.world.locations = {l};
        wv::Camera cam = flat(64, 48);
        cam.tile_px = tile_px;
        const wv::SceneArgs args;
        const wv::FrameCtx ctx = wv::FrameCtx::of(cam);
        const wv::Layer layer{game, &art, cam, args, ctx};
        const std::vector<std::uint32_t> visible{0};
        gfx::batcher().flush();
        wv::layers::chimney_smoke(layer, visible);
        const auto v = gfx::batcher().vertices();
        std::vector<gfx::Vertex> out(v.begin(), v.end());
        gfx::batcher().flush();
        return out;
    }
    bool living = false;
};

TEST_F(SmokeDrawn, FromNinePixelsACellTheSameAfterAReload) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    auto& atlas = const_cast<ui::ka_art::Atlas&>(*art.atlas());
    atlas.living[{1, 3, 1}].parts = {{4, 1, 6, 3}, {8, 2, 10, 3}};
    EXPECT_TRUE(smoke_of(art, 8).empty());
    const auto first = smoke_of(art, 9);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.size() % 4, 0u);
    EXPECT_LE(first.size(), 2u * 7u * 4u);
    // Another holder of the same install, the same time: the same smoke.
    const ui::ka_art::KaArt again = holder();
    auto& other = const_cast<ui::ka_art::Atlas&>(*again.atlas());
    other.living[{1, 3, 1}].parts = {{4, 1, 6, 3}, {8, 2, 10, 3}};
    EXPECT_EQ(smoke_of(again, 9), first);
    // Without its chimneys, none.
    atlas.living.clear();
    EXPECT_TRUE(smoke_of(art, 32).empty());
}

TEST_F(SmokeDrawn, TheViewsPuffsInMeshesOfAtMostTwoThousandNoneDropped) {
    const std::vector<std::array<gfx::Vertex, 4>> quads(2500);
    const gfx::Texture texture = gfx::Texture::make(1, 1, std::array<std::uint8_t, 4>{});
    const auto meshes = smoke::puff_meshes(quads, texture);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].vertices.size(), 8000u);
    EXPECT_EQ(meshes[0].indices.size(), 12000u);
    EXPECT_EQ(meshes[1].vertices.size(), 2000u);
    EXPECT_EQ(meshes[1].indices[6], 4u);
    gfx::batcher().flush();
    const std::uint64_t dropped = gfx::batcher().dropped();
    smoke::draw_puff_meshes(meshes);
    EXPECT_EQ(gfx::batcher().dropped(), dropped);
    EXPECT_EQ(gfx::batcher().vertices().size(), 10000u);
    EXPECT_LE(gfx::batcher().calls().size(), 4u);
    gfx::batcher().flush();
}

TEST(GarlandStrength, FromTheLightFramesNight) {
    ui::lights::FRAME.slot().borrow()->reset();
    EXPECT_FLOAT_EQ(wv::garland_strength(), 0.35f);
    ui::lights::Frame frame;
    frame.night = 1.0f;
    ui::lights::set_frame(frame);
    EXPECT_FLOAT_EQ(wv::garland_strength(), 1.0f);
    frame.night = 0.5f;
    ui::lights::set_frame(frame);
    EXPECT_FLOAT_EQ(wv::garland_strength(), 0.675f);
    ui::lights::FRAME.slot().borrow()->reset();
}

}  // namespace smoke_tests
}  // namespace
