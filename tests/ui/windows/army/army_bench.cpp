// An army window frame of twelve units in every formation cell and a pack
// of 60 items, with portraits from a fixture install, beside the yardstick
// of its backdrop and styled window alone, in one run. Goal: the frame at
// most 3 times the yardstick. The counters are those of the garrison
// benchmark: what each frame after the first decoded, uploaded or kept
// (all 0 when nothing is read per frame), and a frame's draw calls, the
// draws they took in GL (scissored pieces and opacity runs) and vertex
// bytes.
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
#include "ui/art/assets.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan_fake.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/windows/army/army_fixture.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/army_text.h"
#include "ui/windows/portrait_art.h"

namespace army_bench {

namespace iv = ui::items_view;
namespace bv = ui::building_view;
namespace enc = gfx_encoders;
namespace fs = std::filesystem;

using portrait_art::CountingSeam;
using portrait_art::CountingTextures;
using portrait_art::QuietDepth;

// The world map behind the window stands in as a full-screen fill.
struct Backdrop final : iv::ArmySide {
    std::optional<ui::Screen> backdrop() override {
        ui::paint::fill({0, 0, 1280, 800}, {0.1f, 0.25f, 0.12f, 1});
        return std::nullopt;
    }
};

struct Scene {
    portrait_art::Install install{"army-bench"};
    std::shared_ptr<CountingTextures> textures = std::make_shared<CountingTextures>();
    std::shared_ptr<CountingSeam> seam = std::make_shared<CountingSeam>();
    ka::preload::Preloader store{seam, false};
    ui::assets::Assets assets;
    rules::game::Game game = army_test::army_game();

    Scene() {
        ka::install::KaInstall ka;
        ka.root = install.root;
        ka.unit_frames = {{army_test::LORD, 0}, {army_test::SQUIRE, 1}, {army_test::PIKEMAN, 1}};
        ui::ka_art::Ports ports;
        ports.textures = textures;
        ports.store = &store;
        ports.depth = std::make_shared<QuietDepth>();
        assets.art = ui::ka_art::KaArt::load(ka, ports);
        assets.content = game.content;
        game.squad.clear();
        std::size_t i = 0;
        for (const auto slot : bv::grid_slots(game.content->formation())) {
            const std::uint32_t kind =
                i == 0 ? army_test::LORD : (i % 2 ? army_test::SQUIRE : army_test::PIKEMAN);
            game.squad.push_back(army_test::member(game, kind, slot.row, slot.col));
            ++i;
        }
        const std::uint32_t items[] = {army_test::HELM, army_test::RING, army_test::POTION,
                                       army_test::ELIXIR};
        for (std::size_t n = 0; n < 60; ++n)
            game.pack.cells.push_back(rules::content::ItemId(items[n % 4]));
    }
    ~Scene() { store.wait_idle(); }
};

bool open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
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
    std::uint64_t draws = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        frame();
        gfx::flush();
        const gfx::Counters c = gfx::take_counters();
        calls += c.draw_calls;
        draws += c.draws;
        bytes += c.bytes;
        gfx::next_frame();
    }
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["draw_calls"] = static_cast<double>(calls) / n;
    state.counters["gl_draws"] = static_cast<double>(draws) / n;
    state.counters["bytes"] = static_cast<double>(bytes) / n;
    scene.store.wait_idle();
    state.counters["decodes"] = static_cast<double>(scene.seam->decodes.load() - decodes);
    state.counters["uploads"] = static_cast<double>(scene.textures->made - uploads);
    state.counters["textures"] =
        static_cast<double>(gfx::live_textures()) - static_cast<double>(textures);
}

void BM_ArmyFrame(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    {
        const ui::display::WindowScale scale(1.0f);
        Scene scene;
        if (scene.game.squad.size() != 12 || scene.game.pack.cells.size() != 60)
            return state.SkipWithError("the formation or the pack is not full");
        army_test::reset_statics();
        const pan_test::Frame pan_frame;
        Backdrop side;
        ui::screens::Army page;
        std::uint64_t scroll = 0;
        std::optional<std::string> notice;
        frames(state, scene, [&] {
            (void)iv::squad(iv::ArmyFrame{scene.game, scene.assets, scroll, notice, side}, page);
        });
        army_test::reset_statics();
    }
    close();
}

// The yardstick: the backdrop and the styled window with its title, alone.
void BM_ArmyBackdropAndWindow(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    {
        const ui::display::WindowScale scale(1.0f);
        Scene scene;
        const pan_test::Frame pan_frame;
        Backdrop side;
        frames(state, scene, [&] {
            (void)side.backdrop();
            const std::string title = iv::army_text("Title", "The hero's characteristics and army");
            (void)ui::chrome::window_styled(ui::window_layout::window(), title, 0, true,
                                            std::nullopt, ui::chrome::grown_title_factor());
        });
    }
    close();
}

BENCHMARK(BM_ArmyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmyBackdropAndWindow)->Unit(benchmark::kMicrosecond);

}  // namespace army_bench
