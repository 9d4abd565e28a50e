// The staging entry's steps on an app over a temporary install: the run
// switches with and without a scene, the slots always written, the army
// hover, the battle screen's exit window and code, the item lists and the
// app's console.
#include <gtest/gtest.h>

#include "rules/ai/sim.h"
#include "rules/script/run.h"
#include "ui/battle/view.h"
#include "ui/core/fake_host.h"
#include "ui/dialogs/console.h"
#include "ui/draw/pan.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/shell/task.h"
#include "ui/staging/scenes.h"
#include "ui/staging/staging_fixture.h"
#include "ui/windows/items_view.h"

namespace {
namespace staging_stage_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;

// The console's state in the words of the steps that made it: "show" for
// the help line of its first opening, "entered …" for a logged entered line,
// "error" or "reply" for a cheat's line, and "show" with "input …" for an
// open console with its input line set.
std::vector<std::string> console_steps(const ui::console::Console& console) {
    // Kind alone does not decide the word: a RESULT line counts as "show" at index 0 and as
    // "reply" further down. A log of RESULT, ENTERED and ERROR gives "show", "entered …", "error".
    std::vector<std::string> out;
    for (std::size_t i = 0; i < console.log.size(); ++i) {
        const ui::console::LogLine& line = console.log[i];
        if (i == 0 && line.kind == ui::console::RESULT)
            out.push_back("show");
        else if (line.kind == ui::console::ENTERED)
            out.push_back("entered " + line.text);
        else
            out.push_back(line.kind == ui::console::ERROR ? "error" : "reply");
    }
    // This last "show" comes from the console's present state and not from its log. A closed
    // console or an empty input line adds nothing.
    if (console.open && !console.line.empty()) {
        out.push_back("show");
        out.push_back("input " + console.line);
    }
    return out;
}

// The slots cleared here live outside the app, so a value staged by one test would still be there
// in the next. They are reset before the base class's TearDown, which finishes the pending saves
// and resets the new-game slots.
struct StagingEntry : staging_test::StagingApp {
    void TearDown() override {
        ui::widgets::POINTER.slot().reset();
        ui::pan::FORCED.slot().reset();
        ui::input::SNAPSHOT_RIGHT.slot() = false;
        ui::items_view::FILTER.slot().clear();
        ui::items_view::GROUP.slot() = {};
        ui::items_view::SORT.slot() = 0;
        StagingApp::TearDown();
    }
    // The app running the staged game of "Isles" with its army hostile.
    void run_isles(std::size_t troops) {
        // The game is built aside and changed before it replaces the app's own. A failed ASSERT
        // leaves this helper only, with the app's game untouched.
        auto g = snap::staged_game(*app, "Isles");
        ASSERT_TRUE(g);
        auto& army = g->world.armies.at(0);
        // The hover step looks for a hostile army, and -1 makes this one hostile. The last part of
        // the hover test sets 0 to show the other case.
        army.attitude = -1;
        army.troops.resize(troops);
        app->game = std::move(*g);
    }
};

// Two calls of stage in one test: the first fills the slots, the second must clear them again and
// not keep the old values.
TEST_F(StagingEntry, SwitchesApplyWithoutAScene) {
    // The spaces around both numbers are dropped, so this text gives the point (10, 20).
    EnvVar mouse("MORVEK_MOUSE", " 10 , 20 ");
    EnvVar pan("MORVEK_SCENE_PAN", "4,-2.5");
    EnvVar right("MORVEK_MOUSE_RIGHT", "1");
    EnvVar fps("MORVEK_SNAPSHOT_FPS", "1");
    // The trailing space matters: the debug switch does not accept "1 ", although the mouse pair
    // above is read with its spaces.
    EnvVar debug("MORVEK_SNAPSHOT_DEBUG", "1 ");
    EnvVar words("MORVEK_SCENE_EXPERIMENTAL", "fast");
    EnvVar filter("MORVEK_SCENE_FILTER", "sword");
    snap::stage(*app);
    EXPECT_EQ(ui::widgets::POINTER.slot(), (gfx::Vec2{10, 20}));
    EXPECT_EQ(ui::pan::FORCED.slot(), (gfx::Vec2{4, -2.5f}));
    EXPECT_TRUE(ui::input::SNAPSHOT_RIGHT.slot());
    EXPECT_TRUE(app->settings.show_fps);
    EXPECT_FALSE(app->settings.debug_mode);
    // Without MORVEK_SCENE no scene parameter is read.
    EXPECT_FALSE(ui::new_game::EXPERIMENTAL.slot().fast_ai);
    EXPECT_TRUE(ui::items_view::FILTER.slot().empty());
    // The pointer, the pan and the right button are always written.
    {
        // One bad half spoils the pair: "1,x" leaves no pointer at all, neither (1, 0) nor the
        // earlier (10, 20).
        EnvVar bad_mouse("MORVEK_MOUSE", "1,x");
        EnvVar bad_pan("MORVEK_SCENE_PAN", "");
        EnvVar off("MORVEK_MOUSE_RIGHT", "1 ");
        snap::stage(*app);
    }
    EXPECT_FALSE(ui::widgets::POINTER.slot());
    EXPECT_FALSE(ui::pan::FORCED.slot());
    EXPECT_FALSE(ui::input::SNAPSHOT_RIGHT.slot());
}

// The scene name matches nothing, yet the parameters beside it still take effect. That lets them
// be tested without building a scene.
TEST_F(StagingEntry, SceneParametersActAfterAFailedScene) {
    EnvVar scene_text("MORVEK_SCENE", "nosuch");
    // The list is split at commas, each word is trimmed and an unknown word is passed over:
    // fast_ai and keep_xp come on, bless_once stays off.
    EnvVar words("MORVEK_SCENE_EXPERIMENTAL", " fast , keep_xp,unknown");
    EnvVar filter("MORVEK_SCENE_FILTER", "sword");
    // One text sets two slots: "rings" becomes group 5 and "price-up" becomes sort 4.
    EnvVar view("MORVEK_SCENE_PACK_VIEW", "rings,price-up");
    EnvVar photo("MORVEK_SCENE_PHOTO", " 1 ");
    EnvVar rules_open("MORVEK_SCENE_RULES", "1");
    EnvVar scroll("MORVEK_SCENE_SCROLL", "40");
    EnvVar desc("MORVEK_SCENE_DESC_SCROLL", " 7.5");
    // The building screen has to be there before stage runs, because the filter and the group are
    // also written into the view of an open building.
    app->screen = ui::Screen(ui::screens::Building{});
    snap::stage(*app);
    EXPECT_TRUE(ui::new_game::EXPERIMENTAL.slot().fast_ai);
    EXPECT_TRUE(ui::new_game::EXPERIMENTAL.slot().keep_xp);
    EXPECT_FALSE(ui::new_game::EXPERIMENTAL.slot().bless_once);
    EXPECT_EQ(ui::items_view::FILTER.slot(), "sword");
    EXPECT_EQ(ui::items_view::GROUP.slot().value, 5);
    EXPECT_EQ(ui::items_view::SORT.slot(), 4);
    const auto& building = app->screen.get<ui::screens::Building>()->view;
    EXPECT_EQ(building.search_text, "sword");
    EXPECT_EQ(building.group, 5);
    EXPECT_EQ(building.order, 0) << "the building's own order stays";
    EXPECT_TRUE(app->photo_request);
    EXPECT_TRUE(ui::new_game::RULES_OPEN.slot());
    EXPECT_EQ(ui::new_game::RULES_SCROLL.slot(), 40.0f);
    EXPECT_TRUE(ui::new_game::DESC_SCENE.slot().pending);
    EXPECT_EQ(ui::new_game::DESC_SCENE.slot().offset, 7.5f);
}

TEST_F(StagingEntry, ConsoleLinesAndCommandsReachTheAppsConsole) {
    EnvVar scene_text("MORVEK_SCENE", "fonts");
    // Split at semicolons, with the blank piece dropped and the ends trimmed, this makes two
    // entered lines. Neither is a known cheat, so each is followed by an error. The input line
    // below keeps its trailing space.
    EnvVar console("MORVEK_SCENE_CONSOLE", "nocheat1; ;nocheat2 ");
    EnvVar line("MORVEK_SCENE_CONSOLE_LINE", "gold ");
    snap::stage(*app);
    EXPECT_EQ(console_steps(app->console),
              (std::vector<std::string>{"show", "entered > nocheat1", "error", "entered > nocheat2",
                                        "error", "show", "input gold "}));
}

TEST_F(StagingEntry, ArmyHoverPlacesTheHeroAndKillsTroops) {
    EnvVar scene_text("MORVEK_SCENE", "nosuch");
    EnvVar hover("MORVEK_SCENE_ARMY_HOVER", "");
    EnvVar dead("MORVEK_SCENE_ARMY_DEAD", "1");
    // A new game is staged for each troop count, so deaths from the pass before do not carry over.
    for (std::size_t troops : {1u, 2u, 3u}) {
        run_isles(troops);
        // A copy, taken before staging, to compare the third troop's hurt with afterwards.
        const auto before = app->game->world.armies[0].troops;
        snap::stage(*app);
        const auto& army = app->game->world.armies[0];
        const auto at = army.tile(app->game->world.map);
        // The hero stands two tiles to the right of the army: for an army on tile (12, 9) that is
        // the centre of (14, 9).
        EXPECT_EQ(app->game->pos, app->game->world.map.center(at.x + 2, at.y));
        EXPECT_FALSE(army.troops[0].died_at) << troops;
        // The first troop stays alive, so an army of one loses nobody. The second dies with its
        // hurt at full hit points, the third is marked dead with its hurt unchanged: two different
        // kinds of dead troop.
        if (troops >= 2) {
            EXPECT_EQ(army.troops[1].died_at, std::optional<std::uint64_t>(0));
            EXPECT_EQ(army.troops[1].hurt,
                      rules::ai::troop_max_hp(*app->game->content, army.troops[1]));
        }
        if (troops >= 3) {
            EXPECT_EQ(army.troops[2].died_at, std::optional<std::uint64_t>(0));
            EXPECT_EQ(army.troops[2].hurt, before[2].hurt);
        }
        EXPECT_TRUE(ui::widgets::POINTER.slot()) << "the army is hovered";
    }
    // Without a hostile army nothing moves.
    run_isles(2);
    app->game->world.armies[0].attitude = 0;
    const auto pos = app->game->pos;
    snap::stage(*app);
    EXPECT_EQ(app->game->pos, pos);
    EXPECT_FALSE(app->game->world.armies[0].troops[1].died_at);
}

TEST_F(StagingEntry, BattleCodeOnlyOnTheBattleScreen) {
    EnvVar scene_text("MORVEK_SCENE", "nosuch");
    EnvVar code("MORVEK_SCENE_BATTLE_CODE", "1");
    EnvVar exit("MORVEK_SCENE_BATTLE_RESTART", "1");
    ui::screens::CustomBattle custom;
    custom.view = std::make_shared<ui::battle_view::BattleView>();
    app->screen = ui::Screen(std::move(custom));
    snap::stage(*app);
    // A plain pointer into the custom battle's view. It must not be used once the screen is
    // replaced below.
    auto* c = app->screen.get<ui::screens::CustomBattle>()->view.get();
    EXPECT_FALSE(c->note) << "no battle code on the custom battle";
    EXPECT_TRUE(c->exit_open);
    EXPECT_EQ(c->exit_state, 1) << "the restart question";
    ui::screens::Battle battle;
    battle.view = std::make_shared<ui::battle_view::BattleView>();
    app->screen = ui::Screen(std::move(battle));
    snap::stage(*app);
    EXPECT_TRUE(app->screen.get<ui::screens::Battle>()->view->note);
}

TEST_F(StagingEntry, QuietClosesTheMapEventWindowEachFrame) {
    auto g = snap::staged_game(*app, "Tale");
    ASSERT_TRUE(g);
    (void)rules::script::drain_events(*g);  // the start-of-map window opens
    // The window has to be open beforehand, or the closing checked at the end would prove nothing.
    ASSERT_TRUE(g->script && (*g->script)->saved.window);
    ui_test::FakeHost host;
    // The hooks are stand-alone stubs: logging and exit do nothing, and env reports each variable
    // as unset, whatever the machine's environment holds.
    ui::TaskHooks hooks;
    hooks.log = [](std::string_view) {};
    hooks.step = [](std::string_view) {};
    hooks.debug_mode = [] { return false; };
    hooks.profiling = [] { return false; };
    hooks.exit = [](ui::App&, std::string_view, int) {};
    hooks.env = [](const char*) { return std::optional<std::string>(); };
    // Nothing of the game import starts on its own in this frame.
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    ui::Task task(host, {"morvek"}, hooks);
    // Staging comes before the game and the dialog are put in, so it is the frame that has to
    // close them.
    task.stage(std::nullopt, true, 1);
    task.app().game = std::move(*g);
    task.app().dialogs.push_back(ui::dialog::Dialog{});
    (void)task.frame();
    EXPECT_TRUE(task.app().dialogs.empty());
    EXPECT_FALSE((*task.app().game->script)->saved.window);
    // The checks since the slot was changed are EXPECTs, which carry on after a failure, so this
    // line is reached and later tests find the slot undecided.
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
}

}  // namespace staging_stage_tests
}  // namespace
