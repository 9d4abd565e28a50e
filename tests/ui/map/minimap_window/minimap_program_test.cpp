// The minimap in the real program: the demo game started from the main menu
// by clicks, the minimap opened, dragged by its frame to another corner and
// resized by its inner edge; the app's settings keep both, and a restarted
// program shows it there. The tilted view's outline and the army list, in
// English and Russian.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/map/camera/camera.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/map_view.h"
#include "ui/session/session.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/windows/town/town_program.h"

namespace {

namespace mm = ui::minimap;
using town_program::click;

class MinimapProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The restart below continues the game this test's first program
        // kept; a program run before this one leaves its own kept game as the
        // last written, and the same demo start would not be written again.
        ui::session::wait_for_writer();
        {
            std::lock_guard latest(ui::session::LATEST.lock);
            ui::session::LATEST.value.reset();
        }
        {
            std::lock_guard written(ui::session::WRITTEN.lock);
            ui::session::WRITTEN.value.reset();
        }
        ASSERT_TRUE(program.open(1280, 800));
    }
    void TearDown() override {
        program.close();
        mm::reset();
    }
    town_program::ProgramWindow program;
};

// The settings file under the config folder, read whole; empty when none.
std::string settings_text(const std::filesystem::path& root) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.path().filename() != "audio.json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return {};
}

void open_minimap(ui::Task& task) {
    ui::map_screen::State* map = task.app().world_map.get();
    ASSERT_NE(map, nullptr);
    map->view.minimap_open = true;
    gfx::input_mut().mouse = {640, 400};
    // Past the opening show.
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(task.frame());
}

gfx::Rect outer(ui::Task& task) {
    const auto& map = task.app().game->world.map;
    const auto cam = ui::world_view::Camera::looking_at(*task.app().game, 1.0f, {0, 0});
    return mm::outer_at(map.width, map.height, {cam.origin.x, cam.origin.y, cam.size.x, cam.size.y},
                        ui::chrome::k());
}

// Holds the left button from `from` to `to` over a few frames.
void drag(ui::Task& task, gfx::Vec2 from, gfx::Vec2 to) {
    gfx::input_mut().mouse = from;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    ASSERT_TRUE(task.frame());
    for (int i = 1; i <= 4; ++i) {
        gfx::input_mut().mouse = {from.x + (to.x - from.x) * float(i) / 4,
                                  from.y + (to.y - from.y) * float(i) / 4};
        ASSERT_TRUE(task.frame());
    }
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
}

TEST_F(MinimapProgram, DraggedAndResizedAndKept) {
    std::array<float, 2> size{};
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        town_program::start_demo(task, 1280, click);
        ASSERT_FALSE(HasFatalFailure());
        town_program::settle_size(task, 1280, 800);
        open_minimap(task);
        gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                                   "ui/map/minimap-top-right.png");
        // The top of the frame ring to the lower left.
        const gfx::Rect o = outer(task);
        drag(task, {o.x + o.w / 2, o.y + 4}, {300, 600});
        EXPECT_EQ(mm::CORNER.slot(), mm::Corner::BottomLeft);
        // Its right inner edge outwards: wider.
        const gfx::Rect moved = outer(task);
        drag(task, {moved.x + moved.w, moved.y + moved.h / 2},
             {moved.x + moved.w - 120, moved.y + moved.h / 2});
        ASSERT_TRUE(mm::SIZE.slot());
        size = *mm::SIZE.slot();
        EXPECT_LT(size[0], 403.0f);
        gfx::input_mut().mouse = {640, 300};
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
        gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                                   "ui/map/minimap-bottom-left.png");
        // The app's settings follow once the drag is over.
        EXPECT_EQ(task.app().settings.minimap_corner, mm::Corner::BottomLeft);
        ASSERT_TRUE(task.app().settings.minimap_size);
        EXPECT_NEAR((*task.app().settings.minimap_size)[0], size[0], 1e-3);
    }
    // The file holds both, and a new program reads them back.
    const std::string text = settings_text(program.dir.path());
    EXPECT_NE(text.find("\"minimap_corner\": \"bottom_left\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"minimap_size\""), std::string::npos) << text;
    mm::reset();
    // A new window and program over the same files.
    program.close();
    gfx::input_mut() = {};
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(1.0 / 60);
    ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
    sharp_test::reset_context();
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    ui::language::reset_for_tests();
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ASSERT_TRUE(task.frame());
        // The menu offers the autosaved game: Yes.
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
        click(task, {475, 431});
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        EXPECT_EQ(mm::CORNER.slot(), mm::Corner::BottomLeft);
        ASSERT_TRUE(mm::SIZE.slot());
        EXPECT_NEAR((*mm::SIZE.slot())[0], size[0], 1e-3);
        town_program::settle_size(task, 1280, 800);
        open_minimap(task);
        gfx::input_mut().mouse = {640, 300};
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
        gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                                   "ui/map/minimap-bottom-left.png");
    }
}

TEST_F(MinimapProgram, TheTiltedOutlineAndTheArmyList) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1280, click);
    ASSERT_FALSE(HasFatalFailure());
    town_program::settle_size(task, 1280, 800);
    ui::App& app = task.app();
    app.settings.map_tilt = true;
    app.settings.army_list = true;
    app.game->army_list = true;
    app.game->fog.enabled = false;
    open_minimap(task);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1280, 800),
                               "ui/map/minimap-tilted.png");
    i18n::set_lang(i18n::Lang::Ru);
    app.lang = i18n::Lang::Ru;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    const gfx::Image ru = town_program::screen_top_left(1280, 800);
    i18n::set_lang(i18n::Lang::En);
    app.lang = i18n::Lang::En;
    gfx_test::same_as_reviewed(ru, "ui/map/minimap-tilted-ru.png");
}

// On an upright phone at the touch density: the minimap at its corner's
// size in the top right and clear of the bar in the bottom left.
class MinimapTouchProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.open(1080, 1920)); }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        program.close();
        mm::reset();
    }
    town_program::ProgramWindow program;
};

TEST_F(MinimapTouchProgram, TopRightAndBottomLeft) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, 1080, click);
    ASSERT_FALSE(HasFatalFailure());
    ui::display::DP.store(2.75f);
    town_program::settle_size(task, 1080, 1920);
    task.app().game->fog.enabled = false;
    open_minimap(task);
    // 2 and 10 design pixels from the top and right edges.
    const float k = ui::chrome::k();
    const gfx::Rect top = outer(task);
    EXPECT_NEAR(top.y, 2.0f * k, 1e-3f);
    EXPECT_NEAR(1080.0f - (top.x + top.w), 10.0f * k, 1e-3f);
    gfx_test::same_as_reviewed(town_program::screen_top_left(1080, 1920),
                               "ui/map/minimap-touch.png");
    mm::CORNER.slot() = mm::Corner::BottomLeft;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    // 10 from the left edge, its bottom above the bar.
    const gfx::Rect bottom = outer(task);
    EXPECT_NEAR(bottom.x, 10.0f * k, 1e-3f);
    EXPECT_LE(bottom.y + bottom.h, 1920.0f - std::round(80.0f * ui::chrome::bar_k()));
    gfx_test::same_as_reviewed(town_program::screen_top_left(1080, 1920),
                               "ui/map/minimap-touch-bottom-left.png");
}

}  // namespace
