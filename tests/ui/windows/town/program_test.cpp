// The building window in the real program: the app's task with the
// program's seams in an offscreen window of 1280 x 800, a demo game started
// from the main menu by clicks. The world map cannot walk the hero yet, so
// the test puts him in the building and opens the window through the town
// seam's entry the map calls on arrival.
#include <gtest/gtest.h>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/scenario_list.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/map_view.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/town_program.h"

namespace {

namespace bv = ui::building_view;
namespace fs = std::filesystem;

using town_program::click;

class TownProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override { program.close(); }
    // The pointer out of the way and the window at 1280 x 800.
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, 1280, 800);
    }

    town_program::ProgramWindow program;
};

TEST_F(TownProgram, OakfordsHallAndExitThenMillbrook) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());

    // Oakford: the main hall and the tab column; Exit back to the map.
    town_program::arrive(task, "Oakford");
    settle(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Building);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-oakford.png");
    const std::size_t n = rules::town::tabs_here(*task.app().game).count;
    ASSERT_GT(n, 0u);
    const bv::TabColumn col = bv::tab_column(ui::window_layout::window(), n, ui::chrome::k());
    click(task, {col.exit.x + col.exit.w / 2, col.exit.y + col.exit.h / 2});
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    // Millbrook: its offer's question, or the village window.
    town_program::arrive(task, "Millbrook");
    const bool offer = rules::economy::village_offer(*task.app().game).has_value();
    settle(task);
    if (offer) {
        ASSERT_FALSE(task.app().dialogs.empty());
        EXPECT_TRUE(task.app().dialogs.front().offer);
    } else {
        EXPECT_EQ(task.app().screen.id(), ui::ScreenId::Building);
    }
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-millbrook.png");
}

// The barracks in the real program: from the main menu
// through New game into Oakford, its Barracks tab, and a recruit hired.
TEST_F(TownProgram, OakfordsBarracksHiresARecruit) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());

    town_program::arrive(task, "Oakford");
    settle(task);
    rules::game::Game& game = *task.app().game;
    const auto tabs = rules::town::tabs_here(game);
    std::optional<std::size_t> barracks;
    for (std::size_t i = 0; i < tabs.count; ++i)
        if (tabs.list[i] == rules::town::Tab::Barracks) barracks = i;
    ASSERT_TRUE(barracks) << "Oakford hires";
    const bv::TabColumn col =
        bv::tab_column(ui::window_layout::window(), tabs.count, ui::chrome::k());
    const gfx::Rect tab = col.tabs[*barracks];
    click(task, {tab.x + tab.w / 2, tab.y + 20});
    auto* screen = task.app().screen.get<ui::screens::Building>();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view.tab, bv::BuildingTab::Barracks);

    const auto recruits = bv::shown_recruits(game);
    std::optional<std::size_t> hire;
    for (std::size_t i = 0; i < recruits.size() && !hire; ++i)
        if (bv::can_hire(game, recruits[i])) hire = i;
    ASSERT_TRUE(hire) << "a recruit the hero can pay";
    const std::size_t squad = game.squad.size();
    const gfx::Vec2 t = bv::recruit_tiles(ui::window_layout::window(), recruits.size())[*hire];
    const float k = ui::chrome::k();
    click(task, {t.x + 44 * k, t.y + (87.563232f + 2 + 8) * k});
    EXPECT_EQ(game.squad.size(), squad + 1);
    ASSERT_TRUE(task.app().notice);
    EXPECT_NE(task.app().notice->find("joins your army."), std::string::npos);
    // The join's flight ends; the pointer rests away from the cards.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    settle(task);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-oakford-barracks.png");
}

// A question over the map is answered by its own keys only: the quick save,
// the key help and the quick load leave the village's offer up and take
// nothing; Y takes it, N declines it; the key help names those keys.
TEST_F(TownProgram, TheVillagesOfferIsAnsweredOnlyByItsOwnKeys) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    const auto at = town_program::location(game, "Millbrook");
    ASSERT_TRUE(at);
    const auto tap = [&](gfx::Key key) {
        ui_test::press_key(key);
        ASSERT_TRUE(task.frame());
        ui_test::release_key(key);
        ASSERT_TRUE(task.frame());
    };
    // The hunters' furs offered in Millbrook over its gathered tribute.
    const auto offered = [&] {
        game.offer = {{*at, rules::economy::VillageOffer::Furs}};
        game.world.locations[std::size_t(*at)].tribute_gold = 150;
        town_program::arrive(task, "Millbrook");
        settle(task);
        ASSERT_EQ(app.dialogs.size(), 1u);
        ASSERT_TRUE(app.dialogs.front().offer);
    };
    const auto furs = [&] {
        return std::count(game.pack.cells.begin(), game.pack.cells.end(),
                          rules::content::ItemId(rules::economy::FURS_ITEM));
    };
    const std::string refused(i18n::tr("Close the window first to save."));
    // The message of the frame, or the map's toast it became.
    const auto message = [&] {
        if (app.notice) return *app.notice;
        const auto& toasts = app.world_map->view.toasts;
        return toasts.empty() ? std::string() : toasts.back().text;
    };

    offered();
    ASSERT_FALSE(HasFatalFailure());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (gfx::Key key : {gfx::Key::F5, gfx::Key::F1, gfx::Key::F9, gfx::char_key('x')}) {
        tap(key);
        SCOPED_TRACE(int(key));
        ASSERT_EQ(app.dialogs.size(), 1u) << "the question stays";
        EXPECT_TRUE(app.dialogs.front().offer);
        EXPECT_TRUE(rules::economy::village_offer(game));
        EXPECT_EQ(game.world.locations[std::size_t(*at)].tribute_gold, 150);
        EXPECT_FALSE(app.help_open);
        EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        EXPECT_EQ(message(), refused) << "neither saved nor loaded";
    }
    EXPECT_FALSE(rules::save::quick_save_path(*games));

    // Y takes the furs; the hunters' answer closes by Enter.
    tap(gfx::char_key('y'));
    EXPECT_FALSE(rules::economy::village_offer(game));
    EXPECT_EQ(furs(), 1);
    EXPECT_EQ(game.world.locations[std::size_t(*at)].tribute_gold, 0);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_FALSE(app.dialogs.front().offer);
    tap(gfx::Key::Enter);
    EXPECT_TRUE(app.dialogs.empty());

    // N declines: the tribute is collected and the village's window shows.
    offered();
    ASSERT_FALSE(HasFatalFailure());
    tap(gfx::char_key('n'));
    EXPECT_FALSE(rules::economy::village_offer(game));
    EXPECT_EQ(furs(), 1);
    EXPECT_TRUE(app.dialogs.empty());
    const auto* village = app.screen.get<ui::screens::Building>();
    ASSERT_TRUE(village) << app.screen.label();
    EXPECT_TRUE(village->view.tribute_taken);

    // The key help there names the question's keys and the Options.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    tap(gfx::Key::F1);
    ASSERT_TRUE(app.help_open);
    std::vector<std::string> drawn;
    for (const auto& d : ui::text_probe::LOG.slot()) drawn.push_back(d.text);
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::text_probe::LOG.slot().clear();
    for (const char* text :
         {"Y / Enter / Space", "N / Esc", "Keys change in: Options → Other → Keys…"}) {
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
    }
    tap(gfx::Key::Escape);
    EXPECT_FALSE(app.help_open);
}

}  // namespace
