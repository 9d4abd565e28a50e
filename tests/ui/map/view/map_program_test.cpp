// The world map in the real program, as a player meets it: the app's task
// with the program's seams in an offscreen window of 1280 x 800 on the fixed
// clock, a demo game started from the main menu by clicks, then clicks on the
// map: a tile without a way there, and a reachable tile clicked twice; the
// tooltips under a held right button and after a touch rest; the opening
// show flat and tilted; a gang's attack; the map behind the settings, the
// menu and a battle.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/day/battle.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/battle/view.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/display_follow.h"
#include "ui/games/screen.h"
#include "ui/input/input.h"
#include "ui/kit/cursor.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/backdrops.h"
#include "ui/map/scene/slots.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/map/view/map_view.h"
#include "ui/map/view/tooltips.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/town_program.h"

// The program's password database look-ups, counted here and passed on.
std::atomic<int> PASSWD_LOOKUPS{0};

extern "C" int getpwuid_r(uid_t uid, passwd* pw, char* buf, std::size_t size, passwd** found) {
    using Real = int (*)(uid_t, passwd*, char*, std::size_t, passwd**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getpwuid_r"));
    PASSWD_LOOKUPS.fetch_add(1);
    return real(uid, pw, buf, size, found);
}

namespace {

using rules::map::Tile;
using town_program::click;

// The pointer parked outside the window: no edge scrolls, nothing hovered.
constexpr gfx::Vec2 OFF_WINDOW{-10.0f, -10.0f};

class MapProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1280, 800)); }
    void TearDown() override { program.close(); }

    town_program::ProgramWindow program;
};

// The map's own view of the app.
ui::world_view::MapView& view_of(ui::App& app) {
    ui::map_screen::State* map = app.world_map.get();
    EXPECT_NE(map, nullptr);
    return map->view;
}

ui::world_view::Camera camera_of(ui::App& app) {
    const rules::game::Game& g = *app.game;
    ui::world_view::MapView& v = view_of(app);
    return ui::world_view::Camera::looking_at(
        g, v.zoom, v.view_override.value_or(gfx::Vec2{g.pos.first, g.pos.second}));
}

// The screen point of a tile's centre.
gfx::Vec2 on_screen(ui::App& app, Tile t) {
    const auto c = app.game->world.map.center(t.x, t.y);
    return camera_of(app).screen_at({c.first, c.second});
}

// The on-screen tiles, nearest the hero first, that pass `keep`.
template <class Keep>
std::optional<Tile> find_tile(ui::App& app, Keep&& keep) {
    const rules::game::Game& g = *app.game;
    const Tile hero = rules::game::tile(g);
    const ui::world_view::Camera cam = camera_of(app);
    std::optional<Tile> best;
    int best_d = 0;
    for (int y = 0; y < g.world.map.height; ++y) {
        for (int x = 0; x < g.world.map.width; ++x) {
            const Tile t{x, y};
            if (t == hero) continue;
            const gfx::Vec2 p = on_screen(app, t);
            if (!cam.over_map(p.x, p.y) || p.x < 40 || p.y < 40 || p.x > 1240) continue;
            const int d = std::abs(x - hero.x) + std::abs(y - hero.y);
            if (best && d >= best_d) continue;
            if (!keep(g, t)) continue;
            best = t;
            best_d = d;
        }
    }
    return best;
}

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, std::string_view p) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(p) != std::string::npos) out.push_back(l);
    return out;
}

