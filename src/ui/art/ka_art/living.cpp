/*
 * Tests whether a box on a picture looks like cloth, and cuts such boxes out of a copy of the
 * picture. Both functions turn the box's float edges into pixel ranges held inside the picture, so
 * their loops need no bounds test per pixel. They round differently: the test takes in each pixel
 * the box touches, the cut only those whose centre it covers. Neither changes the picture it is
 * given.
 */
#include "ui/art/ka_art/living.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ui::living {

namespace {

// floor(max(v, 0)) held to `side`, NaN as 0.
std::uint32_t start_of(float v, std::uint32_t side) {
    // The test is negated because NaN fails every comparison: `v <= 0` would let NaN through to
    // the integer cast, which is undefined for it.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint32_t>(std::min(std::floor(v), static_cast<float>(side)));
}

// min(ceil(max(v, 0)), side), NaN as 0.
std::uint32_t end_of(float v, std::uint32_t side) {
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint32_t>(std::min(std::ceil(v), static_cast<float>(side)));
}

}  // namespace

bool cloth_look(const ka::gfx::Image& picture, const ka::lights::LightPoint& point) {
    const std::uint32_t x0 = start_of(point.box[0], picture.width);
    const std::uint32_t y0 = start_of(point.box[1], picture.height);
    const std::uint32_t x1 = end_of(point.box[2], picture.width);
    const std::uint32_t y1 = end_of(point.box[3], picture.height);
    if (picture.rgba.size() < std::size_t{picture.width} * picture.height * 4) return false;
    std::uint64_t all = 0;
    std::uint64_t opaque = 0;
    std::uint64_t cloth = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
            ++all;
            if (p[3] < 128) continue;
            ++opaque;
            const int r = p[0];
            const int g = p[1];
            const int b = p[2];
            const bool bluish = b > r + 40 && b > g + 20;
            // The spread between the strongest and weakest channel measures greyness: (120, 130,
            // 150) spreads 30 and passes, (120, 130, 160) spreads 40 and does not.
            const bool grey = std::max({r, g, b}) - std::min({r, g, b}) < 40;
            if (bluish || grey) ++cloth;
        }
    }
    // Cross-multiplied to stay in integers. Of 100 pixels, 75 opaque just pass (300 >= 300), and
    // then 38 cloth pixels pass (76 >= 75) where 37 do not. A box without opaque pixels fails at
    // the second test.
    return all > 0 && 4 * opaque >= 3 * all && 2 * cloth >= opaque;
}

ka::gfx::Image cleared(const ka::gfx::Image& picture,
                       std::span<const ka::lights::LightPoint> points) {
    ka::gfx::Image out = picture;
    if (out.rgba.size() < std::size_t{out.width} * out.height * 4) return out;
    for (const ka::lights::LightPoint& p : points) {
        // The pixels whose centre j + 0.5 lies in [x0, x1): j from
        // ceil(x0 - 0.5) up to, not including, ceil(x1 - 0.5).
        const std::uint32_t x0 = end_of(p.box[0] - 0.5f, out.width);
        // A box from 2.5 to 4.5 gives 2 and 4, so columns 2 and 3 are cleared: centre 2.5 is
        // inside, 4.5 is not.
        const std::uint32_t x1 = end_of(p.box[2] - 0.5f, out.width);
        const std::uint32_t y0 = end_of(p.box[1] - 0.5f, out.height);
        const std::uint32_t y1 = end_of(p.box[3] - 0.5f, out.height);
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                out.rgba[(std::size_t{y} * out.width + x) * 4 + 3] = 0;
    }
    return out;
}

}  // namespace ui::living
