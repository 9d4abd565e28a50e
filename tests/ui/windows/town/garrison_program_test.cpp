// The garrison tab in the real program: the app's task in an offscreen
// window of 1280 x 800, a demo game started from the main menu by clicks,
// the hero put in Oakford (the world map cannot walk him there yet), a unit
// dragged into the garrison and taken back by the pointer.
#include <gtest/gtest.h>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/day/actions.h"
#include "rules/economy/town.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/scenario_list.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/card_grid.h"
#include "ui/windows/town/town_program.h"

namespace garrison_program {

namespace bv = ui::building_view;
using rules::formation::Slot;

using town_program::click;

class GarrisonProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override { program.close(); }
    static void at(ui::Task& task, gfx::Vec2 p) {
        gfx::input_mut().mouse = p;
        ASSERT_TRUE(task.frame());
    }
    // A press at `from`, the pointer carried to `to` in steps, let go there.
    static void drag(ui::Task& task, gfx::Vec2 from, gfx::Vec2 to) {
        at(task, from);
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        ASSERT_TRUE(task.frame());
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            gfx::input_mut().mouse = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            ASSERT_TRUE(task.frame());
        }
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        ASSERT_TRUE(task.frame());
    }
    // The centre of a slot's card in the garrison tab's grid.
    static gfx::Vec2 card(const rules::game::Game& g, bool army, Slot slot) {
        const auto layout = bv::grid_layout(g.content->formation(), ui::window_layout::window(),
                                            army ? 334 : 35, army);
        const gfx::Vec2 c = layout.at(slot);
        return {c.x + layout.size.w / 2, c.y + layout.size.h / 2};
    }
    // A slot of the formation no unit of the list holds.
    static std::optional<Slot> free_slot(const rules::game::Game& g,
                                         const std::vector<Slot>& taken) {
        for (const Slot s : bv::grid_slots(g.content->formation()))
            if (std::find(taken.begin(), taken.end(), s) == taken.end()) return s;
        return std::nullopt;
    }
    // The pointer out of the way and the window at 1280 x 800.
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 800);
    }

    town_program::ProgramWindow program;
};

TEST_F(GarrisonProgram, OakfordsGarrisonTakesAUnitAndGivesItBack) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();

    // Oakford's window, then its Garrison tab.
    const std::optional<std::uint64_t> oakford = town_program::location(*app.game, "Oakford");
    ASSERT_TRUE(oakford);
    town_program::arrive(task, "Oakford");
    settle(task);
    const rules::town::Tabs tabs = rules::town::tabs_here(*app.game);
    const auto tab = std::find(tabs.view().begin(), tabs.view().end(), rules::town::Tab::Garrison);
    ASSERT_NE(tab, tabs.view().end());
    const bv::TabColumn col =
        bv::tab_column(ui::window_layout::window(), tabs.count, ui::chrome::k());
    const gfx::Rect r = col.tabs[static_cast<std::size_t>(tab - tabs.view().begin())];
    click(task, {r.x + r.w / 2, r.y + r.h / 2});
    ASSERT_EQ(app.screen.id(), ui::ScreenId::Building);
    ASSERT_EQ(app.screen.get<ui::screens::Building>()->view.tab, bv::BuildingTab::Garrison);

    // A recruit of Oakford's hired (the barracks' own test clicks Hire),
    // then dragged onto a free cell of the garrison.
    rules::game::Game& g = *app.game;
    ASSERT_FALSE(g.world.locations[*oakford].recruits.empty());
    ASSERT_TRUE(rules::game::hire(g, g.world.locations[*oakford].recruits[0].unit));
    settle(task);
    const std::size_t army = g.squad.size();
    const rules::units::Unit moving = g.squad.back();
    std::vector<Slot> guarded;
    for (const auto& s : rules::town::garrison_here(g)) guarded.push_back(s.unit.slot);
    const std::size_t guards = guarded.size();
    const std::optional<Slot> cell = free_slot(g, guarded);
    ASSERT_TRUE(cell);
    drag(task, card(g, true, moving.slot), card(g, false, *cell));
    ASSERT_EQ(g.squad.size(), army - 1);
    ASSERT_EQ(rules::town::garrison_here(g).size(), guards + 1);
    EXPECT_EQ(rules::town::garrison_here(g).back().unit.slot, *cell);
    EXPECT_EQ(rules::town::garrison_here(g).back().unit.def, moving.def);
    settle(task);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-garrison.png");

    // And back onto the army cell it left.
    drag(task, card(g, false, *cell), card(g, true, moving.slot));
    ASSERT_EQ(g.squad.size(), army);
    EXPECT_EQ(rules::town::garrison_here(g).size(), guards);
    EXPECT_EQ(g.squad.back().slot, moving.slot);
    EXPECT_EQ(g.squad.back().def, moving.def);
    EXPECT_FALSE(app.notice) << *app.notice;
}

}  // namespace garrison_program
