// A small offscreen window for the sharp drawing tests, with the drawing
// context of this thread reset to its start.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_fog.h"

namespace sharp_test {

inline void reset_context() {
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

class SharpWindow : public ::testing::Test {
  protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(W, H));
        reset_context();
    }
    static void TearDownTestSuite() {
        reset_context();
        gfx::close_window();
    }

    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        gfx::flush();
    }
    void TearDown() override {
        ui::sharp::BLEND.slot().borrow()->clear();
        ui::sharp::PERSPECTIVE.slot() = 1.0f;
        ui::sharp::RASTER.slot() = 1.0f;
    }
};

inline gfx::Texture solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba,
                          gfx::Filter filter = gfx::Filter::Linear) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    return gfx::Texture::make(w, h, bytes, filter);
}

// The floats of a vec2 uniform of a material.
inline gfx::Vec2 uniform2(const gfx::Material& m, std::string_view name) {
    const auto at = m.uniform_offset(name);
    if (!at) return {-1.0f, -1.0f};
    float v[2];
    std::memcpy(v, m.uniform_bytes().data() + *at, sizeof v);
    return {v[0], v[1]};
}

inline float uniform1(const gfx::Material& m, std::string_view name) {
    const auto at = m.uniform_offset(name);
    if (!at) return -1.0f;
    float v;
    std::memcpy(&v, m.uniform_bytes().data() + *at, sizeof v);
    return v;
}

}  // namespace sharp_test
