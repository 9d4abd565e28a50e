/*
 * Lays out and runs the options window for touch screens, one frame per call. phone_options sizes
 * the window, splits it into tabs, a pane and a bottom button row, and hands the pane to
 * general_phone or group_pane depending on GROUP. Rows edit the Settings record while they are
 * drawn, so the returned Outcome only tells options_window whether to keep those edits. The tab
 * column's scroll offset lasts between frames in TAB_SCROLL.
 */
#include "ui/menu/options/options_touch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_controls.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_window.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::main_menu {

namespace {

using audio::Settings;

bool touch_input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

bool overlaps_y(float top, float h, gfx::Rect r) {
    return top < r.y + r.h && r.y < top + h;
}

bool overlaps_rect(gfx::Rect a, gfx::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A label with the bitmap font's shadow, else a black copy beneath it.
void check_label(std::string_view t, float x, float y, float size, gfx::Color c) {
    if (!ka_font::draw_shadow(t, x, y, size, c.a)) {
        const float d = std::min(2.0f, std::max(1.0f, size / 14.0f));
        widgets::text(t, x + d, y + d, size, {0.0f, 0.0f, 0.0f, 0.75f * c.a});
    }
    widgets::text(t, x, y, size, c);
}

}  // namespace

// Returns as many widths as were asked for, which phone_options relies on when it reads [0] and
// [1]. Gaps keep their size and only the widths shrink: 110 and 110 with a gap of 8 need 228, so
// in 200 the factor is 192/220 and each becomes 96.
std::vector<float> bottom_row_widths(float total, const std::vector<float>& wanted, float gap) {
    if (wanted.empty()) return {};
    const float n = static_cast<float>(wanted.size());
    const float sum = std::accumulate(wanted.begin(), wanted.end(), 0.0f);
    if (sum + gap * (n - 1.0f) <= total) return wanted;
    // A total smaller than the gaps gives zero widths, not negative ones, and a zero sum is kept
    // out of the division.
    const float f = sum > 0.0f ? std::max(0.0f, (total - gap * (n - 1.0f)) / sum) : 0.0f;
    std::vector<float> out;
    for (float w : wanted) out.push_back(w * f);
    return out;
}

std::vector<gfx::Rect> tab_grid(std::size_t n, float x, float y, float width, float u) {
    std::vector<gfx::Rect> out;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = i / 3;
        // The last row may hold fewer than three tabs, which then share the full width: with five
        // tabs in 300 at u = 1, the first row's are 96 wide and the last two 147.
        const std::size_t in_row = std::min<std::size_t>(3, n - row * 3);
        const float g = static_cast<float>(in_row);
        const float w = (width - (g - 1.0f) * 6.0f * u) / g;
        out.push_back({x + static_cast<float>(i % 3) * (w + 6.0f * u),
                       y + static_cast<float>(row) * (44.0f * u + 6.0f * u), w, 44.0f * u});
    }
    return out;
}

// Shrinks in order: the gap first, from 6u down to 2u, then the height, from 44u down to 40u. Six
// tabs at u = 1 need 294; in 280 the gap becomes 3.2, in 260 the gap is 2 and the height about
// 41.7, and in 240 both are at their least and overflow is 10.
TabColumn tab_column(std::size_t count, gfx::Rect col, float u) {
    TabColumn out;
    if (count == 0) return out;
    const float n = static_cast<float>(count);
    float b = 44.0f * u;
    float g = 6.0f * u;
    const float h = col.h;
    if (n * b + (n - 1.0f) * g > h) {
        if (count > 1) g = std::max(2.0f * u, (h - n * b) / (n - 1.0f));
        if (n * b + (n - 1.0f) * g > h) b = std::max(40.0f * u, (h - (n - 1.0f) * g) / n);
    }
    for (std::size_t i = 0; i < count; ++i)
        out.tabs.push_back({col.x, col.y + static_cast<float>(i) * (b + g), col.w, b});
    const gfx::Rect& last = out.tabs.back();
    // Negative when the tabs end above the column's bottom; tab_column_scroll takes that as
    // nothing to scroll.
    out.overflow = last.y + last.h - (col.y + h);
    return out;
}

// One line gives 34u, the minimum; two give 46u and three 64u.
float check_row_height(std::size_t lines, float u) {
    return std::max(34.0f, 18.0f * static_cast<float>(lines) + 10.0f) * u;
}

float tab_column_scroll(gfx::Rect col, float overflow, float u) {
    float& stored = TAB_SCROLL.slot();
    if (!(overflow > 0.0f)) return 0.0f;
    input::swipe_area(col, gestures::SwipeData{3, 24.0f * u});
    // Clamped again on each call because the overflow can shrink between frames, for instance when
    // the screen changes size.
    float s = std::clamp(stored, 0.0f, overflow);
    if (widgets::pointer_in_rect(col) && !widgets::BLOCKED.slot() && !input::HELD.slot())
        s = std::clamp(s - input::mouse_wheel().y * 24.0f * u, 0.0f, overflow);
    stored = s;
    return s;
}

