// A synthetic map under the air's passes: snowy, swamp, hot and fire land
// and lowland grass round a lake, drawn by the terrain layer on the offscreen
// window at 8 pixels a cell, with the flat projection that matches it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ui/map/ground/square_map.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/sky/weather.h"

namespace sky_test {

namespace t = ui::terrain;

inline constexpr int W = 256;
inline constexpr int H = 176;
inline constexpr std::uint32_t MW = 32;
inline constexpr std::uint32_t MH = 32;
inline constexpr float ROW = 0.6875f;  // 8 pixels a cell across, 5.5 down
inline constexpr float PX = 8.0f;

// Quarters: snow (top left), swamp (top right), heat with a lava band (bottom
// left), grass round a lake (bottom right).
inline std::vector<std::uint8_t> quarters() {
    std::vector<std::uint8_t> c(MW * MH, 6);
    for (std::uint32_t y = 0; y < MH; ++y)
        for (std::uint32_t x = 0; x < MW; ++x) {
            std::uint8_t v = 6;
            if (y < 16) v = x < 16 ? (x + y) % 5 == 0 ? 15 : 14 : (x % 4 == 0 ? 9 : 8);
            if (y >= 16 && x < 16) v = (y >= 22 && y < 26) ? 11 : ((x + y) % 3 ? 10 : 13);
            if (y >= 16 && x >= 16) {
                const int dx = int(x) - 26, dy = int(y) - 26;
                v = dx * dx + dy * dy < 12 ? 0 : (x < 20 ? 7 : 5);
            }
            c[y * MW + x] = v;
        }
    return c;
}

inline ka::gfx::Image surface(std::uint8_t code) {
    return terrain_test::checker_surface(code, 12);
}

class SkyMap : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        t::Surfaces s;
        for (std::uint8_t k = 0; k < 16; ++k) s[k] = surface(k);
        std::vector<ka::gfx::Image> frames;
        for (int i = 0; i < 4; ++i) frames.push_back(surface(0));
        t::LayerPorts ports;
        ports.textures = &textures;
        ports.limit = textures.max_texture_size();
        ports.options = t::Options{};
        layer = t::TerrainLayer::make(std::move(ports), s, t::FALLBACK_COLOURS, frames);
        ASSERT_NE(layer, nullptr);
        masks = layer->weather_masks(cells, MW, MH, {});
        ASSERT_TRUE(masks);
    }
    void TearDown() override { layer.reset(); }

    // The view with cell (x0, 0)'s left edge at the window's left.
    t::DrawView view(float x0 = 0.0f) const {
        t::DrawView v;
        v.dest = {0, 0, float(W), float(H)};
        v.view = {x0 - 0.5f, -0.5f, x0 - 0.5f + W / PX, -0.5f + H / (PX * ROW)};
        v.cell_px = {32.0f, 22.0f};
        v.edge = true;
        return v;
    }
    ui::weather::FlatView flat(float x0 = 0.0f) const { return {PX, {x0 - 0.5f, -0.5f * ROW}}; }
    void ground(float x0 = 0.0f) {
        gfx::clear_background(gfx::Color{0, 0, 0, 1});
        layer->draw(cells, MW, MH, view(x0), t::TerrainPass::Full, {});
    }

    gfx::GlTextures textures;
    std::unique_ptr<t::TerrainLayer> layer;
    std::vector<std::uint8_t> cells = quarters();
    std::optional<t::WeatherMasks> masks;
};

// The pixels whose colour differs by more than `by` in some channel.
inline int differing(const gfx::Image& a, const gfx::Image& b, int by = 0) {
    int n = 0;
    for (std::size_t i = 0; i < std::min(a.bytes.size(), b.bytes.size()); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])) > by) {
                ++n;
                break;
            }
    return n;
}

}  // namespace sky_test
