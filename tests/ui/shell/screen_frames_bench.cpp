// Whole frames of the app's real task at 1280 x 800 offscreen on the three
// screens a demo game spends its time on: the world map with the hero
// walking, a battle against the nearest gang watched with both sides played
// by the AI, and Oakford's building window; and the map editor (started
// with --editor) on a 200 x 200 map with painted ground, buildings and
// armies, the pointer moving over the canvas; and the studio (started with
// --studio) on a package whose 100 x 100 map holds the demo's 64 x 44 world
// with painted ground, objects, buildings and armies and whose story has
// triggers and dialogs, over a small install of the older game whose art
// the canvas draws the map with, on its Map workspace with the pointer over
// the map and on its Story workspace. Each frame is timed from its
// start to the renderer's finish; the yardstick is a frame that only clears,
// presents and finishes, in the same run. Goal: the 95th percentile of each
// screen under 16.7 ms (run with LP_NUM_THREADS=1 for one renderer core).
// Counters: the 50th and 95th percentiles in ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "pack/terrain/terrain.h"
#include "rules/game/routes.h"
#include "rules/save/writers.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/editor/screen.h"
#include "ui/games/scenario_list.h"
#include "ui/games/screen.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/studio/workspaces.h"
#include "ui/windows/town/screen.h"

namespace screen_frames_bench {

namespace fs = std::filesystem;
using rules::map::Tile;

constexpr int W = 1280;
constexpr int H = 800;
// Frames played before timing: the opening show and the first uploads.
constexpr int SETTLE = 240;

// A save folder of its own with English settings, the fixed clock and the
// window; put back when it goes.
struct Run {
    Run() {
        dir = fs::temp_directory_path() / ("morvek-screens-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "settings.json") << R"({"language":"en"})";
        std::ofstream(dir / "audio.json") << "{}";
        setenv("MORVEK_SAVE_DIR", dir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        gfx::WindowConfig config;
        config.width = W;
        config.height = H;
        config.hidden = true;
        config.resizable = false;
        config.high_dpi = false;
        open = gfx::open_window(config).has_value();
    }
    ~Run() {
        if (open) gfx::close_window();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::clock::SHOT.store(false);
        rules::save::finish_pending_writes();
        std::error_code ec;
        fs::remove_all(dir, ec);
        unsetenv("MORVEK_SAVE_DIR");
    }
    fs::path dir;
    bool open = false;
};

ui::TaskHooks quiet_hooks() {
    ui::TaskHooks h = ui::TaskHooks::real();
    h.log = [](std::string_view) {};
    h.step = [](std::string_view) {};
    h.debug_mode = [] { return false; };
    h.profiling = [] { return false; };
    h.exit = [](ui::App&, std::string_view, int) {};
    return h;
}

// A press and a release over the point, after a frame of hover.
void click(ui::Task& task, gfx::Vec2 at) {
    gfx::input_mut().mouse = at;
    (void)task.frame();
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    (void)task.frame();
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    (void)task.frame();
    gfx::input_mut().mouse = {-10, -10};
}

void key(ui::Task& task, gfx::Key k) {
    gfx::input_mut().held.push_back(k);
    gfx::input_mut().pressed.push_back(k);
    (void)task.frame();
    std::erase(gfx::input_mut().held, k);
    gfx::input_mut().released.push_back(k);
    (void)task.frame();
}

// The main menu's New game, the demo's card and the first class, by clicks.
bool start_demo(ui::Task& task) {
    task.startup();
    (void)task.frame();
    ui::App& app = task.app();
    if (app.screen.id() != ui::ScreenId::MainMenu) return false;
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    if (app.screen.id() != ui::ScreenId::ScenarioSelect) return false;
    const gfx::Rect card = ui::screens::card_rects(app.scenarios.size() + 1, float(W))[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    if (app.screen.id() != ui::ScreenId::ClassSelect) return false;
    click(task, {(W - 960) / 2.0f + 150, 180 + 190});
    if (app.screen.id() != ui::ScreenId::WorldMap || !app.game) return false;
    for (int i = 0; i < SETTLE; ++i) (void)task.frame();
    app.dialogs.clear();
    return true;
}

// Times frames: each from its start to the renderer's finish.
template <class Frame>
void timed(benchmark::State& state, Frame&& frame) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!frame()) {
            state.SkipWithError("the screen was left");
            return;
        }
        gfx::finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    const auto pct = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(double(ms.size()) * p))];
    };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p95_ms"] = pct(0.95);
}