// From the main menu to the demo's map as start_demo goes, the language
// chosen on the menu first: the new game's gangs and places are named in it.
void start_demo_in(ui::Task& task, bool russian) {
    task.startup();
    ASSERT_TRUE(task.frame());
    ui::App& app = task.app();
    if (russian) {
        i18n::set_lang(i18n::Lang::Ru);
        app.lang = i18n::Lang::Ru;
    }
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(app.screen.id(), ui::ScreenId::ScenarioSelect);
    const gfx::Rect card = ui::screens::card_rects(app.scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    ASSERT_EQ(app.screen.id(), ui::ScreenId::ClassSelect);
    click(task, {(1280 - 960) / 2.0f + 150, 180 + 190});
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
}

void walk_the_map(bool russian, std::string_view arrival_shot, std::string_view no_way_shot,
                  std::string_view walked_shot) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    std::vector<std::string> plays;
    app.play = [&](std::string_view label, std::string_view text) {
        plays.push_back(std::string(label) + " | " + std::string(text));
    };
    if (russian) {
        i18n::set_lang(i18n::Lang::Ru);
        app.lang = i18n::Lang::Ru;
    }
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               std::string("ui/map/") + std::string(arrival_shot));

    // A tile the hero may be sent to but has no way to: none is on the first
    // screen, so the view looks there as a scroll would leave it.
    std::optional<Tile> no_way;
    {
        const rules::game::Game& g = *app.game;
        for (int y = 0; y < g.world.map.height && !no_way; ++y)
            for (int x = 0; x < g.world.map.width && !no_way; ++x)
                if (rules::game::can_target(g, {x, y}) && rules::game::route_to(g, {x, y}).empty())
                    no_way = Tile{x, y};
    }
    ASSERT_TRUE(no_way);
    const auto centre = app.game->world.map.center(no_way->x, no_way->y);
    view_of(app).view_override = gfx::Vec2{centre.first, centre.second};
    ASSERT_TRUE(task.frame());
    click(task, on_screen(app, *no_way));
    gfx::input_mut().mouse = OFF_WINDOW;
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    EXPECT_TRUE(app.game->path.empty());
    {
        const auto& toasts = view_of(app).toasts;
        ASSERT_FALSE(toasts.empty());
        EXPECT_EQ(toasts.back().text, i18n::tr("No way through."));
        EXPECT_FALSE(
            with_prefix(plays, std::string("MESSAGE ") + std::string(i18n::tr("No way through.")))
                .empty());
    }
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               std::string("ui/map/") + std::string(no_way_shot));
    view_of(app).view_override.reset();
    ASSERT_TRUE(task.frame());

    // A reachable tile a few steps away: the first click plans, the second
    // sends the hero and writes the WALK line.
    const auto goal = find_tile(app, [](const rules::game::Game& g, Tile t) {
        const auto route = rules::game::route_to(g, t);
        return route.size() >= 3 && route.size() <= 6;
    });
    ASSERT_TRUE(goal);
    const std::string clock_before = app.game->clock.label();
    const double minutes_before = app.game->clock.minutes;
    const gfx::Vec2 at = on_screen(app, *goal);
    click(task, at);
    ASSERT_TRUE(view_of(app).route_plan);
    EXPECT_TRUE(app.game->path.empty());
    EXPECT_TRUE(with_prefix(plays, "WALK from").empty());
    // The planned route: its arrows or dots and the travel time over the goal.
    gfx::input_mut().mouse = OFF_WINDOW;
    ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(
        town_program::screen_top_left(1280, 800),
        std::string("ui/map/program-map-route") + (russian ? "-ru" : "") + ".png");
    click(task, at);
    EXPECT_FALSE(app.game->path.empty());
    const auto walks = with_prefix(plays, "WALK from");
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_NE(walks[0].find(fmt::format("to ({}, {}): ", goal->x, goal->y)), std::string::npos)
        << walks[0];
    EXPECT_NE(walks[0].find(" steps, "), std::string::npos);
    EXPECT_NE(walks[0].find(" min"), std::string::npos);

    gfx::input_mut().mouse = OFF_WINDOW;
    // Where the AI armies stand as the hero sets out: the walk's hours move
    // at least one of them.
    std::vector<std::pair<std::uint32_t, rules::world::Point>> armies_before;
    for (const auto& army : app.game->world.armies) armies_before.emplace_back(army.uid, army.pos);
    const Tile from = rules::game::tile(*app.game);
    for (int i = 0; i < 1200 && rules::game::tile(*app.game) == from; ++i)
        ASSERT_TRUE(task.frame());
    ASSERT_FALSE(app.game->path.empty());
    gfx_test::same_as_reviewed(
        town_program::screen_top_left(1280, 800),
        std::string("ui/map/program-map-mid-walk") + (russian ? "-ru" : "") + ".png");
    for (int i = 0; i < 1200 && !app.game->path.empty(); ++i) ASSERT_TRUE(task.frame());
    // Long enough for the toast to go (5 s on the fixed clock).
    for (int i = 0; i < 320; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    EXPECT_TRUE(app.game->path.empty());
    EXPECT_TRUE(view_of(app).toasts.empty());
    EXPECT_EQ(rules::game::tile(*app.game), *goal);
    EXPECT_GT(app.game->clock.minutes, minutes_before);
    EXPECT_NE(app.game->clock.label(), clock_before);
    const bool an_army_moved =
        std::any_of(armies_before.begin(), armies_before.end(), [&](const auto& before) {
            const auto& now = app.game->world.armies;
            const auto it = std::find_if(now.begin(), now.end(),
                                         [&](const auto& a) { return a.uid == before.first; });
            return it == now.end() || it->pos != before.second;
        });
    EXPECT_TRUE(an_army_moved) << armies_before.size() << " AI armies, none moved";
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               std::string("ui/map/") + std::string(walked_shot));
}

