// The keys the app's frame handles on every screen: music, the key help,
// the next language and the quick keys, each under the rules that keep
// them from acting while the keyboard belongs to something else.
#include "ui/shell/app/hotkeys_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/content/content.h"
#include "rules/day/wait.h"
#include "rules/game/start.h"
#include "support/support.h"
#include "ui/core/fake_host.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/help_overlay.h"
#include "ui/games/summary.h"
#include "ui/input/focus.h"
#include "ui/input/hotkeys.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"

namespace {

using ui::Screen;
namespace screens = ui::screens;
using ui::keymap::Action;

struct KeyCounts {
    int saves = 0;
    int loads = 0;
    int autosaves = 0;
    int languages = 0;
};
KeyCounts* KEY_COUNTS = nullptr;

// Stands in for the world map's frame.
struct KeysMap {
    std::function<std::optional<Screen>()> answer;
    ui::map_screen::Answer frame() { return {answer ? answer() : std::nullopt}; }
};

class FrameKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // The open help overlay draws into a window.
        ASSERT_TRUE(gfx_test::open_test_window(960, 720));
    }
    void TearDown() override { gfx::close_window(); }
    FrameKeys() {
        KEY_COUNTS = &counts;
        ui::keymap::reset();
        ui::frame_state::SCREEN.slot() = {960, 720, 1};
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        app.table.world_map = [this](ui::AppContext&, ui::FrameContext&, screens::WorldMap&) {
            return keys_map.frame();
        };
        app.menu.cycle_language = [] { KEY_COUNTS->languages += 1; };
        app.table.games.quick_save = [](ui::App&) { KEY_COUNTS->saves += 1; };
        app.table.games.quick_load = [](ui::App&) { KEY_COUNTS->loads += 1; };
        app.table.games.load_latest_autosave = [](ui::App&) { KEY_COUNTS->autosaves += 1; };
    }
    ~FrameKeys() override {
        ui::main_menu::reset_options_state();
        ui::keymap::reset();
        ui::keymap::LISTENING.slot().reset();
        ui::widgets::SWALLOWED.slot() = false;
        ui::hotkeys::KEYS_ASKED.slot() = false;
        ui::frame_state::SCREEN.slot() = {};
        gfx::input_mut() = {};
        KEY_COUNTS = nullptr;
    }

    void start_game() { app.game = rules::game::new_game(app.builtin, 0); }
    // One frame with these keys pressed in it.
    void frame(std::initializer_list<gfx::Key> keys = {}) {
        gfx::Input& in = gfx::input_mut();
        in.begin_frame();
        in.pressed.assign(keys.begin(), keys.end());
        in.held.assign(keys.begin(), keys.end());
        app.frame(host);
        in.begin_frame();
        in.held.clear();
    }

    // Its own saves: a session an earlier test left would ask "Continue the
    // game?" and take the keys.
    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir.path() / "saves").string()};
    KeyCounts counts;
    ui_test::FakeHost host;
    ui::App app;
    KeysMap keys_map;
    KeysMap* map = &keys_map;
};

TEST_F(FrameKeys, F5StopsAnEndlessWaitInsteadOfSaving) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    rules::game::begin_endless_wait(*app.game);
    ASSERT_TRUE(ui::hotkeys::context_of(app).endless_wait);
    frame({gfx::Key::F5});
    EXPECT_EQ(counts.saves, 0) << "F5 during an endless wait is no quick save";
    rules::game::end_endless_wait(*app.game);
    frame({gfx::Key::F5});
    EXPECT_EQ(counts.saves, 1);
}

TEST_F(FrameKeys, HelpOpensOnlyWhereTheKeyboardIsFree) {
    start_game();
    app.screen = Screen(screens::Save{});
    frame({gfx::Key::F1});
    EXPECT_FALSE(app.help_open) << "the save screen's name field has the keys";

    // One key for Help, Language and QuickSave: the press opens the help only.
    ui::keymap::load({{"Language", "F1"}, {"QuickSave", "F1"}});
    app.screen = Screen(screens::WorldMap{});
    frame();  // the frame that leaves the save screen
    frame({gfx::Key::F1});
    EXPECT_TRUE(app.help_open);
    EXPECT_EQ(counts.languages, 0);
    EXPECT_EQ(counts.saves, 0);
    // While it is open no other global key acts; F1 closes it again.
    frame({gfx::Key::F9});
    EXPECT_TRUE(app.help_open);
    EXPECT_EQ(counts.loads, 0);
    frame({gfx::Key::F1});
    EXPECT_FALSE(app.help_open);
    EXPECT_EQ(counts.languages, 0);
}

TEST_F(FrameKeys, QuickKeysInOrderAndUnderTheRule) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    frame({gfx::Key::F2});
    EXPECT_EQ(counts.languages, 1);
    frame({gfx::Key::F9});
    EXPECT_EQ(counts.loads, 1);
    frame({gfx::Key::F10});
    EXPECT_EQ(counts.autosaves, 1);

    // A screen that answered a change this frame keeps the quick keys off.
    map->answer = [] { return Screen(screens::Hero{}); };
    frame({gfx::Key::F5});
    EXPECT_EQ(counts.saves, 0);
    map->answer = nullptr;

    // So does a key binding waiting for its key.
    app.screen = Screen(screens::WorldMap{});
    ui::keymap::LISTENING.slot() = Action::Journal;
    frame({gfx::Key::F5});
    ui::keymap::LISTENING.slot().reset();
    EXPECT_EQ(counts.saves, 0);
    frame({gfx::Key::F5});
    EXPECT_EQ(counts.saves, 1);

    // No game: the quick save is refused, the quick load still acts.
    app.game.reset();
    app.screen = Screen(screens::MainMenu{});
    frame({gfx::Key::F5});
    frame({gfx::Key::F9});
    EXPECT_EQ(counts.saves, 1);
    EXPECT_EQ(counts.loads, 2);
}

