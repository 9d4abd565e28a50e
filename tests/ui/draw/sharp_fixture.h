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

// Resets this thread's drawing context to its start.
void reset_context();

class SharpWindow : public ::testing::Test {
  protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;
};

gfx::Texture solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba,
                   gfx::Filter filter = gfx::Filter::Linear);

// The floats of a vec2 uniform of a material.
gfx::Vec2 uniform2(const gfx::Material& m, std::string_view name);

float uniform1(const gfx::Material& m, std::string_view name);

}  // namespace sharp_test
