// The world map's frame in scripted frames: the demo game, the flat camera,
// a 1280 x 800 screen, input set per frame on the fixed clock; what clicks,
// keys and time do to the game, the map view and the play log.
#include "ui/map/view/map_view.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/day/casting.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/save/load_helpers.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/game_bar.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/display_follow.h"
#include "ui/input/focus.h"
#include "ui/input/gestures.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/cursor.h"
#include "ui/map/camera/camera.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/scene/army_queries.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/view/tooltips.h"
#include "ui/map/view/view_state.h"
#include "ui/session/session.h"
#include "ui/text/font_slots.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;

// Fixture for the scripted frames. A test calls input() to set one frame's pointer, buttons and
// keys, then run() to play that frame on the members below, then release_all(); click() and idle()
// bundle the three. What the frame did is read from the returned screen, from game and view, from
// the lines kept in plays and battles, and from the draw log through drew().
class WorldFrame : public dialog_test::WindowInput {
  protected:
    // The slots and clock values set here are shared by the whole process, so they are put into a
    // known state before the demo game is loaded. The old SHOT value is saved before it is
    // overwritten, because TearDown puts it back.
    void SetUp() override {
        WindowInput::SetUp();
        shot = ui::clock::SHOT.load();
        ui::clock::SHOT.store(true);
        ui::clock::FRAMES.store(0);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        wv::TARGETING.slot().reset();
        game = load_test::demo_game();
        // Only the text of a play line is kept; the first argument is ignored. lines() searches
        // what is gathered here.
        hooks.play = [this](std::string_view, std::string_view text) {
            plays.push_back(std::string(text));
        };
        // Stands in for the start of a battle: it notes which keeper was passed and answers with a
        // Battle screen, so a test can tell a fight from an ordinary entry without fighting it.
        hooks.battle = [this](rules::game::Game&, ui::session::Keeper* k) {
            battles.push_back(k);
            return std::optional<ui::Screen>(ui::Screen(ui::screens::Battle{}));
        };
    }
    // Undoes SetUp in reverse, with the base class last. Spell targeting is cleared here too,
    // since a test may end while still aiming.
    void TearDown() override {
        wv::TARGETING.slot().reset();
        ui::clock::SHOT.store(shot);
        ui::clock::FRAMES.store(0);
        WindowInput::TearDown();
    }
    // One frame's input: the pointer, the left and right buttons pressed, the
    // keys pressed.
    void input(gfx::Vec2 at, bool left = false, bool right = false,
               std::vector<gfx::Key> keys = {}) {
        next();
        in().mouse = at;
        if (left) button(gfx::MouseButton::Left, true);
        if (right) button(gfx::MouseButton::Right, true);
        for (gfx::Key k : keys) press(k);
        // The marks below are cleared once the frame's input has begun and before run(), so a
        // value read after run() was set by that frame and not left by an earlier one. Clearing
        // the log does the same for drew().
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::HELD_KEY.slot().reset();
        clear_log();
    }
    // The text was drawn in the last frame.
    static bool drew(std::string_view text) {
        // The whole string must match, so a text with a longer ending does not count. The log is
        // emptied by input(), not by run(), which is why drew() still sees the frame after run()
        // returns.
        for (const auto& s : of(ui::paint::Kind::Text))
            if (s.text == text) return true;
        return false;
    }
    // Plays exactly one frame and moves the frame counter on by one first. An empty result means
    // the map stays; a screen means the frame wants to leave it.
    std::optional<ui::Screen> run() {
        ui::clock::FRAMES.fetch_add(1);
        return wv::world_frame(
            wv::MapFrame{game, nullptr, view, notice, dialogs, &keeper_stub(), hooks});
    }
    // Frames with the pointer away and nothing pressed.
    void idle(int n) {
        // The frame's result is dropped here, so a test that cares about leaving the map has to
        // call input() and run() itself.
        for (int i = 0; i < n; ++i) {
            input(away());
            run();
            release_all();
        }
    }
    void release_all() {
        next();
        button(gfx::MouseButton::Left, false);
        button(gfx::MouseButton::Right, false);
    }
    // Returns the result of the frame in which the button goes down. The release is only entered
    // as input; no frame runs on it until the next run().
    std::optional<ui::Screen> click(Tile t) {
        input(on_screen(t), true);
        auto r = run();
        release_all();
        return r;
    }
    // Finds the point for a tile with a camera built from the view as it stands now: centred on
    // view_override when there is one, otherwise on the hero. Call it right before the click,
    // since a point worked out earlier is stale once the view has moved.
    gfx::Vec2 on_screen(Tile t) const {
        const auto c = game.world.map.center(t.x, t.y);
        const auto cam = wv::Camera::looking_at(
            game, view.zoom,
            view.view_override.value_or(gfx::Vec2{game.pos.first, game.pos.second}));
        return cam.screen_at({c.first, c.second});
    }
    // In the middle of a 1280 wide screen and two pixels below its top edge.
    static gfx::Vec2 away() { return {640, 2}; }
    // A reachable tile of 2 to 5 steps on the screen.
    Tile near_tile() const {
        // Tries squares around the hero with half-sides 2 to 5 and returns the first tile that
        // fits, so the same game and view give the same tile. The number d limits the offset in x
        // and y, not the length of the route: a tile two columns away may need a longer way round.
        // A route of at least 2 steps is asked for because the walking tests need steps left after
        // the second click.
        const Tile hero = rules::game::tile(game);
        for (int d = 2; d < 6; ++d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    const Tile t{hero.x + dx, hero.y + dy};
                    const auto r = rules::game::route_to(game, t);
                    const gfx::Vec2 p = on_screen(t);
                    // The limits are pixels of the 1280 x 800 screen; y below 650 leaves the
                    // lowest 150 pixels out.
                    if (r.size() >= 2 && p.x > 20 && p.y > 20 && p.y < 650) return t;
                }
        // Marks the test as failed but lets it run on, with the hero's own tile as a stand-by
        // result.
        ADD_FAILURE() << "no reachable tile";
        return hero;
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> out;
        // rfind with start position 0 can only match at the beginning, so this is a test for a
        // prefix.
        for (const auto& l : plays)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    ui::session::Keeper& keeper_stub() { return keeper; }

    ui::session::Keeper keeper;
    rules::game::Game game;
    wv::MapView view;
    // A message for the player, handed to the frame, which empties it when it turns the message
    // into a toast.
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
    wv::FrameHooks hooks;
    std::vector<std::string> plays;
    std::vector<ui::session::Keeper*> battles;
    // The value of SHOT from before the test.
    bool shot = false;
};

TEST_F(WorldFrame, AFirstClickPlansASecondWalksWithItsLine) {
    idle(2);
    const Tile goal = near_tile();
    // Taken before the clicks, because the log line names the tile the walk starts from.
    const Tile hero = rules::game::tile(game);
    // No screen comes back: the first click only plans, and the hero stays where he is.
    EXPECT_FALSE(click(goal));
    ASSERT_TRUE(view.route_plan);
    EXPECT_EQ(view.route_plan->target, goal);
    EXPECT_TRUE(game.path.empty());
    EXPECT_TRUE(lines("WALK").empty());

    EXPECT_FALSE(click(goal));
    EXPECT_FALSE(view.route_plan) << "the plan is dropped once the hero sets out";
    ASSERT_FALSE(game.path.empty());
    const auto walk = lines("WALK");
    ASSERT_EQ(walk.size(), 1u);
    // The line must begin with this text. For a hero at (10, 12) and a goal at (12, 12) it is
    // "WALK from (10, 12) to (12, 12): ", followed by the steps and the minutes.
    EXPECT_EQ(
        walk[0].rfind(
            fmt::format("WALK from ({}, {}) to ({}, {}): ", hero.x, hero.y, goal.x, goal.y), 0),
        0u)
        << walk[0];
    EXPECT_NE(walk[0].find(" steps, "), std::string::npos);
    // The ending " min" is four characters long, hence the 4.
    EXPECT_EQ(walk[0].substr(walk[0].size() - 4), " min");
}

TEST_F(WorldFrame, NoWayThroughIsAToastThatFrame) {
    idle(1);
    std::optional<Tile> no_way;
    // Looks for a tile that may be chosen as a target and yet has an empty route. Both loops stop
    // at the first one, as their conditions also test no_way.
    for (int y = 0; y < game.world.map.height && !no_way; ++y)
        for (int x = 0; x < game.world.map.width && !no_way; ++x)
            if (rules::game::can_target(game, {x, y}) &&
                rules::game::route_to(game, {x, y}).empty())
                no_way = Tile{x, y};
    ASSERT_TRUE(no_way);
    const auto c = game.world.map.center(no_way->x, no_way->y);
    // Centres the view on the tile, which may lie far from the hero. on_screen() reads the same
    // override, so the click lands on that tile.
    view.view_override = gfx::Vec2{c.first, c.second};
    click(*no_way);
    EXPECT_FALSE(notice) << "the message became a toast in the same frame";
    ASSERT_EQ(view.toasts.size(), 1u);
    EXPECT_EQ(view.toasts.back().text, "No way through.");
    EXPECT_EQ(lines("MESSAGE "), std::vector<std::string>{"MESSAGE No way through."});
    EXPECT_TRUE(drew("No way through.")) << "drawn as a toast that frame";
    // Either no plan was made or it has no path; both are accepted, as neither can be walked.
    EXPECT_TRUE(!view.route_plan || view.route_plan->path.empty());
    EXPECT_TRUE(game.path.empty());
}

TEST_F(WorldFrame, AClickWhileWalkingStopsAfterTheStep) {
    idle(1);
    const Tile goal = near_tile();
    click(goal);
    click(goal);
    ASSERT_GE(game.path.size(), 2u);
    // The second click dropped the plan, so one is put back by hand with the same goal. Were the
    // next click handled as a confirmation, it would start a new walk to that goal; the checks
    // below show that it stops the hero instead.
    view.route_plan = wv::RoutePlan{{goal}, goal, rules::game::tile(game)};
    click(goal);
    // One entry may remain: the step already under way is finished before the hero stands still.
    EXPECT_LE(game.path.size(), 1u);
    EXPECT_FALSE(view.route_plan);
    EXPECT_EQ(lines("WALK").size(), 1u) << "that click sets no new destination";
}

TEST_F(WorldFrame, SpaceStopsAndDropsThePlan) {
    struct Case {
        const char* name;
        bool walk;
        bool wait;
    };
    for (const Case c : {Case{"nothing running", false, false}, Case{"walking", true, false},
                         Case{"waiting", false, true}}) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture object, so game and view start afresh each time and no walk,
        // wait or plan carries over.
        game = load_test::demo_game();
        view = {};
        idle(1);
        const Tile goal = near_tile();
        click(goal);
        ASSERT_TRUE(view.route_plan);
        if (c.walk) {
            click(goal);
            ASSERT_GE(game.path.size(), 2u);
            // The walk used up the plan, so another is set by hand to give Space something to
            // drop.
            view.route_plan = wv::RoutePlan{{goal}, goal, rules::game::tile(game)};
        }
        if (c.wait) rules::game::begin_wait(game, 4);
        // Read before the frame, since that frame is expected to bring wait_ticks to 0; the check
        // below then proves that there was a wait to end.
        const bool waited = game.wait_ticks > 0;
        const double before = game.clock.minutes;
        input(away(), false, false, {gfx::Key::Space});
        run();
        release_all();
        EXPECT_FALSE(view.route_plan);
        if (c.walk) {
            EXPECT_LE(game.path.size(), 1u);
        }
        if (c.wait) {
            EXPECT_TRUE(waited);
            EXPECT_EQ(game.wait_ticks, 0u) << "the stop order ends the wait";
        }
        if (!c.walk && !c.wait) {
            // The minutes are compared exactly: with nothing running no tick may pass, so the
            // value must be untouched.
            EXPECT_EQ(game.clock.minutes, before);
        }
    }
}

