// The map scale: snapping, labels, the target's size and the scaled draw.
#include "ui/draw/map_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/pan.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"

namespace {

namespace ms = ui::map_scale;

// An override is taken as it is. A setting snaps to a step it nearly equals, so 0.5004 becomes
// 0.5, while 0.6 is near none and falls back to full scale. Labels follow the same snapping, even
// for 0.
TEST(MapScale, EffectiveScaleAndLabel) {
    EXPECT_EQ(ms::effective(0.75f, 1.0f), 0.75f);  // the override wins
    EXPECT_EQ(ms::effective(std::nullopt, 0.5004f), 0.5f);
    EXPECT_EQ(ms::effective(std::nullopt, 0.6f), 1.0f);
    struct Case {
        float scale;
        const char* text;
    };
    for (const Case c : {Case{0.7499f, "75%"}, Case{0.8f, "100%"}, Case{0.5f, "50%"},
                         Case{1.0f, "100%"}, Case{0.0f, "100%"}}) {
        EXPECT_EQ(ms::label(c.scale), c.text) << c.scale;
    }
}

// Half of 1001 x 601 is 500.5 x 300.5, which becomes 501 x 301. Rounding up also keeps a 1 x 1
// window from getting an empty target, and exact products such as 1280 * 0.75 = 960 stay as they
// are.
TEST(MapScale, TargetSizeRoundsUp) {
    EXPECT_EQ(ms::target_size(1001, 601, 0.5f),
              (std::pair<std::uint32_t, std::uint32_t>{501, 301}));
    EXPECT_EQ(ms::target_size(1, 1, 0.5f), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
    EXPECT_EQ(ms::target_size(1280, 800, 0.75f),
              (std::pair<std::uint32_t, std::uint32_t>{960, 600}));
}

class MapScaleWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(64, 48));
        // Materials belong to the window they were made with.
        ui::render_cache::COPY.slot().reset();
    }
    static void TearDownTestSuite() {
        // The target and the material are released while their window is still open.
        ms::TARGET.slot().reset();
        ui::render_cache::COPY.slot().reset();
        gfx::close_window();
    }
    void SetUp() override {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::BLACK);
        // The scaled draw changes this shared value and one test sets it to 3, so every test
        // starts from 1.
        ui::sharp::RASTER.slot() = 1.0f;
    }
};

TEST_F(MapScaleWindow, HalfScaleDrawsThroughTheTargetAndStretches) {
    std::uint64_t drawn_into = 0;
    float raster = 0.0f;
    ui::sharp::RASTER.slot() = 3.0f;
    // The callback notes what it sees while it runs, because the target and the raster scale are
    // put back before draw returns.
    ms::draw(0.5f, {10 / 255.0f, 12 / 255.0f, 10 / 255.0f, 1}, [&] {
        const auto t = gfx::current_render_target();
        drawn_into = t ? t->id() : 0;
        raster = ui::sharp::RASTER.slot();
        gfx::draw_rectangle(0, 0, 32, 24, {1, 0, 0, 1});
    });
    ASSERT_TRUE(ms::TARGET.slot());
    const gfx::RenderTarget& kept = *ms::TARGET.slot();
    EXPECT_EQ(drawn_into, kept.id());
    const auto [tw, th] = ms::target_size(gfx::drawable_width(), gfx::drawable_height(), 0.5f);
    EXPECT_EQ(kept.texture().width(), tw);
    EXPECT_EQ(kept.texture().height(), th);
    // Target pixels per unit of the 64-wide window: a drawable 64 pixels wide gives a target of 32
    // and a raster scale of 0.5.
    EXPECT_EQ(raster, static_cast<float>(tw) / 64.0f);
    EXPECT_EQ(ui::sharp::RASTER.slot(), 1.0f);  // set back to 1, not restored
    EXPECT_FALSE(ui::render_cache::base_target());
    EXPECT_FALSE(gfx::current_render_target());

    const gfx::Image shot = gfx::read_screen();
    // The screenshot is in drawable pixels, so window coordinates are multiplied by the DPI scale
    // before the look-up.
    const float s = gfx::dpi_scale();
    const auto at = [&](float x, float y) {
        return shot.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s)) >>
               8;
    };
    // The rectangle fills the upper left quarter, 32 x 24 of 64 x 48. (4, 4) is inside it and (50,
    // 40) outside, which also shows that the half-size target was stretched over the whole window.
    EXPECT_EQ(at(4, 4), 0xff0000u);
    EXPECT_EQ(at(50, 40), 0x0a0c0au);  // the clear colour around it

    const std::uint64_t first = kept.id();
    ms::draw(0.5f, gfx::BLACK, [] {});
    EXPECT_EQ(ms::TARGET.slot()->id(), first);  // reused at the same size
}

TEST_F(MapScaleWindow, FullScaleAndPannedFramesDrawDirectly) {
    // True only if the callback ran with no render target set; a callback that is never called
    // leaves it false.
    const auto direct = [](float scale) {
        bool on_window = false;
        ms::draw(scale, gfx::BLACK, [&] { on_window = !gfx::current_render_target(); });
        return on_window;
    };
    EXPECT_TRUE(direct(1.0f));
    EXPECT_TRUE(direct(0.6f));

    ui::pan::FrameInput in;
    in.w = 64;
    in.h = 48;
    // At this UI scale the design area is 96 x 72, wider than the window by 32, so the movement of
    // 5 is within the range of 16 and really pans the frame.
    in.k = 0.1f;
    in.bar = 8;
    in.enabled = true;
    in.movement = {5, 0};
    pan_test::FakeInput input;
    ui::pan::begin_frame(in, input);
    EXPECT_TRUE(direct(0.5f));
    ui::pan::end_frame();
    *ui::pan::PAN.slot().borrow() = ui::pan::Pan{};
    // The same scale goes through the target again once the pan is gone, so it was the pan that
    // forced the direct draw.
    EXPECT_FALSE(direct(0.5f));
}

}  // namespace
