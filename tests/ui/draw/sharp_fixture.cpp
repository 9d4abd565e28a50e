/*
 * Opens one small window for a whole suite and gives each test a new black frame, already flushed.
 * The context's slots outlive a single test, so reset_context clears them at both ends of the
 * suite, while TearDown restores just the blend stack, the perspective and the raster scale.
 * Materials built by one test therefore stay for the next.
 */
#include "ui/draw/sharp_fixture.h"

namespace sharp_test {

void reset_context() {
    using namespace ui::sharp;
    DRAW_MATERIAL.slot().reset();
    LIT_MATERIAL.slot().reset();
    WINDOWS_MATERIAL.slot().reset();
    BASE.slot().borrow()->reset();
    BLEND.slot().borrow()->clear();
    LAST.slot().reset();
    PLAIN.slot() = false;
    PERSPECTIVE.slot() = 1.0f;
    RASTER.slot() = 1.0f;
    FOG_CELL.slot() = {0.0f, 0.0f};
    *ui::sprite_fog::STATE.slot().borrow() = ui::sprite_fog::State{};
}

void SharpWindow::SetUpTestSuite() {
    ASSERT_TRUE(gfx_test::open_test_window(W, H));
    reset_context();
}

void SharpWindow::TearDownTestSuite() {
    // Comes before the window closes, so that the materials in the slots are let go while it is
    // still open.
    reset_context();
    gfx::close_window();
}

void SharpWindow::SetUp() {
    ASSERT_TRUE(gfx::window_open());
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    gfx::flush();
}

void SharpWindow::TearDown() {
    ui::sharp::BLEND.slot().borrow()->clear();
    ui::sharp::PERSPECTIVE.slot() = 1.0f;
    ui::sharp::RASTER.slot() = 1.0f;
}

gfx::Texture solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba,
                   gfx::Filter filter) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    return gfx::Texture::make(w, h, bytes, filter);
}

gfx::Vec2 uniform2(const gfx::Material& m, std::string_view name) {
    const auto at = m.uniform_offset(name);
    // An unknown name gives -1 in both parts, which none of the tests expects.
    if (!at) return {-1.0f, -1.0f};
    float v[2];
    std::memcpy(v, m.uniform_bytes().data() + *at, sizeof v);
    return {v[0], v[1]};
}

float uniform1(const gfx::Material& m, std::string_view name) {
    const auto at = m.uniform_offset(name);
    if (!at) return -1.0f;
    float v;
    std::memcpy(&v, m.uniform_bytes().data() + *at, sizeof v);
    return v;
}

}  // namespace sharp_test
