// A session on the Map tab through the app's real task over the fixture
// install, reached from the main menu's Editor entry on a copy of the example
// package: the terrain brush dragged over the map, a marquee, copy and paste,
// a village placed, then the package saved, and the written map file and
// terrain picture compared with the expected ones. Driven by events pushed
// into SDL's queue, aimed through the canvas's rectangle and camera.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "../../games/install_task.h"
#include "../../shell/sdl_events.h"
#include "gfx/image.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/screen.h"

namespace {
namespace map_session_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;
using ui::studio::map_tab::Tool;

class MapSession : public install_task::InstallTask {
  public:
    // The fixture install with the militiaman the example's troops are; the
    // clock steps a sixtieth a frame.
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        auto install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        set_up(install);
    }
    void TearDown() override {
        task.reset();
        InstallTask::TearDown();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
    }
    ui::studio::StudioScreen& screen() {
        EXPECT_TRUE(task->app().studio_state.screen);
        return *task->app().studio_state.screen;
    }
    // The studio from the main menu's Editor entry on a copy of the example
    // package, its build in.
    void open_studio() {
        copy = dir / "hello";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        testing_support::write_file(dir / "saves" / "audio.json",
                                    R"({"studio_package":")" + copy.string() + "\"}");
        task.emplace(host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
        task->startup();
        ASSERT_TRUE(task->app().install_present());
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().screen.id(), ScreenId::MainMenu);
        const auto editor = drawn("Editor");
        ASSERT_TRUE(editor) << "the main menu shows its Editor entry";
        click(*task, *editor);
        ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
        settle();
        ASSERT_EQ(screen().map.shown(), "meadow");
        ASSERT_EQ(screen().layouts.current, ui::studio::workspaces::Workspace::Map);
    }
    // The terrain brush with the palette's Road row.
    void road_brush() {
        click(*task, {100, 248});
        ASSERT_EQ(screen().canvas.tool, Tool::Terrain);
        ASSERT_EQ(screen().canvas.terrain_code, 4) << "the palette's Road row is clicked";
    }
    // Frames until the newest build's results are in and the map is drawn.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            ASSERT_TRUE(task->frame());
            const ui::studio::StudioScreen& s = screen();
            if (s.map.current() && s.canvas.cam && !s.build_wanted &&
                s.fast_gen == s.requested_gen && s.slow_gen == s.requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    // The middle of a map cell on the screen, in points.
    gfx::Vec2 at(int x, int y) {
        const ui::studio::map_tab::Canvas& c = screen().canvas;
        EXPECT_TRUE(c.cam && c.rect);
        const gfx::Vec2 p = c.cam->point_of({float(x) + 0.5f, float(y) + 0.5f});
        const gfx::Vec2 points{p.x / c.pixels_per_point, p.y / c.pixels_per_point};
        EXPECT_GE(points.x, c.rect->x);
        EXPECT_LT(points.x, c.rect->x + c.rect->w);
        EXPECT_GE(points.y, c.rect->y);
        EXPECT_LT(points.y, c.rect->y + c.rect->h);
        return points;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    // The left button pressed over `from`, moved to `to` in steps, released.
    void drag(gfx::Vec2 from, gfx::Vec2 to) {
        sdl_events::drag(from, to, [this](int n) { frames(n); });
    }
    // A key with modifiers held, tapped for a frame.
    void chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods = {}) {
        sdl_events::chord(code, mods, [this](int n) { frames(n); });
    }

    ui::GfxHost host;
    std::optional<ui::Task> task;
    fs::path copy;
    bool shot_ = false;
    double step_ = 1.0 / 60;
};

TEST_F(MapSession, PaintSelectCopyPastePlaceAndSave) {
    open_studio();
    ui::studio::StudioScreen& s = screen();

    // The terrain brush with Road from the palette's terrain rows, a stroke
    // of size 1 along row 10.
    road_brush();
    drag(at(8, 10), at(16, 10));
    EXPECT_TRUE(s.ws.any_dirty());

    // A marquee over the stroke's first half, copied, pasted at (20, 20).
    chord(SDLK_m);
    ASSERT_EQ(s.canvas.tool, Tool::Marquee);
    drag(at(8, 9), at(11, 11));
    ASSERT_TRUE(s.canvas.selection);
    EXPECT_EQ(s.canvas.selection->count(), 12u);
    chord(SDLK_c, {SDLK_LCTRL});
    ASSERT_TRUE(s.canvas.clip);
    chord(SDLK_v, {SDLK_LCTRL});
    ASSERT_TRUE(s.canvas.paste_armed);
    click(*task, at(20, 20));
    EXPECT_FALSE(s.canvas.paste_armed);

    // A village at (40, 12) with the building tool.
    chord(SDLK_u);
    ASSERT_EQ(s.canvas.tool, Tool::Building);
    EXPECT_EQ(s.canvas.building_kind, "village");
    click(*task, at(40, 12));
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back().rfind("Added", 0), 0u) << s.log.back();

    // Ctrl+Shift+S saves every file.
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    EXPECT_EQ(s.log.back(), i18n::tr("All files saved.")) << s.log.back();
    EXPECT_FALSE(s.ws.any_dirty());

    // The files as written, to look at, when they are not the expected ones.
    const fs::path written = copy / "maps/meadow";
    const auto kept = [&](const char* name) {
        const fs::path out = testing_support::kept_dir() / (std::string("map_session_") + name);
        fs::copy_file(written / name, out, fs::copy_options::overwrite_existing);
        return out.string();
    };
    const fs::path expected = testing_support::data_dir() / "ui/studio/map_session";
    EXPECT_EQ(testing_support::read_file(written / "map.toml"),
              testing_support::read_file(expected / "map.toml"))
        << kept("map.toml");
    const auto saved = gfx::read_png(written / "terrain.png");
    const auto wanted = gfx::read_png(expected / "terrain.png");
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(wanted) << wanted.error() << "; this run's: " << kept("terrain.png");
    EXPECT_EQ(saved->width, wanted->width);
    EXPECT_EQ(saved->height, wanted->height);
    EXPECT_TRUE(saved->bytes == wanted->bytes)
        << "the saved terrain differs: " << kept("terrain.png");
}

// The build of a stroke's first cells comes back while the button is still
// down: the stroke goes on painting.
TEST_F(MapSession, AStrokeGoesOnWhenItsBuildArrives) {
    open_studio();
    ui::studio::StudioScreen& s = screen();
    road_brush();
    const gfx::Vec2 from = at(5, 30);
    sdl_events::mouse(from, std::nullopt);
    frames(1);
    sdl_events::mouse(from, true);
    frames(1);
    sdl_events::mouse(at(7, 30), std::nullopt);
    frames(1);
    const std::uint64_t installed = s.fast_gen;
    for (int i = 0; i < 2000 && s.fast_gen == installed; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(s.fast_gen, installed) << "the stroke's build came back";
    sdl_events::mouse(at(12, 30), std::nullopt);
    frames(1);
    sdl_events::mouse(at(12, 30), false);
    // The whole stroke is in the map once the build after it is.
    settle();
    const auto* view = s.map.current();
    ASSERT_TRUE(view);
    for (std::uint32_t x = 5; x <= 12; ++x)
        EXPECT_EQ(view->compiled.scenario.terrain_at(x, 30), 4) << x;
}

}  // namespace map_session_program_tests
}  // namespace