TEST_F(MapProgram, FromTheMainMenuToAWalkOnTheMap) {
    walk_the_map(false, "program-map-arrival.png", "program-map-no-way.png",
                 "program-map-walked.png");
}

TEST_F(MapProgram, TheSameWalkInRussian) {
    walk_the_map(true, "program-map-arrival-ru.png", "program-map-no-way-ru.png",
                 "program-map-walked-ru.png");
}

// The frames of the map read nothing of the home folder's: no password
// database look-up and no open of the configuration's user-dirs.dirs.
TEST_F(MapProgram, TheFramesReadNoHomeFolderFiles) {
    const testing_support::TempDir config;
    testing_support::write_file(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/D\"\n");
    const testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (config / "user-dirs.dirs").c_str(), IN_OPEN), 0);
    const auto opens = [&] {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = read(watch, buf, sizeof buf)) > 0;) {
            for (char* at = buf; at < buf + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                n += (e->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    };
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        town_program::start_demo(task, 1280, click);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        gfx::input_mut().mouse = OFF_WINDOW;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        (void)opens();
        PASSWD_LOOKUPS.store(0);
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(task.frame());
        EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        EXPECT_EQ(PASSWD_LOOKUPS.load(), 0);
        EXPECT_EQ(opens(), 0);
    }
    close(watch);
}

// "=" zooms in two steps and a wheel notch one more; a right drag moves the
// view off the hero and its release is no stop.
TEST_F(MapProgram, ZoomAndRightDrag) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {640, 300};
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    ui::world_view::MapView& v = view_of(app);
    EXPECT_FLOAT_EQ(v.zoom, 1.0f);

    const gfx::Key equals = gfx::char_key('=');
    gfx::input_mut().held = {equals};
    gfx::input_mut().pressed = {equals};
    ASSERT_TRUE(task.frame());
    gfx::input_mut().held.clear();
    gfx::input_mut().released = {equals};
    ASSERT_TRUE(task.frame());
    EXPECT_NEAR(v.zoom, 1.21f, 1e-4f);
    gfx::input_mut().wheel = {0.0f, 1.0f};
    ASSERT_TRUE(task.frame());
    EXPECT_NEAR(v.zoom, 1.331f, 1e-4f);

    // The right button: bit 2.
    constexpr std::uint8_t RIGHT = 1u << 2;
    ASSERT_FALSE(v.view_override);
    gfx::input_mut().buttons_held = RIGHT;
    gfx::input_mut().buttons_pressed = RIGHT;
    ASSERT_TRUE(task.frame());
    for (int i = 1; i <= 8; ++i) {
        gfx::input_mut().mouse = {640.0f - 75.0f * i, 300.0f - 35.0f * i};
        ASSERT_TRUE(task.frame());
    }
    ASSERT_TRUE(v.view_override);
    EXPECT_EQ(v.drag.state, ui::world_view::Drag::DRAGGING);
    const gfx::Vec2 hero{app.game->pos.first, app.game->pos.second};
    // Dragged left and up: the view looks right of and below the hero.
    EXPECT_GT(v.view_override->x, hero.x + 1.0f);
    EXPECT_GT(v.view_override->y, hero.y);
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = RIGHT;
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(v.drag.state, ui::world_view::Drag::IDLE);
    ASSERT_TRUE(v.view_override);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/map/program-map-zoomed-dragged.png");
}

