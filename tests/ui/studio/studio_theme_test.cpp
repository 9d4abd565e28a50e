// The studio's scale snapping, zoom and text size floor, and the fonts set
// once per process.
#include <gtest/gtest.h>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "ui/core/display.h"
#include "ui/studio/theme.h"

namespace {

namespace theme = ui::studio::theme;
using theme::TextStyle;

// DP is process-wide state that theme::zoom reads, so it is put back to 0 on both sides of a test;
// the 2.0 stored by the density test would otherwise double the zooms in whichever test ran next.
// A stored 0 adds no factor: the first test expects zoom(100) to be exactly 1.0 with it.
struct NoDensity : ::testing::Test {
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { ui::display::DP.store(0.0f); }
};
using StudioTheme = NoDensity;

// A scale of 0 stands for the default 100, whereas 1 and 60 are pulled up to the smallest step,
// 80, and 4000 down to the largest, 150. Between steps the nearest wins (124 gives 120, 126 gives
// 130), and a scale halfway goes to the lower one: 85 gives 80 and 115 gives 110.
TEST_F(StudioTheme, ScalesSnapToTheAllowedSteps) {
    const struct {
        std::uint32_t scale, snapped;
    } cases[] = {{0, 100}, {85, 80},   {95, 90},   {115, 110}, {155, 150}, {60, 80},
                 {1, 80},  {100, 100}, {149, 150}, {124, 120}, {126, 130}, {4000, 150}};
    for (const auto& c : cases) {
        EXPECT_EQ(theme::snap(c.scale), c.snapped) << c.scale;
        EXPECT_FLOAT_EQ(theme::zoom(c.scale), static_cast<float>(c.snapped) / 100.0f) << c.scale;
    }
}

// The zoom is the snapped scale over 100 times the density, so 80 at density 2 is 0.8 × 2 = 1.6.
TEST_F(StudioTheme, TheDisplayDensityIsFoldedIntoTheZoom) {
    ui::display::DP.store(2.0f);
    EXPECT_FLOAT_EQ(theme::zoom(100), 2.0f);
    EXPECT_FLOAT_EQ(theme::zoom(0), 2.0f);
    EXPECT_FLOAT_EQ(theme::zoom(80), 1.6f);
}

// The expected size is the larger of the style's own size and 12 / zoom. At 0.8 the floor is 15,
// which lifts 12 and 13.5 but leaves the heading at 16; at 1.5 it is 8 and changes nothing.
TEST_F(StudioTheme, TextSizesKeepTwelvePixelsOnScreen) {
    const struct {
        float zoom;
        float small, body, heading;
    } cases[] = {{1.0f, 12.0f, 13.5f, 16.0f},
                 {0.8f, 15.0f, 15.0f, 16.0f},
                 {2.0f, 12.0f, 13.5f, 16.0f},
                 {1.5f, 12.0f, 13.5f, 16.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Small, c.zoom), c.small) << c.zoom;
        EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Monospace, c.zoom), c.small) << c.zoom;
        EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Body, c.zoom), c.body) << c.zoom;
        EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Button, c.zoom), c.body) << c.zoom;
        EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Heading, c.zoom), c.heading) << c.zoom;
    }
    // At zoom 2 the floor is 6 points: no size falls to it.
    EXPECT_FLOAT_EQ(theme::text_size(TextStyle::Small, 2.0f) * 2.0f, 24.0f);
}

// The install count covers the whole process, so it must still be 1 after four calls at two zooms.
TEST_F(StudioTheme, FontsAreInstalledOnceAndRebuiltForAnotherZoom) {
    ImGuiContext* ctx = gfx::gui::context();
    theme::apply(ctx, 100);
    theme::apply(ctx, 100);
    EXPECT_EQ(theme::font_installs(), 1u);
    // The atlas is built on the CPU before the frame.
    gfx::gui::begin_frame();
    // The fonts are looked at between begin_frame and end_frame, once the atlas for the zoom just
    // applied has been built.
    ImFont* body = theme::font(TextStyle::Body);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->FontSize, 13.5f);
    EXPECT_STREQ(body->ConfigData->Name, "pt-sans");
    EXPECT_EQ(ImGui::GetFont(), body);
    // FindGlyphNoFallback returns null for an absent glyph instead of the replacement one, so a
    // range left out of the atlas fails here.
    EXPECT_NE(body->FindGlyphNoFallback(0xE161), nullptr) << "the save icon";
    EXPECT_NE(body->FindGlyphNoFallback(0x0416), nullptr) << "Ж";
    EXPECT_NE(body->FindGlyphNoFallback(0x2026), nullptr) << "…";
    gfx::gui::end_frame();
    theme::apply(ctx, 150);
    theme::apply(ctx, 150);
    EXPECT_EQ(theme::font_installs(), 1u);
    EXPECT_FLOAT_EQ(theme::current_zoom(), 1.5f);
    // The style is scaled from a fresh copy each time, never twice.
    EXPECT_FLOAT_EQ(ImGui::GetStyle().ItemSpacing.x, 9.0f);
    // 9 is 6 × 1.5. Had the second call scaled the already scaled style, it would be 13.5.
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 9.0f);
    gfx::gui::begin_frame();
    // Sizes in the atlas are in screen pixels: 16 × 1.5 = 24 for the heading and 12 × 1.5 = 18 for
    // the small text.
    EXPECT_FLOAT_EQ(theme::font(TextStyle::Heading)->FontSize, 24.0f);
    EXPECT_FLOAT_EQ(theme::font(TextStyle::Small)->FontSize, 18.0f);
    gfx::gui::end_frame();
}

}  // namespace
