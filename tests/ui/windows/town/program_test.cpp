// The building window in the real program: the app's task with the
// program's seams in an offscreen window of 1280 x 800, a demo game started
// from the main menu by clicks. Most tests put the hero in the building and
// open the window through the town seam's entry the map calls on arrival;
// one walks him into Millbrook; a hire's notice is followed into the hero
// window by the game bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "rules/game/routes.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/engine.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/game_bar.h"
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
#include "ui/windows/hero/hero_window.h"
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
    // A key pressed in one frame and let go in the next.
    static void tap(ui::Task& task, gfx::Key key) {
        ui_test::press_key(key);
        ASSERT_TRUE(task.frame());
        ui_test::release_key(key);
        ASSERT_TRUE(task.frame());
    }
    // The message of the frame, or the map's toast it became.
    static std::string message(const ui::App& app) {
        if (app.notice) return *app.notice;
        const auto& toasts = app.world_map->view.toasts;
        return toasts.empty() ? std::string() : toasts.back().text;
    }
    static bool report_up(const ui::App& app) {
        return !app.dialogs.empty() && app.dialogs.front().report;
    }
    static std::uint64_t day(const rules::game::Game& game) {
        return rules::clock::whole_minutes(game.clock.minutes) / 1440;
    }
    // The texts each of the next `frames` frames draws.
    static std::vector<std::vector<std::string>> drawn_in(ui::Task& task, int frames) {
        std::vector<std::vector<std::string>> out;
        ui::text_probe::detail::FORCE_ON.slot() = true;
        for (int i = 0; i < frames; ++i) {
            if (!task.frame()) break;
            auto& texts = out.emplace_back();
            for (const auto& d : ui::text_probe::LOG.slot()) texts.push_back(d.text);
        }
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        return out;
    }
    // The frames of `drawn` that draw `text`, and of those that draw a text
    // beginning with `start`.
    static int frames_with(const std::vector<std::vector<std::string>>& drawn,
                           std::string_view text) {
        return int(std::count_if(drawn.begin(), drawn.end(), [&](const auto& texts) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        }));
    }
    static int frames_beginning(const std::vector<std::vector<std::string>>& drawn,
                                std::string_view start) {
        return int(std::count_if(drawn.begin(), drawn.end(), [&](const auto& texts) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return t.starts_with(start); });
        }));
    }

    // The Barracks tab of the building the hero is in, and the first recruit
    // he can pay hired.
    static void hire(ui::Task& task) {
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
        std::optional<std::size_t> pick;
        for (std::size_t i = 0; i < recruits.size() && !pick; ++i)
            if (bv::can_hire(game, recruits[i])) pick = i;
        ASSERT_TRUE(pick) << "a recruit the hero can pay";
        const std::size_t squad = game.squad.size();
        const gfx::Vec2 t = bv::recruit_tiles(ui::window_layout::window(), recruits.size())[*pick];
        const float k = ui::chrome::k();
        click(task, {t.x + 44 * k, t.y + (87.563232f + 2 + 8) * k});
        EXPECT_EQ(game.squad.size(), squad + 1);
        ASSERT_TRUE(task.app().notice);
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
    hire(task);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(task.app().notice->find("joins your army."), std::string::npos);
    // The join's flight ends; the pointer rests away from the cards.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    settle(task);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/windows/program-oakford-barracks.png");
}

// The notice under the building window after a hire is seen whole at every
// text size and window size: 6 below the window where nothing clips it
// there; where the window is panned and drawing is cut at the game bar,
// raised until its box clears the bar.
struct NoticeCase {
    int w, h;
    float text_size;
    bool under_window;  // nothing clips it 6 below the window
};