// The map opens with its opening show around the hero: already past its
// camera phase, its ring over 1.2 s on the map's clock, then gone.
void the_opening_show(bool russian) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start_demo_in(task, russian);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    const std::string ru = russian ? "-ru" : "";
    ui::world_view::MapView& v = view_of(app);
    ASSERT_TRUE(v.opening) << "set as the map takes the game up";
    ASSERT_TRUE(v.opening->started);
    const double start = v.opening->started->at;
    EXPECT_NEAR(v.clock - start, 0.8, 0.05);
    EXPECT_FALSE(v.opening->cells.empty()) << "the explored cells around the hero";
    EXPECT_TRUE(v.shows.empty()) << "not in the queue";
    EXPECT_FALSE(v.view_override) << "the camera stays on the hero";
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    while (v.opening && v.clock - start < 0.8 + 0.6) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(v.opening);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/map/program-map-opening-ring" + ru + ".png");
    for (int i = 0; i < 200 && v.opening; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(v.opening);
    EXPECT_NEAR(v.clock - start, 0.8 + 1.2, 1.0 / 30.0) << "gone 1.2 s later";
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/map/program-map-opening-after" + ru + ".png");
    i18n::set_lang(i18n::Lang::En);
}

TEST_F(MapProgram, TheOpeningShowAroundTheHero) {
    the_opening_show(false);
}

TEST_F(MapProgram, TheOpeningShowInRussian) {
    the_opening_show(true);
}

// The right button held at `at` for a few frames; whether the tooltip
// opened by the hold asked for the system's cursor.
bool hold_right_at(ui::Task& task, gfx::Vec2 at) {
    constexpr std::uint8_t RIGHT = 1u << 2;
    gfx::input_mut().mouse = at;
    EXPECT_TRUE(task.frame());
    gfx::input_mut().buttons_held = RIGHT;
    gfx::input_mut().buttons_pressed = RIGHT;
    EXPECT_TRUE(task.frame());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(task.frame());
    return ui::cursor::slots().want == ui::cursor::NONE;
}

void release_right(ui::Task& task) {
    constexpr std::uint8_t RIGHT = 1u << 2;
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = RIGHT;
    gfx::input_mut().mouse = OFF_WINDOW;
    EXPECT_TRUE(task.frame());
}

// The nearest explored AI army on the screen, away from the hero: its index
// and its pointer point.
std::optional<std::pair<std::size_t, gfx::Vec2>> army_in_sight(ui::App& app) {
    const rules::game::Game& g = *app.game;
    const ui::world_view::Camera cam = camera_of(app);
    const gfx::Vec2 hero = on_screen(app, rules::game::tile(g));
    std::optional<std::pair<std::size_t, gfx::Vec2>> out;
    float best = 0;
    for (std::size_t i = 0; i < g.world.armies.size(); ++i) {
        const rules::world::Army& a = g.world.armies[i];
        const Tile t = a.tile(g.world.map);
        if (!g.fog.explored(t.x, t.y) || rules::game::army_hidden(g, a)) continue;
        const std::optional<gfx::Vec2> p = ui::world_view::army_pointer(g, i);
        if (!p || !cam.over_map(p->x, p->y) || p->y < 200) continue;
        const float d = std::hypot(p->x - hero.x, p->y - hero.y);
        if (d < 60 || (out && d >= best)) continue;
        out = std::pair{i, *p};
        best = d;
    }
    return out;
}