TEST_F(WorldFrame, AClickCutsAWait) {
    idle(1);
    rules::game::begin_wait(game, 4);
    const std::uint32_t ticks = game.wait_ticks;
    // More than one tick has to be left, otherwise the bound of 1 below would hold even if the
    // click had cut nothing.
    ASSERT_GT(ticks, 1u);
    click(near_tile());
    // A click may leave the tick under way, unlike Space, after which the count is 0.
    EXPECT_LE(game.wait_ticks, 1u);
    EXPECT_TRUE(ui::widgets::SWALLOWED.slot()) << "no widget uses that click";
    EXPECT_FALSE(view.route_plan) << "the click plans nothing";
}

TEST_F(WorldFrame, EscapeClosesTheMinimapThenOpensTheMenu) {
    idle(1);
    view.minimap_open = true;
    input(away(), false, false, {gfx::Key::Escape});
    // The first Escape is used up by the open minimap, so no screen comes back; only with the
    // minimap closed does the same key lead to the menu.
    EXPECT_FALSE(run());
    EXPECT_FALSE(view.minimap_open);
    release_all();
    input(away(), false, false, {gfx::Key::Escape});
    const auto r = run();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::Menu>());
    // M toggles the minimap.
    input(away(), false, false, {static_cast<gfx::Key>('m')});
    run();
    EXPECT_TRUE(view.minimap_open);
}

