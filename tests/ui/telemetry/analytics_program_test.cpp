// A map-file game's play analytics through the app's real task: the game
// started from the main menu, a window opened, a dialog queued, a setting
// changed in the options, a battle lost and the program left; what the
// telemetry queue holds then, with consent and without.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "ui/battle/view.h"
#include "ui/core/screen.h"
#include "ui/games/install_task.h"
#include "ui/games/new_game/state.h"
#include "ui/games/screen.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/telemetry/telemetry_task.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace analytics_program_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::mouse;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

// Runs one scripted session through play(), then reads the result back through queued(). The two
// halves share nothing but the files under the test's folder, so queued() is only meaningful once
// play() has returned.
class AnalyticsProgram : public telemetry_task::TelemetryTask {
  protected:
    // Frames over at least `secs` seconds of the wall clock, so that the
    // once-a-second hooks run.
    static void frames_for(ui::Task& task, double secs) {
        // The deadline is tested before each frame, so the last frame may end past it. The sleep
        // of 20 ms holds the loop to at most about 50 frames a second. A failed assertion leaves
        // only this helper, and the caller goes on.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_TRUE(task.frame());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The queued items' bodies by path, in order.
    std::multimap<std::string, std::string> queued() const {
        std::multimap<std::string, std::string> out;
        const fs::path folder = dir / "xdg" / "morvek" / "telemetry" / "queue";
        // Iterating a folder that does not exist would throw; an empty map lets a test count zero
        // items instead.
        if (!fs::exists(folder)) return out;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        // A directory iterator gives its entries in no set order. Sorting by name fixes it, and
        // the multimap keeps equal keys in the order they were put in, so the bodies of one path
        // stay in file name order.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string item = testing_support::read_file(f);
            // The 8 is the length of the searched text itself, so `at` lands on the first
            // character of the value: for "path":"/v1/perf" that is the slash, and the value runs
            // to the next quote.
            const auto at = item.find("\"path\":\"") + 8;
            // The item's first line describes it; the body is what follows the first line feed.
            out.emplace(item.substr(at, item.find('"', at) - at), item.substr(item.find('\n') + 1));
        }
        return out;
    }
    void play(const char* consent);
    // The test's folder, which holds the install, the saves and the
    // configuration, is the home folder too: its name marks the user.
    EnvVar home{"HOME", dir.path().string()};
};