// A held right button over an AI army shows its tooltip with its grid, and
// over a place the place's; released, both go. Then the hero walks into the
// gang, which toasts its attack before the battle opens.
void tooltips_on_the_map(bool russian) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start_demo_in(task, russian);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 200 && view_of(app).opening; ++i) ASSERT_TRUE(task.frame());
    ASSERT_FALSE(view_of(app).opening);
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    const rules::game::Game& g = *app.game;
    const ui::world_view::Camera cam = camera_of(app);
    const gfx::Vec2 hero = on_screen(app, rules::game::tile(g));

    const std::optional<std::pair<std::size_t, gfx::Vec2>> found = army_in_sight(app);
    ASSERT_TRUE(found) << "an AI army in sight";
    const std::size_t gang = found->first;
    const std::optional<gfx::Vec2> army_at = found->second;
    EXPECT_TRUE(hold_right_at(task, *army_at)) << "the tooltip opened by the hold";
    gfx_test::same_as_reviewed(
        town_program::screen_top_left(1280, 800),
        std::string("ui/map/program-map-army-tooltip") + (russian ? "-ru" : "") + ".png");
    release_right(task);
    EXPECT_EQ(ui::cursor::slots().want, ui::cursor::NORMAL);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);

    // An explored place on the screen with no army or hero near, one with
    // lines or defenders first.
    std::optional<gfx::Vec2> place_at;
    int richest = -1;
    for (const rules::world::Location& l : g.world.locations) {
        const ui::world_view::Tooltip tip = ui::world_view::location_tooltip(g, l);
        const int rich = (tip.lines.empty() ? 0 : 1) + (tip.defenders ? 2 : 0);
        if (rich <= richest) continue;
        const Tile t{l.anchor.first, l.anchor.second};
        if (!g.fog.explored(t.x, t.y)) continue;
        const gfx::Vec2 p = on_screen(app, t);
        if (!cam.over_map(p.x, p.y) || p.y < 200 || p.x < 200 || p.x > 1080) continue;
        bool crowded = std::hypot(p.x - hero.x, p.y - hero.y) < 80;
        for (const rules::world::Army& a : g.world.armies) {
            const auto [ax, ay] = rules::game::army_display_pos(g, a);
            const gfx::Vec2 q = cam.screen_at({ax, ay});
            if (std::hypot(p.x - q.x, p.y - q.y) < 80) crowded = true;
        }
        if (crowded) continue;
        place_at = p;
        richest = rich;
    }
    ASSERT_TRUE(place_at) << "a place in sight";
    EXPECT_TRUE(hold_right_at(task, *place_at));
    gfx_test::same_as_reviewed(
        town_program::screen_top_left(1280, 800),
        std::string("ui/map/program-map-place-tooltip") + (russian ? "-ru" : "") + ".png");
    release_right(task);

    // Walking into the gang, after it while it moves: its attack toasts
    // before the battle opens (drawn on the frame in which the battle takes
    // over, which drops the toast from the map).
    ui::text_probe::detail::FORCE_ON.slot() = true;
    const rules::world::Army& bandits = g.world.armies[gang];
    const std::string attack =
        i18n::fill(i18n::tr("{name} attacks!"), {{"name", std::string(bandits.shown_name())}});
    bool toasted = false;
    for (int round = 0; round < 12 && !toasted; ++round) {
        if (app.game->path.empty()) {
            view_of(app).view_override.reset();
            ASSERT_TRUE(task.frame());
            const gfx::Vec2 target = on_screen(app, bandits.tile(g.world.map));
            click(task, target);
            click(task, target);
            gfx::input_mut().mouse = OFF_WINDOW;
        }
        for (int i = 0; i < 120 && !toasted && app.screen.id() == ui::ScreenId::WorldMap; ++i) {
            ASSERT_TRUE(task.frame());
            for (const auto& d : ui::text_probe::LOG.slot()) toasted = toasted || d.text == attack;
        }
    }
    ASSERT_TRUE(toasted) << attack << "; now " << app.screen.label();
    gfx_test::same_as_reviewed(
        town_program::screen_top_left(1280, 800),
        std::string("ui/map/program-map-attack-toast") + (russian ? "-ru" : "") + ".png");
    for (int i = 0; i < 120 && app.screen.id() == ui::ScreenId::WorldMap; ++i)
        ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.screen.id(), ui::ScreenId::Battle) << app.screen.label();
    ui::text_probe::detail::FORCE_ON.slot() = false;
    i18n::set_lang(i18n::Lang::En);
}

