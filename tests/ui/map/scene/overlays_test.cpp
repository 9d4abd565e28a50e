// The scene's ground overlays: which rings, mark and route are drawn, the
// map edge frame's lines, and the ground cards and picture shadows of the
// places with depth cards.
#include "ui/map/scene/overlays.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sharp.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace overlays_tests {

using namespace scene_test;
using rules::world::LocationKind;

// Shared scene for rings and routes: the hero stands on cell (2, 2), and three armies stand on row
// 3 in columns 5, 7 and 9, the last with a nonzero ship value. The whole map is explored because
// armies on unexplored cells get no ring.
class Marks : public ::testing::Test {
  protected:
    void SetUp() override {
        game = game_of(20, 20);
        explore_all(game);
        game.pos = {2.0f, 2.0f * 0.6875f};
        for (const auto& [uid, x, ship] :
             {std::tuple{1u, 5, 0}, std::tuple{2u, 7, 0}, std::tuple{3u, 9, 2}}) {
            rules::world::Army a;
            a.uid = uid;
            a.pos = {static_cast<float>(x), 3.0f * 0.6875f};
            a.ship = static_cast<std::uint8_t>(ship);
            game.world.armies.push_back(a);
        }
    }
    // Tilt has to be requested in the inputs, since c.tilt is dereferenced right after; its kind
    // is then set to Eye, whatever looking_in chose.
    wv::Camera eyes() const {
        wv::Camera::Inputs in;
        in.tilt = true;
        wv::Camera c = wv::Camera::looking_in(in, game, 1.0f, {10.0f, 8.0f}, {0, 0, 320, 200});
        c.tilt->kind = ui::view25::TiltKind::Eye;
        return c;
    }
    std::vector<std::string> pictures(const std::vector<wv::Mark>& marks) const {
        std::vector<std::string> out;
        for (const wv::Mark& m : marks) out.push_back(m.picture);
        return out;
    }
    rules::game::Game game;
};

// The order of the list matters here: army rings, then the target mark, then the hero's ring. The
// mark on cell (7, 3) replaces army 2's ring, so the count is 3 with it and also 3 without it,
// when both armies and the hero are ringed.
TEST_F(Marks, ArmiesOffTheMarkNoShipsAndTheHeroUnlessSeenThroughHisEyes) {
    const wv::TargetMark mark{{7, 3}, "Selection-0", {0.1f, 0.2f, 0.3f, 0.4f}};
    const auto marks = wv::marks_of(game, &mark, flat(320, 200));
    ASSERT_EQ(marks.size(), 3u);  // army 1, the mark in place of army 2's ring, the hero
    EXPECT_EQ(marks[0], (wv::Mark{{5.0f, 3.0f * 0.6875f}, "Selection-1", wv::ARMY_RING}));
    EXPECT_EQ(marks[1].picture, "Selection-0");
    EXPECT_EQ(marks[1].colour, mark.color);
    const auto [mx, my] = game.world.map.center(7, 3);
    EXPECT_EQ(marks[1].at, (gfx::Vec2{mx, my}));
    EXPECT_EQ(marks[2], (wv::Mark{{2.0f, 2.0f * 0.6875f}, "Selection-1", wv::HERO_RING}));
    // Without a mark both armies, never the ship.
    EXPECT_EQ(pictures(wv::marks_of(game, nullptr, flat(320, 200))).size(), 3u);
    // Through his eyes: rings and the mark, no hero ring.
    EXPECT_EQ(wv::marks_of(game, &mark, eyes()).size(), 2u);
    // The hero aboard his ship has none.
    game.ship.emplace();
    // Being aboard is what removes the hero's ring, not having a ship: the count drops to 2 and
    // returns to 3 once aboard is false, though the ship is still there.
    game.ship->aboard = true;
    EXPECT_EQ(wv::marks_of(game, nullptr, flat(320, 200)).size(), 2u);
    game.ship->aboard = false;
    EXPECT_EQ(wv::marks_of(game, nullptr, flat(320, 200)).size(), 3u);
    // An army on an unexplored cell gets no ring.
    rules::game::Game dark = game_of(20, 20);
    // This map was never explored, so both land armies drop out. The one mark left is the hero's,
    // whose ring does not depend on exploration.
    dark.world.armies = game.world.armies;
    dark.pos = game.pos;
    EXPECT_EQ(wv::marks_of(dark, nullptr, flat(320, 200)).size(), 1u);
}

// Comparing data pointers shows that the result views the caller's cells or game.path itself, not
// a copy. Such a view is good only while that list stays unchanged, so r is not read again after
// the path is cleared.
TEST_F(Marks, TheHerosOwnRouteWinsAndNoneThroughHisEyes) {
    const std::vector<rules::map::Tile> given{{1, 1}, {2, 1}};
    const std::span<const rules::map::Tile> route(given);
    auto r = wv::route_of(game, route, flat(320, 200));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data(), given.data());
    game.path = {{4, 4}};
    r = wv::route_of(game, route, flat(320, 200));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data(), game.path.data());
    EXPECT_FALSE(wv::route_of(game, route, eyes()));
    game.path.clear();
    EXPECT_FALSE(wv::route_of(game, std::nullopt, flat(320, 200)));
}