TEST_F(WorldFrame, F3ShowsTheDebugHeaderOverTheFlatMap) {
    idle(1);
    input(away(), false, false, {gfx::Key::F3});
    run();
    EXPECT_TRUE(view.debug_open);
    EXPECT_TRUE(drew("Debug (F3)"));
    const Tile hero = rules::game::tile(game);
    // Built after the frame from the same game, so the tile and the clock label are those the
    // frame has just drawn.
    EXPECT_TRUE(drew(fmt::format("Hero at ({}, {}), {}", hero.x, hero.y, game.clock.label())));
    release_all();
    input(away(), false, false, {gfx::Key::F3});
    run();
    EXPECT_FALSE(view.debug_open);
    EXPECT_FALSE(drew("Debug (F3)"));
}

TEST_F(WorldFrame, TheHerosOwnLocation) {
    using K = rules::world::LocationKind;
    struct Case {
        const char* name;
        K kind;
        bool cleared;
        bool garrison;
        bool battle;  // the battle hook runs with the keeper
    };
    const Case cases[] = {
        {"a cleared camp is an ordinary click", K::Camp, true, true, false},
        {"a guarded camp is fought", K::Camp, false, true, true},
        {"a guarded ruin is fought", K::Ruins, false, true, true},
        {"an empty fort is entered", K::Fort, false, false, false},
        {"a town is entered", K::Town, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = load_test::demo_game();
        view = {};
        battles.clear();
        idle(1);
        const Tile hero = rules::game::tile(game);
        // Prefers the location whose area covers the hero, then the one at his very tile. The
        // number of locations serves as the mark for none, as it is never a valid index.
        const auto at = game.world.location_covering(hero).value_or(
            game.world.location_at(hero).value_or(game.world.locations.size()));
        std::size_t loc = at;
        if (loc >= game.world.locations.size()) {
            // The hero stands in none: take the first location and put him there.
            loc = 0;
        }
        auto& l = game.world.locations[loc];
        // The location found is reshaped to fit the case, so the test does not depend on which
        // kinds the demo game has near the hero.
        l.kind = c.kind;
        l.cleared = c.cleared;
        l.attitude = 0;
        if (c.garrison && l.garrison.empty()) l.garrison.push_back(rules::world::Troop{});
        if (!c.garrison) l.garrison.clear();
        // The hero counts as being in the location through this index; his position on the map is
        // left alone.
        game.location = loc;
        // The click lands on a tile of the location itself.
        std::optional<Tile> tile;
        // Takes the smallest of the tiles that belong to this location, so the choice does not
        // depend on the order in which covering is walked.
        for (const auto& [t, i] : game.world.covering)
            if (i == loc && (!tile || t < *tile)) tile = t;
        ASSERT_TRUE(tile);
        const auto r = click(*tile);
        if (c.battle) {
            ASSERT_EQ(battles.size(), 1u);
            EXPECT_EQ(battles[0], &keeper_stub());
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->is<ui::screens::Battle>());
            EXPECT_TRUE(game.foe);
        } else {
            // For the fort this is all that is checked: no battle and no foe. The camp must also
            // not open a building, and the town must open one.
            EXPECT_TRUE(battles.empty());
            EXPECT_FALSE(game.foe);
            if (c.kind == K::Camp) {
                EXPECT_FALSE(r && r->is<ui::screens::Building>());
            }
            if (c.kind == K::Town) {
                ASSERT_TRUE(r) << "the town's window opens again";
                EXPECT_TRUE(r->is<ui::screens::Building>());
            }
        }
    }
}