TEST_F(MapProgram, TooltipsAndTheGangsAttack) {
    tooltips_on_the_map(false);
}

TEST_F(MapProgram, TooltipsAndTheGangsAttackInRussian) {
    tooltips_on_the_map(true);
}

// Pixels of two shots that differ in any channel by more than 3.
std::size_t pixels_apart(const gfx::Image& a, const gfx::Image& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.bytes.size() && i + 3 < b.bytes.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])) > 3) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// On a touch layout no button is held: the pointer resting on an army for
// 0.35 s opens its tooltip, and moving on closes it.
void touch_rest_tooltip(bool russian) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start_demo_in(task, russian);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 200 && view_of(app).opening; ++i) ASSERT_TRUE(task.frame());
    ASSERT_FALSE(view_of(app).opening);
    const std::optional<std::pair<std::size_t, gfx::Vec2>> army = army_in_sight(app);
    ASSERT_TRUE(army) << "an AI army in sight";

    struct Touch {
        Touch() { ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures; }
        ~Touch() { ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None; }
    } touch;
    gfx::input_mut().mouse = army->second;
    ASSERT_TRUE(task.frame());
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(task.frame());  // 0.2 s at rest
    const gfx::Image early = town_program::screen_top_left(1280, 800);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(task.frame());  // 0.4 s
    const gfx::Image shown = town_program::screen_top_left(1280, 800);
    EXPECT_GT(pixels_apart(early, shown), 2000u) << "the tooltip after the rest, not before";
    EXPECT_NE(ui::cursor::slots().want, ui::cursor::NONE) << "no hold: the map's cursor stays";
    gfx_test::same_as_reviewed(
        shown, std::string("ui/map/program-map-touch-tooltip") + (russian ? "-ru" : "") + ".png");
    gfx::input_mut().mouse = OFF_WINDOW;
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_LT(pixels_apart(early, town_program::screen_top_left(1280, 800)), 400u)
        << "gone once the pointer moves on";
    i18n::set_lang(i18n::Lang::En);
}

TEST_F(MapProgram, ATouchRestShowsAnArmysTooltip) {
    touch_rest_tooltip(false);
}

TEST_F(MapProgram, ATouchRestShowsAnArmysTooltipInRussian) {
    touch_rest_tooltip(true);
}

// The live scene frames an app frame draws, by the scene's step log.
int live_frames(ui::Task& task) {
    ui::world_view::STEP_LOG.slot() = {};
    ui::world_view::STEP_LOG.slot().on = true;
    EXPECT_TRUE(task.frame());
    const auto& steps = ui::world_view::STEP_LOG.slot().steps;
    const int n = static_cast<int>(std::count(steps.begin(), steps.end(), "idle"));
    ui::world_view::STEP_LOG.slot() = {};
    return n;
}

// The army with troops nearest the hero.
std::optional<std::size_t> nearest_army(const rules::game::Game& g) {
    std::optional<std::size_t> best;
    double best_d = 0;
    for (std::size_t i = 0; i < g.world.armies.size(); ++i) {
        const rules::world::Army& a = g.world.armies[i];
        const double dx = a.pos.first - g.pos.first;
        const double dy = a.pos.second - g.pos.second;
        if (a.troops.empty() || (best && dx * dx + dy * dy >= best_d)) continue;
        best = i;
        best_d = dx * dx + dy * dy;
    }
    return best;
}

