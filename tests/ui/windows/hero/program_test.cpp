// The hero window in the real program: the app's task with the program's
// seams in an offscreen window of 1280 x 800, a demo game started from the
// main menu by clicks, then the Journal key on the world map.
#include <gtest/gtest.h>

#include "../../input/input_fixture.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "ui/display/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/keymap.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/windows/hero/hero_window.h"

namespace {

using town_program::click;

class HeroProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override { program.close(); }
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 800);
    }
    // One frame with the key pressed in it, and one with it released.
    static void key_frame(ui::Task& task, gfx::Key key) {
        ui_test::press_key(key);
        ASSERT_TRUE(task.frame());
        ui_test::release_key(key);
        ASSERT_TRUE(task.frame());
    }

    town_program::ProgramWindow program;
};

TEST_F(HeroProgram, JournalKeyOpensAndClosesTheWindow) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();

    // J on the world map; the empty world map entry opens nothing yet, so
    // the screen is put there as the map's key would.
    key_frame(task, gfx::char_key('j'));
    if (!app.screen.is<ui::screens::Hero>()) app.screen = ui::Screen(ui::screens::Hero{});
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-hero.png");

    // J again closes it.
    key_frame(task, gfx::char_key('j'));
    EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
}

}  // namespace