TEST_F(WorldFrame, TimeStandsWhileAWidgetHoldsTheInputOrEventsWait) {
    idle(1);
    const Tile goal = near_tile();
    click(goal);
    click(goal);
    ASSERT_FALSE(game.path.empty());
    const double before = game.clock.minutes;
    ui::widgets::BLOCKED.slot() = true;
    for (int i = 0; i < 30; ++i) {
        input(away());
        // Set again after input(), so the block is surely in force at the moment run() is called.
        ui::widgets::BLOCKED.slot() = true;
        run();
    }
    ui::widgets::BLOCKED.slot() = false;
    // Thirty frames with a path still to walk, and the clock has not moved at all; hence the exact
    // comparison.
    EXPECT_EQ(game.clock.minutes, before);
    // An undelivered event: handed over, no tick that frame.
    game.pending.push_back(rules::game::Captured{0});
    input(away());
    run();
    EXPECT_EQ(game.clock.minutes, before);
    EXPECT_TRUE(game.pending.empty());
    // The counterpart: with the block gone and the event delivered, the same walk makes the clock
    // run again.
    idle(30);
    EXPECT_GT(game.clock.minutes, before);
}

TEST_F(WorldFrame, TheBudgetEndsAfterEightMilliseconds) {
    double now = 100.0;
    // The budget reads the time through the lambda, which sees later changes of now. It starts at
    // 100.0, so 107.9 is 7.9 ms in and still allowed, while 108.0 is exactly 8 ms and already
    // over: the limit itself is excluded.
    const auto budget = wv::tick_budget([&] { return now; });
    EXPECT_TRUE(budget());
    now = 107.9;
    EXPECT_TRUE(budget());
    now = 108.0;
    EXPECT_FALSE(budget());
}

TEST_F(WorldFrame, FrameKinds) {
    diag::set_forced_profile(true);
    idle(1);
    EXPECT_EQ(frame_probe::current_kind().kind, frame_probe::FrameKind::Idle);
    const Tile goal = near_tile();
    click(goal);
    click(goal);
    std::vector<frame_probe::FrameKind> kinds;
    // Ends when the hero arrives; the cap of 200 frames keeps a walk that never finishes from
    // hanging the test.
    for (int i = 0; i < 200 && !game.path.empty(); ++i) {
        input(away());
        run();
        kinds.push_back(frame_probe::current_kind().kind);
    }
    // Only the presence of both kinds is asked for, not their order or number.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), frame_probe::FrameKind::Walk), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), frame_probe::FrameKind::WalkStep), kinds.end());
    diag::set_forced_profile(false);
}

TEST_F(WorldFrame, ClashesOnExploredTilesGiveAMessageAndAPing) {
    idle(1);
    const Tile hero = rules::game::tile(game);
    ASSERT_TRUE(game.fog.explored(hero.x, hero.y));
    // Off the map: never explored.
    const std::optional<Tile> dark = Tile{-3, -3};
    ASSERT_FALSE(game.fog.explored(dark->x, dark->y));
    // As the texts below show, the winner's name comes first and the loser's second, and the two
    // flags say in the same order whether that side is a garrison.
    rules::ai::Clash unseen{"Wolves", "Bears", false, false, {dark->x, dark->y}, 0};
    game.clashes = {unseen};
    idle(1);
    EXPECT_TRUE(view.toasts.empty());
    EXPECT_TRUE(view.clash_pings.empty());

    struct Case {
        rules::ai::Clash clash;
        const char* text;
    };
    const Case cases[] = {
        {{"Wolves", "Bears", false, false, {hero.x, hero.y}, 0},
         "The army «Wolves» defeated the army «Bears»."},
        {{"Oakhold", "Bears", true, false, {hero.x, hero.y}, 0},
         "The garrison «Oakhold» defeated the army «Bears»."},
        {{"", "Oakhold", false, true, {hero.x, hero.y}, 0},
         "The army «Unknown army» defeated the garrison «Oakhold»."},
    };
    for (const Case& c : cases) {
        game.clashes = {c.clash};
        idle(1);
        ASSERT_FALSE(view.toasts.empty());
        EXPECT_EQ(view.toasts.back().text, c.text);
    }
    // Three clashes on one tile give three pings: they are not merged by place.
    EXPECT_EQ(view.clash_pings.size(), 3u);
    // Two clashes in one frame on top of the three pings would make five; the list is cut to four.
    game.clashes = {cases[0].clash, cases[0].clash};
    idle(1);
    EXPECT_EQ(view.clash_pings.size(), 4u) << "the oldest go beyond four";
    // The option off: nothing.
    game.battle_marks = false;
    // The count is compared, not tested for zero, because toasts from the cases above may still be
    // showing.
    const std::size_t toasts = view.toasts.size();
    game.clashes = {cases[0].clash};
    idle(1);
    EXPECT_EQ(view.toasts.size(), toasts);
}

