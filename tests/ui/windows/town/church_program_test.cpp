// Raising the dead in the real program: the demo started from the main menu
// in an offscreen window of 1280 x 800, a recruit hired in Oakford and
// fallen. The castle's barracks offer no Raise; St. Beor's church, which
// hires nobody, offers it on its Barracks tab at the rules' price, and it
// brings the unit back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "gfx/input.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/town_program.h"

namespace {
namespace church_program_tests {

namespace bv = ui::building_view;
using town_program::click;

class ChurchProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.open(1280, 800));
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        program.close();
    }
    // The pointer out of the way and the window at 1280 x 800.
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 800);
    }
    // A point inside the last frame's text equal to `text`.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    // The hero in the named place with its Barracks tab open.
    static void barracks_of(ui::Task& task, std::string_view place) {
        town_program::arrive(task, place);
        settle(task);
        const auto tabs = rules::town::tabs_here(*task.app().game);
        std::optional<std::size_t> barracks;
        for (std::size_t i = 0; i < tabs.count; ++i)
            if (tabs.list[i] == rules::town::Tab::Barracks) barracks = i;
        ASSERT_TRUE(barracks) << place << " has barracks";
        const bv::TabColumn col =
            bv::tab_column(ui::window_layout::window(), tabs.count, ui::chrome::k());
        const gfx::Rect tab = col.tabs[*barracks];
        click(task, {tab.x + tab.w / 2, tab.y + 20});
        const auto* screen = task.app().screen.get<ui::screens::Building>();
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->view.tab, bv::BuildingTab::Barracks);
        settle(task);
    }

    town_program::ProgramWindow program;
};

TEST_F(ChurchProgram, TheChurchRaisesTheFallenAndACastleDoesNot) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    rules::game::Game& game = *task.app().game;
    game.gold = 5000;
    const std::string raise(i18n::tr("Raise"));

    // Oakford, a castle: a recruit hired, who then falls as a won battle
    // leaves its dead (no hit points, the death noted). Its barracks hire
    // but raise nobody.
    barracks_of(task, "Oakford");
    ASSERT_FALSE(HasFatalFailure());
    const auto recruits = bv::shown_recruits(game);
    ASSERT_FALSE(recruits.empty());
    const gfx::Vec2 t = bv::recruit_tiles(ui::window_layout::window(), recruits.size())[0];
    const float k = ui::chrome::k();
    click(task, {t.x + 44 * k, t.y + (87.563232f + 2 + 8) * k});
    ASSERT_EQ(game.squad.size(), 2u) << "the recruit joins";
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    game.squad[1].hp = 0;
    game.squad[1].died_at = game.clock.whole();
    settle(task);
    EXPECT_FALSE(drawn(raise)) << "no Raise in a castle";
    EXPECT_EQ(game.squad[1].hp, 0);

    // St. Beor's church hires nobody, yet offers Raise at the rules' price.
    const auto church = town_program::location(game, "St. Beor's church");
    ASSERT_TRUE(church);
    ASSERT_TRUE(game.world.locations[std::size_t(*church)].recruits.empty());
    barracks_of(task, "St. Beor's church");
    ASSERT_FALSE(HasFatalFailure());
    const auto price = rules::economy::resurrect_price(game, 1);
    ASSERT_TRUE(price);
    ASSERT_FALSE(price->second) << "paid in gold";
    EXPECT_TRUE(drawn(i18n::fill(i18n::tr("Price {price}"), {{"price", price->first}})));
    const auto button = drawn(raise);
    ASSERT_TRUE(button) << "the fallen unit's Raise";

    const std::string name = rules::script::squad_label(game, 1);
    const std::int64_t gold = game.gold;
    click(task, *button);
    EXPECT_GT(game.squad[1].hp, 0) << "the unit is back";
    EXPECT_FALSE(game.squad[1].died_at);
    EXPECT_EQ(game.gold, gold - price->first);
    ASSERT_TRUE(task.app().notice);
    EXPECT_EQ(*task.app().notice, i18n::fill(i18n::tr("{name} rises again."), {{"name", name}}));
}

}  // namespace church_program_tests
}  // namespace
