// The spine on a real window of the platform layer (offscreen driver).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "gfx/window.h"
#include "task_fixture.h"
#include "ui/core/display.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/perf_log.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"

namespace {

// Reads every frame back just before it is presented.
class ProbeHost : public ui::GfxHost {
  public:
    std::vector<ui::Picture> presented;
    void next_frame() override {
        // The base call presents the frame, so a read after it could return something other than
        // the picture just drawn.
        presented.push_back(read_back());
        ui::GfxHost::next_frame();
    }
};

class SpineWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(ui_test::open_offscreen(320, 200));
        // No game download starts on its own in these frames.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    }
    void TearDown() override {
        // The slot is not a member of the fixture, so it is set back by hand for tests that run
        // later in the same process.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
    }

    std::vector<std::string> lines;
    std::vector<ui::Picture> exported;
    std::vector<std::string> exits;
    bool debug = false;

    // The lambdas hold `this`, so a task given these hooks must not outlive the fixture. `debug`
    // is read when the hook is called, not when it is made.
    ui::TaskHooks hooks() {
        ui::TaskHooks h = ui::TaskHooks::real();
        h.log = [this](std::string_view l) { lines.emplace_back(l); };
        h.step = [this](std::string_view s) { lines.push_back("-- " + std::string(s)); };
        h.debug_mode = [this] { return debug; };
        h.profiling = [] { return false; };
        // Only records the reason and returns, so the process lives on and a test can check what
        // `frame()` gave back.
        h.exit = [this](ui::App&, std::string_view reason, int) { exits.emplace_back(reason); };
        h.export_png = [this](const ui::Picture& p, const std::string&, std::string_view) {
            exported.push_back(p);
        };
        return h;
    }
};

std::uint32_t pixel(const ui::Picture& p, std::uint32_t x, std::uint32_t y) {
    // Rows are packed without padding, four bytes a pixel: (160, 23) in a 320 wide picture starts
    // at byte (23 * 320 + 160) * 4 = 30080. Nothing checks the range, so x and y must lie inside
    // the picture.
    const std::uint8_t* px = &p.pixels[(std::size_t{y} * p.width + x) * 4];
    return std::uint32_t{px[0]} << 24 | std::uint32_t{px[1]} << 16 | std::uint32_t{px[2]} << 8 |
           px[3];
}

TEST_F(SpineWindow, TheFirstFramePresentedIsOpaqueBlack) {
    ProbeHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_FALSE(host.presented.empty());
    const ui::Picture& first = host.presented.front();
    ASSERT_EQ(first.width, 320u);
    ASSERT_EQ(first.height, 200u);
    // `i` counts bytes: 1284 is pixel 321, at x 1, y 1.
    for (std::size_t i = 0; i < first.pixels.size(); i += 4)
        ASSERT_EQ(pixel(first, (i / 4) % 320, (i / 4) / 320), 0x000000FFu) << i / 4;
    // The black frame is shown before the fonts and the content are loaded.
    auto at = [&](const char* line) {
        // A line that was not logged gives `lines.size()`, so a comparison with it on the left
        // fails.
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("-- first black frame shown"), at("-- fonts loaded"));
    EXPECT_LT(at("-- fonts loaded"), at("-- started"));
}

TEST_F(SpineWindow, DebugBannerByReadBack) {
    const ui::display::WindowScale scale(1.0f);
    ui::GfxHost host;
    debug = true;
    ui::Task task(host, {"morvek"}, hooks());
    task.stage(ui::snapshot::Target{"unused.png", 1}, false, std::nullopt);
    EXPECT_FALSE(task.frame());
    ASSERT_EQ(exported.size(), 1u);
    const ui::Picture& p = exported[0];
    ASSERT_EQ(p.width, 320u);
    // (0.42, 0.22, 0.02) at 94 % over the menu's dark brown, made opaque.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        // Channels are compared one by one, since a small step in red is a huge one in the packed
        // number.
        for (int shift : {24, 16, 8, 0}) {
            int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
            if (std::abs(g - w) > 2) return false;
        }
        return true;
    };
    for (std::uint32_t x : {0u, 160u, 319u}) {
        // Red: 0.42 * 255 * 0.94 + 0x3C * 0.06 is about 104, or 0x68. Rows 23 and 24 pin the
        // banner's lower edge.
        EXPECT_TRUE(near(pixel(p, x, 0), 0x683606FF)) << std::hex << pixel(p, x, 0);
        EXPECT_TRUE(near(pixel(p, x, 23), 0x683606FF)) << std::hex << pixel(p, x, 23);
        // Below it, the main menu's backdrop without the castle picture.
        EXPECT_EQ(pixel(p, x, 24), 0x3C1E0CFFu) << x;
        EXPECT_EQ(pixel(p, x, 199), 0x3C1E0CFFu) << x;
    }
    EXPECT_EQ(exits, std::vector<std::string>{"snapshot taken (MORVEK_SNAPSHOT), the run ends"});
}

TEST_F(SpineWindow, CloseRequestActsAtTheQuitStep) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.stage(std::nullopt, false, std::nullopt);
    // Both ways to quit are raised before one frame, and the list below must still hold a single
    // exit.
    task.app().quit_requested = true;
    gfx::request_close();
    EXPECT_FALSE(task.frame());
    EXPECT_EQ(exits, std::vector<std::string>{"window closed or quit requested"});
}

// The performance log names the driver's vendor, "unknown" only without one.
TEST_F(SpineWindow, ThePerformanceLogNamesTheVendor) {
    auto vendor = gfx::context_info().vendor;
    ASSERT_TRUE(vendor.has_value());
    EXPECT_EQ(ui::perf_log::gl_string(ui::perf_log::GlName::Vendor), *vendor);
    EXPECT_NE(*vendor, "unknown");
}

}  // namespace
