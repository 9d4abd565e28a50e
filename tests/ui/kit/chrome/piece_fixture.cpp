/*
 * Builds small BMP pictures pixel by pixel, and gives each test a fixed scale, screen size and
 * empty paint log, all cleared again afterwards.
 */
#include "ui/kit/chrome/piece_fixture.h"

namespace piece_test {

std::string bmp_of(std::uint32_t w, std::uint32_t h, const std::vector<Px>& pixels) {
    std::string b = chrome_test::bmp(w, h, {0, 0, 0, 255});
    for (std::size_t i = 0; i < pixels.size() && i < std::size_t{w} * h; ++i) {
        // Pixel data starts after 54 header bytes, in the order blue, green, red; alpha stays 255.
        b[54 + i * 4] = static_cast<char>(pixels[i][2]);
        b[54 + i * 4 + 1] = static_cast<char>(pixels[i][1]);
        b[54 + i * 4 + 2] = static_cast<char>(pixels[i][0]);
    }
    return b;
}

void Pieces::SetUp() {
    ChromeWindow::SetUp();
    scale = std::make_unique<ui::display::WindowScale>(1.0f);
    ui::display::DP.store(0.0f);
    ui::frame_state::SCREEN.slot() = {800.0f, 600.0f, 1.0f};
    ui::paint::LOG.slot().emplace();
    ui::widgets::BUTTON_CAPTURE.slot().reset();
}

void Pieces::TearDown() {
    ui::paint::LOG.slot().reset();
    ui::frame_state::SCREEN.slot() = {};
    ui::display::DP.store(0.0f);
    scale.reset();
    // Sends out queued draws before the base class tears down.
    gfx::batcher().flush();
    ChromeWindow::TearDown();
}

}  // namespace piece_test
