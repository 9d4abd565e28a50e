// The world map screen over the app: the frame pacer's idle mark, the
// building kept behind the map, the resets, the map lines' facts, the battle
// the frame asks the shell for and a village spell's effect.
#include "ui/map/screen/screen.h"

#include <gtest/gtest.h>

#include "rules/day/casting.h"
#include "rules/economy/offers.h"
#include "rules/game/routes.h"
#include "rules/save/format.h"
#include "rules/save/load_helpers.h"
#include "ui/core/clock.h"
#include "ui/core/frame_cap.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/view/view_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/perf_log.h"

namespace {

namespace wv = ui::world_view;

// Runs single frames of the map screen on the demo game, with the pointer and the button set by
// hand. The clock and the idle mark are global, so TearDown() puts SHOT back, zeroes FRAMES and
// lowers IDLE to keep one test's time out of the next. Each test has its own App and may change or
// drop its game.
class MapScreenTest : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        shot = ui::clock::SHOT.load();
        ui::clock::SHOT.store(true);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        app.game = load_test::demo_game();
        app.play = [](std::string_view, std::string_view) {};
        // The played mod the map lines name: none, whatever ran before.
        rules::save::set_played_mod(std::nullopt);
    }
    void TearDown() override {
        ui::frame_cap::IDLE.store(false);
        ui::clock::SHOT.store(shot);
        ui::clock::FRAMES.store(0);
        WindowInput::TearDown();
    }
    // One frame of the map with the pointer at `at`; the idle mark it left.
    bool frame_at(gfx::Vec2 at) {
        next();
        in().mouse = at;
        ui::input::begin_frame({});
        ui::clock::FRAMES.fetch_add(1);
        // Lowered just before the frame, so a true afterwards was set by this frame and not left
        // by the last one.
        ui::frame_cap::IDLE.store(false);
        ui::FrameContext ctx;
        ui::screens::WorldMap shown;
        (void)ui::map_screen::frame(app.context(), ctx, shown);
        return ui::frame_cap::IDLE.load();
    }

    // One frame of the map with the pointer at `at` and the left button
    // pressed or not; the frame's answer.
    ui::map_screen::Answer answer_at(gfx::Vec2 at, bool left) {
        next();
        in().mouse = at;
        if (left) button(gfx::MouseButton::Left, true);
        ui::input::begin_frame({});
        ui::clock::FRAMES.fetch_add(1);
        ui::FrameContext ctx;
        ui::screens::WorldMap shown;
        ui::map_screen::Answer answer = ui::map_screen::frame(app.context(), ctx, shown);
        // The release comes after a further next(), so the frame above sees the press alone and a
        // later call can press afresh.
        next();
        button(gfx::MouseButton::Left, false);
        return answer;
    }
    // Builds the camera from the state as it is now, looking at the override if there is one and
    // else at the hero. Ask for the point just before the click: a frame in between can move the
    // view, and the click would miss the tile.
    gfx::Vec2 on_screen(rules::map::Tile t) const {
        const rules::game::Game& g = *app.game;
        const auto c = g.world.map.center(t.x, t.y);
        const auto cam = wv::Camera::looking_at(
            g, state.view.zoom,
            state.view.view_override.value_or(gfx::Vec2{g.pos.first, g.pos.second}));
        return cam.screen_at({c.first, c.second});
    }

    ui::App app;
    // Bound to the map state that app owns, so app must stay declared above it: members are
    // initialised in the order of their declaration.
    ui::map_screen::State& state = *app.world_map;
    bool shot = false;
};

TEST_F(MapScreenTest, AStillFrameIsIdleAMovedPointerIsNot) {
    EXPECT_FALSE(frame_at({640, 300})) << "the first frame has nothing to compare with";
    EXPECT_TRUE(frame_at({640, 300}));
    EXPECT_TRUE(frame_at({640, 300}));
    EXPECT_FALSE(frame_at({641, 300}));
    EXPECT_TRUE(frame_at({641, 300}));
    // A walking hero keeps the frames busy.
    const rules::map::Tile hero = rules::game::tile(*app.game);
    // The way to one side may be blocked, so the left is tried only if the right fails. The
    // pointer then stays where it was, which leaves the path as the reason for the busy frame.
    ASSERT_TRUE(rules::game::set_destination(*app.game, {hero.x + 2, hero.y}) ||
                rules::game::set_destination(*app.game, {hero.x - 2, hero.y}));
    EXPECT_FALSE(frame_at({641, 300}));
    // The view reset forgets the last state.
    ui::map_screen::reset_transient(state);
    // With the path gone, a busy frame cannot come from a hero still walking.
    app.game->path.clear();
    EXPECT_FALSE(frame_at({641, 300}));
}

TEST_F(MapScreenTest, TheBuildingKeptBehindTheMap) {
    EXPECT_FALSE(ui::map_screen::building_pending(state));
    ui::screens::Building b;
    b.view.tribute_gold = 7;
    ui::map_screen::keep_building(state, b);
    EXPECT_TRUE(ui::map_screen::building_pending(state));
    state.view.shows.push_back(std::make_shared<wv::Showing>());
    EXPECT_FALSE(ui::map_screen::take_building(state)) << "not while a show plays";
    state.view.shows.clear();
    // The refused call above left the building in place. This one hands it over and empties the
    // place, so a kept building comes back only once.
    const auto back = ui::map_screen::take_building(state);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->view.tribute_gold, 7);
    EXPECT_FALSE(ui::map_screen::building_pending(state));
    ui::map_screen::keep_building(state, b);
    ui::map_screen::drop_building(state);
    EXPECT_FALSE(ui::map_screen::building_pending(state));
}

