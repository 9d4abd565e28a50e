/*
 * Turns a formation's shape and the screen's measures into the rectangles of the battle window and
 * the place of each card. Layout::make reads the display's current values and passes them to
 * Layout::of, which works from its arguments alone. Both it and the portrait test take the height
 * of an army from card_scale, so the two agree on what fits. Sizes are in design units until
 * multiplied by k.
 */
#include "ui/battle/layout.h"

#include <algorithm>
#include <cmath>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"

namespace ui::battle_view {

namespace {

bool wide_pair(std::uint32_t columns) {
    return columns == 4 || columns == 6;
}

}  // namespace

// Three rows over 4 or 6 columns are folded into two visual rows of six at full size, 133 + 128 =
// 261 high. Three rows over 8 columns stay three: s is the smaller of 2/3 and 6/8, so 2/3, and the
// height is (266 + 128) x 2/3, about 262.7.
CardScale card_scale(bool three_rows, std::uint32_t columns) {
    CardScale c;
    const bool folded = three_rows && wide_pair(columns);
    c.rows = three_rows && !wide_pair(columns) ? 3 : 2;
    c.s = std::min(2.0f / float(c.rows), 1.0f);
    // Zero columns would divide by zero, so they leave the scale alone.
    if (!folded && columns > 0) c.s = std::min(c.s, 6.0f / float(columns));
    const float u = wide_pair(columns) || !three_rows ? 133.0f : 266.0f;
    c.side_height = u * c.s + 128.0f * c.s;
    c.columns = folded ? 6 : columns;
    return c;
}

// Adds up the portrait window from top to bottom, and must match the offsets in Layout::of. Two
// rows of six at text size 1, not custom, give 30 + 499 + 9 + 261 + 9 + 20 + 10 + 261 + 8 = 1107.
float design_height(bool three_rows, std::uint32_t columns, bool custom, float text_size) {
    const float a = card_scale(three_rows, columns).side_height;
    const float c = custom ? 68.0f : 30.0f;
    return std::max(text_size, 1.0f) * c + 499 + 9 + a + 9 + 20 + 10 + a + 8;
}

Layout Layout::make(bool three_rows, std::uint32_t columns, bool custom) {
    const float k = chrome::k();
    const float text = display::TEXT_SIZE.load();
    std::optional<gfx::Rect> portrait;
    if (auto p =
            window_layout::portrait_game_now(590, design_height(three_rows, columns, custom, text)))
        portrait = gfx::Rect{p->x, p->y, p->w, p->h};
    // Half a title height more, in whole pixels: at k = 1 it is 39 - 26 = 13.
    const float touch =
        display::DP.load() > 0 ? std::round(1.5f * std::round(26 * k)) - std::round(26 * k) : 0.0f;
    const float top = std::max(2.0f, display::safe_insets().top) + touch;
    return of(three_rows, columns, custom, k, {frame_state::screen_w(), frame_state::screen_h()},
              text, top, chrome::fit_bar_height(), portrait ? &*portrait : nullptr);
}

Layout Layout::of(bool three_rows, std::uint32_t columns, bool custom, float k, gfx::Vec2 screen,
                  float text_size, float top, float bar_height, const gfx::Rect* portrait_panel) {
    Layout l;
    l.k = k;
    l.three_rows = three_rows;
    l.columns = columns;
    const CardScale c = card_scale(three_rows, columns);
    l.s = c.s;
    // Card sizes are whole pixels but the pitches are not; cell rounds the final position, so
    // rounding errors do not add up across columns.
    l.card_w = std::round(88 * c.s * k);
    l.card_h = std::round(128 * c.s * k);
    l.col_pitch = 96 * c.s * k;
    l.row_pitch = 133 * c.s * k;
    const float t = std::max(text_size, 1.0f);
    if (portrait_panel) {
        const float cs = custom ? 68.0f : 30.0f;
        const gfx::Rect& p = *portrait_panel;
        l.portrait = true;
        l.panel = {p.x, p.y, std::round(590 * k),
                   std::round(design_height(three_rows, columns, custom, text_size) * k)};
        l.sheet = {p.x + 2 * k, p.y + 76 * k, 586 * k, 420 * k};
        l.controls = {p.x + 12 * k, p.y + 499 * k, 566 * k, cs * t * k};
        l.divider = {p.x + 2 * k, p.y + (t * cs + 499 + 9 + c.side_height + 9) * k, 586 * k,
                     20 * k};
    } else {
        const float w = std::round(836 * k);
        const float h = std::round(600 * k);
        // Centred in the space above the bar, but never higher than top.
        l.panel = {std::round((screen.x - w) / 2),
                   std::round(std::max(top, (screen.y - bar_height - h) / 2)), w, h};
        // The sheet gives up what the controls gain: at text size 1.5 and k = 1 they are 519 and
        // 45 high, together 564 as at size 1.
        l.sheet = {l.panel.x + 2 * k, l.panel.y + 27 * k, 244 * k, 534 * k - 30 * k * (t - 1)};
        l.controls = {l.sheet.x + 10 * k, l.sheet.y + l.sheet.h + 3 * k, 224 * k, 30 * k * t};
        l.divider = {l.panel.x + 248 * k, l.panel.y + 302 * k, 586 * k, 20 * k};
    }
    const float n = float(c.columns);
    // The last column has no gap after it, hence the 8 taken off: six columns at full scale take
    // 568 of 586, leaving 9 on each side.
    l.first_col_x = std::round((586 * k - (n * l.col_pitch - 8 * c.s * k)) / 2 + l.divider.x);
    return l;
}

// Rows are counted away from the divider on both sides, so the enemy's grow upwards and the
// player's downwards.
gfx::Vec2 Layout::cell(const rules::formation::Formation& formation, rules::battle::Team side,
                       std::uint8_t row, std::uint8_t col) const {
    const auto [q, v] = formation.display(static_cast<rules::formation::Row>(row), col);
    const float x = std::round(float(v) * col_pitch + first_col_x);
    if (side == rules::battle::Team::Enemy)
        return {x, std::round(divider.y - 9 * k - card_h - float(q) * row_pitch)};
    return {x, std::round(divider.y + divider.h + 10 * k + float(q) * row_pitch)};
}

// Dividing by the card width takes the window's scale out: neighbours 96 apart with cards 88 wide
// are about 100.4 apart. A bad index or a layout without cards gives 0.
float card_distance(const Layout& layout, const rules::formation::Formation& formation,
                    const std::vector<rules::battle::Fighter>& fighters, std::size_t a,
                    std::size_t b) {
    if (a >= fighters.size() || b >= fighters.size() || layout.card_w <= 0) return 0;
    const auto& fa = fighters[a];
    const auto& fb = fighters[b];
    const gfx::Vec2 pa = layout.cell(formation, fa.team, fa.row, fa.col);
    const gfx::Vec2 pb = layout.cell(formation, fb.team, fb.row, fb.col);
    return std::hypot(pa.x - pb.x, pa.y - pb.y) * 92.0f / layout.card_w;
}

}  // namespace ui::battle_view