// The frame starts half a cell outside the first cell's centre. With scroll (16, 8) and origin (4,
// 2) its corner is (-28, -17), and it measures 320 x 176. The second line lies 0.35 of a cell
// further out, at x = -39.2.
TEST(EdgeFrame, LinesByTheCellSizeAtLeastOneAndAHalf) {
    const rules::game::Game game = game_of(10, 8);
    wv::Camera cam = flat(320, 200, {16, 8});
    cam.origin = {4, 2};
    const auto at32 = wv::edge_lines(game.world.map, cam);
    const float k = 0.6875f;
    EXPECT_EQ(at32[0],
              (wv::EdgeLine{{-16 - 16 + 4, -16 * k - 8 + 2, 320, 8 * k * 32}, 4.8f, 0.95f}));
    EXPECT_NEAR(at32[1].thickness, 2.24f, 1e-5f);
    EXPECT_EQ(at32[1].alpha, 0.8f);
    EXPECT_NEAR(at32[1].rect.x, at32[0].rect.x - 0.35f * 32, 1e-4f);
    EXPECT_NEAR(at32[1].rect.h, at32[0].rect.h + 2 * k * 0.35f * 32, 1e-4f);
    // At 8 pixels a cell, 0.15 and 0.07 of a cell would be 1.2 and 0.56 pixels, so both lines are
    // raised to the least thickness of 1.5.
    cam.tile_px = 8;
    const auto at8 = wv::edge_lines(game.world.map, cam);
    EXPECT_EQ(at8[0].thickness, 1.5f);
    EXPECT_EQ(at8[1].thickness, 1.5f);
    EXPECT_TRUE(wv::edge_wanted());  // no trailer camera
}

// --- places with depth cards ------------------------------------------------------------

class CardPlaces : public art_test::ArtTest {
  protected:
    // One window serves the whole suite; the batcher these tests flush and count draws through it.
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        put("Graphics/Objects/Objects.ugs", art_test::objects_file({
                                                {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
                                                {3, 1, 12, 10, {1, 2, 11, 9}, 4, 7},
                                                {3, 2, 12, 10, {1, 2, 11, 9}, 4, 7},
                                                {13, 8, 6, 6, {0, 0, 6, 6}, 4, 8},
                                            }));
        gfx::next_frame();
    }
    void TearDown() override {
        // Empties the batch so that no queued draw carries over into the next test.
        gfx::batcher().flush();
        ArtTest::TearDown();
    }
    // Each place gets the same anchor, so the three differ only in kind and picture, and the tests
    // pick one by its index in the list.
    rules::world::Location place(LocationKind kind, std::pair<std::uint8_t, std::uint8_t> p) {
        rules::world::Location l;
        l.kind = kind;
        l.anchor = {5, 5};
        l.picture = p;
        return l;
    }
};

TEST_F(CardPlaces, GroundCardsAndShadowsOnlyForPlacesWithCardsNeverBridges) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    // Cards as the depth service leaves them: one lying on the ground, one not.
    auto& atlas = const_cast<ui::ka_art::Atlas&>(*art.atlas());
    ka::cards::Card standing{{{0, 0}, {12, 0}, {12, 10}}, {0, 1, 2}, {6, 10}, false};
    ka::cards::Card lying = standing;
    lying.ground = true;
    const ui::ka_art::Cards with_ground{standing, lying};
    const ui::ka_art::Cards upright{standing};
    atlas.cards_on = true;
    // The key is 1 followed by the place's picture pair. The atlas stores pointers to the local
    // card lists, so these must outlive each draw, and the map is cleared at the end before they
    // go. The bridge gets a lying card too, so its count of 0 comes from its kind, not from a lack
    // of cards.
    atlas.cards[{1, 3, 1}] = &with_ground;
    atlas.cards[{1, 3, 2}] = &upright;
    atlas.cards[{1, 13, 8}] = &with_ground;

    rules::game::Game game = game_of(20, 20);
    game.world.locations = {place(LocationKind::Town, {3, 1}), place(LocationKind::Town, {3, 2}),
                            place(LocationKind::StoneBridge, {13, 8})};
    const wv::Camera cam = flat(64, 48);
    const wv::SceneArgs args;
    const wv::FrameCtx ctx = wv::FrameCtx::of(cam);
    const wv::Layer layer{game, &art, cam, args, ctx};
    // Counts what one place adds to the sharp session. Capturing is on only around that session,
    // and the list is cleared before and after, so counts do not add up between calls.
    const auto meshes = [&](std::uint32_t index) {
        ui::sharp::CAPTURED.slot().borrow()->clear();
        ui::sharp::CAPTURING = true;
        const std::vector<std::uint32_t> one{index};
        ui::sharp::session([&] { wv::layers::ground_cards(layer, one); });
        ui::sharp::CAPTURING = false;
        const std::size_t n = ui::sharp::CAPTURED.slot().borrow()->size();
        ui::sharp::CAPTURED.slot().borrow()->clear();
        gfx::batcher().flush();
        return n;
    };
    EXPECT_EQ(meshes(0), 1u);  // only the lying card
    EXPECT_EQ(meshes(1), 0u);
    EXPECT_EQ(meshes(2), 0u);  // bridges lie flat as pictures
    // Flushing first leaves the batch empty, so the calls counted belong to this place alone. The
    // checks ask only for more than 0, which leaves the number of draw calls per shadow open.
    const auto shadows = [&](std::uint32_t index) {
        gfx::batcher().flush();
        const std::vector<std::uint32_t> one{index};
        wv::layers::picture_shadows(layer, one, 1.0f);
        const std::size_t n = gfx::batcher().calls().size();
        gfx::batcher().flush();
        return n;
    };
    EXPECT_GT(shadows(0), 0u);
    EXPECT_GT(shadows(1), 0u);  // no ground card, still a shadow
    EXPECT_EQ(shadows(2), 0u);
    atlas.cards.clear();
}

}  // namespace overlays_tests
}  // namespace
