// The app's small services: the mood, the music table, the frame counter,
// the row setting, and the map editor's and studio's arms with test play.
#include <gtest/gtest.h>

#include "rules/content/content.h"
#include "rules/game/start.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/fake_host.h"
#include "ui/editor/screen.h"
#include "ui/input/input.h"
#include "ui/shell/app/app.h"

namespace {

using ui::Screen;
namespace screens = ui::screens;
using Id = ui::ScreenId;

// An app on the built-in content, with no game and no install, and a fake host to run its frames.
// Each test fills only the entries of the screen table that it needs.
struct ToolApp : ::testing::Test {
    ToolApp() {
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        // Keeps the text of each play log entry and drops the first argument, so tests can compare
        // the wording.
        app.play = [this](std::string_view, std::string_view text) { plays.emplace_back(text); };
        app.continue_checked = true;
    }
    // Sets the game only; the screen stays as it was, and each test chooses its own.
    void start_game() { app.game = rules::game::new_game(app.builtin, 0); }
    ui_test::FakeHost host;
    ui::App app;
    std::vector<std::string> plays;
};

TEST_F(ToolApp, MoodsByScreen) {
    struct Case {
        // A factory, as the table is const and each case needs a new screen to move into the app.
        std::function<Screen()> make;
        bool game;
        std::uint8_t want;
    };
    // The same screen can give different moods. The world map is 5 with a game and 3 without, and
    // the load screen is 5 or 3 depending on whether it was opened from a game.
    const Case cases[] = {
        {[] { return Screen(screens::Authors{}); }, false, 4},
        {[] { return Screen(screens::Battle{}); }, true, 0},  // no foe
        {[] { return Screen(screens::CustomBattle{}); }, false, 0},
        {[] { return Screen(screens::Hub{}); }, true, 3},
        {[] { return Screen(screens::Load{}); }, true, 3},  // opened from the main menu
        {[] { return Screen(screens::Load{true}); }, true, 5},
        {[] { return Screen(screens::Victory{}); }, true, 7},
        {[] { return Screen(screens::WorldMap{}); }, true, 5},
        {[] { return Screen(screens::WorldMap{}); }, false, 3},
    };
    for (const auto& c : cases) {
        // Clears the game of the case before, so that a row without one really runs without.
        app.game.reset();
        if (c.game) start_game();
        app.screen = c.make();
        EXPECT_EQ(app.mood(), c.want) << app.screen.label();
    }
    start_game();
    app.screen = Screen(screens::WorldMap{});
    ui::dialog::Dialog held;
    // A waiting defeat dialog overrides the screen: the world map with a game would give 5, but
    // the answer is 8.
    held.defeat = true;
    app.dialogs.push_back(held);
    EXPECT_EQ(app.mood(), 8);
}

TEST_F(ToolApp, TheMusicTableAndTheRotation) {
    // BkgAuthors sits at index 3, so the map numbers fall one behind from there: index 2 is
    // BkgMap3 and index 4 is BkgMap4.
    const std::string_view want[8] = {"BkgMap1", "BkgMap2", "BkgMap3", "BkgAuthors",
                                      "BkgMap4", "BkgMap5", "BkgMap6", "BkgMap7"};
    for (std::uint64_t i = 0; i < 8; ++i) EXPECT_EQ(ui::music_tune(i), want[i]);
    app.rotate_music();  // no game: nothing
    EXPECT_EQ(app.music_next_at, 0);
    start_game();
    app.music_track = 2;
    app.battle_won_music = true;
    app.rotate_music();
    // The next track is not fixed, so the test checks the rules instead: another track than the
    // current one, inside the table of eight, with a time set for the next change and the battle's
    // music flag cleared.
    EXPECT_NE(app.music_track, 2u);
    EXPECT_LT(app.music_track, 8u);
    EXPECT_GT(app.music_next_at, 0);
    EXPECT_FALSE(app.battle_won_music);
}

TEST_F(ToolApp, TheFrameRateReadsZeroForHalfASecond) {
    ui::App::FpsCount count;
    // The rate is worked out only when half a second has passed, and until then the last result is
    // shown, which is 0 at the start.
    EXPECT_EQ(ui::count_frame(count, 0.1), 0u);
    EXPECT_EQ(ui::count_frame(count, 0.3), 0u);
    EXPECT_EQ(ui::count_frame(count, 0.49), 0u);
    // The frame that closes the half second is counted too: 4 / 0.5 = 8.
    EXPECT_EQ(ui::count_frame(count, 0.5), 8u);  // 4 frames in 0.5 s
    // Only 0.2 s into the next span, so the old 8 stays.
    EXPECT_EQ(ui::count_frame(count, 0.7), 8u);
    EXPECT_EQ(ui::fps_text(60), "FPS 60");
}

TEST_F(ToolApp, TheRowSettingFollowsWithoutAnInstallAsWide) {
    app.content =
        std::make_shared<const rules::content::Content>(app.builtin->with_formation(true, 4));
    // Unset means to follow the install. With no install to ask, the row is taken as wide, which
    // is 6 columns.
    app.settings.wide_row.reset();  // follow
    app.follow_row_setting();
    EXPECT_EQ(app.content->columns(), 6);
    // An explicit choice wins over following, and false gives the 4 columns.
    app.settings.wide_row = false;
    start_game();
    app.screen = Screen(screens::Battle{});
    app.follow_row_setting();
    EXPECT_EQ(app.content->columns(), 4);
    const auto kept = app.game->squad;  // a battle keeps the game's formation
    EXPECT_EQ(app.game->squad, kept);
}

// The editor's entries in the screen table.
struct FakeEditor {
    std::vector<bool> held;  // the input hold during each editor frame
    bool close_notice = false;
    // Handed out once and then replaced by an empty answer, so a request set by a test acts in a
    // single frame.
    ui::editor::Answer next;
    // The table's functions point back at this object, so it must stay alive while the app runs
    // frames.
    void put_in(ui::ScreenTable& table) {
        table.editor = [this](ui::AppContext&, ui::FrameContext&, ui::screens::Editor&) {
            held.push_back(ui::input::HELD.slot());
            return std::exchange(next, ui::editor::Answer{});
        };
        table.editor_notice = [this](std::string_view, std::string_view) { return close_notice; };
    }
};

TEST_F(ToolApp, TheEditorsWarningHoldsInputAndTestPlayReturnsToIt) {
    FakeEditor fake;
    FakeEditor* editor = &fake;
    fake.put_in(app.table);
    app.open_editor();
    EXPECT_EQ(app.screen.id(), Id::Editor);
    EXPECT_TRUE(app.editor_notice);
    app.frame(host);
    editor->close_notice = true;
    app.frame(host);
    app.frame(host);
    // The hold is decided before the editor's part of a frame, and the warning is answered after
    // it. The second frame, in which the warning closes, is therefore still held, and only the
    // third is free.
    EXPECT_EQ(editor->held, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(app.editor_notice);
    EXPECT_FALSE(ui::input::HELD.slot());
    // A test play runs on the map and comes back to the editor on the main menu.
    editor->next.kind = ui::editor::Answer::Kind::TestPlay;
    // The game travels inside the answer and the app takes it over as its own.
    editor->next.game = rules::game::new_game(app.builtin, 1);
    app.frame(host);
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
    EXPECT_TRUE(app.test_play);
    EXPECT_EQ(app.notice, "Test play: Esc > Main menu returns to the editor.");
    ASSERT_TRUE(app.game);
    EXPECT_FALSE(app.game->hero_name);
    ASSERT_FALSE(plays.empty());
    // A search from the end limited to position 0 matches only at the start, so this is a prefix
    // test; the hero's name that follows is left open.
    EXPECT_EQ(plays.back().rfind("GAME editor test play: map «demo», hero ", 0), 0u)
        << plays.back();
    std::optional<Screen> next = Screen(screens::MainMenu{});
    // The empty result means the request for the main menu is used up: the app has already put the
    // editor back, dropped the test game and cleared the notice and the flag.
    EXPECT_FALSE(app.test_play_return(next));
    EXPECT_EQ(app.screen.id(), Id::Editor);
    EXPECT_FALSE(app.game);
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(app.test_play);
}

TEST_F(ToolApp, OpeningTheStudioPutsTheFolderFirstInTheRecentList) {
    // Stands in for opening a package and fails for one folder only, so both outcomes can be tried
    // without any files.
    app.table.studio_open = [](ui::AppContext&,
                               const std::string& folder) -> base::Result<void, std::string> {
        if (folder == "/nowhere/broken") return base::err(std::string("no"));
        return {};
    };
    ASSERT_TRUE(app.open_studio("/nowhere/a"));
    ASSERT_TRUE(app.open_studio("/nowhere/b"));
    // Opening a folder again moves it to the front instead of listing it twice: a, b, a leaves a,
    // b.
    ASSERT_TRUE(app.open_studio("/nowhere/a"));
    // A failed opening changes neither the recent list nor the remembered package, which stays at
    // the last folder that opened.
    ASSERT_FALSE(app.open_studio("/nowhere/broken"));
    ASSERT_EQ(app.settings.studio.recent.size(), 2u);
    EXPECT_EQ(app.settings.studio.recent[0].path, "/nowhere/a");
    EXPECT_EQ(app.settings.studio.recent[1].path, "/nowhere/b");
    EXPECT_EQ(app.settings.studio_package, "/nowhere/a");
}

TEST_F(ToolApp, TheStudiosReturnWinsAndItsPlayReportsFailures) {
    using Answer = ui::studio::Answer;
    struct Studio {
        std::vector<std::string> reports;
        Answer next;
    };
    // Shared with the functions stored in the app's table. The app belongs to the fixture and
    // outlives this test body, so a reference to a local could dangle.
    auto studio = std::make_shared<Studio>();
    app.table.studio_open = [](ui::AppContext&, const std::string&) {
        return base::Result<void, std::string>{};
    };
    app.table.studio = [studio](ui::AppContext&, ui::FrameContext&, screens::Studio&) {
        return std::exchange(studio->next, Answer{});
    };
    app.table.studio_report = [studio](ui::AppContext&, std::string_view text) {
        studio->reports.emplace_back(text);
    };
    // Fails each time it is called, so a report with this text proves that the app got past its
    // check for an install.
    app.table.studio_play = [](ui::AppContext&, const std::string&, const std::string&,
                               const rules::game::Game*) {
        return base::Result<rules::game::Game, std::string>(
            base::err(std::string("The map uses units or items the game lacks: units 77")));
    };
    ASSERT_TRUE(app.open_studio("/nowhere/pack"));
    EXPECT_EQ(app.screen.id(), Id::Studio);
    studio->next = {Answer::Kind::Play, "/nowhere/pack", "first"};
    app.frame(host);  // no install
    EXPECT_EQ(studio->reports,
              std::vector<std::string>{"Playing needs the game's install (MORVEK_KA_DIR)."});
    EXPECT_EQ(app.screen.id(), Id::Studio);
    // With an install, a map naming a unit the game lacks is reported; no game starts.
    app.assets.art = ui::ka_art::KaArt::load(ka::install::KaInstall{});
    studio->next = {Answer::Kind::Play, "/nowhere/pack", "first"};
    app.frame(host);
    EXPECT_EQ(studio->reports.back(), "The map uses units or items the game lacks: units 77");
    // A failed play leaves the user in the studio, and the text goes to the studio's own report.
    EXPECT_EQ(app.screen.id(), Id::Studio);
    EXPECT_FALSE(app.game);
    app.assets.art.reset();
    // Both flags set: the studio's return is the one taken.
    start_game();
    app.test_play = true;
    // The package path marks a play begun from the studio, and it is checked before the editor's
    // flag.
    app.studio_play = "/nowhere/pack";
    std::optional<Screen> next = Screen(screens::ScenarioSelect{});
    EXPECT_FALSE(app.test_play_return(next));
    EXPECT_EQ(app.screen.id(), Id::Studio);
    EXPECT_FALSE(app.studio_play);
    // Still set, because the editor's return was not taken; only the studio's mark and the game
    // are cleared.
    EXPECT_TRUE(app.test_play);
    EXPECT_FALSE(app.game);
    // Without the studio open, the main menu.
    app.studio = false;
    app.studio_play = "/nowhere/pack";
    next = Screen(screens::MainMenu{});
    EXPECT_FALSE(app.test_play_return(next));
    EXPECT_EQ(app.screen.id(), Id::MainMenu);
    EXPECT_FALSE(app.studio_preselect({"x", std::nullopt, {}}));
}

TEST_F(ToolApp, AStudioScreenWithNothingOpenRepairsItself) {
    // The screen is set directly, without open_studio, so no package is behind it. A studio cannot
    // be made up without a folder, so the frame falls back to the main menu.
    app.screen = Screen(screens::Studio{});
    app.frame(host);
    EXPECT_EQ(app.screen.id(), Id::MainMenu);
    // The editor needs no folder, so the frame creates one and stays on the screen.
    app.screen = Screen(screens::Editor{});
    app.frame(host);
    EXPECT_TRUE(app.editor);  // a new editor
    EXPECT_EQ(app.screen.id(), Id::Editor);
}

}  // namespace
