// Building groups: the cards' parallax shift with the turn and pitch of the
// view, and the two ways a group stands, read from the pieces drawn and PICKS.
#include "ui/map/scene/building_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/gfx.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"

namespace {
namespace building_group_tests {

using namespace scene_test;
using ka::cards::Card;

// A rectangle split into the triangles 0-1-2 and 0-2-3. Since y grows downwards, the foot is the
// middle of the bottom edge: (0, 0, 20, 40) stands on (10, 40).
Card card_at(float x0, float y0, float x1, float y1, bool ground = false) {
    return Card{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
                {0, 1, 2, 0, 2, 3},
                {(x0 + x1) / 2.0f, y1},
                ground};
}

// The angles are written after looking_in has built the camera, so they replace the ones it chose.
// The tilt input must be on, because c.tilt is dereferenced without a check.
wv::Camera tilted_at(const rules::game::Game& game, float yaw, float pitch) {
    wv::Camera::Inputs in;
    in.tilt = true;
    wv::Camera c = wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, {0, 0, 320, 200});
    c.tilt->yaw = yaw;
    c.tilt->pitch = pitch;
    return c;
}

// The sideways shift depends on the yaw and on how far a card's foot lies below the building's
// foot. The vertical one depends on the pitch and is asked for by the `pitched` flag.
TEST(CardShift, WithTheTurnAtMostFourPixelsAndThePitchForeshortens) {
    const rules::game::Game game = game_of(40, 40);
    struct Case {
        float yaw, pitch;
        float foot;  // source pixels below the building's foot
        bool pitched;
        gfx::Vec2 shift;
    };
    // At yaw 90 a card moves 0.08 pixels for each pixel of depth: 30 gives 2.4, while 60 gives 4.8
    // and is held at 4. At pitch 30 the sine is 0.5, so a depth of 60 moves up by 30.
    const Case cases[] = {
        {0, 55, 60, false, {0, 0}},       // yaw 0 moves no card
        {90, 55, 60, false, {-4, 0}},     // -4.8 clamped
        {-90, 55, 60, false, {4, 0}},     // the other way round
        {90, 55, 30, false, {-2.4f, 0}},  //
        {90, 55, -30, false, {2.4f, 0}},  // behind the foot: with the turn
        {90, 55, 0, true, {0, 0}},        // level feet never move
        {0, 90, 60, true, {0, 0}},        // straight down: no foreshortening
        {0, 30, 60, true, {0, -30}},      // near cards pulled up by (1 - sin) x depth
    };
    for (const Case& c : cases) {
        const wv::Camera cam = tilted_at(game, c.yaw, c.pitch);
        // The building's foot is fixed at 100, so a depth of 60 means a card foot at 160. The
        // shift depends on the difference.
        const gfx::Vec2 s = wv::card_shift(cam, 100.0f + c.foot, 100.0f, c.pitched);
        EXPECT_NEAR(s.x, c.shift.x, 1e-3f) << c.yaw << " " << c.foot;
        EXPECT_NEAR(s.y, c.shift.y, 1e-3f) << c.pitch << " " << c.foot;
    }
    // A depth of 60 with `pitched` on, yet no shift: a camera without a tilt has no turn or pitch
    // to answer.
    EXPECT_EQ(wv::card_shift(flat(320, 200), 160.0f, 100.0f, true), (gfx::Vec2{0, 0}));
    // The points and the foot move together.
    const std::vector<Card> cards{card_at(0, 0, 10, 160)};
    // The card's foot is (5, 160), 60 below the building's, so x moves by the full -4: the left
    // edge from 0 to -4 and the foot from 5 to 1. With `pitched` off, y stays.
    const auto moved = wv::shifted_cards(tilted_at(game, 90, 55), cards, 100.0f, false);
    EXPECT_NEAR(moved[0].verts[0].first, -4.0f, 1e-3f);
    EXPECT_NEAR(moved[0].foot.first, 1.0f, 1e-3f);
    EXPECT_EQ(moved[0].verts[0].second, 0.0f);
}

// Draws a group with piece capture on and reads back two results: the pieces sent to the sharp
// drawing and the quads left in PICKS. Both lists are shared, so they are emptied around each
// test.
class GroupDrawn : public chrome_test::WindowSuite<320, 200> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        game = game_of(40, 40);
        atlas.texture = sharp_test::solid(64, 64, {255, 255, 255, 255});
        atlas.width = 64;
        atlas.height = 64;
        // A 40 by 40 picture whose stored part is 36 by 36, kept at (2, 2) in the atlas and set 2
        // pixels in from the picture's corner. The pick checks below expect this `src` rectangle.
        record.origin = {0, 0};
        record.full_size = {40, 40};
        record.atlas_size = {40, 40};
        record.src = {2, 2, 36, 36};
        record.offset = {2, 2};
        record.size = {36, 36};
        wv::PICKS.slot().borrow()->clear();
        wv::PICK_NEXT.slot().reset();
        ui::sharp::CAPTURED.slot().borrow()->clear();
    }
    void TearDown() override {
        ui::sharp::CAPTURING = false;
        ui::sharp::CAPTURED.slot().borrow()->clear();
        wv::PICKS.slot().borrow()->clear();
        wv::FIGURE_SRC.slot().reset();
        // Sends the pending quads while the fixture's atlas texture is still alive; members are
        // destroyed after TearDown.
        gfx::batcher().flush();
    }
    // The group of `cards` standing on map point (20, 14), the view's centre.
    wv::BuildingGroup group(const wv::Camera& cam, const std::vector<Card>& cards) const {
        // Holds plain pointers to the fixture's atlas and record, so a group must not outlive its
        // test.
        wv::BuildingGroup g;
        g.atlas = &atlas;
        g.record = &record;
        g.cards = cards;
        const float t = cam.tile_px;
        g.foot = {20.0f * t - cam.scroll.x, 14.0f * t - cam.scroll.y};
        g.scale = t / 32.0f;
        // Places the picture so that its point (20, 40), the middle of the bottom edge, lands on
        // the foot. With 64 pixel tiles the scale is 2 and the corner lies 40 left of the foot and
        // 80 above it.
        g.at = {g.foot.x - 20.0f * g.scale, g.foot.y - 40.0f * g.scale};
        g.pick = {2, 9};
        return g;
    }
    // Draws the group once and returns the captured pieces. Picks add up over calls, since only
    // the piece list is emptied here; a test that draws twice has to clear PICKS itself.
    std::vector<ui::sharp::Piece> drawn(const wv::Camera& cam, const wv::BuildingGroup& g) {
        wv::FrameCtx ctx = wv::FrameCtx::of(cam);
        // Only a tilted camera gets a placed projection; the flat one keeps what FrameCtx::of set.
        if (cam.tilt) ctx.view_proj = wv::placed_view_proj(cam, ctx.view);
        ctx.pass = 0;
        ctx.hero_window.reset();
        ui::sharp::CAPTURED.slot().borrow()->clear();
        ui::sharp::CAPTURING = true;
        ui::sharp::session([&] { wv::draw_building_group(cam, ctx, g); });
        ui::sharp::CAPTURING = false;
        // Copied out, because the next call empties the shared list.
        std::vector<ui::sharp::Piece> out = *ui::sharp::CAPTURED.slot().borrow();
        gfx::batcher().flush();
        return out;
    }
    std::vector<wv::PickQuad> picks() { return *wv::PICKS.slot().borrow(); }
    // The same view as tilted_at at pitch 55 but with a bend set, which is what separates the bent
    // tests from the flat ground one.
    wv::Camera bent(float yaw) const {
        wv::Camera c = tilted_at(game, yaw, 55);
        c.tilt->bend = ui::view25::Bend{};
        return c;
    }

    rules::game::Game game;
    ui::ka_art::Atlas atlas;
    ui::ka_art::Slot record;
};

