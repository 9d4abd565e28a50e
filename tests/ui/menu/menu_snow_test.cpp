// The menu's backdrop with the seasonal look's answers set: the weather's
// snow falls over it, and without them it is drawn as before.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "menu_services_fake.h"
#include "ui/core/clock.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/shell/forget_window.h"

namespace menu_snow_test {

namespace mm = ui::main_menu;

class MenuBackdropSnow : public ::testing::Test {
  protected:
    static constexpr int W = 320;
    static constexpr int H = 200;
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        // The title in the transliterating text, not in the faces a program
        // run before this one loaded.
        ui_test::forget_faces();
        gfx::next_frame();
        shot = ui::clock::SHOT.load();
        frames = ui::clock::FRAMES.load();
        step = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        ui::clock::FRAMES.store(600);  // 10 s into the loop
    }
    void TearDown() override {
        ui::clock::SHOT.store(shot);
        ui::clock::FRAMES.store(frames);
        ui::clock::STEP.store(step);
    }
    gfx::Image backdrop() {
        gfx::clear_background(gfx::Color{0.12f, 0.16f, 0.28f, 1});
        mm::draw_backdrop(services);
        return gfx::read_screen();
    }
    menu_test::FakeMenu services;
    bool shot = false;
    std::uint64_t frames = 0;
    double step = 1.0 / 60;
};

TEST_F(MenuBackdropSnow, TheSeasonalAnswersBringTheSnow) {
    const gfx::Image plain = backdrop();
    services.holiday = services.mod_running = services.snow = true;
    const gfx::Image snowy = backdrop();
    gfx_test::same_as_reviewed(snowy, "ui/menu/menu_backdrop_snow.png");
    int brighter = 0, flakes = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int a = int(snowy.pixel(x, y) >> 24), b = int(plain.pixel(x, y) >> 24);
            brighter += a > b;
            flakes += a > b + 60;
        }
    EXPECT_GT(brighter, W * H * 9 / 10);  // the haze
    EXPECT_GT(flakes, 30);
    // The cheap look snows too, thinner.
    services.cheap = true;
    int cheap_flakes = 0;
    const gfx::Image cheap = backdrop();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            cheap_flakes += int(cheap.pixel(x, y) >> 24) > int(plain.pixel(x, y) >> 24) + 60;
    EXPECT_GT(cheap_flakes, 0);
    EXPECT_LT(cheap_flakes, flakes);
    // Snowfall off, or the mod not running: as before.
    services.snow = false;
    EXPECT_EQ(backdrop().bytes, plain.bytes);
    services.snow = true;
    services.mod_running = false;
    EXPECT_EQ(backdrop().bytes, plain.bytes);
}

}  // namespace menu_snow_test