// The yardstick: clear, present, finish.
void BM_ClearPresentFinish(benchmark::State& state) {
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    ui::GfxHost host;
    timed(state, [&] {
        host.clear(ui::Rgba{0, 0, 0, 1});
        host.next_frame();
        return true;
    });
}
BENCHMARK(BM_ClearPresentFinish)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The hero walks between two tiles a few steps apart.
void BM_WorldMapWalking(benchmark::State& state) {
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks());
    if (!start_demo(task)) return state.SkipWithError("the demo did not start");
    ui::App& app = task.app();
    // Two tiles clear of every place's centre and corner, and a route
    // between them likewise, so that no window opens: the hero, who starts
    // in his castle, walks to the first untimed.
    const auto clear = [&](Tile t) {
        for (const auto& l : app.game->world.locations)
            for (const auto& [x, y] : {l.tile, l.anchor})
                if (std::abs(t.x - x) <= 1 && std::abs(t.y - y) <= 1) return false;
        return true;
    };
    const auto away = [&]() -> std::optional<Tile> {
        const Tile from = rules::game::tile(*app.game);
        for (int d = 3; d < 10; ++d)
            for (const auto& [sx, sy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}}) {
                const Tile t{from.x + sx * d, from.y + sy * d};
                const auto route = rules::game::route_to(*app.game, t);
                if (route.size() >= 3 && std::all_of(route.begin() + 1, route.end(), clear))
                    return t;
            }
        return std::nullopt;
    };
    const auto a = away();
    if (!a || !rules::game::set_destination(*app.game, *a))
        return state.SkipWithError("no walk in the demo");
    for (int i = 0; i < 2000 && !app.game->path.empty(); ++i) (void)task.frame();
    app.dialogs.clear();
    const auto b = away();
    if (!b || app.screen.id() != ui::ScreenId::WorldMap)
        return state.SkipWithError("no walk in the demo");
    timed(state, [&] {
        rules::game::Game& g = *app.game;
        if (g.path.empty())
            (void)rules::game::set_destination(g, rules::game::tile(g) == *b ? *a : *b);
        app.dialogs.clear();
        return task.frame() && app.screen.id() == ui::ScreenId::WorldMap;
    });
}
BENCHMARK(BM_WorldMapWalking)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// The nearest gang as the foe, through the battle entry, watched (W) at
// speed 1; a battle that ends is begun again on the game as it was.
void BM_Battle(benchmark::State& state) {
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks());
    if (!start_demo(task)) return state.SkipWithError("the demo did not start");
    ui::App& app = task.app();
    const rules::game::Game before = *app.game;
    std::optional<std::size_t> foe;
    double best = 0;
    for (std::size_t i = 0; i < before.world.armies.size(); ++i) {
        const auto& army = before.world.armies[i];
        const double dx = army.pos.first - before.pos.first;
        const double dy = army.pos.second - before.pos.second;
        if (!army.troops.empty() && (!foe || dx * dx + dy * dy < best)) {
            foe = i;
            best = dx * dx + dy * dy;
        }
    }
    if (!foe) return state.SkipWithError("no gang in the demo");
    const auto enter = [&] {
        app.game = before;
        app.dialogs.clear();
        app.game->foe = rules::game::Army{*foe};
        auto next = ui::games::battle(app);
        if (!next) return false;
        app.screen = std::move(*next);
        (void)task.frame();
        key(task, gfx::char_key('w'));
        return app.screen.is<ui::screens::Battle>();
    };
    if (!enter()) return state.SkipWithError("no battle");
    timed(state, [&] {
        if (!app.screen.is<ui::screens::Battle>() && !enter()) return false;
        return task.frame();
    });
}
BENCHMARK(BM_Battle)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// Oakford's building window as the map opens it on arrival.
void BM_TownWindow(benchmark::State& state) {
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, quiet_hooks());
    if (!start_demo(task)) return state.SkipWithError("the demo did not start");
    ui::App& app = task.app();
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < app.game->world.locations.size(); ++i)
        if (app.game->world.locations[i].name == "Oakford") at = i;
    if (!at) return state.SkipWithError("no Oakford");
    app.game->location = *at;
    auto screen = ui::building_view::building_at(app.context(), *at);
    if (!screen) return state.SkipWithError("no window for Oakford");
    app.screen = ui::Screen(std::move(*screen));
    for (int i = 0; i < 30; ++i) (void)task.frame();
    timed(state, [&] { return task.frame() && app.screen.id() == ui::ScreenId::Building; });
}
BENCHMARK(BM_TownWindow)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// The editor on a 200 x 200 map: two strokes of ground, 12 buildings and 12
// armies, the whole map in view, the pointer sweeping the canvas.
void BM_EditorMap(benchmark::State& state) {
    namespace c = editor::command;
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--editor"}, quiet_hooks());
    task.startup();
    (void)task.frame();
    ui::App& app = task.app();
    if (app.screen.id() != ui::ScreenId::Editor || !app.editor_screen)
        return state.SkipWithError("no editor");
    app.editor_notice = false;
    ui::editor::EditorScreen& screen = *app.editor_screen;
    screen.doc = editor::doc::EditorDoc::new_map({200, 200, 6});
    screen.cam.reset();
    for (std::int32_t i = 0; i < 200; i += 2) {
        screen.apply(c::PaintTerrain{i, 60, 3, 8}, std::nullopt);
        screen.apply(c::PaintTerrain{100, i, 1, 4}, std::nullopt);
    }
    for (std::uint16_t i = 0; i < 12; ++i) {
        screen.apply(c::PlaceBuilding{std::uint16_t(20 + 14 * i), 40, 3, 3, 1, 1, 0}, std::nullopt);
        screen.apply(c::PlaceArmy{std::uint16_t(24 + 14 * i), 120}, std::nullopt);
    }
    (void)task.frame();
    key(task, gfx::Key::Home);
    for (int i = 0; i < 30; ++i) (void)task.frame();
    int step = 0;
    timed(state, [&] {
        gfx::input_mut().mouse = {100.0f + float(step++ % 80) * 10.0f, 400.0f};
        return task.frame() && app.screen.id() == ui::ScreenId::Editor;
    });
}
BENCHMARK(BM_EditorMap)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// A package in `dir` whose map, 100 x 100, holds the demo's 64 x 44 world:
// bands of ground with a road across, woods, hills and stones, a dozen
// buildings clear of them and as many armies along the road; its story:
// variables, triggers on the game's start and on each army's defeat, and
// dialogs with choices. Every check passes.
void write_package(const fs::path& dir) {
    constexpr int N = 100;
    fs::create_directories(dir / "maps/demo");
    fs::create_directories(dir / "texts");
    fs::create_directories(dir / "triggers");
    fs::create_directories(dir / "dialogs");
    std::ofstream(dir / "package.toml") << "id = \"frames\"\nversion = \"0.1.0\"\nformat = 1\n"
                                           "title = \"frames.title\"\nauthor = \"Morvek\"\n"
                                           "license = \"MIT\"\n";
    pack::terrain::TerrainGrid grid{N, N, std::vector<std::uint8_t>(N * N, 6)};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            std::uint8_t& c = grid.codes[std::size_t(y * N + x)];
            if (x >= 64 || y >= 44)
                c = 1;
            else if ((x / 8 + y / 6) % 3 == 0)
                c = 5;
            else if ((x / 8 + y / 6) % 3 == 1)
                c = 7;
            if (y == 22 && x < 64) c = 4;
        }
    const auto png = pack::terrain::encode(grid, {});
    if (png)
        std::ofstream(dir / "maps/demo/terrain.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    std::ofstream map(dir / "maps/demo/map.toml");
    map << "title = \"demo.title\"\nstart_date = \"1300-04-01\"\n"
           "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
           "victory = { kind = \"defeat_all\", message = \"demo.win\" }\n\n"
           "[hero]\ncell = [2, 22]\nclasses = [\"knight\", \"archmage\", \"ranger\"]\n"
           "gold = 500\ntroops = [{ unit = \"ka:militiaman\", count = 5 }]\n";
    const char* kinds[] = {"trees", "hills", "stones", "thicket", "dead_trees", "mountains"};
    for (int y = 1; y < 44; y += 3)
        for (int x = 1; x < 64; x += 3)
            if ((x * 7 + y * 13) % 5 < 2 && y != 22 && (y < 7 || y > 13) && (y < 29 || y > 35))
                map << "\n[[object]]\nkind = \"" << kinds[(x + y) % 6] << "\"\ncell = [" << x
                    << ", " << y << "]\n";
    const char* types[] = {"village", "castle", "fort", "tavern", "market", "church"};
    for (int i = 0; i < 12; ++i)
        map << "\n[[building]]\nid = \"b" << i << "\"\ntype = \"" << types[i % 6]
            << "\"\nname = \"demo.building\"\ncell = [" << 8 + (i % 6) * 9 << ", "
            << (i < 6 ? 12 : 34) << "]\nfaction = \"" << (i % 3 ? "neighbour" : "ally") << "\"\n";
    for (int i = 0; i < 12; ++i)
        map << "\n[[army]]\nid = \"a" << i << "\"\nname = \"demo.army\"\ncell = [" << 6 + i * 5
            << ", 22]\nfaction = \"" << (i < 2 ? "enemy" : "neighbour") << "\"\n"
            << "model = \"bandits\"\ntroops = [{ unit = \"ka:militiaman\", count = " << 4 + i
            << " }]\n";
    std::ofstream texts(dir / "texts/en.toml");
    texts << "[frames]\ntitle = \"Frames\"\n\n[demo]\ntitle = \"The Kingdom\"\n"
             "win = \"The kingdom is safe.\"\nbuilding = \"Hall\"\narmy = \"Raiders\"\n";
    std::ofstream story(dir / "triggers/story.toml");
    std::ofstream dialogs(dir / "dialogs/story.toml");
    story << "[vars]\n";
    for (int i = 0; i < 6; ++i) story << "cleared_" << i << " = false\n";
    story << "\n[[trigger]]\nid = \"arrival\"\nwhen = { event = \"game_start\" }\n"
             "then = [{ dialog = \"d0\" }]\n";
    for (int i = 0; i < 12; ++i) {
        story << "\n[[trigger]]\nid = \"beaten_" << i
              << "\"\nwhen = { event = \"army_defeated\", army = \"a" << i
              << "\" }\nthen = [{ set = \"cleared_" << i % 6
              << "\", value = true }, { give_gold = " << 100 + 10 * i << " }, { dialog = \"d"
              << i % 8 << "\" }]\n";
    }
    for (int i = 0; i < 8; ++i) {
        dialogs << "\n[[dialog]]\nid = \"d" << i << "\"\ntitle = \"d" << i << ".title\"\n"
                << "text = \"d" << i << ".text\"\nchoice = [{ id = \"yes\", text = \"d" << i
                << ".yes\", then = [{ give_gold = 50 }] },\n          { id = \"no\", text = \"d"
                << i << ".no\" }]\n";
        texts << "\n[d" << i << "]\ntitle = \"Word " << i << "\"\ntext = \"The riders of band " << i
              << " have gone; the road is open again.\"\nyes = \"Thank you.\"\n"
              << "no = \"Later.\"\n";
    }
}

