// The baked shadow map: which buildings and objects cast onto it, the
// strength under a texel, and when a refresh rebakes its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "gfx/gfx.h"
#include "gfx/texture_factory.h"
#include "support/support.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/shadows.h"

namespace {
namespace shadow_map_tests {

namespace wv = ui::world_view;
using scene_test::object;

// Follows the baked shadows from the choice of casters to the finished layers. The ShadowCasters
// and ShadowKey tests call plain functions on a small game and need no window. The ShadowMap
// fixture opens one, because its refreshes bake into render targets, and it drops the per-thread
// map before and after each test, so that the first refresh always finds nothing baked. Each later
// refresh is judged against the keys and the time the earlier ones left, which makes the order of
// the calls part of those tests.
TEST(ShadowCasters, ObjectSides) {
    const struct {
        std::uint8_t kind;
        std::uint8_t number;
        // The sides of kinds 1, 3 and 5 here fit number / 10 with a least side of 1: 35 gives 3,
        // 99 gives 9, 5 gives 1. Kinds 8, 9 and 12 stay at 1 whatever their number, even 35 or 40.
        std::int32_t side;
    } cases[] = {
        {5, 35, 3},  // a hill of 35: three by three
        {3, 5, 1},   // a massif below 10 covers its own cell
        {8, 0, 1},  {1, 99, 9}, {9, 35, 1}, {12, 40, 1},
    };
    for (const auto& c : cases) {
        // The casts to int matter: a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.number));
        EXPECT_EQ(wv::object_side(object(0, 0, c.kind, c.number)), c.side);
    }
}

TEST(ShadowCasters, NearExploredCellsOnly) {
    // One explored cell, (10, 10), decides everything: a caster counts when a cell it covers is at
    // most two away. The hill of 35 covers three cells back from (14, 14), that is 12 to 14, and
    // so comes within reach.
    rules::game::Game g =
        scene_test::game_of(30, 30,
                            {object(12, 12, 3, 5),     // a small massif two cells off: casts
                             object(13, 13, 3, 5),     // three cells off: not
                             object(14, 14, 5, 35),    // its cell four off, its corner (12, 12) two
                             object(14, 14, 9, 35)});  // a tree on the same cell covers only it
    g.fog.mark(10, 10);
    // Marking a cell changes the fog, so it gets a new generation, as explore_all does; whatever
    // is kept by generation then sees the change.
    g.fog.generation = rules::fog::FogGeneration::fresh();
    const auto place = [](rules::world::LocationKind kind, std::int32_t x, std::int32_t y,
                          std::int32_t w, std::int32_t h) {
        rules::world::Location l;
        l.kind = kind;
        l.anchor = {x, y};
        l.size = {w, h};
        return l;
    };
    using K = rules::world::LocationKind;
    // A town's rows run up from its anchor: 14 and 13 for the first, which is wider than tall and
    // gets row 12 on top. The second covers 15 to 13; an extra row would bring it to 12 and
    // wrongly let it cast.
    g.world.locations = {
        place(K::Town, 12, 14, 3, 2),         // its extra row 12 is two cells off
        place(K::Town, 12, 15, 2, 3),         // taller than wide: no extra row
        place(K::StoneBridge, 10, 10, 1, 1),  // bridges never cast here
        place(K::Village, 40, 40, 1, 1),      // off the map, far away
    };
    wv::CasterLists out;
    wv::shadow_casters(g, out);
    EXPECT_EQ(out.objects, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(out.buildings, (std::vector<std::uint32_t>{0}));
    // Without the fog every cell counts as explored.
    g.fog.enabled = false;
    // The same lists are passed again and must be refilled, not added to: four objects, not six.
    // With the fog off the bridge still stays out, and so does the village at (40, 40) on a map of
    // 30 x 30.
    wv::shadow_casters(g, out);
    EXPECT_EQ(out.objects.size(), 4u);
    EXPECT_EQ(out.buildings, (std::vector<std::uint32_t>{0, 1}));
}

TEST(ShadowCasters, StrengthUnderATexel) {
    rules::game::Game g = scene_test::game_of(10, 8);
    // The codes lie row after row, ten to a row, so (4, 3) is entry 34. The other cells keep the
    // grass that game_of puts down.
    g.world.map.codes[3 * 10 + 4] = 1;  // water at (4, 3)
    const rules::map::TileMap& map = g.world.map;
    const wv::ShadowSpace space = wv::map_shadow_space(10, 8, true);
    // Turns a point of the map into a texel: the distance from the space's origin times its scale
    // k. Rows lie 0.6875 apart, so row 3 is at y = 2.0625.
    const auto texel = [&](float x, float y) {
        return gfx::Vec2{(x - space.origin.x) * space.k, (y - space.origin.y) * space.k};
    };
    EXPECT_EQ(wv::baked_strength(map, space, texel(2.0f, 2.0f * 0.6875f)), 1.0f);
    EXPECT_EQ(wv::baked_strength(map, space, texel(4.0f, 3.0f * 0.6875f)), 0.5f);
    EXPECT_EQ(wv::baked_strength(map, space, texel(-3.0f, 1.0f)), 0.0f);
    // The last row, 7, lies at 4.8125, so y = 9 is below the map; like the point left of it, it
    // gets no shadow.
    EXPECT_EQ(wv::baked_strength(map, space, texel(5.0f, 9.0f)), 0.0f);
}

// Strength stays out of the key so that a light growing brighter or dimmer does not force a new
// bake. A turn as small as 0.00001 does change it.
TEST(ShadowKey, DirectionAndLengthButNeverStrength) {
    const wv::Cast c{{0.6f, 0.8f}, 1.5f, 0.4f};
    const std::uint64_t k = wv::shadow_key(7, c);
    EXPECT_EQ(wv::shadow_key(7, {{0.6f, 0.8f}, 1.5f, 0.9f}), k);
    EXPECT_NE(wv::shadow_key(8, c), k);
    EXPECT_NE(wv::shadow_key(7, {{0.6f, 0.80001f}, 1.5f, 0.4f}), k);
    EXPECT_NE(wv::shadow_key(7, {{0.6f, 0.8f}, 1.25f, 0.4f}), k);
}

// Uses real GL textures, as the shadow sheets have to be made for a bake to draw anything.
class ShadowMap : public chrome_test::WindowSuite<64, 48> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        wv::drop_shadow_map();
        ka::install::KaInstall install;
        install.root = tmp.path();
        ui::ka_art::Ports ports;
        ports.textures = std::make_shared<gfx::GlTextures>();
        ports.building_cards = [] { return false; };
        art.emplace(ui::ka_art::KaArt::load(install, ports));
        game = scene_test::game_of(20, 16);
        scene_test::explore_all(game);
        space = wv::map_shadow_space(20, 16, true);
    }
    void TearDown() override {
        wv::drop_shadow_map();
        art.reset();
    }
    // The first two arguments are both 64-bit keys, map and then fog, so swapping them would
    // compile unnoticed.
    wv::Baked refresh(std::uint64_t map, std::uint64_t fog, double time, const wv::Cast& a,
                      const wv::Cast& b) {
        return wv::refresh_shadow_map(map, space, fog, time, a, b, game, *art, std::nullopt);
    }

