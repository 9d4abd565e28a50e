// The town hall's offer page: paper, border strips, a darkened rim,
// highlight bands and lines of bitmap-face ink, all subtracted in RGB565
// and expanded to RGBA8 at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ka/gfx.h"
#include "ui/text/ka_font.h"

namespace ui::hall_ink {

struct HallLine {
    std::string text;
    // Ink thresholds: a high one keeps that channel and tints the ink.
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    float y = 0.0f;          // pixels from the page top
    std::uint32_t band = 0;  // 1: a highlight band behind the line
};

struct HallPage {
    std::vector<HallLine> lines;
    ka::gfx::Image paper;
    std::optional<std::pair<ka::gfx::Image, ka::gfx::Image>> strips;  // left, right
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float text_width = 0.0f;  // the text area from the left edge
};

// The sum of the glyph box widths of the text's characters the font has.
float text_width(const ka_font::BitmapFont& font, std::string_view text);

// The page drawn with `font` at one sheet pixel per page pixel.
ka::gfx::Image draw(const HallPage& page, const ka_font::BitmapFont& font);

}  // namespace ui::hall_ink