class HireNotice : public TownProgram, public testing::WithParamInterface<NoticeCase> {
  protected:
    void TearDown() override {
        ui::display::TEXT_SIZE.store(1.0f);
        TownProgram::TearDown();
    }
    // A demo game at the case's text size, the hero in Oakford at the case's
    // window size with the pointer away, and a recruit hired: the hire's notice.
    void hired(ui::Task& task, std::string& notice) {
        const NoticeCase& c = GetParam();
        town_program::start_demo(task, 1280, click);
        ASSERT_FALSE(HasFatalFailure());
        ui::App& app = task.app();
        app.settings.text_size = c.text_size;
        if (app.audio) app.audio->settings.text_size = c.text_size;
        town_program::arrive(task, "Oakford");
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, c.w, c.h);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(ui::display::TEXT_SIZE.load(), c.text_size);
        hire(task);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(app.notice) << "the hire's notice";
        notice = *app.notice;
    }
};

TEST_P(HireNotice, IsSeenWholeAboveTheBar) {
    const NoticeCase& c = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    std::string notice;
    ASSERT_NO_FATAL_FAILURE(hired(task, notice));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    town_program::NoticeBox box;
    town_program::drawn_notice(
        task, notice, c.w, c.h,
        "hire_notice_" + std::to_string(c.w) + "_" + std::to_string(int(c.text_size * 100)), box);
    ASSERT_FALSE(HasFatalFailure());
    const std::int32_t top = box.top;
    EXPECT_EQ(box.bottom - top, 30) << "the whole box is seen";
    const gfx::Rect w = ui::window_layout::window();
    if (c.under_window) {
        // Drawn over the bar's top edge, as it always was.
        EXPECT_EQ(float(top), w.y + w.h + 6) << "6 below the window";
    } else {
        EXPECT_LE(float(box.bottom), box.bar.y) << "above the bar's top";
    }
    EXPECT_GE(float(top), w.y + w.h - 30) << "by the window's foot";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HireNotice,
                         testing::Values(NoticeCase{1024, 768, 1.25f, false},
                                         NoticeCase{1024, 768, 1.5f, false},
                                         NoticeCase{1280, 800, 1.0f, true}),
                         [](const testing::TestParamInfo<NoticeCase>& p) {
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h) +
                                    "_text" + std::to_string(int(p.param.text_size * 100));
                         });

// The hire's notice carried into the hero window by the bar's Hero button
// is seen whole above the game bar: 6 below the window where that clears
// the bar, else raised until its foot meets the bar's top.
using HeroNotice = HireNotice;

