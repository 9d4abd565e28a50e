// A garrison tab frame of two full three-row grids (24 cards of portraits
// from a fixture install), beside the yardstick of drawing the same 24
// portraits alone through the assets, in one run. Goal: the frame at most 3
// times the yardstick. After the first frame nothing more is decoded or
// uploaded: the counters `decodes`, `uploads` and `textures` say what each
// later frame added (all 0 when it holds); `draw_calls` and `bytes` are a
// frame's draw calls and vertex bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "gfx/gfx.h"
#include "gfx/texture.h"
#include "gfx/texture_factory.h"
#include "ka/gfx/encoders.h"
#include "ka/preload.h"
#include "rules/economy/town.h"
#include "ui/art/assets.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan_fake.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/windows/portrait_art.h"
#include "ui/windows/town/card_grid.h"
#include "ui/windows/town/garrison.h"
#include "ui/windows/town/town_fixture.h"

namespace garrison_bench {

namespace bv = ui::building_view;
namespace enc = gfx_encoders;
namespace fs = std::filesystem;
using rules::formation::Row;

using portrait_art::CountingSeam;
using portrait_art::CountingTextures;
using portrait_art::QuietDepth;

// Twelve units filling every slot of the three-row, six-column shape.
std::vector<rules::units::Unit> full(const rules::content::Content& c, std::uint32_t kind) {
    std::vector<rules::units::Unit> out;
    // One unit for each slot the formation's grid lists, so the count follows from the content and
    // not from a number written here.
    for (const auto slot : bv::grid_slots(c.formation()))
        out.push_back(
            rules::units::Unit::make(c, rules::content::UnitId(kind), slot.row, slot.col));
    return out;
}

// What both benchmarks draw. The order of the members matters: store is built from seam, so seam
// comes first, and assets comes after store, because its art is given store's address and must be
// destroyed before it. For the same reason a Scene should stay where it was built.
struct Scene {
    portrait_art::Install install{"garrison-bench"};
    std::shared_ptr<CountingTextures> textures = std::make_shared<CountingTextures>();
    std::shared_ptr<CountingSeam> seam = std::make_shared<CountingSeam>();
    ka::preload::Preloader store{seam, false};
    ui::assets::Assets assets;
    rules::game::Game game = town_test::game_in(town_test::castle());

    Scene() {
        ka::install::KaInstall ka;
        ka.root = install.root;
        ka.unit_frames = {{1, 0}, {2, 1}};
        ui::ka_art::Ports ports;
        ports.textures = textures;
        ports.store = &store;
        ports.depth = std::make_shared<QuietDepth>();
        assets.art = ui::ka_art::KaArt::load(ka, ports);
        const rules::content::Content& c = *game.content;
        game.squad = full(c, 2);
        // One unit of kind 1 among the rest of kind 2, so the 24 cards show two different
        // portraits: one of the first kind and 23 of the second.
        game.squad[0].def = rules::content::UnitId(1);
        // The guards are added to the castle's list, not put in place of it, so a full grid of
        // twelve relies on castle() coming without guards.
        for (auto& u : full(c, 2)) game.world.locations[1].stationed.push_back({std::move(u)});
    }
    // This body runs before the members are destroyed, so work still queued in the store ends
    // while the things it uses exist.
    ~Scene() { store.wait_idle(); }
};

bool open() {
    // The last argument, 0, keeps a video driver already chosen in the environment; offscreen is
    // the default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
    // The screen size is set by hand, since no shell runs here to do it. It is set after the
    // window opened, so a failed open() leaves it alone.
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    return true;
}

void close() {
    ui::frame_state::SCREEN.slot() = {};
    gfx::close_window();
}

// What each frame after the first added, reported as counters.
template <class F>
void frames(benchmark::State& state, Scene& scene, F&& frame) {
    // The first frame is drawn outside the timed loop, and the store is waited for before the
    // counts are read. Decoding that finished late would otherwise be charged to the later frames.
    gfx::next_frame();
    frame();  // the first frame decodes and uploads what it needs
    gfx::next_frame();
    scene.store.wait_idle();
    const std::uint64_t decodes = scene.seam->decodes.load();
    const std::uint64_t uploads = scene.textures->made;
    const std::size_t textures = gfx::live_textures();
    state.counters["first_decodes"] = static_cast<double>(decodes);
    state.counters["first_uploads"] = static_cast<double>(uploads);
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        frame();
        // Flushed before the counters are taken, so draws still held back count for the frame that
        // made them. This and next_frame() are inside the timed loop, for the yardstick as well.
        gfx::flush();
        const gfx::Counters c = gfx::take_counters();
        calls += c.draw_calls;
        bytes += c.bytes;
        gfx::next_frame();
    }
    // At least 1, so the averages do not divide by zero when the loop did not run.
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["draw_calls"] = static_cast<double>(calls) / n;
    state.counters["bytes"] = static_cast<double>(bytes) / n;
    // Waits again, so a decode asked for by one of the last frames is in the difference below.
    scene.store.wait_idle();
    state.counters["decodes"] = static_cast<double>(scene.seam->decodes.load() - decodes);
    state.counters["uploads"] = static_cast<double>(scene.textures->made - uploads);
    // Both counts become doubles before the subtraction: with unsigned numbers, 5 live textures
    // after 6 would give a huge value instead of -1.
    state.counters["textures"] =
        static_cast<double>(gfx::live_textures()) - static_cast<double>(textures);
}

void BM_GarrisonFrame(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    {
        // The inner block ends the Scene, and its textures with it, before close() takes the
        // window away.
        const ui::display::WindowScale scale(1.0f);
        Scene scene;
        // A grid with gaps would draw fewer cards than the goal is set for, so the run stops with
        // an error instead of reporting a flattering time.
        if (rules::town::garrison_here(scene.game).size() != 12 || scene.game.squad.size() != 12)
            return state.SkipWithError("the grids are not full");
        bv::BuildingView view;
        view.tab = bv::BuildingTab::Garrison;
        std::optional<std::string> message;
        const gfx::Rect window = ui::window_layout::window();
        const pan_test::Frame pan_frame;
        // The pane is called directly, so the tab column, title and backdrop of the building
        // window are not in the time.
        frames(state, scene,
               [&] { bv::garrison(scene.game, scene.assets, window, view, message); });
    }
    close();
}

// The yardstick: the same 24 portraits at card size, alone.
void BM_PortraitsAlone(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    {
        const ui::display::WindowScale scale(1.0f);
        Scene scene;
        const gfx::Rect window = ui::window_layout::window();
        // The squares are worked out before the timing starts, so the loop holds nothing but the
        // portrait draws.
        std::vector<std::pair<std::uint32_t, gfx::Rect>> cards;
        const auto c = scene.game.content;
        for (const bool army : {false, true}) {
            const auto layout = bv::grid_layout(c->formation(), window, army ? 334 : 35, army);
            std::vector<rules::units::Unit> units = scene.game.squad;
            if (!army) {
                units.clear();
                for (const auto& s : rules::town::garrison_here(scene.game))
                    units.push_back(s.unit);
            }
            for (const auto& u : units) {
                const gfx::Vec2 at = layout.at(u.slot);
                // The card's width serves as both sides, since the portrait is square while the
                // card itself has a height of its own.
                cards.push_back({u.def.value, {at.x, at.y, layout.size.w, layout.size.w}});
            }
        }
        frames(state, scene, [&] {
            for (const auto& [kind, square] : cards)
                scene.assets.draw_portrait(kind, false, square);
        });
    }
    close();
}

BENCHMARK(BM_GarrisonFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortraitsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace garrison_bench
