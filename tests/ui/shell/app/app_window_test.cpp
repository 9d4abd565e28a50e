// The app in a real offscreen window: it runs from its start, each screen
// whose subsystem is missing shows its label, and the GPU stage timers read
// Mesa's timer queries (or fall back to glFinish).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gfx/camera.h"
#include "gfx/timer_query.h"
#include "gfx/window.h"
#include "support/support.h"
#include "ui/core/gpu_probe.h"
#include "ui/display/display_mode.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"

namespace {

// Each test gets its own window and its own temporary directory. The exit hook only adds its
// reason to exits, so a test can check afterwards whether an exit was asked for.
class AppWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(ui_test::open_offscreen(480, 270));
        // No game download starts on its own in these frames.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
    }

    ui::TaskHooks hooks() {
        return ui_test::quiet_hooks(
            [this](ui::App&, std::string_view reason) { exits.emplace_back(reason); });
    }
    std::vector<std::string> exits;
    testing_support::TempDir tmp;
};

// Pixels of the picture's middle band that are not the empty entry's ground.
std::size_t label_pixels(const ui::Picture& p) {
    // Only the middle third of the rows counts: at a height of 270 these are rows 90 to 179. A
    // pixel counts when red is above 60 and green above 50; blue and alpha are ignored.
    std::size_t n = 0;
    for (std::uint32_t y = p.height / 3; y < 2 * p.height / 3; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            // Four bytes a pixel, rows without padding. At a width of 480, x 10 in row 90 starts
            // at byte (90 * 480 + 10) * 4 = 172840.
            const std::uint8_t* px = &p.pixels[(std::size_t{y} * p.width + x) * 4];
            if (px[0] > 60 && px[1] > 50) ++n;
        }
    return n;
}

TEST_F(AppWindow, RunsFromItsStartAndEveryEmptyEntryShowsItsLabel) {
    // Declared before the host and the task, so it is destroyed after them and the variable stays
    // set for the task's whole life.
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ui::Picture first = host.read_back();
    EXPECT_GT(label_pixels(first), 50u) << "the main menu's entry shows its label";
    // Null when the variable is unset; the pictures are then compared but not written.
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    using ui::Screen;
    namespace s = ui::screens;
    const std::function<Screen()> makes[] = {
        [] { return Screen(s::MainMenu{}); },
        [] { return Screen(s::Options{}); },
        [] { return Screen(s::ScenarioSelect{}); },
        [] { return Screen(s::ClassSelect{}); },
        [] { return Screen(s::Load{}); },
        [] { return Screen(s::CustomBattleSetup{}); },
        [] { return Screen(s::Hub{}); },
        [] { return Screen(s::Authors{}); },
    };
    // Neighbouring screens are told apart by their pixel counts alone, so two different pictures
    // with equal counts would fail too. The first screen is compared with 0.
    std::size_t previous = 0;
    for (const auto& make : makes) {
        task.app().screen = make();
        // Copied before the frame, which may replace the screen. The comparison after it stops the
        // test if the frame moved on, as the picture would then belong to another screen.
        const std::string label(task.app().screen.label());
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(std::string(task.app().screen.label()), label);
        const ui::Picture p = host.read_back();
        const std::size_t n = label_pixels(p);
        EXPECT_GT(n, 50u) << label;
        EXPECT_NE(n, previous) << label << ": the same picture as the screen before";
        previous = n;
        if (shots) {
            std::string name = label;
            for (char& c : name)
                if (c == ' ') c = '_';
            (void)ui::write_png(p, std::filesystem::path(shots) / (name + ".png"));
        }
    }
    // The tutorial offer is no empty entry: with no tutorial due it leads
    // to the scenario list.
    task.app().screen = Screen(s::TutorialOffer{});
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
    EXPECT_TRUE(exits.empty());
}

// Pixels of the picture that differ between two pictures of one size.
std::size_t changed_pixels(const ui::Picture& a, const ui::Picture& b) {
    // A pixel counts once however many of its colours differ, and alpha is left out. The loop ends
    // with the shorter buffer, so an empty picture gives 0.
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4)
        if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
            a.pixels[i + 2] != b.pixels[i + 2])
            ++n;
    return n;
}