TEST_P(HeroNotice, IsSeenWholeAboveTheBar) {
    const NoticeCase& c = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    std::string notice;
    ASSERT_NO_FATAL_FAILURE(hired(task, notice));
    ui::App& app = task.app();
    const gfx::Rect hero = ui::game_bar::current_layout().slots[4];
    click(task, {hero.x + hero.w / 2, hero.y + hero.h / 2});
    ASSERT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
    ASSERT_EQ(app.notice, std::optional<std::string>(notice));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    town_program::NoticeBox box;
    town_program::drawn_notice(
        task, notice, c.w, c.h,
        "hero_notice_" + std::to_string(c.w) + "_" + std::to_string(int(c.text_size * 100)), box);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(box.bottom - box.top, 30) << "the whole box is seen";
    EXPECT_LE(float(box.bottom), box.bar.y) << "above the bar's top";
    const gfx::Rect w = ui::items_view::hero_layout().window;
    if (c.under_window) {
        EXPECT_EQ(float(box.top), w.y + w.h + 6) << "6 below the window";
    } else {
        EXPECT_EQ(float(box.bottom), box.bar.y) << "raised to the bar";
        EXPECT_LT(float(box.top), w.y + w.h + 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeroNotice,
                         testing::Values(NoticeCase{1024, 768, 1.5f, false},
                                         NoticeCase{1280, 800, 1.0f, false}),
                         [](const testing::TestParamInfo<NoticeCase>& p) {
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h) +
                                    "_text" + std::to_string(int(p.param.text_size * 100));
                         });

// A question over the map is answered by its own keys only: the quick save,
// the key help and the quick load leave the village's offer up and take
// nothing; Y takes it, N declines it; the key help in a building names
// those keys.
TEST_F(TownProgram, TheVillagesOfferIsAnsweredOnlyByItsOwnKeys) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    const auto at = town_program::location(game, "Millbrook");
    ASSERT_TRUE(at);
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

    offered();
    ASSERT_FALSE(HasFatalFailure());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (gfx::Key key : {gfx::Key::F5, gfx::Key::F1, gfx::Key::F9, gfx::char_key('x')}) {
        tap(task, key);
        SCOPED_TRACE(int(key));
        ASSERT_EQ(app.dialogs.size(), 1u) << "the question stays";
        EXPECT_TRUE(app.dialogs.front().offer);
        EXPECT_TRUE(rules::economy::village_offer(game));
        EXPECT_EQ(game.world.locations[std::size_t(*at)].tribute_gold, 150);
        EXPECT_FALSE(app.help_open);
        EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        EXPECT_EQ(message(app), refused) << "neither saved nor loaded";
    }
    EXPECT_FALSE(rules::save::quick_save_path(*games));

    // Y takes the furs; the hunters' answer closes by Enter.
    tap(task, gfx::char_key('y'));
    EXPECT_FALSE(rules::economy::village_offer(game));
    EXPECT_EQ(furs(), 1);
    EXPECT_EQ(game.world.locations[std::size_t(*at)].tribute_gold, 0);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_FALSE(app.dialogs.front().offer);
    tap(task, gfx::Key::Enter);
    EXPECT_TRUE(app.dialogs.empty());

    // N declines: the tribute is collected and the village's window shows.
    offered();
    ASSERT_FALSE(HasFatalFailure());
    tap(task, gfx::char_key('n'));
    EXPECT_FALSE(rules::economy::village_offer(game));
    EXPECT_EQ(furs(), 1);
    EXPECT_TRUE(app.dialogs.empty());
    const auto* village = app.screen.get<ui::screens::Building>();
    ASSERT_TRUE(village) << app.screen.label();
    EXPECT_TRUE(village->view.tribute_taken);
    tap(task, gfx::Key::Enter);
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.screen.label();

    // The key help in a building names the question's keys and the Options
    // (the village's window, a message, takes no F1).
    town_program::arrive(task, "Oakford");
    settle(task);
    ui::text_probe::detail::FORCE_ON.slot() = true;
    tap(task, gfx::Key::F1);
    ASSERT_TRUE(app.help_open);
    std::vector<std::string> drawn;
    for (const auto& d : ui::text_probe::LOG.slot()) drawn.push_back(d.text);
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::text_probe::LOG.slot().clear();
    for (const char* text :
         {"Y / Enter / Space", "N / Esc", "Keys change in: Options → Other → Keys…"}) {
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
    }
    tap(task, gfx::Key::Escape);
    EXPECT_FALSE(app.help_open);
}

// A message over the map closes on its own keys only. The village's window
// and the daily report stay up under the quick save (refused, nothing
// written), the key help, the quick load, the music (left as it was) and a
// key bound to nothing; Enter, Space and Escape close them and do nothing
// else: no game menu, no help.
TEST_F(TownProgram, AMessageClosesOnlyOnItsOwnKeys) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const std::string refused(i18n::tr("Close the window first to save."));

    const auto village_up = [&] { return app.screen.is<ui::screens::Building>(); };
    // Millbrook with no offer waiting: its tribute in the small window.
    const auto village = [&] {
        town_program::arrive(task, "Millbrook");
        game.offer.reset();
        settle(task);
    };
    // The noon's report, from waits of four hours on the map.
    const auto report = [&] {
        for (int i = 0; i < 20000 && !report_up(app); ++i) {
            if (game.wait_ticks == 0) {
                tap(task, gfx::char_key('4'));
            } else {
                ASSERT_TRUE(task.frame());
            }
        }
    };
    struct Message {
        const char* name;
        std::function<void()> open;
        std::function<bool()> up;
    };
    const Message messages[] = {{"the village's window", village, village_up},
                                {"the daily report", report, [&] { return report_up(app); }}};
    for (const Message& m : messages) {
        SCOPED_TRACE(m.name);
        m.open();
        ASSERT_TRUE(m.up());
        for (gfx::Key key :
             {gfx::Key::F5, gfx::Key::F1, gfx::Key::F9, gfx::char_key('n'), gfx::char_key('x')}) {
            SCOPED_TRACE(int(key));
            app.notice.reset();
            const bool muted = app.settings.music_muted;
            tap(task, key);
            EXPECT_TRUE(m.up()) << "the message stays";
            EXPECT_FALSE(app.help_open);
            EXPECT_EQ(app.settings.music_muted, muted);
            if (key == gfx::Key::F5) {
                // Said on the screen over the next half second.
                const auto drawn = drawn_in(task, 30);
                EXPECT_EQ(frames_with(drawn, refused), 30);
            }
            EXPECT_FALSE(rules::save::quick_save_path(*games)) << "no quick save";
        }
        for (gfx::Key key : {gfx::Key::Enter, gfx::Key::Space, gfx::Key::Escape}) {
            SCOPED_TRACE(int(key));
            if (!m.up()) m.open();
            ASSERT_TRUE(m.up());
            tap(task, key);
            ASSERT_TRUE(task.frame());
            EXPECT_FALSE(m.up()) << "closed";
            EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.screen.label();
            EXPECT_FALSE(app.help_open);
        }
    }
}

