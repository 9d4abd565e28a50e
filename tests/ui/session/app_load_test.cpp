// Loading saves written by the save layer into the app: the screen for a
// pending foe and otherwise, the failure lines, the shortcut loads' lines,
// the newest save on equal stamps and the run mark carried on the same map;
// then the game ends and the custom rounds.
#include "ui/session/app_load.h"

#include <gtest/gtest.h>

#include "rules/battle/custom.h"
#include "rules/day/battle.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/load_helpers.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/games/game_ends.h"
#include "ui/shell/app/app.h"

namespace {
namespace app_load_tests {

namespace fs = std::filesystem;
using ui::Screen;
using Id = ui::ScreenId;

// Stands in for what loading and ending a game ask of the app, in the
// shell's game flow.
struct FakeHooks {
    // The names of the hooks in the order they were called, so a test can compare both order and
    // number.
    std::vector<std::string> calls;
    // Both results are moved out when their hook runs, so a test has to set them again before each
    // end that should use them.
    std::optional<Screen> summary_screen;
    std::optional<rules::game::Game> next_map;
    // The callbacks keep this object's address. It must stay in place, neither moved nor copied
    // away, for as long as the app may call them.
    void stand_in(ui::App& app) {
        auto& flow = app.table.games;
        flow.follow_settings = [this](ui::App&, rules::game::Game&) {
            calls.push_back("follow_settings");
        };
        flow.save_loaded = [this](ui::App&, const fs::path&, const rules::game::Game&) {
            calls.push_back("save_loaded");
        };
        flow.summary = [this](ui::App&, bool defeat) {
            calls.push_back(defeat ? "summary defeat" : "summary victory");
            return std::move(summary_screen);
        };
        // Leaves no entry in the calls, unlike the other hooks, so the end cases below can count
        // the summary's calls without it.
        flow.hand_over = [this](ui::App&) { return std::move(next_map); };
    }
};

// The order of the members matters: the variable takes its value from the temporary folder, so the
// folder comes first, and both are ready before the app is made. They are taken down in reverse,
// the folder last.
class AppLoad : public testing::Test {
  protected:
    AppLoad() {
        // The install is shared by the whole program, so one set by an earlier test is dropped
        // before the app gets its content.
        rules::save::clear_install();
        app.builtin = load_test::demo_content();
        // Keeps only the text of each line; the first argument is dropped.
        app.play = [this](std::string_view, std::string_view text) { plays.emplace_back(text); };
        hooks.stand_in(app);
        // The tests start from the main menu, and the custom round test relies on it to show that
        // the screen did not change.
        app.screen = Screen(ui::screens::MainMenu{});
    }

    // Takes the folder without a check, which holds only while the save variable points at the
    // temporary folder.
    fs::path games() const { return *rules::save::games_dir(); }
    // A failed write is reported with the save layer's own message and gives an empty path, so the
    // test goes on and fails again at the load.
    fs::path write(std::string_view name, const rules::game::Game& g, bool autosave = false) {
        auto path = rules::save::write(games(), autosave, name, g);
        EXPECT_TRUE(path) << (path ? "" : rules::save::message(path.error()));
        return path ? *path : fs::path();
    }

    testing_support::TempDir root;
    testing_support::EnvVar save_dir{"MORVEK_SAVE_DIR", root.path().string()};
    ui::App app;
    FakeHooks hooks;
    std::vector<std::string> plays;
};

TEST_F(AppLoad, ASaveGivesTheWorldMapOrTheBattleOfItsPendingFoe) {
    const auto calm = write("calm", load_test::demo_game());
    auto fighting = load_test::demo_game();
    // A foe set in the game is what makes this save open on the battle; the two saves are
    // otherwise made from the same demo game.
    fighting.foe = rules::game::Army{0};
    const auto battle = write("battle", fighting);

    // A leftover notice and an open dialog are planted so that the checks after the load show it
    // clears both.
    app.notice = "old";
    app.dialogs.emplace_back();
    ui::load(app, calm);
    EXPECT_FALSE(app.load_error);
    EXPECT_FALSE(app.notice);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
    ASSERT_TRUE(app.game);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.back().rfind("GAME loaded: map «demo», hero ", 0), 0u) << plays.back();
    // The whole list is compared, so the settings must be applied before the load is announced,
    // and each hook must run just once.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"follow_settings", "save_loaded"}));

