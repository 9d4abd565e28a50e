// The map shows queue on a fake clock: which shows wait for which dialogs,
// what holds the app's dialogs back and when a show is due, the glides to a
// show and back, chained shows, the opening show around the hero, and a
// building window giving way to a due show.
#include "ui/map/view/shows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <optional>

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/save/load_helpers.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/view_queries.h"
#include "ui/map/screen/screen.h"
#include "ui/map/sky/weather.h"
#include "ui/map/view/map_view.h"
#include "ui/shell/app/app.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;
using Dialogs = std::deque<ui::dialog::Dialog>;

// The dialog's event carries the number of the window that a show may be waiting for; nullopt
// makes a dialog that belongs to no window.
ui::dialog::Dialog window_dialog(std::optional<std::uint16_t> window) {
    ui::dialog::Dialog d = ui::dialog::Dialog::make("story");
    d.event = window;
    return d;
}

rules::game::Shown stretch(std::vector<Tile> cells, Tile centre,
                           std::optional<std::uint16_t> window = std::nullopt,
                           std::int32_t radius = 2) {
    return rules::game::Shown{std::move(cells), centre, window, radius};
}

// Gives the centre in map units, the measure used by view_override, Glide::from and a show's
// reach, rather than the tile's indices.
gfx::Vec2 centre_of(const rules::game::Game& g, Tile t) {
    const auto [x, y] = g.world.map.center(t.x, t.y);
    return {x, y};
}

// A fog of the game's map with nothing explored.
rules::fog::Fog dark_fog(const rules::game::Game& g) {
    rules::fog::Fog fog;
    fog.width = g.world.map.width;
    fog.height = g.world.map.height;
    // One bit per cell, rounded up to whole 64-bit words: 100 cells need (100 + 63) / 64 = 2
    // words. The cast comes before the product so that it is worked out in size_t.
    fog.bits.assign((static_cast<std::size_t>(fog.width) * fog.height + 63) / 64, 0);
    fog.generation = rules::fog::FogGeneration::fresh();
    return fog;
}

class Shows : public ::testing::Test {
  protected:
    void SetUp() override {
        game = load_test::demo_game();
        // The loaded game may bring stretches of its own, and these would count as due shows in
        // the tests below.
        game.reveals.clear();
        hero = {game.pos.first, game.pos.second};
    }
    // A queued show of the stretch.
    void queue(const rules::game::Shown& s) {
        view.shows.push_back(std::make_shared<wv::Showing>(wv::Showing::make(game, s)));
    }
    // Plays frames of `dt` seconds (exact in binary) up to `until` on the
    // map clock.
    void play_until(double until, double dt = 1.0 / 32.0) {
        // The clock moves before the shows are played, and the loop ends on the first whole frame
        // at or after `until`: 0.6 stops at 0.625 and 2.05 at 2.0625. The small tolerance avoids
        // an extra frame when the clock is already there.
        while (view.clock + 1e-9 < until) {
            view.clock += dt;
            wv::play_shows(view, dialogs, hero);
        }
    }
    rules::game::Game game;
    wv::MapView view;
    Dialogs dialogs;
    gfx::Vec2 hero;
};

