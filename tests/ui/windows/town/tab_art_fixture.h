// Fixture art for the Store tab's tests: a bitmap font of solid blocks and
// a tab picture of any size with an old painted label.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ka/gfx.h"
#include "ui/text/ka_font.h"

namespace tab_art_test {

// Six glyphs of 6 x 10 sheet pixels, each a solid block in columns 1..4 and
// rows 2..9: the cap top is row 2, the baseline 10 (capitals 8 tall).
inline ui::ka_font::BitmapFont block_font() {
    const std::u32string chars = U"HStore";
    ui::ka_font::BitmapFont f;
    f.sheet_width = static_cast<std::uint32_t>(6 * chars.size());
    f.sheet_height = 10;
    f.coverage.assign(std::size_t{f.sheet_width} * f.sheet_height, 0);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        f.glyphs[chars[i]] = ui::ka_font::Glyph{static_cast<std::uint32_t>(6 * i), 0, 6, 10};
        for (std::uint32_t y = 2; y < 10; ++y)
            for (std::uint32_t x = 1; x < 5; ++x) f.coverage[y * f.sheet_width + 6 * i + x] = 255;
    }
    f.baseline = 10;
    f.cap_height = 8;
    return f;
}

inline constexpr std::array<std::uint8_t, 4> BACK{60, 40, 20, 255};
inline constexpr std::array<std::uint8_t, 4> INK{220, 60, 40, 255};
inline constexpr std::array<std::uint8_t, 4> RIM{10, 10, 10, 255};

// A w x h tab picture: brown, with an old label of red ink and a black rim
// in the label box.
inline ka::gfx::Image tab_picture(std::uint32_t w, std::uint32_t h) {
    ka::gfx::Image img = ka::gfx::Image::blank(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto px = BACK;
            if (x >= 50 && x < 60 && y >= 40 && y < 60) px = INK;
            if (x == 49 && y >= 40 && y < 60) px = RIM;
            std::copy(px.begin(), px.end(), img.rgba.begin() + (std::size_t{y} * w + x) * 4);
        }
    return img;
}

}  // namespace tab_art_test
