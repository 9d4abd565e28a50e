// The figures' facing rows, the hero's fallback picture, and the standing
// procedure read from its callback, PICKS and the slots it puts back.
#include "ui/map/scene/standing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"

namespace {
namespace standing_tests {

namespace sharp = ui::sharp;

using namespace scene_test;

TEST(FacingRow, ByTheHeadingOnTheScreen) {
    const wv::Camera cam = flat(320, 200);
    struct Case {
        std::optional<gfx::Vec2> heading;
        std::uint32_t row;
    };
    const gfx::Vec2 at{5, 5};
    // The heading is a map point to look at, not a direction, so one equal to the figure's own
    // place gives no facing. The rows go clockwise on the screen from up-left at 0: up 1, right 3,
    // down 5, left 7.
    const Case cases[] = {
        {std::nullopt, 5},    {at, 5},  // no facing: towards the viewer
        {gfx::Vec2{5, 4}, 1},           // up
        {gfx::Vec2{6, 5}, 3},           // right
        {gfx::Vec2{4, 5}, 7},           // left
        {gfx::Vec2{4, 4}, 0},           // up-left
        {gfx::Vec2{5, 6}, 5},           // down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wv::facing_row(cam, at, c.heading), c.row)
            << (c.heading ? c.heading->x : -1) << "," << (c.heading ? c.heading->y : -1);
    }
}

TEST(HeroPicture, WithoutArtTheFallbackSquare) {
    rules::game::Game game = game_of(10, 10);
    game.pos = {3.0f, 2.0f};
    const wv::Camera cam = flat(320, 200);
    // With no art the figure reports that it drew nothing.
    EXPECT_FALSE(wv::draw_figure(nullptr, "Knight", {3, 2}, std::nullopt, 0, cam, false));
    const gfx::Vec2 s = wv::flat_point(cam, {3.0f, 2.0f});
    // The square is centred across the point, with 25 of its 30 pixels above it and 5 below. Here
    // the point is (96, 64), so the square starts at (81, 39).
    EXPECT_EQ(wv::hero_picture(game, nullptr, cam), (gfx::Rect{s.x - 15, s.y - 25, 30, 30}));
}

TEST(PickNext, KindThreeLeavesItEmpty) {
    wv::pick_next({1, 7});
    EXPECT_EQ(wv::PICK_NEXT.slot(), (wv::PickRequest{{1, 7}, std::nullopt}));
    // A request of no kind also wipes the one still waiting from the line above.
    wv::pick_next({wv::PICK_NONE, 8});
    EXPECT_FALSE(wv::PICK_NEXT.slot());
}

// Sends single sprites through wv::standing in a tilted view and records what the draw callback
// finds in the shared slots. Those slots outlive a test, so SetUp and TearDown both empty the
// picks and the pending request.
class StandingSprites : public chrome_test::WindowSuite<320, 200> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        game = game_of(40, 40);
        wv::Camera::Inputs in;
        in.tilt = true;
        camera = wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, {0, 0, 320, 200});
        // The tests and eye_at read camera.tilt without checking it, so the setup stops here if
        // the view came out flat.
        ASSERT_TRUE(camera.tilt);
        ctx = wv::FrameCtx::of(camera);
        // Built from ctx.view, so the context must exist first.
        ctx.view_proj = wv::placed_view_proj(camera, ctx.view);
        ctx.pass = 0;
        ctx.hero_window.reset();
        wv::PICKS.slot().borrow()->clear();
        wv::PICK_NEXT.slot().reset();
    }
    void TearDown() override {
        wv::PICKS.slot().borrow()->clear();
        wv::PICK_NEXT.slot().reset();
        // Noting is switched on by one test only; left on, it would go on collecting models in
        // later ones.
        wv::depth_fast::NOTING.slot() = false;
        wv::depth_fast::PUSHED.slot().clear();
        gfx::batcher().flush();
    }
    // A sprite standing on map point p.
    wv::Sprite at(gfx::Vec2 p, float fade = 1.0f) const {
        const gfx::Vec2 v{p.x * camera.tile_px - camera.scroll.x,
                          p.y * camera.tile_px - camera.scroll.y};
        wv::Sprite s;
        // All three points are the same here, so the sprite stands, turns and is drawn at one
        // spot. The picture is 16 x 16 with the middle of its bottom edge on it.
        s.anchor = s.turning = s.drawing = v;
        s.fade = fade;
        s.picture = {v.x - 8, v.y - 16, 16, 16};
        return s;
    }
    // What the callback saw.
    struct Seen {
        float vis = 0;
        sharp::Size fog{};
        float perspective = 0;
        bool near_fade = false;
    };
    std::vector<Seen> run(const wv::Sprite& s, const wv::Member& member = {},
                          const wv::Camera* cam = nullptr) {
        std::vector<Seen> seen;
        // The same callback serves as both drawing arguments of standing, so the size of `seen`
        // counts the calls through either. The slots are read inside it because standing puts them
        // back before it returns.
        auto draw = [&] {
            seen.push_back({wv::SPRITE_VIS.slot(), sharp::FOG_CELL.slot(),
                            sharp::PERSPECTIVE.slot(), wv::NEAR_FADE.slot()});
        };
        // Another camera replaces only the camera: ctx stays the one made in SetUp.
        wv::standing(s, cam ? *cam : camera, ctx, member, draw, draw);
        return seen;
    }
    std::size_t picks() { return wv::PICKS.slot().borrow()->size(); }
    // The free camera looking along the view's yaw from `d` units behind p.
    wv::Camera eye_at(gfx::Vec2 p, float d) const {
        wv::Camera c = camera;
        c.tilt->kind = ui::view25::TiltKind::Eye;
        const auto r = ui::memo::sin_cos(c.tilt->yaw);
        // The map's y goes into the third coordinate. A negative d puts the eye on the other side
        // of p, which leaves p behind it.
        c.tilt->eye_point = {p.x + d * r.sin, 0.0f, p.y + d * r.cos};
        return c;
    }

    rules::game::Game game;
    wv::Camera camera;
    wv::FrameCtx ctx;
};