TEST_F(Shows, AShowWaitsForItsOwnWindowAWindowlessOneForAnyDialog) {
    const Tile t = rules::game::tile(game);
    queue(stretch({t}, t, 7));
    dialogs = {window_dialog(7), window_dialog(3)};
    play_until(0.5);
    EXPECT_FALSE(view.shows.front()->started) << "window 7 is still queued";
    // If a waiting show held the dialogs back, its own window could never be opened and closed,
    // and both would wait for ever.
    EXPECT_FALSE(wv::holds_dialogs(view, dialogs)) << "a waiting show holds nothing back";
    dialogs.pop_front();
    play_until(0.6);
    ASSERT_TRUE(view.shows.front()->started) << "other dialogs do not hold it";
    // The last frame without a start was at 0.5, and one frame of 1/32 s later is 0.53125.
    EXPECT_DOUBLE_EQ(view.shows.front()->started->at, 0.53125) << "on the next frame";
    EXPECT_TRUE(wv::holds_dialogs(view, dialogs));

    // A new view also sets the map clock back to zero, so the times below count from the start
    // again.
    view = {};
    queue(stretch({t}, t));
    dialogs = {window_dialog(3)};
    play_until(0.5);
    EXPECT_FALSE(view.shows.front()->started);
    dialogs.clear();
    // The show has not started yet, but nothing keeps it waiting any more, so dialogs are held
    // from this moment and none can slip in before its first frame.
    EXPECT_TRUE(wv::holds_dialogs(view, dialogs)) << "with no dialog it no longer waits";
    play_until(0.6);
    EXPECT_TRUE(view.shows.front()->started);
}

TEST_F(Shows, TheReturnGlideHoldsDialogsAndEasesBack) {
    EXPECT_FALSE(wv::holds_dialogs(view, dialogs));
    const gfx::Vec2 from{hero.x + 10.0f, hero.y};
    // The glide starts at 0.0 on the map clock, ten units to the side of the hero, and takes 0.8
    // s. Its easing is (3 - 2t) x t x t, so halfway through the time it is also halfway along, at
    // hero.x + 5.
    view.returning = wv::Glide{0.0, from};
    EXPECT_TRUE(wv::holds_dialogs(view, dialogs)) << "no show queued, still held";
    EXPECT_TRUE(wv::shows_playing(view, dialogs));
    view.clock = 0.4;  // t 0.5: (3 - 1) x 0.25 = 0.5
    wv::play_shows(view, dialogs, hero);
    ASSERT_TRUE(view.view_override);
    EXPECT_NEAR(view.view_override->x, hero.x + 5.0f, 1e-4);
    // At the end the override is cleared together with the glide, so the view is centred on the
    // hero again and follows him.
    view.clock = 0.8;
    wv::play_shows(view, dialogs, hero);
    EXPECT_FALSE(view.returning);
    EXPECT_FALSE(view.view_override);
    EXPECT_FALSE(wv::holds_dialogs(view, dialogs));
}

TEST_F(Shows, DueWithAQueuedShowOrAnUndrainedStretch) {
    const Tile t = rules::game::tile(game);
    using Window = std::optional<std::uint16_t>;
    using Stretch = std::optional<Window>;  // none: no such show
    // The two optionals are nested: in the queued and pending columns `{}` means that there is no
    // such show, while `Window{}` means a show that has no window. The dialog column is a single
    // optional, where `{}` means that no dialog is queued.
    const struct {
        const char* what;
        Stretch queued;
        Stretch pending;
        Window dialog;
        bool due;
    } cases[] = {
        {"nothing", {}, {}, {}, false},
        {"an undrained stretch", {}, Window{7}, {}, true},
        {"its window queued", {}, Window{7}, 7, false},
        {"another window queued", {}, Window{7}, 3, true},
        {"a windowless one behind a dialog", {}, Window{}, 3, false},
        {"a queued show", Window{}, {}, {}, true},
        {"a queued show behind its window", Window{5}, {}, 5, false},
        {"behind it a stretch for another window", Window{5}, Window{6}, 5, true},
    };
    for (const auto& c : cases) {
        // The view, the game's stretches and the dialogs are all emptied, since each row must be
        // judged without what the row before it left behind.
        view = {};
        game.reveals.clear();
        dialogs.clear();
        // The dereference takes off the outer optional alone; a windowless show still passes
        // nullopt on to stretch. A queued show sits in the view, whereas a pending one is still in
        // game.reveals, and shows_due has to look at both. In the last row the queued show waits
        // behind window 5, but the stretch for window 6 does not, so a show is due.
        if (c.queued) queue(stretch({t}, t, *c.queued));
        if (c.pending) game.reveals.push_back(stretch({t}, t, *c.pending));
        if (c.dialog) dialogs.push_back(window_dialog(*c.dialog));
        EXPECT_EQ(wv::shows_due(view, game, dialogs), c.due) << c.what;
    }
}

