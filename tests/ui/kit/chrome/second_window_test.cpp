// A window opened after another in the same process draws the install's art
// and the effects as the first did: nothing made for the first window's
// context (its window art, the drawing and blend materials, the old-monitor
// effect's targets and shaders, the copy material) is used in the second.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ui/draw/crt.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/blend.h"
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

// A frame under the old-monitor effect at high quality (its frame target,
// glow target, downsample, effect and copy materials): a grey ground, a
// texture drawn sharp and an additive square, in a window opened for it;
// the window is closed again.
gfx::Image effects_in_a_new_window() {
    EXPECT_TRUE(gfx_test::open_test_window(W, H));
    gfx::next_frame();
    ui::crt::frame_start();
    EXPECT_TRUE(ui::crt::ACTIVE.slot());
    gfx::clear_background({0.5f, 0.5f, 0.5f, 1.0f});
    std::vector<std::uint8_t> rgba(8 * 8 * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = static_cast<std::uint8_t>(i);
    const gfx::Texture checks = gfx::Texture::make(8, 8, rgba, gfx::Filter::Nearest);
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{40.0f, 40.0f};
    ui::sharp::draw(checks, 8.0f, 8.0f, gfx::WHITE, params);
    const std::optional<gfx::Material> additive = chrome::additive_material();
    EXPECT_TRUE(additive);
    if (additive) {
        gfx::gl_use_material(*additive);
        gfx::draw_rectangle(52.0f, 16.0f, 32.0f, 32.0f, {0.0f, 0.0f, 0.4f, 1.0f});
        gfx::gl_use_default_material();
    }
    ui::crt::frame_end();
    gfx::flush();
    gfx::Image shot = gfx::read_screen();
    gfx::close_window();
    return shot;
}

TEST(SecondWindow, DrawsTheEffectsTheFirstDrew) {
    ASSERT_FALSE(gfx::window_open());
    const ui::crt::Setting before = ui::crt::SETTING.slot();
    ui::crt::SETTING.slot() = {true, ui::crt::Strength::Strong, ui::crt::Quality::High};
    const gfx::Image first = effects_in_a_new_window();
    const gfx::Image second = effects_in_a_new_window();
    ui::crt::SETTING.slot() = before;
    ASSERT_EQ(first.width, static_cast<std::uint32_t>(W));
    EXPECT_GT(at(first, 60, 30)[2], at(first, 60, 58)[2]) << "the first window shows the square";
    ASSERT_EQ(second.bytes.size(), first.bytes.size());
    EXPECT_TRUE(second.bytes == first.bytes);
}

}  // namespace second_window_tests
}  // namespace