TEST_F(StandingSprites, CulledSixteenPixelsPastTheScreen) {
    const wv::Sprite s = at({20, 14});
    // Rebuilds the sprite's quad on the screen to find its leftmost corner, from which the edges
    // below are measured.
    const wv::StandingModel m =
        wv::standing_model(camera, *camera.tilt, s.anchor, s.turning, false);
    const auto quad = wv::picture_quad(ctx.view_proj, ctx.view, m.model, s.picture);
    ASSERT_TRUE(quad);
    float left = (*quad)[0].x;
    for (const gfx::Vec2 p : *quad) left = std::min(left, p.x);
    const wv::Member picked{false, wv::PickRequest{{1, 9}, std::nullopt}};
    struct Case {
        float beyond;
        std::size_t drawn;
    };
    for (const Case c : {Case{15, 1}, Case{17, 0}}) {
        wv::PICKS.slot().borrow()->clear();
        // The screen starts at 0, so its width is its right edge, put `beyond` pixels left of the
        // sprite. At 15 the sprite is within the 16 pixel margin and drawn, at 17 it is culled.
        ctx.screen = {0, 0, left - c.beyond, 200};
        EXPECT_EQ(run(s, picked).size(), c.drawn) << c.beyond;
        // The pick quad follows the drawing: a culled sprite must not be there to be clicked.
        EXPECT_EQ(picks(), c.drawn) << c.beyond;
    }
}

TEST_F(StandingSprites, TheOrdinaryTiltedViewFadesNothing) {
    const std::vector<Seen> seen = run(at({20, 14}, 0.6f));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].vis, 0.6f);
    EXPECT_EQ(seen[0].perspective, 1.0f);
    EXPECT_EQ(seen[0].fog, (sharp::Size{0, 0}));
    // Fade 0, and the bent ground's first pass, draw nothing.
    EXPECT_TRUE(run(at({20, 14}, 0.0f)).empty());
    ctx.pass = 1;
    EXPECT_TRUE(run(at({20, 14})).empty());
}