TEST_F(MapScreenTest, ResetsAndLeavingTheMap) {
    wv::MapView& v = state.view;
    ui::screens::Building b;
    ui::map_screen::keep_building(state, b);
    v.toasts.push_back({"a", 1.0});
    v.drag.state = wv::Drag::DRAGGING;
    // The resets reach further one by one: leaving the map ends the drag, reset_transient() still
    // keeps the building and the toasts, and reset_game() drops both.
    ui::map_screen::left_map(state);
    EXPECT_EQ(v.drag.state, wv::Drag::IDLE);
    ui::map_screen::reset_transient(state);
    EXPECT_TRUE(v.back_to);
    EXPECT_EQ(v.toasts.size(), 1u);
    ui::map_screen::reset_game(state);
    EXPECT_FALSE(v.back_to);
    EXPECT_TRUE(v.toasts.empty());
}

TEST_F(MapScreenTest, TheMapLinesReadTheGameAndTheZoom) {
    state.view.zoom = 1.5f;
    const auto facts = ui::perf_log::map_facts(app);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->file, "demo");
    EXPECT_EQ(facts->width, static_cast<std::uint32_t>(app.game->world.map.width));
    EXPECT_EQ(facts->height, static_cast<std::uint32_t>(app.game->world.map.height));
    EXPECT_EQ(facts->buildings, app.game->world.locations.size());
    EXPECT_EQ(facts->armies, app.game->world.armies.size());
    const rules::map::Tile hero = rules::game::tile(*app.game);
    EXPECT_EQ(facts->hero_x, hero.x);
    EXPECT_EQ(facts->hero_y, hero.y);
    EXPECT_FLOAT_EQ(facts->map_zoom, 1.5f);
    EXPECT_EQ(facts->mod, "none");
    app.game.reset();
    EXPECT_FALSE(ui::perf_log::map_facts(app));
}

TEST_F(MapScreenTest, TheHerosGuardedCampClickedAsksTheShellForTheBattle) {
    // An empty scene hook takes the place of the drawing, which the answers checked here do not
    // need.
    state.hooks.scene = [](const wv::Camera&) {};
    rules::game::Game& g = *app.game;
    const rules::map::Tile hero = rules::game::tile(g);
    // Takes the location at the hero, or the first one if there is none, and turns it into a
    // guarded camp: not cleared, and with at least one troop to fight.
    const std::size_t loc =
        g.world.location_covering(hero).value_or(g.world.location_at(hero).value_or(0));
    auto& camp = g.world.locations[loc];
    camp.kind = rules::world::LocationKind::Camp;
    camp.cleared = false;
    camp.attitude = 0;
    if (camp.garrison.empty()) camp.garrison.push_back(rules::world::Troop{});
    g.location = loc;
    std::optional<rules::map::Tile> tile;
    // Picks the smallest tile of the camp, so the clicked point does not depend on the order in
    // which covering is walked.
    for (const auto& [t, i] : g.world.covering)
        if (i == loc && (!tile || t < *tile)) tile = t;
    ASSERT_TRUE(tile);
    // A frame without a press comes first, to show that standing at the camp starts nothing; it is
    // the click that sets the foe and asks for the battle.
    const ui::map_screen::Answer still = answer_at({640, 2}, false);
    EXPECT_EQ(still.request, ui::map_screen::Request::None);
    EXPECT_FALSE(g.foe);
    const ui::map_screen::Answer clicked = answer_at(on_screen(*tile), true);
    EXPECT_EQ(clicked.request, ui::map_screen::Request::Battle);
    EXPECT_FALSE(clicked.next) << "the battle's screen is the shell's to make";
    EXPECT_TRUE(g.foe) << "the camp is the foe";
}

TEST_F(MapScreenTest, AVillagesSpellShowsItsEffectAtTheHero) {
    wv::SPELL_FX.slot().borrow()->clear();
    ASSERT_TRUE(rules::magic::spell(*app.game, rules::economy::PRIEST_SPELL));
    ui::map_screen::spell_effect(app.context(), rules::economy::PRIEST_SPELL);
    const std::vector<wv::SpellFx> started = *wv::SPELL_FX.slot().borrow();
    ASSERT_EQ(started.size(), 1u);
    const auto* flash = std::get_if<wv::fx::Flash>(&started[0]);
    const auto* layers = std::get_if<wv::fx::Layers>(&started[0]);
    // The effect may be of either kind, and the next line reads through whichever pointer is set,
    // so the test has to stop here if both are null.
    ASSERT_TRUE(flash || layers);
    EXPECT_EQ(flash ? flash->target : layers->target, std::nullopt) << "at the hero";
    // No such spell, or no game: nothing starts.
    wv::SPELL_FX.slot().borrow()->clear();
    ui::map_screen::spell_effect(app.context(), 100000);
    app.game.reset();
    ui::map_screen::spell_effect(app.context(), rules::economy::PRIEST_SPELL);
    // One check serves both calls, as an effect started by either would still be in the list.
    EXPECT_TRUE(wv::SPELL_FX.slot().borrow()->empty());
}

}  // namespace