TEST_F(GroupDrawn, OnBentGroundEachStandingCardIsPickedOnItsOwn) {
    const std::vector<Card> cards{card_at(0, 0, 20, 40), card_at(20, 0, 40, 30),
                                  card_at(0, 30, 40, 40, true)};
    const auto pieces = drawn(bent(0), group(bent(0), cards));
    ASSERT_EQ(pieces.size(), 2u);  // the ground card is the ground overlays'
    const auto p = picks();
    ASSERT_EQ(p.size(), 2u);
    // Both quads name the same building and carry the record's whole source rectangle, not a part
    // per card.
    for (const wv::PickQuad& q : p) {
        EXPECT_EQ(q.target, (wv::PickTarget{2, 9}));
        ASSERT_TRUE(q.source);
        EXPECT_EQ(q.source->rect, (gfx::Rect{2, 2, 36, 36}));
    }
    // The window pass's kind picks nothing.
    wv::PICKS.slot().borrow()->clear();
    wv::BuildingGroup glow = group(bent(0), cards);
    glow.pick = {wv::PICK_NONE, 0};
    // The pieces are still drawn; what the kind suppresses is the entry in PICKS.
    EXPECT_EQ(drawn(bent(0), glow).size(), 2u);
    EXPECT_TRUE(picks().empty());
    // Only ground cards: nothing.
    const std::vector<Card> ground{card_at(0, 30, 40, 40, true)};
    EXPECT_TRUE(drawn(bent(0), group(bent(0), ground)).empty());
    EXPECT_TRUE(picks().empty());
    // Nothing at no visibility.
    wv::BuildingGroup gone = group(bent(0), cards);
    // The same cards drew two pieces above, so the empty result comes from the visibility alone.
    gone.vis = 0.0f;
    EXPECT_TRUE(drawn(bent(0), gone).empty());
}

