// The map freeze: the settings' look, the copy's lease and the gate.
#include "ui/draw/map_freeze.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "settings/settings.h"
#include "ui/draw/render_cache.h"

namespace {

namespace mf = ui::map_freeze;

// The look is a number made from the settings that change the map's picture. Volumes, speeds and
// the frame counter must leave it alone, or a change to them would needlessly count as a new look.
TEST(MapFreezeLook, NeutralSettingsKeepTheLook) {
    const ui::audio::Settings base;
    const std::uint64_t look = mf::look_of(base);
    ui::audio::Settings s = base;
    s.music_volume = 0.1f;
    s.sfx_volume = 0.2f;
    s.scroll_speed = 3.0f;
    s.walk_speed = 2.0f;
    s.show_fps = true;
    EXPECT_EQ(mf::look_of(s), look);
    s.map_render_scale = 0.5f;
    EXPECT_NE(mf::look_of(s), look);
    // Back to the base first, so that the difference below comes from the curve alone and not from
    // the render scale.
    s = base;
    s.crt_curve = !s.crt_curve;
    EXPECT_NE(mf::look_of(s), look);
}

// Stands in for the real screen copy through the COPY slot. The value it returns is the error that
// the gate then records.
std::optional<std::uint32_t> failing_copy(gfx::Texture&) {
    return 0x502u;
}

class MapFreezeWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(64, 48));
        // The cached copy material belongs to the window it was made with, so it is dropped when
        // this one opens and again before it closes.
        ui::render_cache::COPY.slot().reset();
    }
    static void TearDownTestSuite() {
        mf::release();
        ui::render_cache::COPY.slot().reset();
        gfx::close_window();
    }
    void SetUp() override {
        mf::release();
        // A failed copy latches the gate; unless it is cleared here, the test after a failure
        // could not freeze.
        mf::GATE.slot() = {};
        mf::detail::COPY.slot() = mf::detail::copy_frame;
        gfx::next_frame();
        gfx::set_default_camera();
    }
    // Runs even when a test stops at an ASSERT, so the failing copy does not stay installed.
    void TearDown() override { mf::detail::COPY.slot() = mf::detail::copy_frame; }
};

TEST_F(MapFreezeWindow, CopyShowsTheMapAndIsReleasedWhenUnused) {
    const auto w = static_cast<std::uint32_t>(gfx::drawable_width());
    const auto h = static_cast<std::uint32_t>(gfx::drawable_height());
    ASSERT_TRUE(mf::can_freeze(gfx::drawable_width(), gfx::drawable_height()));
    gfx::clear_background({0, 1, 0, 1});
    // A red strip over green makes top and bottom differ, so the checks below would notice a copy
    // drawn upside down.
    gfx::draw_rectangle(0, 0, 64, 10, {1, 0, 0, 1});
    EXPECT_FALSE(mf::show(9, w, h));
    mf::capture(9, w, h);
    ASSERT_TRUE(mf::LEASE.slot().texture);

    mf::begin_frame();  // used last frame: kept
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    EXPECT_TRUE(mf::show(9, w, h));
    const gfx::Image shot = gfx::read_screen();
    // The shift drops the lowest byte, the alpha, and leaves 0xRRGGBB.
    EXPECT_EQ(shot.pixel(2, 1) >> 8, 0xff0000u);
    EXPECT_EQ(shot.pixel(2, shot.height - 2) >> 8, 0x00ff00u);
    EXPECT_FALSE(mf::show(10, w, h));  // another key: drawn live

    mf::begin_frame();
    ASSERT_TRUE(mf::LEASE.slot().texture);
    mf::begin_frame();  // a frame without the backdrop
    EXPECT_FALSE(mf::LEASE.slot().texture);
}

TEST_F(MapFreezeWindow, FailedCopyLatchesTheGateWithOneLine) {
    mf::detail::COPY.slot() = failing_copy;
    testing::internal::CaptureStderr();
    mf::capture(1, 64, 48);
    mf::capture(1, 64, 48);
    const std::string log = testing::internal::GetCapturedStderr();
    // The first full message and the last start of one are at the same place, so two captures
    // logged one line. The next check rules out that both searches found nothing.
    EXPECT_EQ(log.find("map freeze: screen copy failed (GL error 0x502), the map is drawn live "
                       "under windows"),
              log.rfind("map freeze: screen copy failed"));
    EXPECT_NE(log.find("map freeze: screen copy failed"), std::string::npos);
    EXPECT_TRUE(mf::GATE.slot().failed);
    EXPECT_EQ(mf::GATE.slot().error, 0x502u);
    EXPECT_FALSE(mf::LEASE.slot().texture);
    EXPECT_FALSE(mf::can_freeze(64, 48));
}

TEST(MapFreezeGate, SizesOutsideTheCacheRangeDrawLive) {
    // Clears what an earlier failed copy may have latched, which would turn the last expectation
    // false. The limit itself, 8192, is still allowed.
    mf::GATE.slot() = {};
    EXPECT_FALSE(mf::can_freeze(8193, 100));
    EXPECT_FALSE(mf::can_freeze(0, 100));
    EXPECT_TRUE(mf::can_freeze(8192, 100));
}

}  // namespace