TEST_F(AppWindow, TheImportWindowsStandOverTheScreen) {
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    // The keeper's two start-up nudges resize the window for a frame; on a
    // slow run they would fall between the pictures compared below.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Running out of the ten seconds fails nothing here; the test goes on with the nudges made so
    // far.
    while (ui::display::state().nudges < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(task.frame());
    }
    // One more frame after the last nudge, so that the reference picture is not taken from the
    // frame that saw it.
    ASSERT_TRUE(task.frame());
    const ui::Picture plain = host.read_back();
    // The map import's notice, then the game import's, each until closed.
    ui::map_import::MODAL.slot() = ui::map_import::Notice{"Add maps", {"Two maps were added."}};
    ASSERT_TRUE(task.frame());
    const ui::Picture maps = host.read_back();
    EXPECT_GT(changed_pixels(plain, maps), 1000u);
    // Drawing the notice must not use it up. The test clears it by hand, or it would still be set
    // when the next notice is drawn.
    EXPECT_TRUE(ui::map_import::MODAL.slot());
    ui::map_import::MODAL.slot().reset();
    ui::game_import::MODAL.slot() = ui::game_import::Notice{{"The game was updated."}};
    ASSERT_TRUE(task.frame());
    EXPECT_GT(changed_pixels(plain, host.read_back()), 1000u);
    EXPECT_TRUE(ui::game_import::MODAL.slot());
    ui::game_import::MODAL.slot().reset();
    ASSERT_TRUE(task.frame());
    // With both notices gone the plain screen must be back; fewer than 50 differing pixels are
    // tolerated.
    EXPECT_LT(changed_pixels(plain, host.read_back()), 50u);
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(maps, std::filesystem::path(shots) / "map_import_notice.png");
}

TEST_F(AppWindow, GpuStageTimersTagResultsWithTheirFrame) {
    namespace timers = ui::gpu_probe::timers;
    struct Got {
        std::uint64_t frame;
        frame_probe::Stage stage;
        float ms;
    };
    RecordProperty("timer_queries", gfx::timer_query::available() ? "yes" : "no");
    // The first pass takes whatever the driver offers, the second forces the fallback, so the
    // fallback is tested even where queries exist.
    for (const bool forced : {false, true}) {
        std::vector<Got> got;
        timers::Gpu gpu = timers::Gpu::real();
        gpu.record = [&got](std::uint64_t f, frame_probe::Stage st, float ms) {
            got.push_back({f, st, ms});
        };
        if (forced) gpu.has_queries = [] { return false; };
        // Fresh for each pass, so no query ids or times carry over from the first pass into the
        // forced one.
        timers::State state;
        for (std::uint64_t frame = 1; frame <= 6; ++frame) {
            gfx::clear_background(gfx::Color{0.2f, 0.1f, 0.1f, 1});
            timers::marker_with(state, gpu, frame, frame_probe::Stage::GpuUi);
            gfx::clear_background(gfx::Color{0.1f, 0.2f, 0.1f, 1});
            timers::marker_with(state, gpu, frame, frame_probe::Stage::GpuSky);
            gfx::finish();
            gfx::next_frame();
        }
        ASSERT_FALSE(got.empty()) << (forced ? "forced fallback" : "queries");
        // A result must carry one of the frame numbers handed to the markers, 1 to 6. A time of
        // zero is accepted.
        for (const Got& g : got) {
            EXPECT_GE(g.frame, 1u);
            EXPECT_LE(g.frame, 6u);
            EXPECT_GE(g.ms, 0.0f);
        }
        if (!forced && gfx::timer_query::available()) {
            // Six frames with two markers each make twelve calls, yet at most four ids may be free
            // or pending at the end.
            EXPECT_FALSE(state.free.empty() && state.pending.empty());
            EXPECT_LE(state.free.size() + state.pending.size(), 4u) << "ids are recycled";
        }
        if (forced) {
            EXPECT_TRUE(state.last.has_value());
        }
        // An open query belongs to the GL context and would outlive this pass's state. OpenGL
        // allows one active query per target, so it is ended before another pass or test begins
        // its own.
        if (state.active) {
            gfx::timer_query::end();
        }
    }
}

}  // namespace