    testing_support::TempDir tmp;
    std::optional<ui::ka_art::KaArt> art;
    rules::game::Game game;
    wv::ShadowSpace space;
};

TEST_F(ShadowMap, RebakesOnKeysAndAtMostEveryHalfSecondOnTheFog) {
    const wv::Cast sun{{0.6f, 0.8f}, 1.5f, 0.4f};
    const wv::Cast moon{{-0.8f, 0.6f}, 1.0f, 0.1f};
    using B = wv::Baked;
    // The rows run in order on one held map, and each depends on those before. The first bake is
    // at 5.0: new fog at 5.3 is 0.3 s later and waits, at 5.5 the half second is reached and it
    // bakes. The refusal at 5.3 must not store the new fog key, or the row at 5.5 would find
    // nothing to do.
    const struct {
        const char* what;
        std::uint64_t map;
        std::uint64_t fog;
        double time;
        wv::Cast a;
        wv::Cast b;
        wv::Baked baked;
    } steps[] = {
        {"a new map bakes both", 1, 10, 5.0, sun, moon, B{true, true}},
        {"nothing new", 1, 10, 5.1, sun, moon, B{false, false}},
        {"the fog within half a second", 1, 11, 5.3, sun, moon, B{false, false}},
        {"the fog half a second on", 1, 11, 5.5, sun, moon, B{true, true}},
        {"the same fog again", 1, 11, 9.0, sun, moon, B{false, false}},
        {"a strength alone", 1, 11, 9.1, {sun.dir, sun.length, 0.9f}, moon, B{false, false}},
        {"the moon turns", 1, 11, 9.2, sun, {{-0.8f, 0.60001f}, 1.0f, 0.1f}, B{false, true}},
        {"another map", 2, 11, 9.3, sun, moon, B{true, true}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(refresh(s.map, s.fog, s.time, s.a, s.b), s.baked);
    }
    // Casts from the shadows stand-in bake nothing yet; the keys and the
    // targets are kept all the same.
    const std::optional<wv::ShadowMap>& held = wv::SHADOW_MAP.slot();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->map_key, 2u);
    EXPECT_EQ(held->a.key, wv::shadow_key(2, sun));
    EXPECT_EQ(held->b.key, wv::shadow_key(2, moon));
    EXPECT_TRUE(held->a.target && held->b.target);
    // Exact equality is right here, as the time is stored as given, without arithmetic.
    EXPECT_EQ(held->last_bake, 9.3);
    gfx::RenderTarget target =
        gfx::RenderTarget::make(space.width, space.height, gfx::Filter::Linear);
    EXPECT_TRUE(wv::shadow_atlases(*art));
    EXPECT_TRUE(wv::bake_layer(game, *art, space, sun, target, std::nullopt));
}

TEST_F(ShadowMap, MissingSheetsBakeAnEmptyLayerAndKeepTheKeys) {
    // Textures of one texel at most: the shadow sheets cannot be made.
    ka::install::KaInstall install;
    install.root = tmp.path();
    ui::ka_art::Ports ports;
    ports.textures = std::make_shared<gfx::RecordingTextures>(1);
    ports.building_cards = [] { return false; };
    const ui::ka_art::KaArt bare = ui::ka_art::KaArt::load(install, ports);
    EXPECT_FALSE(wv::shadow_atlases(bare));
    const wv::Cast sun{{0.6f, 0.8f}, 1.5f, 0.4f};
    const wv::Cast moon{{-0.8f, 0.6f}, 1.0f, 0.1f};
    // A baked layer's target held over, painted, then rebaked without sheets.
    EXPECT_EQ(refresh(1, 0, 1.0, sun, moon), (wv::Baked{true, true}));
    // Another handle to the same target, so painting through it changes the held layer, and the
    // comparison below can tell whether the target was kept.
    gfx::RenderTarget held = *wv::SHADOW_MAP.slot()->a.target;
    ui::render_cache::fill_space(held, {0, 0, 8, 8}, [] {
        ui::render_cache::back_to_2d();
        gfx::clear_background(gfx::WHITE);
    });
    // The new direction changes the first layer's key and makes it bake again; the moon is the
    // same, so the second is left alone.
    const wv::Cast turned{{0.8f, 0.6f}, 1.5f, 0.4f};
    // Called directly because refresh() passes the fixture's art, whose sheets can be made.
    EXPECT_EQ(wv::refresh_shadow_map(1, space, 0, 2.0, turned, moon, game, bare, std::nullopt),
              (wv::Baked{true, false}));
    const std::optional<wv::ShadowMap>& now = wv::SHADOW_MAP.slot();
    // The new key is stored although nothing could be drawn, so the next refresh with the same
    // cast does not try again.
    EXPECT_EQ(now->a.key, wv::shadow_key(1, turned));
    ASSERT_TRUE(now->a.target);
    EXPECT_EQ(*now->a.target, held);
    const gfx::Image pixels = now->a.target->read_pixels();
    // std::all_of is true for an empty range, so a failed read would otherwise pass as a cleared
    // layer. The layer was painted white before, so zero bytes show that the bake wiped it.
    ASSERT_FALSE(pixels.bytes.empty());
    EXPECT_TRUE(std::all_of(pixels.bytes.begin(), pixels.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

}  // namespace shadow_map_tests
}  // namespace
