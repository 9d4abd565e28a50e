/*
 * Places the window's bottom buttons and shortens long titles. Landscape screens get two buttons
 * stacked at a fixed column, portrait screens a row of three.
 */
#include "ui/windows/hero/bottom_row.h"

#include <algorithm>
#include <utility>

#include "ka/markup.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"

namespace ui::items_view {

BottomRow bottom_row_rects(gfx::Rect window, bool large) {
    const float k = chrome::k();
    const float text = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float dp = display::DP.load();
    float h = 64 * k * text;
    const float g = 8 * k;
    BottomRow row;
    // An unset DP of 0 also gives the stacked layout, whatever the screen's shape.
    if (!(dp > 0.0f && frame_state::screen_h() > frame_state::screen_w())) {
        const float x = window.x + 537.29114f * k;
        const float w = 270.75f * k;
        const float bottom = window.y + window.h;
        // With k and text at 1, the buttons start 144 and 72 above the window's bottom, leaving
        // gaps of 8.
        row.first = gfx::Rect{x, bottom - 2 * h - 2 * g, w, h};
        row.second = gfx::Rect{x, bottom - h - g, w, h};
        return row;
    }
    const float m = 12 * k;
    const float inner = std::max(window.w - 2 * m, 0.0f);
    float middle = 0.36f * inner;
    if (large) {
        middle = 0.44f * inner;
        h = dp * 44 / text;
    }
    // For an inner width of 624 and k = 1, the middle takes 224.64 and each side 191.68; with two
    // gaps of 8 they fill the width exactly.
    const float side = std::max((inner - middle) / 2 - g, 0.0f);
    // The row's bottom edge stays at 1086 * k, so a taller row grows upwards.
    const float top = window.y + 1086 * k - h;
    row.first = gfx::Rect{window.x + m, top, side, h};
    row.middle = gfx::Rect{row.first.x + side + g, top, middle, h};
    row.second = gfx::Rect{row.middle->x + middle + g, top, side, h};
    return row;
}

std::vector<std::string> two_lines(std::string_view text, float width, float size) {
    const auto measure = [size](char32_t c) { return widgets::glyph_width(c, size); };
    const auto wide = [width](std::size_t) { return width; };
    std::vector<ka::markup::Row> rows = ka::markup::wrap_by(text, wide, measure);
    std::vector<std::string> out;
    if (rows.size() <= 2) {
        for (ka::markup::Row& r : rows) out.push_back(std::move(r.text));
        return out;
    }
    // The rows after the first are joined again so that the ellipsis falls at the end of the
    // second line and not at an earlier wrap point.
    std::string rest;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (i > 1) rest += ' ';
        rest += rows[i].text;
    }
    out.push_back(std::move(rows[0].text));
    out.push_back(widgets::ellipsize(rest, width, size));
    return out;
}

}  // namespace ui::items_view