// The studio on the package above, its first builds in with no problems, on
// the workspace given.
void studio_frames(benchmark::State& state, ui::studio::workspaces::Workspace workspace) {
    Run run;
    if (!run.open) return state.SkipWithError("no window");
    const fs::path package = run.dir / "frames";
    write_package(package);
    // The canvas draws the map with the install's art; the package's troops
    // are the install's fourth unit, the militiaman.
    test_install::Install install = test_install::with_tutorial();
    install.units.push_back("Ополченец");
    test_install::write(run.dir / "Kovendar", install);
    setenv("MORVEK_KA_DIR", (run.dir / "Kovendar").c_str(), 1);
    struct Unset {
        ~Unset() { unsetenv("MORVEK_KA_DIR"); }
    } unset;
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--studio", package.string()}, quiet_hooks());
    task.startup();
    ui::display::state().nudges = 2;
    ui::App& app = task.app();
    const auto screen = [&]() -> ui::studio::StudioScreen* {
        return app.studio_state.screen.get();
    };
    bool settled = false;
    for (int i = 0; i < 1000 && !settled; ++i) {
        (void)task.frame();
        const ui::studio::StudioScreen* s = screen();
        if (!s) return state.SkipWithError("no studio");
        settled = s->map.shown() && !s->build_wanted && s->fast_gen == s->requested_gen &&
                  s->slow_gen == s->requested_gen;
        if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!settled) return state.SkipWithError("the build did not settle");
    ui::studio::StudioScreen& s = *screen();
    if (workspace == ui::studio::workspaces::Workspace::Story) {
        // Alt+2.
        const gfx::Key two = gfx::char_key('2');
        gfx::input_mut().held = {gfx::Key::LeftAlt, two};
        gfx::input_mut().pressed.push_back(two);
        (void)task.frame();
        gfx::input_mut().held.clear();
        (void)task.frame();
        if (s.layouts.current != workspace) return state.SkipWithError("no Story workspace");
    }
    for (int i = 0; i < 30; ++i) (void)task.frame();
    if (!s.ws.diagnostics.empty()) return state.SkipWithError(s.ws.diagnostics[0].message.c_str());
    const bool map = workspace == ui::studio::workspaces::Workspace::Map;
    int step = 0;
    timed(state, [&] {
        if (map) gfx::input_mut().mouse = {300.0f + float(step++ % 60) * 10.0f, 400.0f};
        return task.frame() && app.screen.id() == ui::ScreenId::Studio;
    });
    gfx::input_mut().mouse = {-10, -10};
}

void BM_StudioMap(benchmark::State& state) {
    studio_frames(state, ui::studio::workspaces::Workspace::Map);
}
BENCHMARK(BM_StudioMap)->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_StudioStory(benchmark::State& state) {
    studio_frames(state, ui::studio::workspaces::Workspace::Story);
}
BENCHMARK(BM_StudioStory)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace screen_frames_bench