    // This load replaces a game that is already running, where the first one started without any.
    ui::load(app, battle);
    EXPECT_EQ(app.screen.id(), Id::Battle);
    const auto* shown = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(shown && shown->view);
    // The expected value comes from the game as it was before writing, so the answer has to
    // survive the save and the load.
    EXPECT_EQ(shown->view->can_retreat, rules::game::can_retreat(fighting));
}

TEST_F(AppLoad, AFailedLoadKeepsTheGameAndSaysWhy) {
    app.game = load_test::demo_game();
    // An amount set by hand marks the running game; finding it afterwards proves that the failed
    // load did not replace it.
    app.game->gold = 4321;
    app.screen = Screen(ui::screens::Hero{});
    testing_support::write_file(root / "junk.mvsave", "not a save");
    ui::load(app, root / "junk.mvsave");
    ASSERT_TRUE(app.load_error);
    EXPECT_EQ(app.load_error->rfind("Cannot load: ", 0), 0u) << *app.load_error;
    EXPECT_EQ(app.load_error->back(), '.');
    EXPECT_EQ(app.game->gold, 4321);
    EXPECT_EQ(app.screen.id(), Id::Hero);

    // A save of another mod: the error's own sentence alone.
    auto other = load_test::demo_game();
    // An item number the content does not have makes the save well formed but unusable, a
    // different failure from the junk file. Its line names the save and carries no "Cannot load: "
    // in front.
    other.pack.cells = {rules::content::ItemId(9999)};
    const auto modded = write("modded", other);
    ui::load(app, modded);
    ASSERT_TRUE(app.load_error);
    EXPECT_EQ(app.load_error->rfind("The save «modded» uses units or items", 0), 0u)
        << *app.load_error;
    EXPECT_EQ(app.game->gold, 4321);
}

TEST_F(AppLoad, TheShortcutLoadsLines) {
    // With an empty folder each shortcut leaves its own line and starts no game.
    ui::quick_load(app);
    EXPECT_EQ(app.notice, "No quick save yet: F5 writes one.");
    ui::load_last_save(app);
    EXPECT_EQ(app.notice, "No save yet.");
    ui::load_latest_autosave(app);
    EXPECT_EQ(app.notice, "No autosave yet.");
    EXPECT_FALSE(app.game);

    ASSERT_TRUE(rules::save::quick_save(games(), load_test::demo_game()));
    ui::quick_load(app);
    EXPECT_EQ(app.notice, "Quick save loaded.");
    // The true makes this an autosave. It has to exist before the autosave shortcut can find
    // anything, since the quick save above does not count as one.
    write("Later", load_test::demo_game(), true);
    ui::load_latest_autosave(app);
    EXPECT_EQ(app.notice, "Latest autosave loaded.");
    ui::load_last_save(app);
    EXPECT_EQ(app.notice, "Save loaded.");

    testing_support::write_file(games() / "auto/broken.mvsave", "nothing");
    const auto now = fs::file_time_type::clock::now() + std::chrono::hours(1);
    // A time one hour ahead makes the broken file the newest autosave whatever the clock's
    // resolution, so the shortcut picks it over the good one.
    fs::last_write_time(games() / "auto/broken.mvsave", now);
    ui::load_latest_autosave(app);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->rfind("Cannot load: ", 0), 0u) << *app.notice;
    // Shortcut failures go to the notice; load_error is filled by ui::load, as in the test before.
    EXPECT_FALSE(app.load_error);
}

TEST_F(AppLoad, OnEqualStampsTheLastPathIsTheNewest) {
    const auto manual = write("one", load_test::demo_game());
    const auto autosave = write("two", load_test::demo_game(), true);
    // One stamp is given to both files, since two saves written one after the other would
    // otherwise differ by a little and the tie would not arise.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(manual, stamp);
    fs::last_write_time(autosave, stamp);
    ASSERT_LT(autosave, manual);  // ".../auto/..." before ".../manual/..."
    EXPECT_EQ(ui::last_save_path(), manual);
    // Time decides before the path: five seconds later is enough for the autosave to win, although
    // its path sorts first.
    fs::last_write_time(autosave, stamp + std::chrono::seconds(5));
    EXPECT_EQ(ui::last_save_path(), autosave);
}

TEST_F(AppLoad, TheRunMarkStaysOnTheSameMapOnly) {
    app.game = load_test::demo_game();
    auto next = load_test::demo_game();
    // Two copies of the demo game have the same origin, so the running game's mark is carried
    // over.
    EXPECT_EQ(ui::run_mark_of_same_map(app, next), rules::game::run_mark(*app.game));
    next.origin = rules::save::MapRef{"Isles", 7};
    EXPECT_FALSE(ui::run_mark_of_same_map(app, next));
    app.game->origin = rules::save::MapRef{"Isles", 7};
    EXPECT_TRUE(ui::run_mark_of_same_map(app, next));
    // The name alone is not enough: with "Isles" on both sides, 7 against 8 is another map.
    next.origin = rules::save::MapRef{"Isles", 8};
    EXPECT_FALSE(ui::run_mark_of_same_map(app, next));
    // Package maps: the stored path is no part of the map's identity.
    app.game->origin = rules::save::PackRef{"p", "1", 3, "/a", "m"};
    next.origin = rules::save::PackRef{"p", "1", 3, "/b", "m"};
    EXPECT_TRUE(ui::run_mark_of_same_map(app, next));
    // A missing origin differs from any set one, but two missing origins match, as the next check
    // shows.
    next.origin.reset();
    EXPECT_FALSE(ui::run_mark_of_same_map(app, next));
    app.game->origin.reset();
    EXPECT_TRUE(ui::run_mark_of_same_map(app, next));
    // Without a running game there is no mark to carry.
    app.game.reset();
    EXPECT_FALSE(ui::run_mark_of_same_map(app, next));
}

