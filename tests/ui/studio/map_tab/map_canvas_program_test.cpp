// The Map workspace's canvas in the real program on the offscreen driver,
// reached as an author does: the main menu's Editor entry opens the studio
// on a copy of the example story package over a small fixture install
// without terrain or sprite art. Compared with reviewed pictures, in English and Russian: the map
// at zoom 1 with the hero selected; then, with a village and a castle added to the map, a road
// stroke and a marquee over it, the cell selection's marching ants at zooms 0.25 and 2 on the fixed
// clock, the grid and footprint overlays, and the copied region armed for pasting under the
// pointer. Input goes through SDL's queue, aimed with the canvas's camera.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include "../../games/test_install.h"
#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "../../windows/town/town_program.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace {
namespace map_canvas_program_test {

namespace fs = std::filesystem;
using ui::studio::map_tab::Tool;

constexpr int W = 1280;
constexpr int H = 800;
// The frame the pictures are drawn on: 1/6 s on the fixed clock, the ants'
// phase 2 points.
constexpr std::uint64_t PICTURE_FRAME = 10;

// A canvas picture after the road and the marquee.
struct Shot {
    const char* name;
    float zoom;
    gfx::Vec2 centre;
    bool grid = false;
    bool footprints = false;
    // Copied, armed and held with its top-left cell under this cell.
    std::optional<ui::studio::map_tab::Cell32> paste_at;
};
const Shot SHOTS[] = {
    {"ants_quarter", 0.25f, {25.0f, 25.0f}},
    {"ants_2", 2.0f, {10.0f, 12.0f}},
    {"grid_footprints", 1.0f, {15.0f, 12.0f}, true, true},
    {"paste", 1.0f, {15.0f, 12.0f}, false, false, ui::studio::map_tab::Cell32{14, 16}},
};

// The road stroke along row 13 and the marquee over part of it.
constexpr int ROAD_Y = 13;
constexpr int ROAD_FROM = 5, ROAD_TO = 12;
constexpr ui::studio::map_tab::Cell32 MARQUEE_A{7, 12}, MARQUEE_B{10, 14};

class MapCanvasProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        task.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        window.close();
    }
    ui::studio::StudioScreen* screen() { return task->app().studio_state.screen.get(); }
    // The fixture install and the package's copy, with a village and a
    // castle more when `buildings`.
    void install(bool buildings) {
        // The package's units stand on the install's fourth, the militiaman.
        test_install::Install install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        test_install::write(window.dir / "Kovendar", install);
        copy = window.dir / "hello";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        if (!buildings) return;
        const fs::path map = copy / "maps/meadow/map.toml";
        testing_support::write_file(map, testing_support::read_file(map) + R"(
[[building]]
id = "village_1"
type = "village"
name = "meadow.title"
cell = [17, 11]
faction = "neighbour"

[[building]]
id = "castle_1"
type = "castle"
name = "meadow.title"
cell = [22, 15]
faction = "enemy"
)");
    }
    // The program in `language` from the main menu's Editor entry to the
    // Map tab with its map compiled and laid out.
    void open_studio(const std::string& language) {
        ASSERT_TRUE(window.open(W, H));
        testing_support::write_file(window.dir / "saves" / "settings.json",
                                    R"({"language":")" + language + "\"}");
        testing_support::write_file(window.dir / "saves" / "audio.json",
                                    R"({"studio_package":")" + copy.string() + "\"}");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        task.emplace(host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
        task->startup();
        town_program::settle_size(*task, W, H);
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
        const std::string entry = language == "en" ? "Editor" : "Редактор";
        std::optional<gfx::Vec2> at;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == entry) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        ASSERT_TRUE(at) << "the main menu shows its Editor entry";
        town_program::click(*task, *at);
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Studio);
        ASSERT_TRUE(screen());
        settle();
    }
    // Frames until the newest build's results are in and the map is drawn.
    void settle() {
        ui::studio::StudioScreen& s = *screen();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(task->frame());
            if (s.map.current() && s.canvas.cam && !s.build_wanted &&
                s.fast_gen == s.requested_gen && s.slow_gen == s.requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string why;
        for (const auto& d : s.problems) why += d.message + "\n";
        for (const auto& line : s.log) why += line + "\n";
        FAIL() << "the map's build did not settle:\n" << why;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    // The middle of a map cell on the screen, in points.
    gfx::Vec2 at(int x, int y) {
        const ui::studio::map_tab::Canvas& c = screen()->canvas;
        const gfx::Vec2 p = c.cam->point_of({float(x) + 0.5f, float(y) + 0.5f});
        return {p.x / c.pixels_per_point, p.y / c.pixels_per_point};
    }
    // The left button pressed over `from`, moved to `to` in steps, released.
    void drag(gfx::Vec2 from, gfx::Vec2 to) {
        sdl_events::drag(from, to, [this](int n) { frames(n); });
    }
    // A key with modifiers held, tapped for a frame.
    void chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods = {}) {
        sdl_events::chord(code, mods, [this](int n) { frames(n); });
    }
    // The camera at `zoom` over `centre`, drawn on the picture frame, the
    // window back at the size asked (the display may have nudged it).
    void show(float zoom, gfx::Vec2 centre) {
        town_program::settle_size(*task, W, H);
        ui::studio::map_tab::Canvas& c = screen()->canvas;
        c.cam->zoom = zoom;
        c.centre_request = centre;
        frames(3);
        ui::clock::FRAMES.store(PICTURE_FRAME);
        frames(1);
    }
    // The screen's rectangle of the marquee's cells, a few pixels wider.
    gfx::Image around_selection() {
        const ui::studio::map_tab::Canvas& c = screen()->canvas;
        const gfx::Vec2 a = c.cam->point_of({float(MARQUEE_A.first), float(MARQUEE_A.second)});
        const gfx::Vec2 b =
            c.cam->point_of({float(MARQUEE_B.first + 1), float(MARQUEE_B.second + 1)});
        const gfx::Image all = gfx_test::screen_top_left(W, H);
        const auto x0 = std::uint32_t(std::max(std::floor(a.x) - 4.0f, 0.0f));
        const auto y0 = std::uint32_t(std::max(std::floor(a.y) - 4.0f, 0.0f));
        const auto x1 = std::min(std::uint32_t(std::ceil(b.x) + 4.0f), all.width);
        const auto y1 = std::min(std::uint32_t(std::ceil(b.y) + 4.0f), all.height);
        gfx::Image out;
        out.width = x1 - x0;
        out.height = y1 - y0;
        out.bytes.resize(std::size_t{out.width} * out.height * 4);
        for (std::uint32_t y = 0; y < out.height; ++y)
            std::copy_n(all.bytes.begin() + (std::size_t{y0 + y} * all.width + x0) * 4,
                        std::size_t{out.width} * 4,
                        out.bytes.begin() + std::size_t{y} * out.width * 4);
        return out;
    }

    town_program::ProgramWindow window;
    ui::GfxHost host;
    std::optional<ui::Task> task;
    fs::path copy;
};

