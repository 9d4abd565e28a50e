/*
 * Opens one offscreen window for the whole suite and, around each test, puts the global interface
 * state into a known form. Setup runs the base class first and then fixes the scale, screen size,
 * text size and fonts and empties the slots that outlive a window. Teardown clears its own state
 * and flushes pending drawing before the base class finishes. The colour search works on an image
 * already read back.
 */
#include "ui/windows/town/shots_fixture.h"

namespace town_test {

void ShotsWindow::SetUpTestSuite() {
    ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
    sharp_test::reset_context();
}

void ShotsWindow::SetUp() {
    ChromeWindow::SetUp();
    scale = std::make_unique<ui::display::WindowScale>(1.0f);
    ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
    ui::display::TEXT_SIZE.store(1.0f);
    ui::display::LARGE_WINDOWS.store(false);
    ui::display::DP.store(0.0f);
    chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
    ui::widgets::BUTTON_CAPTURE.slot().reset();
    bv::STORE_TABS.slot().clear();
    bv::HALL_LIST.slot().reset();
    gfx::input_mut() = {};
    ui::input::STATE.slot() = {};
}

void ShotsWindow::TearDown() {
    bv::STORE_TABS.slot().clear();
    bv::HALL_LIST.slot().reset();
    i18n::set_lang(i18n::Lang::En);
    *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
    for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
    ui::widgets::FONT.slot().reset();
    ui::frame_state::SCREEN.slot() = {};
    scale.reset();
    gfx::batcher().flush();
    ChromeWindow::TearDown();
}

bool ShotsWindow::has_colour(const gfx::Image& img, std::array<int, 3> want, int tolerance) {
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const std::uint32_t v = img.pixel(x, y);
            // A pixel holds red in its top byte, then green and blue; the low byte is ignored.
            // 0x5A468CFF gives 90, 70, 140.
            const int p[3] = {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255)};
            if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
                std::abs(p[2] - want[2]) <= tolerance)
                return true;
        }
    return false;
}

}  // namespace town_test