// The save window's Quick save button: the quick save key's rule, but
// wherever the game is and though the name field has the keys.
TEST_F(FrameKeys, TheSaveWindowMayQuickSaveWhileTheGameMay) {
    std::optional<bool> allowed;
    app.table.save = [&](ui::AppContext&, ui::FrameContext& ctx, screens::Save&) {
        allowed = ctx.quick_save_allowed;
        return std::optional<Screen>{};
    };
    const auto on_save = [&] {
        allowed.reset();
        app.screen = Screen(screens::Save{});
        frame({gfx::char_key('q')});
        return allowed.value_or(false);
    };
    EXPECT_FALSE(on_save()) << "no game";
    start_game();
    EXPECT_TRUE(on_save());
    app.game->foe = rules::game::Garrison{0};
    EXPECT_FALSE(on_save()) << "a foe met";
    app.game->foe.reset();
    rules::game::begin_endless_wait(*app.game);
    EXPECT_FALSE(on_save()) << "an endless wait";
    rules::game::end_endless_wait(*app.game);
    EXPECT_TRUE(on_save());
    // Ended as the tests after it expect: no game, on the main menu.
    app.game.reset();
    app.screen = Screen(screens::MainMenu{});
    frame();
}

TEST_F(FrameKeys, MusicKey) {
    app.screen = Screen(screens::MainMenu{});
    frame({gfx::char_key('n')});
    EXPECT_TRUE(app.settings.music_muted);
    frame({gfx::char_key('n')});
    EXPECT_FALSE(app.settings.music_muted);
    ui::keymap::LISTENING.slot() = Action::Music;
    frame({gfx::char_key('n')});
    EXPECT_FALSE(app.settings.music_muted) << "nothing while a key binding waits";
    ui::keymap::LISTENING.slot().reset();
    app.screen = Screen(screens::ClassSelect{});
    frame({gfx::char_key('n')});
    EXPECT_FALSE(app.settings.music_muted) << "the hero's name field has the keys";
}

TEST_F(FrameKeys, KeysPageAskedFromTheHelp) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    app.help_open = true;
    ui::hotkeys::KEYS_ASKED.slot() = true;  // as "Change the keys…" leaves it
    frame({gfx::Key::Escape});
    EXPECT_FALSE(app.help_open);
    EXPECT_FALSE(ui::hotkeys::KEYS_ASKED.slot());
    EXPECT_TRUE(ui::main_menu::KEYS_OPEN.slot()) << "the options open on their keys page";
    EXPECT_TRUE(ui::main_menu::KEYS_FROM_HELP.slot());
    EXPECT_EQ(app.screen.id(), ui::ScreenId::Settings);
}

TEST_F(FrameKeys, TheSettingsKeepOnlyChangedBindings) {
    app.settings.keys = {{"Journal", "J"}};
    frame();
    EXPECT_TRUE(app.settings.keys.empty()) << "all keys at their defaults store nothing";
    {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*map, Action::Minimap, 'J');
    }
    frame();
    const ui::keymap::Pairs want = {{"Minimap", "J"}, {"Journal", "M"}};
    EXPECT_EQ(app.settings.keys, want);
}

TEST_F(FrameKeys, PlacesOfTheScreens) {
    using P = ui::hotkeys::HelpPlace;
    const std::pair<Screen, P> cases[] = {
        {Screen(screens::MainMenu{}), P::Title},
        {Screen(screens::Hub{}), P::Title},
        {Screen(screens::ClassSelect{}), P::HeroChoice},
        {Screen(screens::Army{}), P::HeroArmy},
        {Screen(screens::CustomBattle{}), P::Battle},
        {Screen(screens::Settings{}), P::GameMenu},
        {Screen(screens::Victory{}), P::GameEnd},
        {Screen(screens::Studio{}), P::MapEditor},
        {Screen(screens::Watch{}), P::Watch},
        {Screen(screens::CustomBattleSetup{}), P::CustomBattle},
    };
    for (const auto& [screen, place] : cases)
        EXPECT_EQ(ui::hotkeys::place_of(screen), place) << screen.label();
    // The summary is the game's end when its view leads to one.
    const auto summary = [](ui::summary::After after) {
        auto view = std::make_shared<ui::summary::View>();
        view->after = after;
        return Screen(screens::Summary{view});
    };
    EXPECT_EQ(ui::hotkeys::place_of(Screen(screens::Summary{})), P::Hero);
    EXPECT_EQ(ui::hotkeys::place_of(summary(screens::Hero{})), P::Hero);
    EXPECT_EQ(ui::hotkeys::place_of(summary(ui::summary::VictoryEnd{})), P::GameEnd);
    EXPECT_EQ(ui::hotkeys::place_of(summary(ui::summary::DefeatEnd{})), P::GameEnd);
}

}  // namespace