TEST_F(Shows, AnEmptyShowStillMovesTheCameraForTwoSeconds) {
    const Tile far{rules::game::tile(game).x + 6, rules::game::tile(game).y};
    const wv::Showing empty = wv::Showing::make(game, stretch({}, far));
    // The reach is the distance to the farthest opened cell plus 3.5; with no cells that distance
    // is 0.
    EXPECT_FLOAT_EQ(empty.reach, 3.5f);
    EXPECT_TRUE(empty.empty);
    EXPECT_FALSE(empty.veil);
    EXPECT_FALSE(empty.texture);
    EXPECT_TRUE(empty.cells.empty());

    queue(stretch({}, far));
    // The show starts on the first frame, at 0.03125, and its glide to the centre takes 0.8 s, so
    // by 1.0 the view has arrived and rests there.
    play_until(1.0);
    ASSERT_TRUE(view.view_override);
    EXPECT_NEAR(view.view_override->x, centre_of(game, far).x, 1e-4) << "at the centre after 0.8 s";
    // At 2.0 on the clock the show is 1.96875 s old, because it began a frame after zero.
    play_until(2.0);
    EXPECT_EQ(view.shows.size(), 1u) << "kept until 2.0 s have passed";
    play_until(2.05);
    EXPECT_TRUE(view.shows.empty());
    ASSERT_TRUE(view.returning) << "then the view glides back";
    // The glide back begins by 2.0625 and lasts 0.8 s, so it is over before the clock gets to 2.9.
    play_until(2.9);
    EXPECT_FALSE(view.returning);
    EXPECT_FALSE(view.view_override);
}

TEST_F(Shows, AShowThatDoesNotWaitFollowsWithoutAReturnGlide) {
    const Tile t = rules::game::tile(game);
    const Tile a{t.x + 4, t.y}, b{t.x, t.y + 4};
    queue(stretch({a}, a));
    queue(stretch({b}, b));
    // The clock stops at 2.0625, when the first show is over and has left the queue. The second is
    // now at the front, but it is not started in that same frame.
    play_until(2.05);
    ASSERT_EQ(view.shows.size(), 1u);
    EXPECT_FALSE(view.returning);
    EXPECT_FALSE(view.shows.front()->started) << "the next starts on the next frame";
    play_until(2.1);
    ASSERT_TRUE(view.shows.front()->started);
    // The second glide sets out from where the view stands, not from the hero; otherwise the map
    // would jump between two chained shows.
    EXPECT_NEAR(view.shows.front()->started->from.x, centre_of(game, a).x, 1e-4)
        << "straight from the first centre";
    EXPECT_NEAR(view.shows.front()->started->from.y, centre_of(game, a).y, 1e-4);
    // The second show began by 2.125 and so has ended by 4.2. With the queue empty the view now
    // glides back, and the 0.8 s of that are not yet over.
    play_until(4.2);
    EXPECT_TRUE(view.shows.empty());
    EXPECT_TRUE(view.returning);
}

