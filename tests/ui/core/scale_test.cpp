// The UI scale functions on given frame sizes and display values.
#include "ui/core/scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"

namespace {

namespace chrome = ui::chrome;
using ui::display::BarSize;

// Frame and window get the same size, and the bar is pinned to Normal so that the expected heights
// rest on a known choice.
chrome::ScaleInputs desktop(float w, float h) {
    chrome::ScaleInputs in;
    in.frame_w = in.window_w = w;
    in.frame_h = in.window_h = h;
    in.bar = BarSize::Normal;
    return in;
}

// Expected results for one set of inputs. In these rows fit is the smaller of width / 960 and
// height / 720, but at least 0.5; k is fit after a cap or window override, and opx is k times
// 0.9375. The bar height is a whole number of pixels: 80 x 1.1111 gives 89.
struct Case {
    std::string name;
    chrome::ScaleInputs in;
    float fit;
    float k;
    float opx;
    float bar_height;
    float canvas_top;
};

TEST(ChromeScale, EdgeTable) {
    // The inputs are taken by value, so each change edits a copy.
    const auto with = [](chrome::ScaleInputs in, auto&& change) {
        change(in);
        return in;
    };
    // In the portrait row 1080 / 960 gives 1.125, the canvas is 720 x 1.125 = 810 high, and half
    // of the remaining 1110 puts its top at 555. A cap of 2.0 does not raise a fit of 1.5, and a
    // zero frame lands on the same floor as 400 x 300.
    const std::vector<Case> cases{
        {"1920x1080", desktop(1920, 1080), 1.5f, 1.5f, 1.40625f, 120, 0},
        {"1280x800", desktop(1280, 800), 800.0f / 768.0f / 0.9375f, 1.1111111f, 1.0416666f, 89, 0},
        {"1024x768", desktop(1024, 768), 1.0666667f, 1.0666667f, 1.0f, 85, 0},
        {"960x720", desktop(960, 720), 1.0f, 1.0f, 0.9375f, 80, 0},
        {"400x300 floor", desktop(400, 300), 0.5f, 0.5f, 0.46875f, 40, 0},
        {"portrait", desktop(1080, 1920), 1.125f, 1.125f, 1.0546875f, 90, 555},
        {"cap 1.0", with(desktop(1920, 1080), [](auto& in) { in.scale = 1.0f; }), 1.5f, 1.0f,
         0.9375f, 80, 0},
        {"cap 2.0", with(desktop(1920, 1080), [](auto& in) { in.scale = 2.0f; }), 1.5f, 1.5f,
         1.40625f, 120, 0},
        {"window 1.2", with(desktop(1920, 1080), [](auto& in) { in.window_k = 1.2f; }), 1.5f, 1.2f,
         1.125f, 120, 0},
        {"zero frame", desktop(0, 0), 0.5f, 0.5f, 0.46875f, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(chrome::fit_k_of(c.in), c.fit);
        EXPECT_FLOAT_EQ(chrome::k_of(c.in), c.k);
        EXPECT_FLOAT_EQ(chrome::opx_of(c.in), c.opx);
        EXPECT_EQ(chrome::bar_height_of(c.in), c.bar_height);
        EXPECT_EQ(chrome::canvas_top_of(c.in), c.canvas_top);
    }
    // Exact where the layout depends on it.
    EXPECT_EQ(chrome::opx_of(desktop(1024, 768)), 1.0f);
    EXPECT_EQ(chrome::k_of(desktop(960, 720)), 1.0f);
    const auto capped = with(desktop(1920, 1080), [](auto& in) { in.scale = 1.0f; });
    // The cap of 1.0 does lower the strip and the bar, unlike the window override below.
    EXPECT_EQ(chrome::strip_k_of(capped), 1.0f);
    EXPECT_EQ(chrome::fit_bar_height_of(capped), 80.0f);
    // The override changes neither the screen scale nor the bar.
    const auto window = with(desktop(1920, 1080), [](auto& in) { in.window_k = 1.2f; });
    EXPECT_EQ(chrome::strip_k_of(window), 1.5f);
    EXPECT_EQ(chrome::bar_k_of(window), 1.5f);
}

TEST(ChromeScale, BarOnTouchAndDesktop) {
    struct Bar {
        std::string name;
        float w, h, dp, scale;
        BarSize bar;
        float bar_k;
        float bar_height;
    };
    // Medium lies halfway between Normal and Large: 1.25 between 1.0 and 1.5 on the capped
    // desktop. The height stops at 80 times the fit scale, so wide touch rows stay at 120 while
    // their bar scale grows past 1.5. In portrait, Large and Medium both stay at the fit of 1.125.
    const std::vector<Bar> bars{
        {"touch large", 2400, 1080, 2.0f, 0, BarSize::Large, 2.1777778f, 120},
        {"touch medium", 2400, 1080, 2.0f, 0, BarSize::Medium, 1.8388889f, 120},
        {"touch normal", 2400, 1080, 2.0f, 0, BarSize::Normal, 1.5f, 120},
        {"touch portrait large", 1080, 2400, 2.0f, 0, BarSize::Large, 1.125f, 90},
        {"touch portrait medium", 1080, 2400, 2.0f, 0, BarSize::Medium, 1.125f, 90},
        {"desktop large capped", 1920, 1080, 0, 1.0f, BarSize::Large, 1.5f, 120},
        {"desktop medium capped", 1920, 1080, 0, 1.0f, BarSize::Medium, 1.25f, 100},
        {"desktop normal capped", 1920, 1080, 0, 1.0f, BarSize::Normal, 1.0f, 80},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        chrome::ScaleInputs in = desktop(b.w, b.h);
        in.dp = b.dp;
        in.scale = b.scale;
        in.bar = b.bar;
        EXPECT_FLOAT_EQ(chrome::bar_k_of(in), b.bar_k);
        EXPECT_EQ(chrome::bar_height_of(in), b.bar_height);
    }
    // Safe-area insets narrow the touch-sized scale.
    chrome::ScaleInputs in = desktop(2400, 1080);
    in.dp = 2.0f;
    in.bar = BarSize::Large;
    // The insets leave 1000 of the 2400 pixels, and Large falls from about 2.18 to the fit scale
    // of 1.5.
    in.inset_left = in.inset_right = 700.0f;
    EXPECT_FLOAT_EQ(chrome::bar_k_of(in), 1.5f);
}

TEST(ChromeScale, LiveFunctionsReadTheDisplayValues) {
    // The reference writes to the shared screen state, while saved is a copy that restores it at
    // the end.
    auto& screen = ui::frame_state::SCREEN.slot();
    const ui::frame_state::Screen saved = screen;
    screen = {1920.0f, 1080.0f, 1.0f};
    EXPECT_EQ(chrome::k(), 1.5f);
    {
        // The override lasts until the closing brace. It sets k to 1.2 and with it opx to 1.125,
        // but leaves fit_k at 1.5.
        ui::display::WindowScale scoped(1.2f);
        EXPECT_EQ(chrome::k(), 1.2f);
        EXPECT_EQ(chrome::opx(), 1.125f);
        EXPECT_EQ(chrome::fit_k(), 1.5f);
    }
    // Zero means no override, so k returns to the fit scale.
    EXPECT_EQ(ui::display::WINDOW_K.load(), 0.0f);
    EXPECT_EQ(chrome::k(), 1.5f);
    screen = saved;
}

}  // namespace