TEST_F(GroupDrawn, OnBentGroundANearCardShiftsAgainstTheTurn) {
    // Foot depth 40; the near card's foot 60 lower (-4.8 clamped to -4), the
    // level one's not at all.
    const std::vector<Card> cards{card_at(0, 0, 20, 100), card_at(20, 0, 40, 40)};
    const auto still = drawn(bent(0), group(bent(0), cards));
    const auto turned = drawn(bent(90), group(bent(90), cards));
    ASSERT_EQ(still.size(), 2u);
    ASSERT_EQ(turned.size(), 2u);
    // Turns source pixels into screen pixels, as the shifts are given in the picture's own pixels.
    const float s = bent(90).tile_px / 32.0f;
    const auto left = [](const ui::sharp::Piece& p) { return p.vertices[0].position.x; };
    EXPECT_NEAR(left(still[0]), group(bent(0), cards).at.x, 1e-3f);
    EXPECT_NEAR(left(turned[0]), group(bent(90), cards).at.x - 4.0f * s, 1e-3f);
    // The second card starts at x 20 and its foot is level with the building's, so it stays there
    // even at yaw 90.
    EXPECT_NEAR(left(turned[1]), group(bent(90), cards).at.x + 20.0f * s, 1e-3f);
}

TEST_F(GroupDrawn, OnFlatGroundOneModelAndOnePickFromTheFigureSource) {
    const std::vector<Card> cards{card_at(0, 0, 20, 40), card_at(20, 0, 40, 30),
                                  card_at(0, 30, 40, 40, true)};
    const wv::Camera cam = tilted_at(game, 0, 55);
    const auto pieces = drawn(cam, group(cam, cards));
    // Still one piece per standing card, but a single pick for the whole building, where bent
    // ground gives one for each card.
    EXPECT_EQ(pieces.size(), 2u);
    const auto p = picks();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].target, (wv::PickTarget{2, 9}));
    ASSERT_TRUE(p[0].source);
    EXPECT_EQ(p[0].source->rect, (gfx::Rect{2, 2, 36, 36}));
}

TEST_F(GroupDrawn, WithoutACleanedPictureTheAtlasCardsAndStillTheMovingParts) {
    const std::vector<Card> cards{card_at(0, 0, 20, 40), card_at(20, 0, 40, 30)};
    ui::ka_art::Living living;
    // The first moving part lies inside the left card (x 2 to 8 of 0 to 20) and the second inside
    // the right one (24 to 30 of 20 to 40), so each card has one part to draw.
    living.cloth.push_back({{2, 2, 8, 6}, 0.0f, false});
    living.cloth.push_back({{24, 2, 30, 6}, 0.0f, false});
    const wv::Camera cam = flat(320, 200);
    wv::BuildingGroup g = group(cam, cards);
    g.living = &living;
    const auto pieces = drawn(cam, g);
    ASSERT_EQ(pieces.size(), 4u);  // two cards, then a part for each
    for (const auto& piece : pieces) EXPECT_EQ(piece.texture, atlas.texture.id());
    EXPECT_TRUE(picks().empty());  // the flat view picks its buildings itself
}

}  // namespace building_group_tests
}  // namespace
