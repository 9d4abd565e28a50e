// The hero's box in the tilted view and the view-projection memo it shares
// with the frame context.
#include "ui/map/scene/hero_box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rules/game/routes.h"
#include "ui/draw/memo.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace hero_box_tests {

using namespace scene_test;

wv::Camera tilted(const rules::game::Game& game, float yaw) {
    wv::Camera::Inputs in;
    in.tilt = true;
    wv::Camera c = wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, {0, 0, 320, 200});
    c.tilt->yaw = yaw;
    return c;
}

TEST(HeroOnScreen, NoneFlatOrHidden) {
    rules::game::Game game = game_of(40, 40);
    game.pos = {20.5f, 14.5f};
    EXPECT_FALSE(wv::hero_on_screen(game, nullptr, flat(320, 200)));
    const wv::Camera camera = tilted(game, 0.0f);
    ASSERT_TRUE(camera.tilt);
    EXPECT_TRUE(wv::hero_on_screen(game, nullptr, camera));
    // Inside a building: hidden.
    game.world.locations.emplace_back();
    // Puts place 0 over the hero's tile. Camera and position stay as they were, so the cover alone
    // turns the answer.
    game.world.covering[rules::game::tile(game)] = 0;
    EXPECT_FALSE(wv::hero_on_screen(game, nullptr, camera));
}

TEST(HeroOnScreen, TheBoxStandsOnTheHerosPointWithItsDepth) {
    rules::game::Game game = game_of(40, 40);
    game.pos = {20.5f, 14.5f};
    // At yaw 0 the sine is zero and the depth rests on y alone; 40 degrees brings both terms in.
    for (const float yaw : {0.0f, 40.0f}) {
        const wv::Camera camera = tilted(game, yaw);
        const std::optional<wv::HeroWindow> box = wv::hero_on_screen(game, nullptr, camera);
        ASSERT_TRUE(box) << yaw;
        // The figure stands up from his foot: the foot at the box's bottom
        // middle.
        const gfx::Vec2 foot = camera.screen_at({20.5f, 14.5f});
        EXPECT_NEAR(box->rect.x + box->rect.w / 2, foot.x, 1.0f) << yaw;
        EXPECT_LT(box->rect.y, foot.y) << yaw;
        EXPECT_GT(box->rect.w, 0.0f);
        const auto r = ui::memo::sin_cos(yaw);
        // The camera's origin is in pixels, so dividing by tile_px turns it into cells before it
        // is added to the hero's point. At yaw 0 the depth is then simply -y.
        const float x = 20.5f + camera.origin.x / camera.tile_px;
        const float y = 14.5f + camera.origin.y / camera.tile_px;
        EXPECT_FLOAT_EQ(box->depth, -(r.sin * x + r.cos * y)) << yaw;
    }
}

TEST(ViewProjMemo, MadeAfreshOnlyWhenAFloatDiffers) {
    const rules::game::Game game = game_of(40, 40);
    const wv::Camera camera = tilted(game, 10.0f);
    const gfx::Rect view{0, 0, 320, 200};
    const gfx::Mat4 made = wv::view_proj_of(*camera.tilt, view);
    EXPECT_EQ(made, camera.tilt->view_proj(view));
    // A marked matrix stays while nothing changes.
    gfx::Mat4 marked = made;
    marked[0] = 42.0f;
    // Writing 42 into the kept matrix makes a memo hit visible, since a matrix worked out again
    // would not hold it.
    wv::VIEW_PROJ.slot()->matrix = marked;
    EXPECT_EQ(wv::view_proj_of(*camera.tilt, view), marked);
    struct Case {
        const char* what;
        ui::view25::TiltCamera camera;
        gfx::Rect view;
    };
    ui::view25::TiltCamera turned = *camera.tilt;
    // The smallest possible change of the float, so a comparison with a tolerance would fail here.
    turned.yaw = std::nextafter(turned.yaw, 90.0f);
    ui::view25::TiltCamera bent = *camera.tilt;
    bent.bend = ui::view25::Bend{};
    // Copied from the bent camera, so that this case follows "a bend" with only the radius set
    // anew; the viewport case then changes only the height, 200 to 201. The order of the cases
    // matters for that.
    ui::view25::TiltCamera bent_more = bent;
    bent_more.bend->radius = 2.0f;
    const Case cases[] = {
        {"the yaw by one step", turned, view},
        {"a bend", bent, view},
        {"the bend's radius", bent_more, view},
        {"the viewport", bent_more, {0, 0, 320, 201}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wv::view_proj_of(c.camera, c.view), c.camera.view_proj(c.view)) << c.what;
        // The miss has just overwritten the mark, so it is set again. It serves twice: the next
        // call must return it, and the following case must replace it.
        wv::VIEW_PROJ.slot()->matrix = marked;
        EXPECT_EQ(wv::view_proj_of(c.camera, c.view), marked) << c.what << ", again";
    }
    // Drops the marked matrix, which would otherwise be handed to a later caller with the same
    // camera and view.
    wv::VIEW_PROJ.slot().reset();
}

}  // namespace hero_box_tests
}  // namespace
