/*
 * Composes one page in a 16-bit buffer and then expands it to an opaque RGBA image. The layers go
 * in a fixed order, paper, side strips, rim, bands and ink, because each one alters the pixels
 * that the layers before it left. Bands recolour those pixels in place, while strips, rim and ink
 * are taken off them by a clipped subtraction, so strips and glyphs may hang over the page edge.
 * Text is centred by the same glyph widths that the pen later moves by.
 */
#include "ui/windows/hall_ink.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/draw/subtract16.h"

namespace ui::hall_ink {

namespace {

using subtract16::from_rgb8;

// Ignores the alpha byte and checks no bounds, so callers must keep x and y inside the image.
std::uint16_t pixel565(const ka::gfx::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return from_rgb8(p[0], p[1], p[2]);
}

// Halves go away from zero: 69.5 gives 70 and -0.5 gives -1.
std::int64_t round_to_int(float v) {
    return static_cast<std::int64_t>(std::round(v));
}

}  // namespace

float text_width(const ka_font::BitmapFont& font, std::string_view text) {
    float width = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        // next_lossy moves pos on. A character without a glyph adds nothing, just as draw skips it
        // without moving the pen, so the centring holds.
        auto g = font.glyphs.find(base::unicode::next_lossy(text, pos));
        if (g != font.glyphs.end()) width += static_cast<float>(g->second.w);
    }
    return width;
}

ka::gfx::Image draw(const HallPage& page, const ka_font::BitmapFont& font) {
    const subtract16::Tables& tables = subtract16::TABLES.slot();
    const std::int64_t W = page.width;
    const std::int64_t H = page.height;
    std::vector<std::uint16_t> buf(static_cast<std::size_t>(W * H), 0);
    auto at = [&](std::int64_t x, std::int64_t y) -> std::uint16_t& {
        return buf[static_cast<std::size_t>(y * W + x)];
    };
    auto sub = [&](std::int64_t x, std::int64_t y, std::uint16_t c) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        at(x, y) = subtract16::subtract(tables, at(x, y), c);
    };

    // An empty paper would make the modulo below divide by zero; the buffer then keeps its zeros.
    if (page.paper.width > 0 && page.paper.height > 0) {
        for (std::int64_t y = 0; y < H; ++y) {
            for (std::int64_t x = 0; x < W; ++x) {
                at(x, y) = pixel565(page.paper, static_cast<std::uint32_t>(x % page.paper.width),
                                    static_cast<std::uint32_t>(y % page.paper.height));
            }
        }
    }

    if (page.strips) {
        auto strip = [&](const ka::gfx::Image& s, std::int64_t left) {
            // A strip of height 0 would never advance the loop below.
            if (s.width == 0 || s.height == 0) return;
            for (std::int64_t top = 0; top < H; top += s.height) {
                for (std::uint32_t sy = 0; sy < s.height; ++sy) {
                    for (std::uint32_t sx = 0; sx < s.width; ++sx) {
                        const std::uint16_t c = pixel565(s, sx, sy);
                        // Black strip pixels leave the paper as it is.
                        if (c != 0) sub(left + sx, top + sy, c);
                    }
                }
            }
        };
        strip(page.strips->first, 4);
        strip(page.strips->second, W - static_cast<std::int64_t>(page.strips->second.width) - 4);
    }

    if (W >= 1 && H >= 1) {
        // Two passes shade the rim in steps: on a large page the outer 2 pixels are darkened twice
        // and the next 2 once. Halving the sides keeps the limit small on tiny pages; a page 1
        // pixel wide gets no rim.
        for (const std::int64_t limit : {std::min({W / 2, H / 2, std::int64_t{2}}),
                                         std::min({W / 2, H / 2, std::int64_t{4}})}) {
            for (std::int64_t y = 0; y < H; ++y) {
                for (std::int64_t x = 0; x < W; ++x) {
                    const std::int64_t e = std::min({x, y, W - 1 - x, H - 1 - y});
                    if (e < limit) sub(x, y, 0x3186);
                }
            }
        }
    }

    // All bands come before all ink, so a band that overlaps a neighbouring line cannot recolour
    // its letters.
    for (const HallLine& line : page.lines) {
        if (line.band != 1) continue;
        // A negative y is moved to 0 before the 20 rows are counted, so the band keeps its full
        // height at the top but is cut at the bottom.
        const std::int64_t first = std::max<std::int64_t>(0, round_to_int(line.y));
        const std::int64_t rows_end = std::min(H, first + 20);
        const std::int64_t cols_end = std::min(W, round_to_int(page.text_width));
        for (std::int64_t y = first; y < rows_end; ++y) {
            for (std::int64_t x = 0; x < cols_end; ++x) {
                std::uint8_t r, g, b;
                subtract16::to_rgb8(at(x, y), r, g, b);
                // White becomes (230, 174, 171) before packing: 255 * 0.66 is 168.3, plus each
                // channel's offset, with the fraction dropped.
                auto remap = [](std::uint8_t v, float add) {
                    return static_cast<std::uint8_t>(
                        std::clamp(static_cast<float>(v) * 0.66f + add, 0.0f, 255.0f));
                };
                at(x, y) = from_rgb8(remap(r, 62.56f), remap(g, 6.12f), remap(b, 3.4f));
            }
        }
    }

    for (const HallLine& line : page.lines) {
        const float width = text_width(font, line.text);
        const std::int64_t t = round_to_int(line.y + 10.0f + 5.76f - font.baseline);
        // Text wider than the area starts at a negative x and loses both ends if the area fills
        // the page.
        std::int64_t pen = round_to_int(0.5f * page.text_width - 0.5f * width);
        for (std::size_t pos = 0; pos < line.text.size();) {
            const char32_t ch = base::unicode::next_lossy(line.text, pos);
            auto found = font.glyphs.find(ch);
            if (found == font.glyphs.end()) continue;
            const ka_font::Glyph& box = found->second;
            if (ch != U' ') {
                for (std::uint32_t k = 0; k < box.h; ++k) {
                    for (std::uint32_t c = 0; c < box.w; ++c) {
                        const std::size_t sx = std::size_t{box.x} + c;
                        const std::size_t sy = std::size_t{box.y} + k;
                        // Past the sheet's right edge the index would run into the next row of the
                        // sheet.
                        if (sx >= font.sheet_width) continue;
                        const std::size_t index = sy * font.sheet_width + sx;
                        if (index >= font.coverage.size()) continue;
                        const int a = font.coverage[index];
                        if (a == 0) continue;
                        const std::int64_t px = pen + c;
                        const std::int64_t py = t + k;
                        if (px < 0 || py < 0 || px >= W || py >= H) continue;
                        // With coverage 200, a threshold of 120 leaves 80 >> 3 = 10 for red, while
                        // a threshold of 0 leaves 25. The max stops a negative difference from
                        // spilling into the other channels' bits.
                        const auto ink =
                            static_cast<std::uint16_t>(((std::max(0, a - line.red) >> 3) << 11) |
                                                       ((std::max(0, a - line.green) >> 2) << 5) |
                                                       (std::max(0, a - line.blue) >> 3));
                        if (ink != 0) sub(px, py, ink);
                    }
                }
            }
            pen += box.w;
        }
    }

    ka::gfx::Image out = ka::gfx::Image::blank(page.width, page.height);
    for (std::size_t i = 0; i < buf.size(); ++i) {
        subtract16::to_rgb8(buf[i], out.rgba[i * 4], out.rgba[i * 4 + 1], out.rgba[i * 4 + 2]);
        out.rgba[i * 4 + 3] = 255;
    }
    return out;
}

}  // namespace ui::hall_ink
