// The shadows' strength under a point and the casts of point lights.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/batch.h"
#include "gfx/gfx.h"
#include "rules/map/map.h"
#include "ui/draw/fog_shown.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/shadows.h"

namespace {
namespace shadows_tests {

namespace wv = ui::world_view;

// The flat screen point of a cell's centre through the camera.
gfx::Vec2 centre_of(const rules::game::Game& g, const wv::Camera& c, std::int32_t x,
                    std::int32_t y) {
    // The grid gives the centre in cells, so it is scaled to pixels first, then moved by the
    // scroll and by the camera's origin on screen.
    const auto [mx, my] = rules::map::Grid::center(g.world.map.grid, x, y);
    return {mx * c.tile_px - c.scroll.x + c.origin.x, my * c.tile_px - c.scroll.y + c.origin.y};
}

// The tests write to the shared fog slot, so it is emptied after each one, or a darkness layer
// would carry over into the next test.
class FootShade : public testing::Test {
  protected:
    void TearDown() override { ui::minimap::SHOWN.slot() = {}; }
};

TEST_F(FootShade, FogAndWater) {
    rules::game::Game g = scene_test::game_of(6, 4);
    // Codes are stored row by row, so cell (x, y) of this 6-wide map is at y * 6 + x: (2, 1) is
    // entry 8.
    g.world.map.codes[1 * 6 + 2] = 1;  // water at (2, 1)
    g.world.map.codes[2 * 6 + 2] = 1;  // water at (2, 2), under half the fog
    ui::minimap::FogShown& shown = ui::minimap::SHOWN.slot();
    shown.width = 6;
    shown.height = 4;
    // One byte a cell, 6 * 4 = 24 of them, where 0 is clear and 255 is full cover.
    shown.darkness.assign(24, 0);
    shown.darkness[3 * 6 + 4] = 255;  // (4, 3) fully covered
    // 51 / 255 is a fifth, which leaves 0.8 of the shadow; water halves that to the 0.4 expected
    // below.
    shown.darkness[2 * 6 + 2] = 51;
    wv::Camera c = scene_test::flat(192, 128, {8.0f, 4.0f});
    // With an origin other than zero, a lookup that ignored it would land on another cell.
    c.origin = {10.0f, 20.0f};
    const struct {
        const char* what;
        std::int32_t x, y;
        float shade;
    } cases[] = {
        {"land in the clear", 1, 1, 1.0f},
        {"water halves", 2, 1, 0.5f},
        {"full fog builds nothing", 4, 3, 0.0f},
        {"water under a fifth of fog", 2, 2, 0.4f},
    };
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ(wv::foot_shade(g, c, centre_of(g, c, k.x, k.y)), k.shade) << k.what;
    // With the scroll of 8, 40 pixels left of the origin is 32 pixels left of the map's edge.
    EXPECT_EQ(wv::foot_shade(g, c, {c.origin.x - 40.0f, c.origin.y}), 0.0f) << "off the map";
    // A layer made for another map, or the fog off, covers nothing.
    shown.width = 5;
    // The layer is now 5 wide against a map of 6, so the 255 at (4, 3) no longer counts.
    EXPECT_FLOAT_EQ(wv::foot_shade(g, c, centre_of(g, c, 4, 3)), 1.0f);
    shown.width = 6;
    g.fog.enabled = false;
    EXPECT_FLOAT_EQ(wv::foot_shade(g, c, centre_of(g, c, 4, 3)), 1.0f);
    // Only the fog's share goes away: the water at (2, 2) still halves, so 0.4 becomes 0.5.
    EXPECT_FLOAT_EQ(wv::foot_shade(g, c, centre_of(g, c, 2, 2)), 0.5f);
}

TEST(LightCasts, DistanceRadiusAndOwners) {
    using ui::lights::Light;
    using ui::lights::LightKind;
    // Both lights belong to owner 7 and reach 4 cells; they differ in kind and intensity, which
    // lets the owner rule be told apart from the distance rule.
    const Light own{LightKind::Place, 7, {0.0f, 0.0f}, 4.0f, 1.0f};
    const Light torch{LightKind::Torch, 7, {0.0f, 0.0f}, 4.0f, 0.5f};
    const struct {
        const char* what;
        Light light;
        gfx::Vec2 at;
        std::size_t casts;
    } none[] = {
        {"on the light", own, {0.0f, 0.0005f}, 0},
        {"at the radius", own, {0.0f, 4.0f}, 0},
        {"past the radius", own, {3.0f, 3.0f}, 0},
        {"no radius", {LightKind::Torch, 0, {0.0f, 0.0f}, 0.0f, 1.0f}, {0.0f, 1.0f}, 0},
        {"just inside", own, {0.0f, 3.99f}, 1},
    };
    // A point almost on the light gives no usable direction, and one at the radius or beyond gets
    // no light; (3, 3) is about 4.24 away. The last row shows that the limit itself is excluded.
    for (const auto& k : none)
        EXPECT_EQ(wv::light_casts({&k.light, 1}, k.at, false, 0).size(), k.casts) << k.what;

    // Half the radius: 0.75 squared times 0.8 of the intensity, length 0.9.
    const std::vector<wv::Cast> half = wv::light_casts({&own, 1}, {0.0f, -2.0f}, false, 0);
    // A fatal check, because the lines below index the first cast. The direction is a unit vector
    // from the light to the point, (0, -2) / 2, and 0.5625 * 0.8 gives the strength of 0.45.
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(half[0].dir.x, 0.0f);
    EXPECT_FLOAT_EQ(half[0].dir.y, -1.0f);
    EXPECT_FLOAT_EQ(half[0].length, 0.9f);
    EXPECT_FLOAT_EQ(half[0].strength, 0.45f);

    // A place's own lights are skipped when asked; a torch never is.
    const std::vector<Light> lights{own, torch};
    // The point (1.2, 1.6) is 2 from both lights, so the direction comes out as (0.6, 0.8).
    const auto by = [&](bool skip, std::uint64_t caster) {
        return wv::light_casts(lights, {1.2f, 1.6f}, skip, caster);
    };
    EXPECT_EQ(by(true, 7).size(), 1u);
    // The one cast left equals the second of the unfiltered list, so it is the torch's, and the
    // casts keep the order of the lights.
    EXPECT_FLOAT_EQ(by(true, 7)[0].strength, by(false, 7)[1].strength);
    // Caster 8 owns neither light, so asking to skip removes nothing.
    EXPECT_EQ(by(true, 8).size(), 2u);
    EXPECT_EQ(by(false, 7).size(), 2u);
    EXPECT_FLOAT_EQ(by(false, 7)[0].dir.x, 0.6f);
    EXPECT_FLOAT_EQ(by(false, 7)[0].dir.y, 0.8f);
}

class ShadowPass : public chrome_test::WindowSuite<64, 48> {
  protected:
    // The shadow map and the figures' map outlive a test, so both are dropped before each one
    // starts. The uneven origin and scroll make a swapped or forgotten axis show in the corners.
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        wv::drop_shadow_map();
        wv::FIGURE_MAP.slot().reset();
        camera.origin = {3.0f, 5.0f};
        camera.scroll = {16.0f, 8.0f};
    }
    // Pending calls name textures of the targets that the figures' map holds, so they are drawn
    // before the map is reset.
    void TearDown() override {
        gfx::batcher().flush();
        wv::FIGURE_MAP.slot().reset();
    }
    // Returns a copy, since a flush empties the batcher's own list.
    std::vector<gfx::DrawCall> calls() {
        const auto c = gfx::batcher().calls();
        return {c.begin(), c.end()};
    }
    std::vector<gfx::Vertex> vertices() {
        const auto v = gfx::batcher().vertices();
        return {v.begin(), v.end()};
    }
    wv::Camera camera = scene_test::flat(64, 48);
    // Starts at cell (1, 2) and spans 4 x 2 cells; at a scale of 2 that makes the 8 x 4 pixels of
    // the targets below.
    wv::ShadowSpace space{{1.0f, 2.0f}, {4.0f, 2.0f}, 8, 4, 2.0f};
};

TEST_F(ShadowPass, SpaceQuadRunsVFromOneAtItsOrigin) {
    const gfx::RenderTarget target = gfx::RenderTarget::make(8, 4, gfx::Filter::Linear);
    // Starts from an empty batch, so that the four vertices counted are the quad's own.
    gfx::batcher().flush();
    wv::draw_shadow_space(space, camera, target.texture(), 0.5f);
    const std::vector<gfx::Vertex> v = vertices();
    ASSERT_EQ(v.size(), 4u);
    // Each corner is cell * 32 - scroll + origin: the first is (19, 61), the third (147, 125).
    // They lie partly outside the 64 x 48 window, which is no matter, as vertices are compared and
    // not pixels.
    const struct {
        float x, y, u, vv;
    } corners[] = {
        {1 * 32 - 16 + 3, 2 * 32 - 8 + 5, 0.0f, 1.0f},
        {5 * 32 - 16 + 3, 2 * 32 - 8 + 5, 1.0f, 1.0f},
        {5 * 32 - 16 + 3, 4 * 32 - 8 + 5, 1.0f, 0.0f},
        {1 * 32 - 16 + 3, 4 * 32 - 8 + 5, 0.0f, 0.0f},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].position.x, corners[i].x);
        EXPECT_FLOAT_EQ(v[i].position.y, corners[i].y);
        EXPECT_FLOAT_EQ(v[i].texcoord.x, corners[i].u);
        EXPECT_FLOAT_EQ(v[i].texcoord.y, corners[i].vv);
        // The strength becomes the alpha: 0.5 * 255 = 127.5, cut to 127.
        EXPECT_EQ(v[i].color, (std::array<std::uint8_t, 4>{122, 127, 158, 127}));
    }
    // An empty space draws nothing.
    gfx::batcher().flush();
    wv::draw_shadow_space({}, camera, target.texture(), 0.5f);
    EXPECT_TRUE(vertices().empty());
}