// Millbrook entered by walking: its window shows the tribute in its own
// figures and draws no line of it besides, though the arrival left the
// tribute's message in the slot; F5 then says on the window that it must
// close first, and writes no save.
TEST_F(TownProgram, MillbrookEnteredShowsItsTributeOnceAndTheRefusedSave) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto at = town_program::location(game, "Millbrook");
    ASSERT_TRUE(at);
    const auto& place = game.world.locations[std::size_t(*at)];
    ASSERT_TRUE(rules::game::set_destination(game, {place.tile.first, place.tile.second}));
    for (int i = 0; i < 3000 && !app.screen.is<ui::screens::Building>(); ++i)
        ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.screen.is<ui::screens::Building>()) << app.screen.label();
    ASSERT_TRUE(bv::village_window_up(game)) << "no offer: the village's window";
    const auto* village = app.screen.get<ui::screens::Building>();
    ASSERT_GT(village->view.tribute_gold + village->view.tribute_mana, 0) << "a tribute paid";
    const std::string pays = "The village pays";
    ASSERT_TRUE(app.notice) << "the arrival's message";
    EXPECT_TRUE(app.notice->starts_with(pays)) << *app.notice;

    settle(task);
    const auto entered = drawn_in(task, 30);
    EXPECT_EQ(frames_beginning(entered, pays), 0) << "the tribute shows in the window's figures";
    EXPECT_EQ(frames_beginning(entered, "Money + "), 30);

    const std::string refused(i18n::tr("Close the window first to save."));
    tap(task, gfx::Key::F5);
    const auto after = drawn_in(task, 30);
    EXPECT_EQ(frames_with(after, refused), 30);
    EXPECT_EQ(frames_beginning(after, pays), 0);
    EXPECT_TRUE(app.screen.is<ui::screens::Building>());
    EXPECT_FALSE(rules::save::quick_save_path(*games)) << "no quick save";
}

// F5 ends an endless wait (F4) though the day's report is up over it, and
// says nothing of saving; the report then closes on its own key and no
// further day passes.
TEST_F(TownProgram, F5EndsAnEndlessWaitUnderItsReport) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);

    tap(task, gfx::Key::F4);
    ASSERT_TRUE(game.endless_wait);
    for (int i = 0; i < 20000 && !report_up(app); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(report_up(app));
    ASSERT_TRUE(game.endless_wait && game.wait_ticks > 0) << "the wait goes on under the report";

    app.notice.reset();
    tap(task, gfx::Key::F5);
    EXPECT_FALSE(game.endless_wait);
    EXPECT_TRUE(report_up(app)) << "the report waits for its own keys";
    EXPECT_NE(message(app), i18n::tr("Close the window first to save."));
    EXPECT_FALSE(rules::save::quick_save_path(*games));

    const std::uint64_t today = day(game);
    tap(task, gfx::Key::Enter);
    EXPECT_FALSE(report_up(app));
    for (int i = 0; i < 1200; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(day(game), today);
    EXPECT_EQ(game.wait_ticks, 0u);
    EXPECT_TRUE(app.dialogs.empty());
}

}  // namespace