TEST_F(AppLoad, ABattleRestartThatCannotDecodeOnlySaysSo) {
    app.game = load_test::demo_game();
    app.screen = Screen(ui::screens::Battle{});
    // The bytes cannot be decoded, so the restart must stop before it touches the screen. The
    // failure goes to the notice, not to load_error.
    ui::restart_battle(app, {}, "garbage");
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->rfind("Cannot load: ", 0), 0u);
    EXPECT_FALSE(app.load_error);
    EXPECT_EQ(app.screen.id(), Id::Battle);
}

TEST_F(AppLoad, TheEndsWithTheSummaryOnAndOff) {
    // An end may drop the game, as half of the rows expect, so each row starts from a fresh one.
    const auto with_game = [&] { app.game = load_test::demo_game(); };
    struct Case {
        bool summary_setting, test_play, defeat;
        bool summary_opens;
        Id want;
        bool game_kept;
    };
    const Case cases[] = {
        {true, false, false, true, Id::Summary, true},
        {true, false, true, true, Id::Summary, true},
        // A summary that cannot open is skipped.
        {true, false, false, false, Id::MainMenu, false},
        {false, false, false, true, Id::MainMenu, false},
        {false, false, true, true, Id::MainMenu, false},
        // A test play never shows the summary: a victory keeps its game.
        {true, true, false, true, Id::Victory, true},
        {true, true, true, true, Id::MainMenu, false},
    };
    for (const auto& c : cases) {
        with_game();
        hooks.calls.clear();
        app.settings.chronicle_summary = c.summary_setting;
        app.test_play = c.test_play;
        // Set again for each row because the hook moves it out. An empty value plays the part of a
        // summary that cannot open.
        hooks.summary_screen =
            c.summary_opens ? std::optional<Screen>(ui::screens::Summary{}) : std::nullopt;
        const Screen next = c.defeat ? ui::defeat_end(app) : ui::victory_end(app);
        EXPECT_EQ(next.id(), c.want) << c.summary_setting << c.test_play << c.defeat;
        EXPECT_EQ(app.game.has_value(), c.game_kept) << c.summary_setting << c.test_play;
        // The hook is asked once whenever the setting is on and this is no test play, even if it
        // then gives no screen: the third row counts one call and still ends at the main menu.
        EXPECT_EQ(hooks.calls.size(), c.summary_setting && !c.test_play ? 1u : 0u);
    }
    // A campaign map hands over to the next map's world map.
    app.test_play = false;
    app.settings.chronicle_summary = false;
    with_game();
    auto next = load_test::demo_game();
    next.gold = 999;
    hooks.next_map = std::move(next);
    app.notice = "won";
    EXPECT_EQ(ui::victory_end(app).id(), Id::WorldMap);
    ASSERT_TRUE(app.game);
    // The amount of 999 tells the next map's game from the one just won, and the old notice must
    // not follow it there.
    EXPECT_EQ(app.game->gold, 999);
    EXPECT_FALSE(app.notice);
}

TEST_F(AppLoad, ACustomRoundMakesItsSetUpFirst) {
    EXPECT_FALSE(app.setup);
    // The two settings get opposite values, so a mix-up between them would show in the view below.
    app.settings.max_ai = true;
    app.settings.max_guard = false;
    const auto round = ui::custom_round(app);
    ASSERT_TRUE(app.setup);
    ASSERT_TRUE(app.setup->session);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->id(), Id::CustomBattle);
    const auto* shown = round->get<ui::screens::CustomBattle>();
    ASSERT_TRUE(shown && shown->view);
    EXPECT_TRUE(shown->view->battle.max_ai);
    EXPECT_FALSE(shown->view->battle.max_guard);
    EXPECT_TRUE(hooks.calls.empty());
    // With a side emptied no battle starts and the screen stays.
    const auto* session = app.setup->session.get();
    app.setup->session->setup.sides[1].clear();
    EXPECT_FALSE(ui::custom_round(app));
    // The round is returned and not put on the app, so the earlier successful one did not change
    // the screen either.
    EXPECT_EQ(app.screen.id(), Id::MainMenu);
    ui::open_custom(app);
    EXPECT_EQ(app.screen.id(), Id::CustomBattleSetup);
    EXPECT_EQ(app.setup->session.get(), session);  // kept between visits
}

}  // namespace app_load_tests
}  // namespace