TEST_F(Shows, TheVeilBringsBackTheDarknessBeforeTheStretch) {
    game.fog = dark_fog(game);
    const Tile c{5, 5};
    std::vector<Tile> opened;
    for (std::int32_t y = 4; y <= 6; ++y)
        for (std::int32_t x = 4; x <= 6; ++x) {
            // The cells are marked in the game's fog before the show is made, as the present
            // darkness already has the stretch open. Showing::make has to work out the earlier
            // darkness from the list of opened cells.
            game.fog.mark(x, y);
            opened.push_back({x, y});
        }
    const wv::Showing s = wv::Showing::make(game, stretch(opened, c, 4, 1));
    ASSERT_TRUE(s.veil);
    EXPECT_EQ(s.veil->width, game.fog.width);
    EXPECT_EQ(s.after_window, std::optional<std::uint16_t>(4));
    // Half a tile is added to the stretch's radius of 1.
    EXPECT_FLOAT_EQ(s.radius, 1.5f);
    // The pixels run row by row, one to a cell, with four bytes each in the veil; byte 3 is the
    // alpha and the colour stays black.
    const std::size_t mid = static_cast<std::size_t>(5) * game.fog.width + 5;
    EXPECT_EQ(s.before[mid], 255) << "the stretch counted as unexplored";
    EXPECT_EQ(s.after[mid], 0);
    EXPECT_EQ(s.veil->rgba[mid * 4 + 3], 255);
    EXPECT_EQ(s.veil->rgba[mid * 4], 0);
    // Every pixel: the alpha over the present darkness that gives the old.
    for (std::size_t i = 0; i < s.before.size(); ++i) {
        // The veil is drawn over the present darkness a and must give back the old darkness b,
        // hence an alpha of (b - a) x 255 / (255 - a), rounded up. For b = 200 and a = 100 that is
        // 25500 / 155 = 164.5, so 165. A fully dark a of 255 can't divide by zero, because b <= a
        // is dealt with first.
        const std::uint8_t b = s.before[i], a = s.after[i];
        const double want =
            b <= a ? 0.0 : std::min(255.0, std::ceil((b - a) * 255.0 / (255.0 - a)));
        ASSERT_EQ(s.veil->rgba[i * 4 + 3], static_cast<std::uint8_t>(want)) << i;
    }
    ASSERT_FALSE(s.cells.empty());
    // The list holds cells that the veil really darkens, so an entry with an alpha of 0 would be
    // wasted work; each also lies at most 2.5 beyond the reach.
    for (const wv::Showing::Entry& e : s.cells) {
        EXPECT_NE(s.veil->rgba[e.cell * 4 + 3], 0);
        EXPECT_LE(e.distance, s.reach + 2.5f);
    }
    // The farthest opened cell is one tile and a row away.
    const gfx::Vec2 centre = centre_of(game, c);
    // The farthest distance is measured again from the tile centres, so that the expected reach
    // holds for whichever grid the game's map has.
    float far = 0.0f;
    for (const Tile t : opened) {
        const gfx::Vec2 p = centre_of(game, t);
        far = std::max(far, std::hypot(p.x - centre.x, p.y - centre.y));
    }
    EXPECT_FLOAT_EQ(s.reach, far + 3.5f);
}

TEST(ExploredCellsAround, TheCornerAndTheFogOff) {
    rules::game::Game game = load_test::demo_game();
    game.fog = dark_fog(game);
    game.fog.mark(0, 0);
    game.fog.mark(3, 2);
    game.fog.mark(11, 0);  // outside the square
    EXPECT_EQ(wv::explored_cells_around(game, {0, 0}, 10), (std::vector<Tile>{{0, 0}, {3, 2}}));
    // The square spans -40 to -20 on both axes and misses the map altogether; it must give an
    // empty list rather than read outside the fog.
    EXPECT_TRUE(wv::explored_cells_around(game, {-30, -30}, 10).empty());
    game.fog.enabled = false;
    const std::vector<Tile> all = wv::explored_cells_around(game, {5, 5}, 2);
    // With the fog off each cell counts as explored, so a radius of 2 gives 5 x 5 = 25 cells. They
    // come row by row: index 1 is the next column and index 5 begins the second row.
    ASSERT_EQ(all.size(), 25u);
    EXPECT_EQ(all.front(), (Tile{3, 3}));
    EXPECT_EQ(all[1], (Tile{4, 3}));
    EXPECT_EQ(all[5], (Tile{3, 4}));
    EXPECT_EQ(all.back(), (Tile{7, 7}));
}