TEST_F(WorldFrame, SixMessagesLeaveFiveToasts) {
    for (int i = 0; i < 6; ++i) {
        notice = "message " + std::to_string(i);
        // A frame has to run for each message, as notice holds only one at a time and the next
        // would overwrite it.
        idle(1);
    }
    ASSERT_EQ(view.toasts.size(), 5u);
    // Messages 0 to 5 were sent and the first has made room for the last. The play log is not cut
    // and still has all six.
    EXPECT_EQ(view.toasts.front().text, "message 1");
    EXPECT_EQ(view.toasts.back().text, "message 5");
    EXPECT_EQ(lines("MESSAGE ").size(), 6u);
}

TEST_F(WorldFrame, AMessageWaitsWhileTheMapIsLeft) {
    idle(1);
    notice = "kept";
    // Escape with no minimap open asks for the menu in the very frame that would otherwise have
    // shown the message.
    input(away(), false, false, {gfx::Key::Escape});
    const auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(notice, "kept") << "a frame that leaves the map keeps the message";
    EXPECT_TRUE(view.toasts.empty());
}

TEST_F(WorldFrame, TheWaitKeysQueueTheButtonSound) {
    idle(1);
    // Emptied after the idle frame, so the first cue found below comes from the key press.
    ui::audio::CUES.slot().clear();
    input(away(), false, false, {static_cast<gfx::Key>('1')});
    run();
    EXPECT_GT(game.wait_ticks, 0u);
    const auto cues = ui::audio::CUES.slot();
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front().kind, ui::audio::Cue::Kind::ButtonDown);
}

TEST_F(WorldFrame, ResetsKeepWhatTheyMust) {
    view.back_to = ui::building_view::BuildingView{};
    view.toasts.push_back({"a", 1.0});
    view.zoom_step = 3;
    view.drag.state = wv::Drag::PRESSED;
    wv::LAST_CAM.slot() = wv::LastCam{1.0f, std::nullopt};
    // Ends what is bound to the moment, here the drag and the remembered camera, and keeps the way
    // back and the toasts. reset_game() below clears those as well and puts the zoom step back to
    // 0.
    wv::reset_transient(view);
    EXPECT_TRUE(view.back_to);
    EXPECT_EQ(view.toasts.size(), 1u);
    EXPECT_EQ(view.drag.state, wv::Drag::IDLE);
    EXPECT_FALSE(wv::LAST_CAM.slot());
    // The first reset emptied the slot, so it is filled again; otherwise the last check would pass
    // without reset_game() doing anything.
    wv::LAST_CAM.slot() = wv::LastCam{1.0f, std::nullopt};
    wv::reset_game(view);
    EXPECT_FALSE(view.back_to);
    EXPECT_TRUE(view.toasts.empty());
    EXPECT_EQ(view.zoom_step, 0);
    EXPECT_FALSE(wv::LAST_CAM.slot());
}

// The map's touch swipe areas of the last frame: panning (2) and pressing (4).
std::vector<ui::gestures::SwipeArea> map_swipes() {
    std::vector<ui::gestures::SwipeArea> out;
    for (const auto& a : ui::input::STATE.slot().swipe_areas)
        if (a.data.code == 2 || a.data.code == 4) out.push_back(a);
    return out;
}

bool same(const gfx::Rect& a, const gfx::Rect& b) {
    // Compares floats exactly, so an expected rectangle must be worked out from the same values as
    // the drawn one; a rounded number would not match.
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST_F(WorldFrame, TouchSwipeAreasAreTheMapAndTheStripsBesideTheBar) {
    // The mode is shared beyond this test, so it is kept here and put back at the end.
    const ui::fake_touch::Mode mode = ui::fake_touch::MODE.slot();
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    // A bar narrower than the screen leaves strips on both sides.
    ui::frame_state::SCREEN.slot() = {2400.0f, 800.0f, 1.0f};
    idle(1);
    input(away());
    run();
    const auto cam = wv::Camera::looking_at(game, view.zoom, {game.pos.first, game.pos.second});
    const gfx::Rect bar = ui::game_bar::current_layout().bar;
    ASSERT_GT(bar.x, 0.0f);
    ASSERT_LT(bar.x + bar.w, 2400.0f);
    // The order matters, as the areas are compared by index: the map, the strip left of the bar,
    // the strip right of it. A bar at x 560 with width 1280 would leave strips from 0 to 560 and
    // from 1840 to 2400, each 560 wide.
    const std::vector<gfx::Rect> want = {{cam.origin.x, cam.origin.y, cam.size.x, cam.size.y},
                                         {0.0f, bar.y, bar.x, bar.h},
                                         {bar.x + bar.w, bar.y, 2400.0f - bar.x - bar.w, bar.h}};
    auto got = map_swipes();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(same(got[i].rect, want[i])) << i;
        EXPECT_EQ(got[i].data.code, 2u) << i;
    }

    // The open minimap adds its pressing area.
    view.minimap_open = true;
    input(away());
    run();
    got = map_swipes();
    // The minimap's area comes after the other three, so it is the last one.
    ASSERT_EQ(got.size(), want.size() + 1);
    EXPECT_EQ(got.back().data.code, static_cast<std::uint32_t>(ui::gestures::SwipeKind::Press));
    view.minimap_open = false;

    // None while a widget holds the input or a dialog waits.
    input(away());
    ui::widgets::BLOCKED.slot() = true;
    run();
    ui::widgets::BLOCKED.slot() = false;
    EXPECT_TRUE(map_swipes().empty());
    dialogs.push_back(ui::dialog::Dialog{});
    input(away());
    run();
    EXPECT_TRUE(map_swipes().empty());
    dialogs.clear();

    // The full-width bar of a desktop-shaped screen leaves only the map.
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    input(away());
    run();
    got = map_swipes();
    const gfx::Rect full = ui::game_bar::current_layout().bar;
    // Counts a strip only where the bar stops short of the edge. A bar from 0 to 1280 gives 0
    // strips, which leaves the map's area alone.
    const std::size_t strips = (full.x > 0.0f ? 1 : 0) + (full.x + full.w < 1280.0f ? 1 : 0);
    EXPECT_EQ(got.size(), 1u + strips);
    ui::fake_touch::MODE.slot() = mode;
}