TEST_F(StandingSprites, TheFreeCameraFadesNearTheEye) {
    struct Case {
        float d;
        std::optional<float> vis;
    };
    // The fade runs from 2.5 units, where nothing is drawn, to 3.0, where the sprite is whole: at
    // 2.75 it is (2.75 - 2.5) / 0.5 = 0.5.
    for (const Case c : {Case{2.75f, 0.5f}, Case{2.5f, std::nullopt}, Case{2.0f, std::nullopt},
                         Case{3.0f, 1.0f}}) {
        const wv::Camera free = eye_at({20, 14}, c.d);
        const std::vector<Seen> seen = run(at({20, 14}), {}, &free);
        ASSERT_EQ(seen.size(), c.vis ? 1u : 0u) << c.d;
        if (c.vis) {
            EXPECT_NEAR(seen[0].vis, *c.vis, 1e-4f) << c.d;
            EXPECT_GT(seen[0].perspective, 0.0f);
        }
    }
    // Behind the eye: not drawn, however far.
    const wv::Camera back = eye_at({20, 14}, -5.0f);
    EXPECT_TRUE(run(at({20, 14}), {}, &back).empty());
}

TEST_F(StandingSprites, TheHeroKeepsNearFade) {
    const wv::Camera free = eye_at({20, 14}, 2.5f);
    std::vector<Seen> seen;
    auto draw = [&] { seen.push_back({wv::SPRITE_VIS.slot(), {}, 0, wv::NEAR_FADE.slot()}); };
    // At 2.5 units an ordinary sprite is not drawn at all. This call turns the near fade off while
    // it draws, so the sprite is whole, and then turns it on again.
    wv::without_near_fade(at({20, 14}), free, ctx, {2, 0}, std::nullopt, draw);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].vis, 1.0f);
    EXPECT_FALSE(seen[0].near_fade);
    EXPECT_TRUE(wv::NEAR_FADE.slot());
    EXPECT_EQ(picks(), 1u);
}

TEST_F(StandingSprites, ACulledSpriteDropsItsRequest) {
    // The request is meant for the very next sprite. If a culled one left it waiting, the sprite
    // after it would be picked under the wrong target.
    wv::pick_next({1, 4});
    EXPECT_TRUE(run(at({20, 14}, 0.0f)).empty());
    EXPECT_FALSE(wv::PICK_NEXT.slot());
    // The next sprite, drawn, has no request of its own: no quad.
    EXPECT_EQ(run(at({20, 14})).size(), 1u);
    EXPECT_EQ(picks(), 0u);
    // A request taken by a drawn sprite names its target; the figure drawn
    // inside names the source.
    wv::pick_next({1, 5});
    // The source is known only once the figure is drawn, so standing has to read this slot after
    // the callback. It must also clear it, or a later sprite would take over the source.
    auto draw = [] { wv::FIGURE_SRC.slot() = wv::PickSource{{8, 16, 8, 8}, 77}; };
    wv::standing(at({20, 14}), camera, ctx, {}, draw, draw);
    const auto q = wv::PICKS.slot().borrow();
    ASSERT_EQ(q->size(), 1u);
    EXPECT_EQ(q->front().target, (wv::PickTarget{1, 5}));
    EXPECT_EQ(q->front().source, (wv::PickSource{{8, 16, 8, 8}, 77}));
    EXPECT_FALSE(wv::FIGURE_SRC.slot());
}

TEST_F(StandingSprites, TheSlotsComeBackAfterEachSprite) {
    // Values unlike the usual ones, so that a slot reset to its default instead of put back would
    // show.
    wv::SPRITE_VIS.slot() = 0.7f;
    sharp::FOG_CELL.slot() = {3, 4};
    sharp::PERSPECTIVE.slot() = 2.0f;
    wv::depth_fast::NOTING.slot() = true;
    // The middle sprite is culled: the slots must survive that way out too, and it notes no model,
    // hence two below and not three.
    for (const float fade : {0.5f, 0.0f, 1.0f}) {
        run(at({20, 14}, fade));
        EXPECT_EQ(wv::SPRITE_VIS.slot(), 0.7f) << fade;
        EXPECT_EQ(sharp::FOG_CELL.slot(), (sharp::Size{3, 4})) << fade;
        EXPECT_EQ(sharp::PERSPECTIVE.slot(), 2.0f) << fade;
    }
    // Each drawn sprite's model noted for the fast depth pass.
    EXPECT_EQ(wv::depth_fast::PUSHED.slot().size(), 2u);
    // TearDown does not touch these three slots, so the test returns them to their usual values
    // itself.
    wv::SPRITE_VIS.slot() = 1.0f;
    sharp::FOG_CELL.slot() = {0, 0};
    sharp::PERSPECTIVE.slot() = 1.0f;
}

}  // namespace standing_tests
}  // namespace
