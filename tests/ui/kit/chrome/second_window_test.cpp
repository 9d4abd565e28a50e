// A window opened after another in the same process draws the install's art
// as the first did: nothing made for the first window's context (its window
// art, the drawing materials) is used in the second.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"

namespace {
namespace second_window_tests {

namespace chrome = ui::chrome;
using chrome_test::Px;

constexpr int W = 96;
constexpr int H = 64;
constexpr gfx::Rect PAPER{8, 8, 80, 48};

// The paper surface over a blue backdrop in a window opened for it; the
// window is closed again.
gfx::Image paper_in_a_new_window() {
    EXPECT_TRUE(gfx_test::open_test_window(W, H));
    gfx::next_frame();
    gfx::clear_background({0.0f, 0.0f, 1.0f, 1.0f});
    chrome::surface_alpha(PAPER, chrome::SurfaceKind::LightPaper, 1.0f);
    gfx::flush();
    gfx::Image shot = gfx::read_screen();
    gfx::close_window();
    return shot;
}

Px at(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t v = img.pixel(x, y);
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), 255};
}

TEST(SecondWindow, DrawsTheArtTheFirstDrew) {
    ASSERT_FALSE(gfx::window_open());
    testing_support::TempDir install;
    std::filesystem::create_directories(install.path() / "Graphics" / "Windows");
    testing_support::write_file(install.path() / "Graphics" / "Windows" / "Win-paper.lit",
                                chrome_test::bmp(8, 8, {200, 40, 40, 255}));
    auto seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    chrome_test::reset_chrome();
    chrome::detail::PRELOADER.slot() = &store;
    chrome::set_install(install.path());

    const gfx::Image first = paper_in_a_new_window();
    const gfx::Image second = paper_in_a_new_window();
    const Px art = at(first, W / 2, H / 2);
    EXPECT_GT(art[0], art[2]) << "the first window shows the red paper";
    for (std::uint32_t y = 0; y < H; y += 4)
        for (std::uint32_t x = 0; x < W; x += 4)
            ASSERT_TRUE(chrome_test::near(at(second, x, y), at(first, x, y))) << x << ", " << y;

    store.wait_idle();
    chrome_test::reset_chrome();
    chrome::detail::PRELOADER.slot() = nullptr;
}

}  // namespace second_window_tests
}  // namespace