TEST_F(WorldFrame, TheBarIsDrawnAtItsScaleAndThePreviousIsPutBack) {
    struct Case {
        const char* name;
        float dp, w, h, scale;
        bool bar_k;    // the window scale is the bar's while it draws
        bool lowered;  // the display scale is the fitted one while it draws
    };
    const Case cases[] = {
        {"touch landscape", 2.0f, 1280, 800, 4.0f, true, false},
        {"touch portrait, scale above the fit", 2.0f, 800, 1280, 4.0f, false, true},
        {"desktop, scale above the fit", 0.0f, 1280, 800, 4.0f, false, true},
        {"desktop, scale below the fit", 0.0f, 1280, 800, 1.0f, false, false},
        {"desktop, no scale", 0.0f, 1280, 800, 0.0f, false, false},
    };
    // Both display values are kept for the end of the test, since every case overwrites them.
    const float dp = ui::display::DP.load();
    const float scale = ui::display::SCALE.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::frame_state::SCREEN.slot() = {c.w, c.h, 1.0f};
        ui::display::DP.store(c.dp);
        ui::display::SCALE.store(c.scale);
        ui::display::WINDOW_K.store(0.0f);
        // Both factors are read after the case's screen and scales are stored and before the frame
        // runs, so they are the ones this case should draw with.
        const float bar_k = ui::chrome::bar_k();
        const float fit = ui::chrome::fit_k();
        ASSERT_GT(bar_k, 0.0f);
        std::vector<std::pair<float, float>> seen;  // window scale, display scale
        // Called while the bar is being drawn, the only time at which the temporary scales can be
        // seen; after run() they have already been put back.
        hooks.bar_drawn = [&] {
            seen.emplace_back(ui::display::WINDOW_K.load(), ui::display::SCALE.load());
        };
        input(away());
        run();
        ASSERT_EQ(seen.size(), 1u);
        // On a landscape touch screen the window scale becomes the bar's and the display scale
        // stays 4. In portrait the window scale stays 0 and the display scale drops from 4 to the
        // fit. A desktop scale of 1 is below the fit and is left alone, and so is 0.
        EXPECT_EQ(seen[0].first, c.bar_k ? bar_k : 0.0f);
        EXPECT_EQ(seen[0].second, c.lowered ? fit : c.scale);
        EXPECT_EQ(ui::display::WINDOW_K.load(), 0.0f) << "put back after the bar";
        EXPECT_EQ(ui::display::SCALE.load(), c.scale) << "put back after the bar";
    }
    // The hook refers to a vector that lived inside the loop, so it must not outlast it.
    hooks.bar_drawn = nullptr;
    ui::display::DP.store(dp);
    ui::display::SCALE.store(scale);
    ui::display::WINDOW_K.store(0.0f);
}

}  // namespace

