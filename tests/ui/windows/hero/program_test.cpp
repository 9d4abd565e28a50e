// The hero window in the real program: the app's task with the program's
// seams in an offscreen window of 1280 x 800, a demo game started from the
// main menu by clicks, then the Journal key on the world map, the diary's
// tabs, the summary and back, and the Journal key again.
#include <gtest/gtest.h>

#include "../../input/input_fixture.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/keymap.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/windows/hero/hero_window.h"

namespace {

namespace iv = ui::items_view;
using town_program::click;
using town_program::key_frame;

class HeroProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override { program.close(); }
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 800);
    }

    town_program::ProgramWindow program;
};

TEST_F(HeroProgram, JournalKeyTabsSummaryAndBack) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();

    // J on the world map.
    key_frame(task, gfx::char_key('j'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-hero.png");

    // Each diary tab by a click on it; the Chronicle last.
    const iv::HeroLayout l = iv::hero_layout();
    const float sz1 = iv::face_size(1, l.s);
    const float c = l.right.x + 312 * l.s;
    const float top = l.right.y + 224 * l.s;
    for (std::uint8_t i : {1, 2, 3, 0, 4}) {
        click(task, {c + (float(i) + 0.5f) * 62 * l.s, top - 1.45f * sz1 + 0.7f * sz1});
        auto* page = app.screen.get<ui::screens::Hero>();
        ASSERT_TRUE(page) << app.screen.label();
        EXPECT_EQ(page->tab, ui::screens::DiaryTab(i));
    }
    gfx::input_mut().mouse = {2, 2};
    ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-hero-chronicle.png");

    // "Summary", and Escape back to the window on its Chronicle tab.
    click(task, {c + 155 * l.s, top + 0.75f * sz1});
    ASSERT_TRUE(app.screen.is<ui::screens::Summary>()) << app.screen.label();
    settle(task);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-hero-summary.png");
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
    EXPECT_EQ(app.screen.get<ui::screens::Hero>()->tab, ui::screens::DiaryTab::Chronicle);

    // J closes it.
    key_frame(task, gfx::char_key('j'));
    EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
}

}  // namespace