TEST_F(ShadowPass, FiguresOfEachCastAboveZero) {
    const rules::game::Game game = scene_test::game_of(8, 8);
    const wv::SceneArgs args;
    const wv::FrameCtx ctx;
    const wv::Layer layer{game, nullptr, camera, args, ctx};
    // This refers to the value inside the slot, so it must not be used after the reset further
    // down.
    wv::FigureMap& figures = wv::FIGURE_MAP.slot().emplace();
    figures.space = space;
    // Casts and targets go together by index: target 1 holds the figures of cast 1.
    figures.casts = {{{0.6f, 0.8f}, 1.5f, 0.0f}, {{0.8f, 0.6f}, 1.0f, 0.25f}};
    for (int i = 0; i < 2; ++i)
        figures.targets.push_back(gfx::RenderTarget::make(8, 4, gfx::Filter::Linear));
    // Copies, so that the same casts can be passed again once the map is gone.
    const std::array<wv::Cast, 2> casts{figures.casts[0], figures.casts[1]};
    gfx::batcher().flush();
    wv::layers::sun_shadows(layer, casts);
    const std::vector<gfx::DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 1u) << "the cast of strength 0 draws nothing";
    // Skipping cast 0 must not shift the pairing: the call uses target 1. Its alpha is 0.25 * 255
    // = 63.75, cut to 63.
    EXPECT_EQ(drawn[0].texture, figures.targets[1].texture().id());
    EXPECT_EQ(vertices()[0].color[3], 63);
    // Without the figures' map only the baked layers would draw: none here.
    wv::FIGURE_MAP.slot().reset();
    gfx::batcher().flush();
    wv::layers::sun_shadows(layer, casts);
    EXPECT_TRUE(calls().empty());
}

}  // namespace shadows_tests
}  // namespace
