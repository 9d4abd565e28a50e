/*
 * Checks when the update window may come up, and how the program's menu and options services pass
 * their rows on to the update, new-game, depth and far ground code. Much of that state sits in
 * process-wide slots, which the tests fill before the call and then read back. Environment
 * variables that are read once per process are tested in child processes: a helper sets the
 * variable, asks the services, prints the answers to stderr and returns an exit code. The parent
 * test checks both the code and the printed text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "depth/work.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "support/child.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/games/new_game/state.h"
#include "ui/input/focus.h"
#include "ui/kit/widgets/popup.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_services.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/frame_steps.h"
#include "ui/shell/app/program_options.h"
#include "ui/update/update_view.h"

namespace {
namespace frame_steps_tests {

namespace view = ui::update_view;
using update::Status;

// The constructor offers release 1.8.0 and clears the put-off flag, so an update is there to show.
// What update_window_up answers then depends on what the test does to app.
class UpdateWindowPlaces : public ::testing::Test {
  protected:
    UpdateWindowPlaces() {
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        update::Release r;
        r.version = {1, 8, 0};
        // The lambda keeps its own copy of the release, because it stays in the slot after the
        // constructor's local is gone.
        view::API.slot().status = [r] { return Status{Status::Available{r}}; };
        view::LATER.slot() = false;
    }
    ~UpdateWindowPlaces() override {
        // An empty Api replaces the lambda, so later tests do not see this release as available.
        view::API.slot() = view::Api{};
        ui::widgets::POPUP.slot().reset();
    }
    ui::App app;
};

// The table tries whole situations. The part after it stays on the main menu and raises one
// obstacle at a time, so that a false answer can be laid to that obstacle.
TEST_F(UpdateWindowPlaces, OnlyOnTheScreensThatAllowIt) {
    struct Case {
        std::string name;
        // A plain function pointer builds a new screen for each row. The unary plus in the rows
        // turns the lambdas, which capture nothing, into such pointers.
        ui::Screen (*screen)();
        bool game;
        bool dialog;
        bool foe;
        bool up;
    };
    const std::vector<Case> cases = {
        {"main menu", +[] { return ui::Screen(ui::screens::MainMenu{}); }, false, false, false,
         true},
        {"main menu, a dialog", +[] { return ui::Screen(ui::screens::MainMenu{}); }, false, true,
         false, false},
        {"options", +[] { return ui::Screen(ui::screens::Options{}); }, false, false, false, true},
        {"in-game settings", +[] { return ui::Screen(ui::screens::Settings{}); }, true, false,
         false, true},
        {"world map", +[] { return ui::Screen(ui::screens::WorldMap{}); }, true, false, false,
         true},
        {"world map, no game", +[] { return ui::Screen(ui::screens::WorldMap{}); }, false, false,
         false, false},
        {"world map, a dialog", +[] { return ui::Screen(ui::screens::WorldMap{}); }, true, true,
         false, false},
        {"world map, a battle due", +[] { return ui::Screen(ui::screens::WorldMap{}); }, true,
         false, true, false},
        {"scenario list", +[] { return ui::Screen(ui::screens::ScenarioSelect{}); }, false, false,
         false, false},
        {"authors", +[] { return ui::Screen(ui::screens::Authors{}); }, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.screen = c.screen();
        // The rows share one app, so the game and dialogs of the row before are cleared first. A
        // row with foe set must also set game, because the foe is written into the game.
        app.game.reset();
        if (c.game) app.game = rules::game::new_game(app.builtin, 0);
        if (c.foe) app.game->foe = rules::game::Foe{rules::game::Army{0}};
        app.dialogs.clear();
        // A default dialog is enough, as its presence is what counts here and not its content.
        if (c.dialog) app.dialogs.emplace_back();
        EXPECT_EQ(ui::frame_steps::update_window_up(app), c.up);
    }
    app.screen = ui::Screen(ui::screens::MainMenu{});
    app.game.reset();
    app.dialogs.clear();
    app.help_open = true;
    EXPECT_FALSE(ui::frame_steps::update_window_up(app)) << "the key help is open";
    app.help_open = false;
    ui::widgets::POPUP.slot().emplace();
    EXPECT_FALSE(ui::frame_steps::update_window_up(app)) << "a popup list is open";
    ui::widgets::POPUP.slot().reset();
    app.console.open = true;
    EXPECT_FALSE(ui::frame_steps::update_window_up(app)) << "the console is open";
    app.console.open = false;
    // With the help, the popup list and the console closed again the window is back, which shows
    // that none of the three false answers came from something left behind.
    EXPECT_TRUE(ui::frame_steps::update_window_up(app));
    app.settings.updates = update::Mode::Always;
    EXPECT_FALSE(ui::frame_steps::update_window_up(app)) << "always installs without a window";
    // Back to Ask, so that the put-off flag alone is behind the last false answer.
    app.settings.updates = update::Mode::Ask;
    view::LATER.slot() = true;
    EXPECT_FALSE(ui::frame_steps::update_window_up(app)) << "put off for the run";
}

// The options row reaches the window's texts through the program's services.
TEST(UpdateHooks, OptionsRow) {
    update::Release r;
    r.version = {1, 8, 0};
    std::vector<std::string> calls;
    // An installed release makes the row's text from its version: {1, 8, 0} reads as "1.8.0 starts
    // next time".
    view::API.slot().status = [r] { return Status{Status::Installed{r}}; };
    view::API.slot().check = [&] { calls.push_back("check"); };
    ui::clock::fixed::FIXED.store(false);
    ui::ProgramOptions options;
    EXPECT_EQ(options.update_status(), "1.8.0 starts next time");
    options.update_check();
    EXPECT_EQ(calls, std::vector<std::string>{"check"});
    EXPECT_TRUE(view::BY_HAND.slot());
    // The check lambda holds a reference to the local calls, so it must leave the slot before the
    // test returns.
    view::API.slot() = view::Api{};
    view::BY_HAND.slot() = false;
}

// Picking another mod (or the base game) in the main menu's mod list starts
// the new-game list from its top; the mod running asks nothing and keeps it.
TEST(MenuHooks, AnotherModStartsTheScenarioListFromItsTop) {
    namespace mm = ui::main_menu;
    ui::ProgramMenu services;
    // A pick counts for the list whose field id it carries, so the test plants its picks under the
    // mod list's id.
    const std::uint64_t id = ui::widgets::field_id(mm::MOD_LIST_ID);
    const mm::Mods mods = {{"hills", "Hills"}, {"sea", "Sea"}};
    // Picks count from the base game at 0, so 1 is hills and 2 is sea, the mod that is running.
    const mm::ModChoice choice = mm::mod_choice(mods, std::string("sea"), false);
    struct Case {
        std::int64_t pick;
        bool reset;
    };
    for (const Case c : {Case{2, false}, Case{1, true}, Case{0, true}}) {
        SCOPED_TRACE(c.pick);
        // The three values differ from their reset state, so both outcomes show: a reset gives 0,
        // no map and 0.0, and a kept list still has 3, 2 and 40.
        ui::new_game::PICKED.slot() = 3;
        ui::new_game::PICKED_MAP.slot() = 2;
        ui::new_game::SCROLL.slot() = 40.0f;
        ui::widgets::PICKED.slot() = ui::widgets::Picked{id, c.pick};
        mm::mod_link_action({}, false, mods, choice, 1.0f, services);
        EXPECT_EQ(ui::new_game::PICKED.slot(), c.reset ? 0u : 3u);
        EXPECT_EQ(ui::new_game::PICKED_MAP.slot(),
                  c.reset ? std::nullopt : std::optional<std::size_t>(2));
        EXPECT_EQ(ui::new_game::SCROLL.slot(), c.reset ? 0.0f : 40.0f);
    }
    // Picking another mod also leaves a request to switch to it. It is dropped here so that no
    // later test finds it.
    ui::new_game::MOD_REQUEST.slot().reset();
    ui::new_game::PICKED.slot() = 0;
    ui::new_game::PICKED_MAP.slot().reset();
    ui::new_game::SCROLL.slot() = 0.0f;
}

// In a fresh process (the switch is read once): the options' depth model
// row through the program's answers, with pictures waiting for cards or not.
int depth_child(const std::filesystem::path& model) {
    ::setenv("MORVEK_BUILDING_CARDS", "1", 1);
    ::setenv("MORVEK_DEPTH_MODEL", model.string().c_str(), 1);
    // Both variables are set before the first question to the services, since a value read once
    // cannot be changed afterwards.
    ui::ProgramOptions sv;
    std::string out;
    // With 0 pictures waiting the row is not wanted, and with 3 it is. The switch and the model
    // file stay the same, so the count makes the difference.
    depth::set_unknown(0);
    out += sv.depth_wanted() ? "wanted" : "not wanted";
    depth::set_unknown(3);
    out += sv.depth_wanted() ? ", wanted" : ", not wanted";
    out += ", status " + std::to_string(sv.depth_status());
    // The death test matches its pattern against the child's stderr, so the answers are printed
    // there and a failure shows what they were.
    std::fprintf(stderr, "answers %s\n", out.c_str());
    return out == "not wanted, wanted, status 3" ? 0 : 1;
}

// The options' depth model row asks the depth service through the program's
// hooks: shown while building cards are on and pictures wait for cards, its
// state the model file's.
TEST(DepthHooks, TheOptionsRowAsksTheDepthService) {
    // The threadsafe style starts the test program anew for the child instead of only forking it,
    // so nothing has read the variables yet. The child runs the lines up to EXPECT_EXIT too and
    // makes its own folder and model file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::TempDir dir;
    const std::filesystem::path model = dir / "model.onnx";
    testing_support::write_file(model, "onnx");
    EXPECT_EXIT(std::exit(depth_child(model)), ::testing::ExitedWithCode(0),
                "answers not wanted, wanted, status 3");
}

// In a fresh process (the variable is read once): the program's answers
// for the far ground with the map's switch up, horizon, globe.
int far_ground_child(const char* env, const std::string& want) {
    // A null env clears the variable, so a value inherited from the parent process cannot decide
    // the answer.
    if (env)
        ::setenv("MORVEK_VIEW_HORIZON", env, 1);
    else
        ::unsetenv("MORVEK_VIEW_HORIZON");
    ui::ProgramOptions sv;
    std::string out;
    // One digit is added for each position of the switch. "012" therefore means that the switch is
    // followed, and "222" that the environment fixes the mode at 2 whatever the switch says.
    for (const std::uint8_t far : {0, 1, 2}) {
        ui::display::map_switches().far_ground = far;
        out += std::to_string(sv.far_ground());
    }
    std::fprintf(stderr, "answers %s\n", out.c_str());
    return out == want ? 0 : 1;
}

// The options' far ground row shows the map's mode in effect: the
// environment's when it names one, else the switch the settings set.
TEST(FarGroundHooks, TheOptionsRowShowsTheModeInEffect) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* env;
        const char* want;
    };
    // " down " gives 1 throughout, so spaces around a name do not matter. "sideways" names no mode
    // and leaves the choice to the switch, just as an unset variable does.
    for (const Case& c : {Case{nullptr, "012"}, Case{"globe", "222"}, Case{" down ", "111"},
                          Case{"up", "000"}, Case{"sideways", "012"}}) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        EXPECT_EXIT(std::exit(far_ground_child(c.env, c.want)), ::testing::ExitedWithCode(0),
                    std::string("answers ") + c.want);
    }
}

}  // namespace frame_steps_tests
}  // namespace
