/*
 * Rewrites decoded RGBA frames in place, four bytes per pixel, with integer arithmetic throughout.
 * transform picks a treatment by number: 6 and 9 to 11 hand the whole frame on, the others run
 * pixel by pixel through the small helpers. The portrait looks and the two channel functions walk
 * the frame in the same way. No state is kept between calls, but each run starts from the bytes it
 * finds, so treating a frame twice can change it further.
 */
#include "ui/kit/chrome/treat.h"

#include <algorithm>

namespace ui::chrome {

namespace {

using Byte = std::uint8_t;

// Keeps the top five bits and copies the highest bit into bit 0: 200 gives 201, 100 gives 96, 255
// gives 249.
std::int32_t q5(std::int32_t v) {
    return (v & 0xf8) | ((v >> 7) & 1);
}

std::int32_t q6(std::int32_t v) {
    return v & 0xfc;
}

// Takes 64 bits so that scale_channels can pass a large product before it is cut to a byte.
std::int32_t clamp_byte(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

std::size_t pixels_of(const ka::gfx::Image& frame) {
    return frame.rgba.size() / 4;
}

// The pixel's column and row, with `width` taken as at least 1.
struct At {
    std::int32_t x;
    std::int32_t y;
};
At at_of(std::size_t i, std::uint32_t width) {
    const std::size_t w = std::max<std::uint32_t>(width, 1);
    return {static_cast<std::int32_t>(i % w), static_cast<std::int32_t>(i / w)};
}

bool on_border(At at, const ka::gfx::Image& frame) {
    const std::int32_t w = static_cast<std::int32_t>(std::max<std::uint32_t>(frame.width, 1));
    const std::int32_t h = static_cast<std::int32_t>(frame.height);
    return at.x == 0 || at.y == 0 || at.x == w - 1 || at.y == h - 1;
}

// Alpha follows the brightest channel m: 0 up to 9, then a ramp from 0 at 10 to 240 at 25, and
// unchanged above. The ramp can only lower the alpha already there.
void black_key(Byte* p) {
    const std::int32_t m = std::max({p[0], p[1], p[2]});
    if (m <= 9) {
        p[3] = 0;
    } else if (m <= 25) {
        p[3] = static_cast<Byte>(std::min<std::int32_t>(p[3], (m - 10) * 16));
    }
}

std::int32_t luma(const Byte* p) {
    return (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
}

}  // namespace

void transform(ka::gfx::Image& frame, std::uint8_t effect) {
    if (frame.rgba.size() < 4) return;
    // Number 6 and the portraits need the whole frame, so they leave before the pixel loop. 9, 10
    // and 11 become tints 0, 1 and 2.
    if (effect == 6) {
        ka::gfx::key_bottom_left_565(frame);
        return;
    }
    if (effect >= 9 && effect <= 11) {
        hero_portrait(frame, static_cast<std::uint8_t>(effect - 9));
        return;
    }
    const std::size_t n = pixels_of(frame);
    for (std::size_t i = 0; i < n; ++i) {
        Byte* p = frame.rgba.data() + i * 4;
        switch (effect) {
            case 1:
                black_key(p);
                break;
            case 2: {
                const std::int32_t m = std::max({p[0], p[1], p[2]});
                // Colour is stretched until its brightest channel is 255, and that brightness
                // moves into alpha: (100, 50, 0) becomes (255, 127, 0) with alpha 100. Black skips
                // the division by zero and ends with alpha 0.
                if (m > 0) {
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<Byte>(p[c] * 255 / m);
                }
                p[3] = static_cast<Byte>(m);
                break;
            }
            case 3: {
                // The factor is about 0.9 in 16-bit fixed point, so luma 200 gives 180.
                const std::int32_t v = luma(p) * 58986 / 65536;
                p[0] = p[1] = p[2] = static_cast<Byte>(v);
                break;
            }
            case 4: {
                const std::int32_t l = luma(p);
                p[0] = 20;
                p[1] = 10;
                p[2] = 4;
                p[3] = static_cast<Byte>(std::min<std::int32_t>(p[3], l));
                break;
            }
            case 5:
                black_key(p);
                std::swap(p[1], p[2]);
                break;
            case 7: {
                if (on_border(at_of(i, frame.width), frame)) {
                    p[0] = p[2] = p[1];
                    break;
                }
                const std::int32_t v = p[0];
                const std::int32_t w = p[1];
                p[0] = static_cast<Byte>(std::min(w + 5, 255));
                // The thresholds are where the results reach zero: red 41 gives 36 - 36 and red
                // 115, in the next line, gives 40 - 40. One step lower would be -1, which wraps to
                // 255 in a byte.
                p[1] = v < 41 ? 0 : static_cast<Byte>(((v * 461384) >> 19) - 36);
                p[2] = v < 115 ? 0 : static_cast<Byte>(((v * 183505) >> 19) - 40);
                break;
            }
            case 8: {
                const Byte r = p[0];
                p[0] = p[1];
                p[1] = p[2];
                p[2] = r;
                if (!on_border(at_of(i, frame.width), frame)) {
                    p[1] = static_cast<Byte>(std::max(p[1] - 64, 0));
                    p[2] = static_cast<Byte>(std::max(p[2] - 128, 0));
                }
                break;
            }
            default:
                // Number 0 and those above 11 leave at the first pixel, with the frame untouched.
                return;
        }
    }
}

// Darkens towards the edges in 5-6-5 steps, then brightens or tints. A tinted pixel is darkened a
// second time, after its grey has been coloured, so its rim is darker than that of tint 0. Any
// tint other than 0 and 1 gets the last look.
void hero_portrait(ka::gfx::Image& frame, std::uint8_t tint) {
    if (frame.rgba.size() < 4) return;
    const std::int32_t w = static_cast<std::int32_t>(frame.width);
    const std::int32_t h = static_cast<std::int32_t>(frame.height);
    const std::size_t n = pixels_of(frame);
    for (std::size_t i = 0; i < n; ++i) {
        Byte* p = frame.rgba.data() + i * 4;
        const At at = at_of(i, frame.width);
        const std::int32_t d =
            std::clamp(std::min({at.x, at.y, w - 1 - at.x, h - 1 - at.y}), 0, 32);
        // The amount taken off falls from 64 on the outermost pixels to 0 from 32 pixels inwards.
        // Five pixels in, u is 54, cut to 48 for red and blue and to 52 for green.
        const std::int32_t u = 64 - 2 * d;
        const std::int32_t u5 = u & ~7;
        const std::int32_t u6 = u & ~3;
        const auto darken = [&](std::int32_t r, std::int32_t g, std::int32_t b) {
            p[0] = static_cast<Byte>(q5(std::max(q5(r) - u5, 0)));
            p[1] = static_cast<Byte>(std::max(q6(g) - u6, 0));
            p[2] = static_cast<Byte>(q5(std::max(q5(b) - u5, 0)));
        };
        darken(p[0], p[1], p[2]);
        const std::int32_t dr = p[0];
        const std::int32_t dg = p[1];
        const std::int32_t db = p[2];
        if (tint == 0) {
            p[0] = static_cast<Byte>(q5(std::min(dr * 1100 / 1024, 255)));
            p[1] = static_cast<Byte>(q6(std::min(dg * 1100 / 1024, 255)));
            p[2] = static_cast<Byte>(q5(std::min(db * 1100 / 1024, 255)));
        } else {
            const bool cold = tint == 1;
            const std::int32_t f = cold ? 1300 : 1600;
            const std::int32_t add_r = cold ? -256 : -48;
            const std::int32_t add_g = cold ? -80 : -176;
            const std::int32_t add_b = cold ? -48 : -256;
            const std::int32_t grey = ((dr + db) * 100 + dg * 200) / 400;
            // A grey of 200 with tint 1 gives red 255 - 256, clamped to 0, green 253 - 80 = 173
            // and blue 255 - 48 = 207.
            const std::int32_t tr = clamp_byte(q5(grey) * f / 1024 + add_r);
            const std::int32_t tg = clamp_byte(f * q6(grey) / 1024 + add_g);
            const std::int32_t tb = clamp_byte(q5(grey) * f / 1024 + add_b);
            darken(tr, tg, tb);
        }
        p[3] = 255;
    }
}

void lock_portrait(ka::gfx::Image& frame) {
    if (frame.rgba.size() < 4) return;
    const std::int32_t w = static_cast<std::int32_t>(std::max<std::uint32_t>(frame.width, 1));
    const std::int32_t h = static_cast<std::int32_t>(std::max<std::uint32_t>(frame.height, 1));
    const std::size_t n = pixels_of(frame);
    for (std::size_t i = 0; i < n; ++i) {
        Byte* p = frame.rgba.data() + i * 4;
        const At at = at_of(i, frame.width);
        // Positions are mapped to a 92 x 92 grid, so the dark rim takes the same share of a
        // picture of any size.
        const std::int32_t gx = static_cast<std::int32_t>(std::int64_t{at.x} * 92 / w);
        const std::int32_t gy = static_cast<std::int32_t>(std::int64_t{at.y} * 92 / h);
        const std::int32_t e = std::clamp(std::min({gx, gy, 91 - gx, 91 - gy}), 0, 18);
        // Lift grows from 0 at the rim to 96 at 18 grid steps inwards, where it cancels the 96
        // taken from red below.
        const std::int32_t lift = e * 5334 / 1000;
        // Must be read before red is overwritten. White gives 398 here, and at full lift the pixel
        // ends as (255, 222, 142).
        const std::int32_t l = (((p[0] + p[2]) * 100 + p[1] * 200) / 400) * 1600 / 1024;
        const std::int32_t base = std::min(std::max(l - 48, 0), 255);
        p[0] = static_cast<Byte>(std::max(base + lift - 96, 0));
        // At full lift 176 is where green reaches 0, and 256 does the same for blue, so each
        // channel fades in without a jump.
        p[1] = l >= 176 ? static_cast<Byte>(std::max(l + lift - 272, 0)) : 0;
        p[2] = l >= 256 ? static_cast<Byte>(std::max(l + lift - 352, 0)) : 0;
    }
}

void scale_channels(ka::gfx::Image& image, const std::array<std::int32_t, 3>& mul,
                    const std::array<std::int32_t, 3>& add) {
    const std::size_t n = pixels_of(image);
    for (std::size_t i = 0; i < n; ++i) {
        Byte* p = image.rgba.data() + i * 4;
        for (std::size_t c = 0; c < 3; ++c) {
            // The division rounds towards zero, and 64 bits keep the product from overflowing.
            // With mul 512 and add 0, 201 becomes 100.
            const std::int64_t v = std::int64_t{add[c]} + std::int64_t{p[c]} * mul[c] / 1024;
            p[c] = static_cast<Byte>(clamp_byte(v));
        }
    }
}

void neutral_tip(ka::gfx::Image& image) {
    const std::size_t n = pixels_of(image);
    for (std::size_t i = 0; i < n; ++i) {
        Byte* p = image.rgba.data() + i * 4;
        // Green is saved first because p[1] is overwritten before blue is worked out from it. 255
        // gives (255, 169, 113).
        const std::int32_t g = p[1];
        p[0] = static_cast<Byte>(g);
        p[1] = static_cast<Byte>(g * 341 / 512);
        p[2] = static_cast<Byte>(g * 455 / 1024);
    }
}

}  // namespace ui::chrome
