// Render cache slots, fills and the blit over an offscreen window.
#include "ui/draw/render_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"

namespace {

namespace rc = ui::render_cache;

constexpr int W = 64;
constexpr int H = 48;

// The slots are global and outlive a test, so whatever one test leaves in them would steer the
// next one's drawing. Resetting COPY also drops a material built from a planted source, and
// COPY_FRAGMENT goes back to its default value with it.
void reset_slots() {
    rc::FILLING.slot().borrow()->reset();
    rc::BASE.slot().borrow()->reset();
    rc::SCREEN.slot().borrow()->reset();
    rc::COPY.slot().reset();
    rc::detail::COPY_FRAGMENT.slot() = {};
}

// Gives 0 when no render target is bound, so a comparison with 0u in the tests means drawing goes
// to the window itself.
std::uint64_t current_target() {
    const auto t = gfx::current_render_target();
    return t ? t->id() : 0;
}

class RenderCacheWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() {
        // The slots are emptied while the window is still open, because the targets and the
        // material they may hold belong to its GL context.
        reset_slots();
        gfx::close_window();
    }
    void SetUp() override {
        // One window serves the whole suite. If it failed to open, this fatal check keeps the test
        // body from running without a GL context.
        ASSERT_TRUE(gfx::window_open());
        reset_slots();
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::BLACK);
    }
    void TearDown() override { reset_slots(); }
};

// Adds the slots one at a time, from the window through the screen target and the base to the
// target being filled, then takes them away again. At each stage the innermost slot that is set
// must be the one bound.
TEST_F(RenderCacheWindow, BackTo2dTakesTheInnermostSlot) {
    const auto screen = gfx::RenderTarget::make(W, H);
    const auto base = gfx::RenderTarget::make(W / 2, H / 2);
    const auto filled = gfx::RenderTarget::make(W, H);

    rc::back_to_2d();
    EXPECT_EQ(current_target(), 0u);
    // With no slot set, the projection is plain window pixels, with y running down from 0 at the
    // top to H.
    EXPECT_EQ(gfx::current_projection(), gfx::ortho(0, W, H, 0, -1, 1));

    rc::set_screen_target(screen);
    rc::back_to_2d();
    EXPECT_EQ(current_target(), screen.id());
    EXPECT_EQ(gfx::current_projection(), rc::pixel_camera(screen, {0, 0, W, H}).matrix());
    rc::to_screen();
    EXPECT_EQ(current_target(), screen.id());

    rc::with_base(base, {0, 0, W, H}, [&] {
        EXPECT_EQ(current_target(), base.id());
        // The end of a fill must lead back to the base, not to the screen target or the window,
        // because the base slot is still set around it.
        rc::fill(filled, [&] { EXPECT_EQ(current_target(), filled.id()); });
        EXPECT_EQ(current_target(), base.id());
        EXPECT_FALSE(rc::filling_target());
    });
    EXPECT_EQ(current_target(), screen.id());
    EXPECT_FALSE(rc::base_target());

    // With the screen slot empty as well, the same with_base call has nothing left to return to
    // but the window.
    rc::set_screen_target(std::nullopt);
    rc::with_base(base, {0, 0, W, H}, [] {});
    EXPECT_EQ(current_target(), 0u);
}

// There is one filling slot and no stack. The end of the inner fill empties it instead of
// restoring the outer target, so whatever the outer callback draws afterwards lands in the window.
// A caller that needs both targets has to finish one fill before it starts the other.
TEST_F(RenderCacheWindow, NestedFillLosesTheOuterTarget) {
    const auto outer = gfx::RenderTarget::make(W, H);
    const auto inner = gfx::RenderTarget::make(W, H);
    rc::fill(outer, [&] {
        rc::fill(inner, [] {});
        EXPECT_FALSE(rc::filling_target());
        EXPECT_EQ(current_target(), 0u);
    });
    EXPECT_FALSE(rc::filling_target());
}

TEST_F(RenderCacheWindow, GuardsClearTheSlotsWhenTheCallbackThrows) {
    const auto target = gfx::RenderTarget::make(W, H);
    // The exception passes through fill and then with_base, so each has to empty its own slot
    // while the stack unwinds. A slot left set would send later drawing into a stale target.
    EXPECT_THROW(rc::with_base(target, {0, 0, W, H},
                               [&] { rc::fill(target, [] { throw std::runtime_error("boom"); }); }),
                 std::runtime_error);
    EXPECT_FALSE(rc::filling_target());
    EXPECT_FALSE(rc::base_target());
    EXPECT_EQ(current_target(), 0u);
}

TEST_F(RenderCacheWindow, BasePixelsIsTheTextureSize) {
    EXPECT_FALSE(rc::base_pixels());
    // 33 x 21 differs from the W x H area handed to with_base, so a result taken from the area
    // instead of the texture would show.
    const auto base = gfx::RenderTarget::make(33, 21);
    rc::with_base(base, {0, 0, W, H}, [] {
        const auto px = rc::base_pixels();
        // A failed ASSERT inside the lambda leaves only the lambda; the check after with_base
        // still runs.
        ASSERT_TRUE(px);
        EXPECT_EQ(px->x, 33.0f);
        EXPECT_EQ(px->y, 21.0f);
    });
    EXPECT_FALSE(rc::base_pixels());
}