TEST_F(Shows, TheOpeningShowAroundTheHero) {
    game.fog = dark_fog(game);
    const Tile t = rules::game::tile(game);
    game.fog.mark(t.x, t.y);
    view.clock = 5.0;
    // A queued show and a planned route are put in place first, to see that opening around the
    // hero drops both.
    view.shows.push_back(std::make_shared<wv::Showing>());
    view.route_plan = wv::RoutePlan{};
    // Archetype 2 sees 9 tiles, archetype 3 sees 11 and the other two 10, plus the half tile. The
    // calls follow one another on the same view, so each opening show replaces the one before.
    for (const auto& [archetype, k] : {std::pair{2, 9}, {3, 11}, {1, 10}, {0, 10}}) {
        game.archetype = static_cast<std::uint8_t>(archetype);
        wv::open_around_hero(view, game);
        ASSERT_TRUE(view.opening);
        EXPECT_FLOAT_EQ(view.opening->radius, k + 0.5f) << archetype;
    }
    EXPECT_TRUE(view.shows.empty()) << "the shows are forgotten first";
    EXPECT_FALSE(view.route_plan);
    ASSERT_TRUE(view.opening->started);
    // The start is set back by the 0.8 s of the camera phase, 5.0 - 0.8 = 4.2, as the view is
    // already at the hero. The ring's progress is therefore 0 at 4.9, an age of 0.7 s, and above 0
    // at 5.05, an age of 0.85 s.
    EXPECT_DOUBLE_EQ(view.opening->started->at, 4.2) << "its camera phase already over";
    EXPECT_FLOAT_EQ(wv::ring_progress(*view.opening, 4.9), 0.0f);
    EXPECT_GT(wv::ring_progress(*view.opening, 5.05), 0.0f) << "the ring starts at once";
    // Only the explored hero cell is opened: the unexplored square stays
    // as dark before as after.
    const std::size_t hero_cell = static_cast<std::size_t>(t.y) * game.fog.width + t.x;
    EXPECT_EQ(view.opening->veil->rgba[hero_cell * 4 + 3], 255);
    // Three columns along the hero's row lies inside the radius, but the cell was never explored.
    // Its darkness is the same before and after, so the veil leaves it alone.
    const std::size_t unexplored = hero_cell + 3;
    EXPECT_EQ(view.opening->veil->rgba[unexplored * 4 + 3], 0);
    for (const wv::Showing::Entry& e : view.opening->cells)
        EXPECT_EQ(view.opening->before[e.cell] > view.opening->after[e.cell], true);
    EXPECT_FALSE(wv::holds_dialogs(view, dialogs)) << "the opening show holds nothing back";
    EXPECT_EQ(wv::shows_in_progress(view).size(), 1u);
    view.clock = 6.1;
    wv::play_shows(view, dialogs, hero);
    EXPECT_TRUE(view.opening);
    // The show is now 6.2 - 4.2 = 2.0 s old, its full length; at 6.1 it was 1.9 s old and still
    // there.
    view.clock = 6.2;
    wv::play_shows(view, dialogs, hero);
    EXPECT_FALSE(view.opening) << "gone 1.2 s later";
}

TEST_F(Shows, ForgettingDropsTheFiguresStateTooTheGamesResetRunsIt) {
    const auto fill = [&] {
        view.shows.push_back(std::make_shared<wv::Showing>());
        view.opening = std::make_shared<wv::Showing>();
        view.returning = wv::Glide{};
        view.back_to.emplace();
        // The idle figures, the wakes and the weather live in shared slots outside the view, so
        // clearing the view alone would carry them over into the next game.
        wv::IDLE.slot()[3] = wv::IdleSprite{};
        wv::WAKES.slot().record(1, 0.0f, 0.0f, 1.0);
        ui::weather::SHOWN.slot().emplace();
    };
    fill();
    // The lighter reset comes first, on a filled state, to show what it must keep; reset_game then
    // has to remove the rest.
    wv::reset_transient(view);
    EXPECT_EQ(view.shows.size(), 1u) << "a restart's opening show and back_to stay";
    EXPECT_TRUE(view.opening);
    EXPECT_TRUE(view.back_to);
    wv::reset_game(view);
    EXPECT_TRUE(view.shows.empty());
    EXPECT_FALSE(view.opening);
    EXPECT_FALSE(view.returning);
    EXPECT_FALSE(view.back_to);
    EXPECT_TRUE(wv::IDLE.slot().empty());
    EXPECT_TRUE(wv::WAKES.slot().trails.empty());
    EXPECT_FALSE(ui::weather::SHOWN.slot());
}