namespace {

TEST_F(WorldFrame, AQueuedShowPlaysAndAClickSkipsItWithoutBeingUsedUp) {
    idle(1);
    const Tile hero = rules::game::tile(game);
    // Six tiles to the east, so the glide can be recognised by a growing x.
    const Tile far{hero.x + 6, hero.y};
    game.reveals.push_back(rules::game::Shown{{far}, far, std::nullopt, 1});
    idle(1);
    ASSERT_EQ(view.shows.size(), 1u) << "taken into the queue";
    ASSERT_TRUE(view.shows.front()->started);
    ASSERT_TRUE(view.view_override) << "the view glides toward the show";
    // Copied, because the following frames move the override on.
    const gfx::Vec2 first = *view.view_override;
    idle(3);
    EXPECT_GT(view.view_override->x, first.x);
    EXPECT_FALSE(view.returning);

    // A click skips the show and the glide; the same click plans a route.
    const Tile goal = near_tile();
    click(goal);
    EXPECT_TRUE(view.shows.empty());
    EXPECT_FALSE(view.returning);
    EXPECT_FALSE(view.view_override);
    ASSERT_TRUE(view.route_plan) << "the skipping click is not used up";
    EXPECT_EQ(view.route_plan->target, goal);
}

TEST_F(WorldFrame, TheCompassTurnsTheTiltedViewNorth) {
    // A reference to the live switches: a change counts for the next frame, and the old tilt has
    // to be put back at the end.
    ui::display::MapSwitches& sw = ui::display::map_switches();
    const bool tilt = sw.tilt_view;
    sw.tilt_view = true;
    // Both the yaw that is set and the yaw that is shown are turned away from north, since the
    // compass goes away only when both are north.
    wv::TILT_YAW.slot() = 90.0f;
    wv::TILT_YAW_SHOWN.slot() = 90.0f;
    wv::AUTO_PAUSED = false;
    idle(1);
    const wv::Camera cam = wv::Camera::looking_at(
        game, view.zoom, view.view_override.value_or(gfx::Vec2{game.pos.first, game.pos.second}));
    ASSERT_TRUE(cam.tilt);
    const std::optional<gfx::Rect> compass = wv::compass_button(view, cam);
    ASSERT_TRUE(compass);
    // Presses the middle of the compass rectangle.
    input({compass->x + compass->w / 2, compass->y + compass->h / 2}, true);
    run();
    release_all();
    // The set yaw is north at once, in the frame of the click. The shown yaw is not checked here.
    EXPECT_FLOAT_EQ(wv::TILT_YAW.slot(), 0.0f);
    EXPECT_TRUE(wv::AUTO_PAUSED.load());
    EXPECT_FALSE(view.route_plan) << "a click on the compass is not a click on the map";
    // It keeps clear of the open minimap and its army list in every corner.
    view.minimap_open = true;
    game.army_list = true;
    game.fog.enabled = false;
    const gfx::Rect area{cam.origin.x, cam.origin.y, cam.size.x, cam.size.y};
    const auto overlap = [](gfx::Rect a, gfx::Rect b) {
        // The comparisons are strict, so rectangles that only share an edge do not overlap: one
        // from 0 to 10 and one from 10 to 20 are apart, because 10 < 10 is false.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const auto corner : {ui::minimap::Corner::TopRight, ui::minimap::Corner::TopLeft,
                              ui::minimap::Corner::BottomLeft, ui::minimap::Corner::BottomRight}) {
        ui::minimap::CORNER.slot() = corner;
        const gfx::Rect outer = ui::minimap::outer_at(game.world.map.width, game.world.map.height,
                                                      area, ui::chrome::k());
        const std::optional<gfx::Rect> list =
            ui::minimap::list_area(game, outer, wv::army_list_bottom());
        // With the game passed in, the compass is placed around the minimap. It may find no place
        // at all, and such a corner has nothing to compare.
        if (const std::optional<gfx::Rect> placed = wv::compass_button(view, cam, &game)) {
            EXPECT_FALSE(overlap(*placed, outer)) << static_cast<int>(corner);
            if (list) {
                EXPECT_FALSE(overlap(*placed, *list)) << static_cast<int>(corner);
            }
        }
    }
    ui::minimap::reset();
    view.minimap_open = false;
    // Once both yaws are north there is no compass.
    wv::TILT_YAW_SHOWN.slot() = 0.0f;
    EXPECT_FALSE(wv::compass_button(view, cam));
    sw.tilt_view = tilt;
    wv::TILT_YAW.slot() = std::nanf("");
    wv::TILT_YAW_SHOWN.slot() = std::nanf("");
    wv::AUTO_PAUSED = false;
}

// The hour's light over the scene: by night the frame keeps its lights and
// the screen darkens; by day the colour stays as without a light.
TEST_F(WorldFrame, TheNightDarkensTheSceneAndKeepsItsLights) {
    namespace dl = ui::daylight;
    auto& prefs = ui::display::map_switches();
    // A copy of the whole set, as several switches are changed below and all go back in one
    // assignment.
    const ui::display::MapSwitches kept = prefs;
    // The centre pixel's channels summed, after one idle frame at a fixed hour
    // (none: the light off).
    const auto seen = [&](std::optional<std::uint32_t> hour) {
        prefs.light_mode = hour ? dl::LightMode::Fixed : dl::LightMode::Off;
        prefs.light_hour = hour.value_or(0);
        prefs.steady = false;
        gfx::next_frame();
        gfx::set_default_camera();
        idle(1);
        const gfx::Image shot = gfx::read_screen();
        // Half the width and a third of the height: (640, 266) in an image of 1280 x 800.
        const std::uint32_t p = shot.pixel(shot.width / 2, shot.height / 3);
        // Adds the three upper bytes and leaves out the lowest, so the sum runs from 0 to 765. For
        // example 0x102030ff gives 16 + 32 + 48 = 96.
        return static_cast<int>((p >> 24) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff));
    };
    const int plain = seen(std::nullopt);
    EXPECT_FALSE(*ui::lights::FRAME.slot().borrow()) << "no light, no lights kept";
    const int noon = seen(12);
    // A tolerance of 3 in the sum allows each channel to be off by one.
    EXPECT_NEAR(noon, plain, 3);
    const int night = seen(0);
    {
        // Held in a block of its own, so that this borrow ends before the slot is borrowed again
        // at the end of the test.
        auto frame = ui::lights::FRAME.slot().borrow();
        ASSERT_TRUE(*frame);
        EXPECT_GT((*frame)->night, 0.9f);
    }
    // Whole-number arithmetic: with a plain sum of 300 the bound is 225, so the night may reach
    // 224 at most.
    EXPECT_LT(night, plain * 3 / 4) << plain;
    prefs = kept;
    dl::LAST_HOUR.slot().reset();
    ui::lights::FRAME.slot().borrow()->reset();
}

