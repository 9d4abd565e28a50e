// The hero screen's diary page in the real program on touch screens: the
// app's task with the program's seams in an offscreen window, a demo game
// started from the main menu by clicks, then the Journal key on the world
// map at the touch density 2.75, in portrait and in landscape.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "../../input/input_fixture.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "ui/core/display.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {

using town_program::click;
using town_program::key_frame;
using town_program::text_at;

class HeroTouchProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::text_probe::detail::FORCE_ON.slot() = false;
        program.close();
    }
    // The demo game's world map in a window of w x h, then the hero screen
    // by the Journal key at the touch density.
    static void open_diary(ui::Task& task, int w, int h) {
        town_program::start_demo(task, static_cast<float>(w), click);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ui::App& app = task.app();
        // A quest and two rumours for the lists and the entry to show.
        rules::journal::History& journal = app.game->journal;
        const std::uint64_t now = app.game->clock.whole();
        journal.story_quest("ring", now - 1500, "The miller's ring",
                            "The miller lost his ring by the river.\r\n\r\nBring it back to "
                            "him before the winter comes.");
        journal.record(rules::journal::EntryKind::Rumour, 0, now - 600, "Wolves in the north",
                       "They say a pack of wolves roams the northern woods.");
        journal.record(rules::journal::EntryKind::Rumour, 0, now - 300, "A merchant's cart",
                       "A cart of silk was seen on the old road.");
        ui::display::DP.store(2.75f);
        key_frame(task, gfx::char_key('j'));
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, w, h);
        ASSERT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
    }

    town_program::ProgramWindow program;
};

TEST_F(HeroTouchProgram, PortraitPageATabAndClose) {
    ASSERT_TRUE(program.open(1080, 1920));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    open_diary(task, 1080, 1920);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    gfx_test::same_as_reviewed(town_program::screen_top_left(1080, 1920),
                               "ui/windows/program-hero-touch.png");

    const auto rumours = text_at(task, "Rumours");
    ASSERT_TRUE(rumours);
    click(task, *rumours);
    const auto* page = app.screen.get<ui::screens::Hero>();
    ASSERT_TRUE(page) << app.screen.label();
    EXPECT_EQ(page->tab, ui::screens::DiaryTab::Rumours);
    gfx::input_mut().mouse = {2, 2};
    ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1080, 1920),
                               "ui/windows/program-hero-touch-rumours.png");

    const auto close = text_at(task, "Close");
    ASSERT_TRUE(close);
    click(task, *close);
    EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
}

TEST_F(HeroTouchProgram, LandscapePage) {
    ASSERT_TRUE(program.open(1920, 1080));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    open_diary(task, 1920, 1080);
    ASSERT_FALSE(HasFatalFailure());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1920, 1080),
                               "ui/windows/program-hero-touch-wide.png");
    key_frame(task, gfx::char_key('j'));
    EXPECT_TRUE(task.app().screen.is<ui::screens::WorldMap>()) << task.app().screen.label();
}

}  // namespace