// The pixels of the 24 x 24 box just above `at` (an army's disc, clear of
// the bar) that a backdrop does not show as the map did, dimmed to 0.8.
int off_dimmed(const gfx::Image& map, const gfx::Image& behind, gfx::Vec2 at) {
    int off = 0;
    for (int dy = -26; dy < -2; ++dy) {
        for (int dx = -12; dx < 12; ++dx) {
            const auto x = static_cast<std::uint32_t>(at.x + dx);
            const auto y = static_cast<std::uint32_t>(at.y + dy);
            const std::uint32_t was = map.pixel(x, y);
            const std::uint32_t now = behind.pixel(x, y);
            for (const int shift : {24, 16, 8}) {
                const int dimmed = static_cast<int>(((was >> shift) & 0xffu) * 4 / 5);
                if (std::abs(static_cast<int>((now >> shift) & 0xffu) - dimmed) > 8) {
                    ++off;
                    break;
                }
            }
        }
    }
    return off;
}

// The bar's Options over the frozen map: drawn live once, then from the
// copy while the pointer moves; Options again back to the map. Opened a
// second time it is no dearer: the map's own frames have dropped the copy,
// so its first frame may draw live, the rest come from the copy, and it
// looks as the first time, the army on it as on the map. Escape's menu over
// the map with Exit lit.
TEST_F(MapProgram, TheOptionsOverTheFrozenMap) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    const gfx::Image map = town_program::screen_top_left(1280, 800);
    const std::optional<std::size_t> army = nearest_army(*app.game);
    ASSERT_TRUE(army);
    const gfx::Vec2 army_at =
        on_screen(app, app.game->world.armies[*army].tile(app.game->world.map));
    const gfx::Rect opt = ui::game_bar::current_layout().slots[1];
    for (const int opening : {1, 2}) {
        SCOPED_TRACE(opening);
        click(task, {opt.x + opt.w / 2, opt.y + opt.h / 2});
        ASSERT_EQ(app.screen.id(), ui::ScreenId::Settings) << app.screen.label();
        std::vector<int> live;
        for (int i = 0; i < 20; ++i) {
            gfx::input_mut().mouse = {300.0f + 10.0f * i, 300.0f};
            live.push_back(live_frames(task));
        }
        EXPECT_LE(live[0], 1);
        EXPECT_EQ(std::count(live.begin() + 1, live.end(), 0), 19) << "then the copy";
        if (opening == 1) {
            EXPECT_EQ(live[0], 1) << "live on the first frame";
        }
        gfx::input_mut().mouse = {2, 2};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        const gfx::Image options = town_program::screen_top_left(1280, 800);
        EXPECT_LT(off_dimmed(map, options, army_at), 24 * 24 / 10) << "the army as on the map";
        gfx_test::same_as_reviewed(options, "ui/map/program-map-options.png");
        click(task, {opt.x + opt.w / 2, opt.y + opt.h / 2});
        for (int i = 0; i < 3 && app.screen.id() != ui::ScreenId::WorldMap; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.screen.label();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    }

    const gfx::Key escape = gfx::Key::Escape;
    gfx::input_mut().held = {escape};
    gfx::input_mut().pressed = {escape};
    ASSERT_TRUE(task.frame());
    gfx::input_mut().held.clear();
    gfx::input_mut().released = {escape};
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::Menu) << app.screen.label();
    int live = 0;
    for (int i = 0; i < 10; ++i) live += live_frames(task);
    EXPECT_EQ(live, 0) << "frozen again after its first frame";
    const gfx::Image menu = town_program::screen_top_left(1280, 800);
    // Exit lit: its oval greener than Options' beside it.
    const auto green_at = [&](const gfx::Rect& r) {
        return static_cast<int>((menu.pixel(static_cast<std::uint32_t>(r.x + r.w / 4),
                                            static_cast<std::uint32_t>(r.y + r.h / 2)) >>
                                 16) &
                                0xffu);
    };
    const auto& slots = ui::game_bar::current_layout().slots;
    EXPECT_GT(green_at(slots[0]), green_at(slots[1]) + 40);
    EXPECT_LT(off_dimmed(map, menu, army_at), 24 * 24 / 10) << "the army as on the map";
    gfx_test::same_as_reviewed(menu, "ui/map/program-map-menu.png");
}