// The rule holds for each side by itself: 1 to 8192 is accepted, while 0, a negative side or 8193
// is refused even if the other side is fine.
TEST(RenderCacheRule, CacheableSizes) {
    struct Case {
        std::int32_t w, h;
        bool ok;
    };
    for (const Case c :
         {Case{0, 100, false}, Case{100, 0, false}, Case{1, 1, true}, Case{8192, 8192, true},
          Case{8193, 100, false}, Case{100, 8193, false}, Case{-5, 10, false}}) {
        EXPECT_EQ(rc::cacheable(c.w, c.h), c.ok) << c.w << " x " << c.h;
    }
}

// Red on the top half, blue below, drawn through the pixel camera.
void draw_halves() {
    gfx::clear_background(gfx::BLANK);
    gfx::draw_rectangle(0, 0, W, H / 2.0f, {1, 0, 0, 1});
    gfx::draw_rectangle(0, H / 2.0f, W, H / 2.0f, {0, 0, 1, 1});
}

// GL keeps row 0 of a render target at the bottom, so a blit with the wrong flip would swap the
// halves. Row 2 must be red and row 45 blue.
TEST_F(RenderCacheWindow, BlitKeepsOrientation) {
    const auto target = gfx::RenderTarget::make(W, H);
    rc::fill(target, draw_halves);
    rc::blit_screen(target.texture());
    const gfx::Image shot = gfx::read_screen();
    ASSERT_EQ(shot.width, static_cast<std::uint32_t>(W));
    // The shift drops the lowest byte of the pixel and leaves red, green and blue, so alpha plays
    // no part in the comparison.
    EXPECT_EQ(shot.pixel(W / 2, 2) >> 8, 0xff0000u);
    EXPECT_EQ(shot.pixel(W / 2, H - 3) >> 8, 0x0000ffu);
}

TEST_F(RenderCacheWindow, CopyReplacesTheDestination) {
    const auto target = gfx::RenderTarget::make(W, H);
    rc::fill(target, [] {
        gfx::clear_background(gfx::BLANK);
        gfx::draw_rectangle(0, 0, W, H, {0, 1, 0, 0.5f});
    });
    gfx::clear_background(gfx::WHITE);
    rc::blit_screen(target.texture());
    // Blending half-clear green over white would leave red near 127; a plain copy leaves it at 0.
    const std::uint32_t p = gfx::read_screen().pixel(3, 3);
    EXPECT_EQ((p >> 24) & 0xff, 0u);  // no white left under the half-clear green
}

TEST_F(RenderCacheWindow, FailedCopyMaterialStillDrawsAndLogsOnce) {
    // The broken source has to be in place before the first blit. SetUp has emptied COPY, so that
    // blit must build the material and fails.
    rc::detail::COPY_FRAGMENT.slot() = "#version 100\nvoid main() { broken }\n";
    const auto target = gfx::RenderTarget::make(W, H);
    rc::fill(target, draw_halves);
    testing::internal::CaptureStderr();
    rc::blit_screen(target.texture());
    // The second blit shows that the failure is remembered: a fresh attempt would log a second
    // line.
    rc::blit_screen(target.texture());
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t count = 0;
    for (std::size_t at = log.find("copy material: "); at != std::string::npos;
         at = log.find("copy material: ", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    const gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(shot.pixel(W / 2, 2) >> 8, 0xff0000u);
}

TEST_F(RenderCacheWindow, CachedDrawsOnceAKey) {
    rc::Cached entry;
    int drawn = 0;
    const auto draw = [&] {
        ++drawn;
        draw_halves();
    };
    rc::draw_cached(entry, 7, draw);
    rc::draw_cached(entry, 7, draw);
    EXPECT_EQ(drawn, 1);
    ASSERT_TRUE(entry.target);
    EXPECT_EQ(entry.target->texture().width(), static_cast<std::uint32_t>(gfx::drawable_width()));
    const auto first = entry.target->id();
    // A new key redraws the content but keeps the target, as the unchanged id shows.
    rc::draw_cached(entry, 8, draw);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(entry.target->id(), first);
    EXPECT_EQ(gfx::read_screen().pixel(W / 2, 2) >> 8, 0xff0000u);
}

TEST(RenderCacheMatrix, PlacesTheRectangleOnTheScreen) {
    const gfx::Mat4 p = rc::place_on_screen({100, 50, 200, 100}, {400, 200});
    // The clip-space corner (-1, 1) is the rectangle's left top: x is 2 × 100 / 400 − 1 = −0.5 and
    // y is 1 − 2 × 50 / 200 = 0.5. The opposite corner, at pixel (300, 150), gives 0.5 and −0.5,
    // and z passes through unchanged.
    const gfx::Vec4 left_top = gfx::mul(p, gfx::Vec4{-1, 1, 0.5f, 1});
    const gfx::Vec4 right_bottom = gfx::mul(p, gfx::Vec4{1, -1, 0.5f, 1});
    EXPECT_FLOAT_EQ(left_top.x, -0.5f);  // x 100 of 400
    EXPECT_FLOAT_EQ(left_top.y, 0.5f);   // y 50 of 200, downwards
    EXPECT_FLOAT_EQ(right_bottom.x, 0.5f);
    EXPECT_FLOAT_EQ(right_bottom.y, -0.5f);
    EXPECT_FLOAT_EQ(left_top.z, 0.5f);
}

}  // namespace