TEST_F(MapCanvasProgram, TheMapAtZoom1WithTheHeroSelected) {
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    install(false);
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        open_studio(language);
        if (HasFatalFailure()) return;
        ui::studio::StudioScreen* s = screen();
        s->selection = studio::map::Hero{};
        s->canvas.cam->zoom = 1.0f;
        s->canvas.centre_request = gfx::Vec2{12.0f, 10.0f};
        gfx::input_mut().mouse = {-50, -50};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        ASSERT_TRUE(s->canvas.overview.revision) << "the map drawing ran";
        ASSERT_FALSE(s->canvas.draw_cache.entries.empty());
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H),
                                   "ui/studio/map_canvas_program_" + language + ".png");
        task.reset();
        window.close();
    }
}

TEST_F(MapCanvasProgram, SelectionOverlaysAndPastePreview) {
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    install(true);
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        open_studio(language);
        if (HasFatalFailure()) return;
        ui::studio::StudioScreen& s = *screen();
        ui::studio::map_tab::Canvas& c = s.canvas;
        c.cam->zoom = 1.0f;
        c.centre_request = gfx::Vec2{12.0f, 12.0f};
        frames(2);
        // The palette's Road row, a stroke along the row, its build in.
        town_program::click(*task, {100, 248});
        ASSERT_EQ(c.tool, Tool::Terrain);
        ASSERT_EQ(c.terrain_code, 4) << "the palette's Road row is clicked";
        drag(at(ROAD_FROM, ROAD_Y), at(ROAD_TO, ROAD_Y));
        settle();
        chord(SDLK_m);
        ASSERT_EQ(c.tool, Tool::Marquee);
        drag(at(MARQUEE_A.first, MARQUEE_A.second), at(MARQUEE_B.first, MARQUEE_B.second));
        ASSERT_TRUE(c.selection);
        ASSERT_EQ(c.selection->count(), 12u);
        // The pointer over the inspector's empty foot: no cell is hovered.
        sdl_events::mouse({1100, 720}, std::nullopt);
        frames(1);
        for (const Shot& shot : SHOTS) {
            SCOPED_TRACE(shot.name);
            c.show_grid = shot.grid;
            c.show_footprints = shot.footprints;
            if (shot.paste_at) {
                chord(SDLK_c, {SDLK_LCTRL});
                ASSERT_TRUE(c.clip);
                chord(SDLK_v, {SDLK_LCTRL});
                ASSERT_TRUE(c.paste_armed);
            }
            show(shot.zoom, shot.centre);
            if (shot.paste_at) {
                sdl_events::mouse(at(shot.paste_at->first, shot.paste_at->second), std::nullopt);
                frames(2);
                ASSERT_EQ(c.hover, shot.paste_at);
                ui::clock::FRAMES.store(PICTURE_FRAME);
                frames(1);
            }
            const std::string name = "ui/studio/map_canvas_" + std::string(shot.name) + "_";
            gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), name + language + ".png");
            // The ants close up: a phase off by a point shows here.
            if (!shot.grid && !shot.paste_at)
                gfx_test::same_as_reviewed(around_selection(), name + "close_" + language + ".png");
        }
        task.reset();
        window.close();
    }
}

}  // namespace map_canvas_program_test
}  // namespace
