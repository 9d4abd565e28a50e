// A signed-area coverage rasteriser for glyph outlines: lines and curves in
// pixel coordinates (y downward); the running sum of a row-major pass over
// the accumulated areas gives each pixel's coverage.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace gfx {

class Rasterizer {
  public:
    Rasterizer(std::uint32_t width, std::uint32_t height);
    void line(float x0, float y0, float x1, float y1);
    void quad(float x0, float y0, float x1, float y1, float x2, float y2);
    void cubic(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
    // One alpha a pixel: round(min(|running sum|, 1) × 255).
    std::vector<std::uint8_t> alphas() const;

  private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<float> acc_;
};

// The outline sink: font units to the rasteriser's pixels.
struct Outline {
    Rasterizer* raster = nullptr;
    float cx = 0.0f, cy = 0.0f;  // current point (pixels)
    float sx = 0.0f, sy = 0.0f;  // contour start
    float scale = 1.0f;          // pixels per font unit
    float left = 0.0f;
    float top = 0.0f;
    std::pair<float, float> map(float x, float y) const {
        return {x * scale - left, top - y * scale};
    }
};

}  // namespace gfx