// The nearest explored army on the screen: its index and raised point.
std::optional<std::pair<std::size_t, gfx::Vec2>> army_in_sight(const rules::game::Game& g) {
    // Armies are tried in index order and the first that passes is returned. It must stand on an
    // explored tile and have a pointer position well inside the 1280 x 800 screen, with the lowest
    // 150 pixels left out.
    for (std::size_t i = 0; i < g.world.armies.size(); ++i) {
        const Tile t = g.world.armies[i].tile(g.world.map);
        if (!g.fog.explored(t.x, t.y)) continue;
        const std::optional<gfx::Vec2> p = wv::army_pointer(g, i);
        if (p && p->x > 100 && p->x < 1180 && p->y > 100 && p->y < 650) return {{i, *p}};
    }
    return std::nullopt;
}

TEST_F(WorldFrame, AnArmysTooltipOnlyWhileTheRightButtonIsHeld) {
    // The first army three tiles east of the hero, in sight.
    ASSERT_FALSE(game.world.armies.empty());
    const Tile hero = rules::game::tile(game);
    const auto c = game.world.map.center(hero.x + 3, hero.y);
    game.world.armies[0].pos = {c.first, c.second};
    game.fog.mark(hero.x + 3, hero.y);
    idle(1);
    const auto army = army_in_sight(game);
    ASSERT_TRUE(army);
    // Copied into a string of its own, so the text to look for stays the same over the frames that
    // follow.
    const std::string title(game.world.armies[army->first].shown_name());
    ASSERT_FALSE(title.empty());
    input(army->second);
    run();
    EXPECT_FALSE(drew(title));
    EXPECT_NE(ui::cursor::slots().want, ui::cursor::NONE);
    input(army->second, false, true);
    run();
    EXPECT_TRUE(drew(title));
    EXPECT_EQ(ui::cursor::slots().want, ui::cursor::NONE) << "the system's cursor over the hold";
    release_all();
    // release_all() draws nothing, so another frame is needed to see that the tooltip has gone.
    input(army->second);
    run();
    EXPECT_FALSE(drew(title)) << "released";
}

TEST_F(WorldFrame, TheSpellHintWhileAimingAndNoneWhileWaiting) {
    ASSERT_TRUE(game.content);
    const ka::data::SpellDef* spell = nullptr;
    // Any spell will do; the loop simply ends on the last one.
    for (const ka::data::SpellDef& d : game.content->spells()) spell = &d;
    ASSERT_NE(spell, nullptr);
    idle(1);
    wv::TARGETING.slot() = spell->id;
    input(on_screen(near_tile()));
    run();
    EXPECT_TRUE(drew(spell->name));
    EXPECT_TRUE(drew("Pick a target for the spell!"));
    EXPECT_TRUE(drew("Cancel: right click or ESC"));
    // A wait: the clock cursor and no hint.
    rules::game::begin_wait(game, 4);
    input(on_screen(near_tile()));
    run();
    EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
    EXPECT_FALSE(drew("Pick a target for the spell!"));
}

TEST_F(WorldFrame, ATouchBesideAnArmysFigureTargetsItsTile) {
    ASSERT_FALSE(game.world.armies.empty());
    const Tile hero = rules::game::tile(game);
    const Tile at{hero.x + 3, hero.y};
    const auto c = game.world.map.center(at.x, at.y);
    game.world.armies[0].pos = {c.first, c.second};
    game.fog.mark(at.x, at.y);
    idle(1);
    const wv::Camera cam =
        wv::Camera::looking_at(game, view.zoom, {game.pos.first, game.pos.second});
    std::optional<wv::ArmyTapTarget> box;
    for (const wv::ArmyTapTarget& t : wv::army_tap_targets(game, cam, nullptr))
        if (t.cell == at) box = t;
    ASSERT_TRUE(box) << "the army may be tapped";
    // High on the figure, on the tile above the army's.
    const gfx::Vec2 p{box->rect.x + box->rect.w / 2, box->rect.y + 0.2f * box->rect.h};
    // tile_under_mouse() takes no point and reads the pointer from this slot, so it is set for the
    // one call and cleared before the real frames.
    ui::widgets::POINTER.slot() = p;
    const std::optional<Tile> under = cam.tile_under_mouse();
    ui::widgets::POINTER.slot().reset();
    ASSERT_TRUE(under);
    // Needed for the rest to mean anything: if the point lay on the army's own tile, mouse and
    // touch would give the same target.
    ASSERT_NE(*under, at);
    // With a mouse the tile under the pointer is the target.
    input(p, true);
    run();
    release_all();
    // The tile under the mouse need not be reachable. With no plan there is nothing to compare;
    // what matters is that a plan does not name the army's tile.
    if (view.route_plan) {
        EXPECT_EQ(view.route_plan->target, *under);
    }
    // Without a plan the next press counts as a first click, which plans, and not as a second one,
    // which would start the walk.
    view.route_plan.reset();
    const float dp = ui::display::DP.load();
    // A dp above 0 makes the frame take the same press at the same point as a touch, and the
    // army's box then wins over the tile under it.
    ui::display::DP.store(2.0f);
    input(p, true);
    run();
    release_all();
    // Put back before the assertion, which leaves the test at once when it fails.
    ui::display::DP.store(dp);
    ASSERT_TRUE(view.route_plan);
    EXPECT_EQ(view.route_plan->target, at);
}

}  // namespace
