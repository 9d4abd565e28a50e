/*
 * Works out the height of the new-game windows, opens them and draws their drop-down button. One
 * height calculation serves both window_video_h, which callers use to settle the scale beforehand,
 * and Win::open, which places the frame and tells where the button row begins. Both must get the
 * same flags, or scale and frame disagree. view_choice_at works across frames: a click opens the
 * list, and the choice is collected from a shared slot by a later call with the same id.
 */
#include "ui/games/new_game/window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/menu/main_menu.h"
#include "ui/text/ka_font.h"

namespace ui::new_game {

namespace {

// All in window units. `total` is at least base + added + 443, and what remains above base + added
// is where the button row starts.
struct Height {
    float base = 11.0f;
    float added = 0.0f;  // a
    float total = 0.0f;
};

// Clamps `t` itself, so a raw and a clamped text size give the same height. At t = 1 the total is
// 11 + 28 + 443 = 482, or 520 with the extra line. At t = 1.5 with that line it is 14 + 90 + 51 +
// 443 = 598.
Height height_of(float t, bool extra_line, bool fill_portrait) {
    t = std::max(t, 1.0f);
    Height h;
    h.added = 28.0f * t;
    if (t > 1.0f) {
        h.added = 56.0f * t + 6.0f;
        h.base = 14.0f;
    }
    if (extra_line) h.added += 26.0f * t + 12.0f;
    h.total = h.base + h.added + 443.0f;

    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float dp = display::DP.load();
    // On a portrait screen the window may grow down towards the bottom of the menu's block, but
    // never shrinks below what its rows need.
    if (fill_portrait && sw < sh && dp > 0.0f) {
        float inset = 0.0f;
        if (const auto& area = display::env_safe_area::ENV.get()) inset = (*area)[1];
        float d = chrome::fit_k();
        const float scale = display::SCALE.load();
        if (scale > 0.0f) d = std::min(d, scale);
        const float room =
            main_menu::portrait_menu(sw, sh, d, dp, inset, main_menu::BLOCK_RESERVE.slot())
                .block_bottom;
        h.total = std::max(h.total, std::floor((room - 16.0f * d - inset - 16.0f) /
                                               std::max(d, (sw - 16.0f) / 594.0f)));
    }
    return h;
}

// Repeats the condition under which height_of stretches the window; the two have to stay alike,
// since Win::open drops the inner outlines by this test.
bool portrait_fill(bool fill_portrait) {
    return fill_portrait && display::DP.load() > 0.0f &&
           frame_state::screen_w() < frame_state::screen_h();
}

}  // namespace

float window_video_h(float t, bool extra_line, bool fill_portrait) {
    return height_of(t, extra_line, fill_portrait).total;
}

Win Win::open(std::string_view title, bool extra_line, bool fill_portrait) {
    const Height h = height_of(display::TEXT_SIZE.load(), extra_line, fill_portrait);
    const float H = h.total;
    Win w;
    w.k = chrome::k();
    // The portrait placement is asked first, then the sideways one. With neither, the window is
    // centred across, and its top moves up from the usual 190 units where the bottom would
    // otherwise pass the screen's edge.
    if (const auto p = window_layout::portrait_title_now(594.0f, H)) {
        w.rect = {p->x, p->y, p->w, p->h};
    } else if (const auto q = window_layout::sideways_now(594.0f, H)) {
        w.rect = {q->x, q->y, q->w, q->h};
    } else {
        const float width = 594.0f * w.k;
        const float height = H * w.k;
        w.rect = {std::round((frame_state::screen_w() - width) / 2.0f),
                  std::min(chrome::canvas_top() + 190.0f * w.k, frame_state::screen_h() - height),
                  width, height};
    }
    w.closed = chrome::window_styled(w.rect, title, 0, true, std::nullopt, 1.0f).closed;

    if (!portrait_fill(fill_portrait)) {
        const float v = chrome::opx();
        // The height beyond the plain 482 units. Taking it off keeps both outlines where they are
        // in the plain window, with the added rows below them.
        const float e = (H - 482.0f) * w.k;
        const gfx::Rect& r = w.rect;
        chrome::steel_outline(
            {r.x + 2.0f * v, r.y + (r.h / v - 56.0f) * v - e, r.w - 4.0f * v, 2.0f * v}, v, 2, v);
        chrome::steel_outline(
            {r.x + 4.0f * v, r.y + 31.0f * v, r.w - 8.0f * v, (r.h / v - 89.0f) * v - e}, v, 1, v);
    }
    // Gives 443 for a window that was not stretched, whatever the text size, and more by the
    // amount of any stretch.
    w.buttons_y = H - (h.base + h.added);
    return w;
}

ViewChoice view_choice_at(float s, gfx::Rect rect, std::string_view id, std::size_t current,
                          std::span<const std::string> labels) {
    const std::uint64_t field = widgets::field_id(id);
    std::optional<std::int64_t> pick;
    auto& picked = widgets::PICKED.slot();
    // A choice meant for another field is left in the slot for its owner; this field's own is
    // taken out, so it is reported once.
    if (picked && picked->id == field) {
        pick = picked->key;
        picked.reset();
    }
    const widgets::ButtonFlags flags = widgets::button_state(rect, true);
    const auto& popup = widgets::POPUP.slot();
    // The button stays lit while its own list is open, even with the pointer elsewhere.
    const bool lit = flags.hovered || (popup && popup->id == field);
    chrome::marble_frame(rect, true, flags.down, lit);

    // An index past the labels gives an empty caption instead of a read out of bounds.
    const std::string_view label =
        current < labels.size() ? std::string_view(labels[current]) : std::string_view();
    ka_font::with_face(ka_font::Face::Body,
                       [&] { chrome::button_label(rect, label, chrome::LABEL_ENABLED); });

    const float cx = rect.x + rect.w - 14.0f * s;
    const float m = rect.y + rect.h / 2.0f;
    paint::triangle({cx - 4.0f * s, m - 2.4f * s}, {cx + 4.0f * s, m - 2.4f * s},
                    {cx, m + 3.2f * s}, {0.85f, 0.85f, 0.80f, 1.0f});

    if (flags.clicked) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        std::vector<widgets::PopupItem> items;
        items.reserve(labels.size());
        // The key of each item is its index in `labels`, which is what comes back as the pick.
        for (std::size_t i = 0; i < labels.size(); ++i)
            items.push_back({static_cast<std::int64_t>(i), labels[i]});
        widgets::open_list(id, rect, static_cast<std::int64_t>(current), items, s);
    }
    ViewChoice out{false, current};
    // Picking the current item again is no change: with current 2, a pick of 2 returns {false, 2}
    // and a pick of 0 returns {true, 0}.
    if (pick && *pick >= 0 && static_cast<std::size_t>(*pick) != current) {
        out.changed = true;
        out.index = static_cast<std::size_t>(*pick);
    }
    return out;
}

}  // namespace ui::new_game