// The opening show in the tilted view, its front half its reach out (the
// ring's ease at 0.29 of its 1.2 s): the ground around the hero clear, the
// explored cells further out still under the veil.
TEST_F(MapProgram, TheOpeningShowTilted) {
    // The settings put the map's switches; later tests find them as before.
    struct Keep {
        ui::display::MapSwitches kept = ui::display::map_switches();
        ~Keep() { ui::display::map_switches() = kept; }
    } keep;
    testing_support::write_file(program.dir / "saves" / "audio.json", R"({"map_tilt":true})");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    ASSERT_TRUE(ui::world_view::tilt_view());
    ui::world_view::MapView& v = view_of(app);
    ASSERT_TRUE(v.opening && v.opening->started);
    const double start = v.opening->started->at;
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    while (v.opening && v.clock - start < 0.8 + 0.35) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(v.opening);
    const gfx::Image shot = town_program::screen_top_left(1280, 800);
    // Along the hero's row: grass 2 cells out, the veil 9 cells out.
    const Tile hero = rules::game::tile(*app.game);
    const auto brightness = [&](int dx) {
        const gfx::Vec2 p = on_screen(app, {hero.x + dx, hero.y});
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < 1280 && p.y < 800) << dx;
        const std::uint32_t px =
            shot.pixel(static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y));
        return static_cast<int>((px >> 24) + ((px >> 16) & 0xffu) + ((px >> 8) & 0xffu));
    };
    EXPECT_GT(brightness(2), 250) << "revealed";
    EXPECT_LT(brightness(9), 80) << "still veiled";
    gfx_test::same_as_reviewed(shot, "ui/map/program-map-opening-tilted.png");
}

// The battle keeps the map behind its board as a picture: drawn live on
// the battle's first frame only, the foe in it as the map showed it. That
// picture with the bar, as the battle draws it under its board.
TEST_F(MapProgram, TheMapBehindABattle) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ui::App& app = task.app();
    gfx::input_mut().mouse = OFF_WINDOW;
    town_program::settle_size(task, 1280, 800);
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    // The nearest army as the foe, through the battle entry.
    const std::optional<std::size_t> foe = nearest_army(*app.game);
    ASSERT_TRUE(foe);
    const gfx::Image map = town_program::screen_top_left(1280, 800);
    const gfx::Vec2 foe_at = on_screen(app, app.game->world.armies[*foe].tile(app.game->world.map));
    app.game->foe = rules::game::Army{*foe};
    std::optional<ui::Screen> battle = ui::games::battle(app);
    ASSERT_TRUE(battle);
    app.screen = std::move(*battle);
    std::vector<int> live;
    for (int i = 0; i < 10; ++i) live.push_back(live_frames(task));
    EXPECT_EQ(live, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto* shown = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(shown && shown->view);
    ASSERT_TRUE(shown->view->backdrop.target);

    gfx::next_frame();
    gfx::set_default_camera();
    ui::world_view::STEP_LOG.slot() = {};
    ui::world_view::STEP_LOG.slot().on = true;
    ui::world_view::battle_backdrop(*app.game, app.assets.art ? &*app.assets.art : nullptr,
                                    shown->view->backdrop);
    gfx::flush();
    EXPECT_TRUE(ui::world_view::STEP_LOG.slot().steps.empty()) << "from the battle's picture";
    ui::world_view::STEP_LOG.slot() = {};
    const gfx::Image behind = town_program::screen_top_left(1280, 800);
    // The foe stands where the map showed it: its figure drawn from the
    // units' pictures as on the map.
    EXPECT_LT(off_dimmed(map, behind, foe_at), 24 * 24 / 10)
        << "at (" << foe_at.x << ", " << foe_at.y << ")";
    gfx_test::same_as_reviewed(behind, "ui/map/program-map-behind-battle.png");
    app.screen = ui::Screen(ui::screens::WorldMap{});
    ui::battle_view::reap_workers(true);
}

}  // namespace