// Through the app: a building window open when a stretch is opened gives way
// to the map, and comes back once the show and its return glide are over.
class ShowsInTheApp : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        // The clock settings are shared by the whole process, so the old values are kept here and
        // put back in TearDown.
        shot = ui::clock::SHOT.load();
        step = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 30.0);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        app.game = load_test::demo_game();
        app.game->reveals.clear();
        app.play = [](std::string_view, std::string_view) {};
        state.hooks.scene = [](const wv::Camera&) {};
    }
    void TearDown() override {
        ui::clock::SHOT.store(shot);
        ui::clock::STEP.store(step);
        ui::clock::FRAMES.store(0);
        WindowInput::TearDown();
    }
    void frame() {
        next();
        in().mouse = {640, 2};
        ui::input::begin_frame({});
        // With SHOT set, time goes by counted frames of STEP seconds, so this increment is what
        // moves the map clock on by 1/30 s.
        ui::clock::FRAMES.fetch_add(1);
        ui::FrameContext ctx;
        ui::screens::WorldMap shown;
        (void)ui::map_screen::frame(app.context(), ctx, shown);
    }
    ui::App app;
    // The reference is bound to the app's own state, so `app` must stay declared before it:
    // members are initialised in the order of their declaration.
    ui::map_screen::State& state = *app.world_map;
    bool shot = false;
    double step = 0.0;
};

TEST_F(ShowsInTheApp, ABuildingGivesWayToADueShowAndComesBack) {
    ui::screens::Building building;
    // An arbitrary value that marks this building, so that the end of the test can tell that the
    // same view came back and not a new one.
    building.view.tribute_gold = 11;
    app.screen = ui::Screen(building);
    std::optional<ui::Screen> next;
    app.building_switch(next);
    EXPECT_TRUE(app.screen.is<ui::screens::Building>()) << "nothing due";

    const Tile t = rules::game::tile(*app.game);
    app.game->reveals.push_back(stretch({{t.x + 5, t.y}}, {t.x + 5, t.y}, 9));
    // The stretch waits for window 9, so while that dialog is queued no show is due and the
    // building stays open.
    app.dialogs.push_back(window_dialog(9));
    app.building_switch(next);
    EXPECT_TRUE(app.screen.is<ui::screens::Building>()) << "its window is still open";
    app.dialogs.clear();
    app.building_switch(next);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>());
    EXPECT_TRUE(ui::map_screen::building_pending(state));

    int frames = 0;
    // The limit of 200 frames ends the test with a failure if the building never returns, instead
    // of looping for ever.
    for (; frames < 200 && app.screen.is<ui::screens::WorldMap>(); ++frames) {
        frame();
        app.building_switch(next);
        if (frames == 10) {
            ASSERT_EQ(state.view.shows.size(), 1u) << "drained in the first frame";
            EXPECT_TRUE(ui::map_screen::holds_dialogs(app.context()));
            const wv::Showing& show = *state.view.shows.front();
            ASSERT_TRUE(show.texture) << "the veil made into a texture";
            EXPECT_EQ(show.texture->filter(), gfx::Filter::Linear);
            EXPECT_EQ(show.texture->width(), show.veil->width);
        }
    }
    ASSERT_TRUE(app.screen.is<ui::screens::Building>());
    EXPECT_EQ(app.screen.get<ui::screens::Building>()->view.tribute_gold, 11);
    // 2.0 s of show and 0.8 s of return glide at 30 frames a second.
    EXPECT_NEAR(frames, 85, 3);
}

}  // namespace