bool settings_button(gfx::Rect r, std::string_view label) {
    const widgets::ButtonFlags f = widgets::button_state(r, true);
    chrome::marble_frame(r, true, f.down, false);
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    ka_font::with_face(ka_font::Face::Body, [&] {
        const float base = widgets::fit_size(label, r.w - 10.0f, chrome::label_size(r.h / t, 1.0f));
        float size = base;
        if (t > 1.0f) {
            size = t * base;
            ka_font::with_legacy_metrics([&] {
                // Steps down from the enlarged size until the label fits or another step would
                // fall under base: with base 14 and t 1.5 it tries 21, 20, 19 and so on, to 14 at
                // the least.
                while (size - 1.0f >= base && widgets::measure(label, size).width > r.w - 10.0f)
                    size -= 1.0f;
            });
        }
        const auto draw = [&] {
            const float w = widgets::measure(label, size).width;
            widgets::text(label, r.x + (r.w - w) / 2.0f, r.y + r.h / 2.0f + size * 0.35f, size,
                          {1.0f, 0.98f, 0.94f, 1.0f});
        };
        // Drawn under the same metrics the size was measured with, otherwise the width used for
        // centring would not match.
        if (t > 1.0f) {
            ka_font::with_legacy_metrics(draw);
        } else {
            draw();
        }
    });
    if (f.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
    return f.clicked;
}

namespace {

// The rows of the touch layout's tab panes, at `u` pixels a unit.
RowStyle phone_style(float u) {
    RowStyle st;
    st.kind = 1;
    st.scale = u;
    st.row_height = 44.0f * u;
    st.gap = 8.0f * u;
    st.text_size = 14.0f * u;
    st.line_height = 18.0f * u;
    st.button_text = 14.0f * u;
    st.button_min = 120.0f * u;
    return st;
}

}  // namespace

void general_phone(Settings& s, gfx::Rect pane, float u, float k) {
    const float y0 = pane_begin(pane, 24.0f * u, k);
    const float x0 = pane.x + 4.0f * u;
    const float w = pane.w - 28.0f * k - 8.0f * u;
    const RowStyle st = phone_style(u);
    RowCursor c{x0, w, y0};
    ka_font::with_legacy_metrics([&] { language_row(c, st); });
    const float y1 = c.y;
    for (std::uint8_t i = 0; i < 2; ++i) {
        const auto [label, value] = slider_row(s, i);
        const gfx::Rect r{x0, y1 + 44.0f * u * static_cast<float>(i), w, 40.0f * u};
        // Rows outside the pane are skipped, yet positions still count them, so hiding a row does
        // not move the ones after it.
        if (!overlaps_y(r.y, r.h, pane)) continue;
        const std::optional<float> v = option_slider_step(r, label, value, 14.0f * u, 0.05f);
        const auto& area = ADV_VIEW.slot();
        // When ADV_VIEW holds an area, a change counts only if the row overlaps it. Moving a
        // slider also unmutes its channel.
        if (v && (!area || overlaps_rect(r, *area))) {
            float& volume = i == 0 ? s.music_volume : s.sfx_volume;
            volume = volume_moved(volume, value, *v);
            (i == 0 ? s.music_muted : s.sfx_muted) = false;
        }
    }
    float y = y1 + 6.0f * u + 2.0f * 44.0f * u;
    // general_checks returns copies, so toggle_check may change s while the loop runs.
    for (const GeneralCheck& check : general_checks(s)) {
        const std::vector<std::string> lines = wrap_label(check.label, w - 34.0f * u, 14.0f * u);
        const float rh = check_row_height(lines.size(), u);
        if (overlaps_y(y, rh, pane)) {
            check_box(x0, y, 26.0f * u, check.value);
            const float size = ka_font::native_size(ka_font::FACE.slot(), 14.0f * u);
            for (std::size_t i = 0; i < lines.size(); ++i)
                check_label(lines[i], x0 + 34.0f * u,
                            y + 19.0f * u + 18.0f * u * static_cast<float>(i), size, check.colour);
            const gfx::Vec2 p = widgets::pointer();
            // The tap height differs from the row height for one line: 28u within a 34u row, which
            // leaves 6u without effect before the next box. From two lines on the two are equal.
            const float reach =
                std::max(26.0f * u, (18.0f * static_cast<float>(lines.size()) + 10.0f) * u);
            if (p.x >= x0 && p.x <= x0 + w && p.y >= y && p.y <= y + reach &&
                !widgets::BLOCKED.slot() && widgets::clicked()) {
                audio::cue(audio::Cue::Kind::ButtonDown);
                const auto& area = ADV_VIEW.slot();
                if (!area || overlaps_y(y, rh, *area)) toggle_check(s, check.key, check.value);
            }
        }
        y += rh;
    }
    pane_end(y0, y + 8.0f * u);
}

Outcome phone_options(float u, bool in_game, Settings& s, bool wide_default) {
    // Read before WINDOW_K is replaced: general_phone gets this scale, while group_pane gets the
    // one read afterwards.
    const float k_before = chrome::k();
    window_layout::KeepScale keep;
    display::WINDOW_K.store(std::max(u, 0.0f));
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const display::Insets in = display::safe_insets();
    const float bottom =
        in_game ? sh - std::round(80.0f * chrome::bar_k()) : window_layout::title_bottom();
    const bool tall = sh > sw;
    float x = 8.0f * u;
    float W = sw - 16.0f * u;
    if (!tall) {
        // With u = 2, a screen 2400 wide and insets of 100 on both sides, A is 2200, W is the
        // smaller of 1520 and 1760, and x is 440.
        const float A = sw - in.left - in.right;
        W = std::min(760.0f * u, 0.8f * A);
        x = in.left + (A - W) / 2.0f;
    }
    const float y = in.top + 8.0f * u;
    const float H = std::max(200.0f * u, bottom - 8.0f * u - y);
    const chrome::Styled framed = chrome::window_styled(
        {x, y, W, H}, own("Options", "Title", "Sound, graphics and gameplay settings"), 0, true,
        std::nullopt, 1.0f);
    const gfx::Rect c = framed.content;
    const float p = 12.0f * u;
    const float yb = c.y + c.h - p - 44.0f * u;
    const std::vector<Group> groups = tabs();
    std::vector<gfx::Rect> rects;
    gfx::Rect pane;
    std::optional<gfx::Rect> clip;
    if (tall) {
        rects = tab_grid(groups.size(), c.x + p, c.y + 8.0f * u, c.w - 2.0f * p, u);
        // Room is set aside for two rows of tabs (88u and the 6u between them), so the grid can
        // hold six tabs before it reaches the pane.
        const float py = c.y + 8.0f * u + 88.0f * u + 6.0f * u + 10.0f * u;
        pane = {c.x + p, py, c.w - 2.0f * p, std::max(40.0f * u, yb - 8.0f * u - py)};
    } else {
        const float cy = c.y + 8.0f * u;
        const gfx::Rect col{c.x + p, cy, 150.0f * u, std::max(40.0f * u, yb - 8.0f * u - cy)};
        TabColumn column = tab_column(groups.size(), col, u);
        const float offset = tab_column_scroll(col, column.overflow, u);
        for (gfx::Rect& r : column.tabs) r.y -= offset;
        rects = std::move(column.tabs);
        clip = col;
        const float px = c.x + p + 150.0f * u + 10.0f * u;
        pane = {px, cy, std::max(40.0f * u, c.x + c.w - p - px), col.h};
    }
    const bool tab_clicked = tab_buttons(rects, 14.0f * u, clip);
    if (GROUP.slot() == Group::General) {
        general_phone(s, pane, u, k_before);
    } else {
        const RowStyle st = phone_style(u);
        group_pane(s, in_game, GROUP.slot(), pane, st, 24.0f * u, chrome::k(), wide_default);
    }
    const std::vector<float> widths =
        bottom_row_widths(c.w - 2.0f * p, {110.0f * u, 110.0f * u}, 8.0f * u);
    const gfx::Rect cancel_rect{c.x + c.w - p - widths[1], yb, widths[1], 44.0f * u};
    const gfx::Rect apply_rect{cancel_rect.x - 8.0f * u - widths[0], yb, widths[0], 44.0f * u};
    const bool apply = settings_button(apply_rect, own("Buttons", "Apply", "Apply"));
    const bool cancel = settings_button(cancel_rect, own("Buttons", "Cancel", "Cancel"));
    // Comes after the pane and the buttons, so that the help lies on top of them.
    draw_help_pop(chrome::k(), true);
    // The order settles ties: a tab click keeps the window open whatever else happened, and Apply
    // or Enter wins over Cancel, the close button or Esc.
    if (tab_clicked) return Outcome::Stay;
    if (apply) return Outcome::Apply;
    if (touch_input_free() && widgets::enter_pressed()) return Outcome::Apply;
    if (cancel || framed.closed) return Outcome::Cancel;
    if (touch_input_free() && widgets::esc_pressed()) return Outcome::Cancel;
    return Outcome::Stay;
}

}  // namespace ui::main_menu