// Returns void because the ASSERT macros need it. A failed one ends the play early, but the
// calling test still goes on to its own checks.
void AnalyticsProgram::play(const char* consent) {
    const fs::path telemetry = dir / "xdg" / "morvek" / "telemetry";
    // The answer has to be on disk before task.startup(), so that the session runs under it from
    // its first frame. The hub is expected with either answer; consent decides what is queued, not
    // whether there is a hub.
    fs::create_directories(telemetry);
    testing_support::write_file(telemetry / "state.json",
                                std::string(R"({"consent":")") + consent + "\"}");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(telemetry::hub());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);

    // New game on the Valley, the first class.
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    // The key goes down in one frame and up in a later one, as a real press does.
    key(SDLK_n, true);
    ASSERT_TRUE(task.frame());
    key(SDLK_n, false);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    // The new screen must have been drawn once before drawn() can find its text.
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row);
    // Both clicks go to the same point, and the class screen is expected only after the second.
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    ASSERT_TRUE(task.frame());
    const auto start = drawn("Start");
    ASSERT_TRUE(start);
    click(task, *start);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
    frames_for(task, 1.2);

    // The hero window, a dialog, a setting changed in the options.
    app.screen = ui::Screen(ui::screens::Hero{});
    ASSERT_TRUE(task.frame());
    app.screen = ui::Screen(ui::screens::WorldMap{});
    ASSERT_TRUE(task.frame());
    app.dialogs.push_back(ui::dialog::Dialog{});
    ASSERT_TRUE(task.frame());
    app.dialogs.clear();
    app.screen = ui::Screen(ui::screens::Options{});
    // This frame must come before the setting changes, so that the options are entered with the
    // old value. The frame after the switch to the world map then sees them left with the new one.
    ASSERT_TRUE(task.frame());
    app.settings.map_tilt = true;
    app.screen = ui::Screen(ui::screens::WorldMap{});
    ASSERT_TRUE(task.frame());

    // A gang beside the hero, met; the player's side falls at once.
    rules::world::Army gang;
    gang.uid = 9000;
    gang.pos = app.game->pos;
    gang.attitude = -1;
    rules::world::Troop troop;
    troop.unit = rules::content::UnitId{1};
    troop.level = 5;
    gang.troops = {troop, troop, troop};
    app.game->world.armies.push_back(gang);
    // The foe is named by its index in the armies, so the gang has to be added first: with four
    // armies already there it becomes index 4, which is size() - 1.
    app.game->foe = rules::game::Foe{rules::game::Army{app.game->world.armies.size() - 1}};
    auto battle = ui::games::battle(app);
    ASSERT_TRUE(battle);
    app.screen = std::move(*battle);
    ASSERT_TRUE(task.frame());
    // Points into app.screen, so it holds only while the battle is the current screen. The loop
    // that runs the battle out may replace it.
    auto* shown = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(shown && shown->view);
    // Taken by reference, so the fighters of the live battle fall, not copies. The foe's are
    // untouched, which makes the outcome a loss with the foe as winner.
    for (auto& f : shown->view->battle.fighters) {
        if (f.team == rules::battle::Team::Player) f.hp = 0;
    }
    // Stops at the first frame that leaves the battle. The limit of 600 frames keeps a battle that
    // never ends from hanging the test, and the check below then reports it.
    for (int i = 0; i < 600 && app.screen.id() == ScreenId::Battle; ++i) ASSERT_TRUE(task.frame());
    EXPECT_NE(app.screen.id(), ScreenId::Battle);
    frames_for(task, 1.2);

    // The program left.
    ui::ExitHooks hooks;
    hooks.log = [](std::string_view) {};
    hooks.step = [](std::string_view) {};
    hooks.profiling = [] { return false; };
    // With an empty terminate the exit returns here instead of ending the test process, and the
    // queue can be read afterwards.
    hooks.terminate = [](int) {};
    ui::exit_with(app, "quit from a menu or the game", hooks);
}

TEST_F(AnalyticsProgram, AMapRunWithConsent) {
    play("yes");
    const auto items = queued();
    std::string events;
    // Events may be spread over several queued items, so their bodies are joined before the
    // search. The parts are looked for in the whole text, in no set order.
    for (auto [at, end] = items.equal_range("/v1/events"); at != end; ++at) events += at->second;
    for (const char* part :
         {"\"kind\":\"session_start\"", "\"kind\":\"map_start\"", "\"map\":\"Valley\"",
          "\"graphics\":\"original\"", "\"hero\":1",
          "\"dialog\":", "\"name\":\"map_tilt\",\"value\":\"on\"", "\"kind\":\"map_end\"",
          "\"outcome\":\"loss\"", "\"winner\":\"foe\"", "\"kind\":\"session_end\""}) {
        EXPECT_NE(events.find(part), std::string::npos) << part << " in " << events;
    }
    EXPECT_EQ(items.count("/v1/perf"), 1u);
    EXPECT_EQ(items.count("/v1/battles"), 1u);
    // Home, install, saves and configuration all lie under this folder, so a full path to any of
    // them would carry its name. The length check keeps a very short name from matching a body by
    // chance.
    const std::string marker = dir.path().filename().string();
    ASSERT_GE(marker.size(), 6u);
    for (const auto& [path, body] : items)
        EXPECT_EQ(body.find(marker), std::string::npos) << path << ": " << body;
    EXPECT_FALSE(fs::exists(dir / "xdg" / "morvek" / "telemetry" / "runs.json"));
}

// The same play as with consent, so the answer alone makes the difference. Only these three paths
// are counted; an item of another path does not fail the test.
TEST_F(AnalyticsProgram, NothingWithoutConsent) {
    play("no");
    const auto items = queued();
    for (const char* path : {"/v1/events", "/v1/perf", "/v1/battles"})
        EXPECT_EQ(items.count(path), 0u) << path;
    EXPECT_FALSE(fs::exists(dir / "xdg" / "morvek" / "telemetry" / "runs.json"));
}

}  // namespace analytics_program_tests
}  // namespace
