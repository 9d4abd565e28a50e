/*
 * Draws the key bindings window and changes the bindings in one pass per frame. A desktop or a
 * touch layout places the key buttons, then both hand over to the same closing step, which handles
 * the defaults, a newly pressed key and the closing. The state that outlives a frame is the action
 * now listening, the bindings themselves and the touch list's scroll offset. Each layout notes the
 * listening action before it draws its buttons, because a button may change it and the closing
 * step needs both values to tell a listening that just began from an older one.
 */
#include "ui/menu/options/options_keys.h"

#include <algorithm>
#include <cmath>

#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_controls.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_touch.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::main_menu {

namespace {

using audio::Settings;
using keymap::Action;
using keymap::KeyCode;

constexpr gfx::Color KEY_LABEL{0.96f, 0.91f, 0.76f, 1.0f};

// True while neither flag is set. take_new_key sets SWALLOWED, so a later call in the same frame
// answers false.
bool keys_input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

// Shared edges count as inside, so a rectangle of zero size works as a point test; key_button uses
// it that way for the pointer.
bool contains(gfx::Rect outer, gfx::Rect inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The comparisons are strict: rectangles that merely share an edge do not touch.
bool touching(gfx::Rect a, gfx::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Copies the bindings into the settings. It has to follow each change to the bindings, or the
// settings keep the old keys.
void rebuild(Settings& s) {
    s.keys = keymap::stored();
}

// A key button; clicking it makes the action listen (unless it already does).
// Its answer: whether it was clicked.
bool key_button(gfx::Rect r, Action a, const std::optional<Action>& listening) {
    // With a view area set, a button wholly outside it is neither drawn nor clickable. One partly
    // inside is drawn, but its click counts only while the pointer itself is within the area.
    const auto& area = ADV_VIEW.slot();
    if (area && !touching(r, *area)) return false;
    const std::string text =
        listening == a ? std::string(i18n::tr("press a key…")) : keymap::display(keymap::key(a));
    if (!settings_button(r, text)) return false;
    if (area && !contains(*area, {widgets::pointer().x, widgets::pointer().y, 0, 0})) return false;
    // An action that already listens is left alone, so finish sees no new listening and
    // take_new_key treats the click as a cancel.
    if (listening != a) keymap::LISTENING.slot() = a;
    return true;
}

std::string ok_text() {
    return own("Buttons", "Ok", "OK");
}

}  // namespace

// A value outside the listed actions gives an empty string.
std::string action_label(Action a) {
    switch (a) {
        case Action::Wait1:
            return std::string(i18n::tr("wait 1 hour"));
        case Action::Wait4:
            return std::string(i18n::tr("wait 4 hours"));
        case Action::EndlessWait:
            return std::string(i18n::tr("wait without end"));
        case Action::EndEndlessWait:
            return std::string(i18n::tr("stop waiting without end"));
        case Action::Minimap:
            return std::string(i18n::tr("minimap"));
        case Action::Journal:
            return std::string(i18n::tr("journal"));
        case Action::SpellBook:
            return std::string(i18n::tr("spell book"));
        case Action::HeroArmy:
            return std::string(i18n::tr("hero and army"));
        case Action::CentreHero:
            return std::string(i18n::tr("centre the camera on the hero"));
        case Action::Debug:
            return std::string(i18n::tr("debug: event points, lanterns, events of places"));
        case Action::Console:
            return std::string(i18n::tr("cheat console"));
        case Action::Help:
            return std::string(i18n::tr("this list of keys"));
        case Action::Language:
            return std::string(i18n::tr("the next language of the list"));
        case Action::QuickSave:
            return std::string(i18n::tr("quick save"));
        case Action::QuickLoad:
            return std::string(i18n::tr("quick load"));
        case Action::LatestAutosave:
            return std::string(i18n::tr("load the latest autosave"));
        case Action::Music:
            return std::string(i18n::tr("music off / on"));
        case Action::Photo:
            return std::string(i18n::tr("photo mode"));
    }
    return {};
}

void take_new_key(Settings& s, std::optional<Action> listening, bool started_now) {
    if (!listening) return;
    // In the frame a listening begins, input is not looked at: the click that began it may still
    // be reported by clicked() and would cancel it at once.
    if (!started_now) {
        if ((keys_input_free() && widgets::esc_pressed()) || widgets::clicked()) {
            keymap::LISTENING.slot().reset();
        } else {
            for (const KeyCode key : input::get_keys_pressed()) {
                // A key without a name is passed over and the listening goes on; the first named
                // key is taken and ends the loop.
                if (keymap::key_name(key).empty()) continue;
                {
                    // The inner block ends the mutable borrow before rebuild calls into keymap
                    // again.
                    auto bindings = keymap::BINDINGS.slot().borrow_mut();
                    keymap::assign(*bindings, *listening, key);
                }
                keymap::LISTENING.slot().reset();
                rebuild(s);
                break;
            }
        }
    }
    // Reached also in the frame the listening ended, so the Escape that cancelled it is not acted
    // on again by checks that ask keys_input_free.
    widgets::SWALLOWED.slot() = true;
}

void keys_window_upright(std::string_view label, gfx::Rect area, float size,
                         const std::vector<std::string>& lines, float row_h) {
    ka_font::with_legacy_metrics([&] {
        // An empty list counts as one line too: the whole label is then drawn, fitted to the width
        // of the area.
        if (lines.size() <= 1) {
            widgets::text_fit(label, area.x, area.y + row_h / 2.0f + 0.35f * size, area.w, size,
                              KEY_LABEL);
            return;
        }
        // Lines are 1.15 sizes apart, with the first baseline 0.85 of a size below the block's
        // top. For two lines of size 16 in a row of 60, the block is 36.8 high and starts at 11.6,
        // giving baselines at 25.2 and 43.6.
        const float block = static_cast<float>(lines.size()) * 1.15f * size;
        const float top = area.y + (row_h - block) / 2.0f;
        for (std::size_t i = 0; i < lines.size(); ++i)
            widgets::text(lines[i], area.x,
                          top + 0.85f * size + static_cast<float>(i) * 1.15f * size, size,
                          KEY_LABEL);
    });
}

namespace {

// The bottom buttons and the closing, shared by both layouts.
bool finish(Settings& s, gfx::Rect defaults, gfx::Rect ok, bool closed_by_frame,
            const std::optional<Action>& listening_at_start) {
    // Defaults also ends a listening, so take_new_key below returns at once and swallows nothing.
    if (settings_button(defaults, i18n::tr("Defaults"))) {
        keymap::reset();
        keymap::LISTENING.slot().reset();
        rebuild(s);
    }
    const bool ok_clicked = settings_button(ok, ok_text());
    // Compares with the action noted before the buttons were drawn. Going from A to a click on B
    // counts as started, so the listening moves to B; a second click on A does not, and cancels.
    const bool started = keymap::LISTENING.slot() && keymap::LISTENING.slot() != listening_at_start;
    const bool listening_before = listening_at_start.has_value();
    take_new_key(s, keymap::LISTENING.slot(), started);
    // The listening is cleared on closing, so the window does not open again still waiting for a
    // key.
    if (ok_clicked || closed_by_frame) {
        keymap::LISTENING.slot().reset();
        return true;
    }
    // The Escape that ended a listening is taken by take_new_key's swallow.
    if (!listening_before && !keymap::LISTENING.slot() && keys_input_free() &&
        widgets::esc_pressed())
        return true;
    return false;
}

bool desktop_keys(Settings& s, bool in_game) {
    const float k_before = chrome::k();
    const float t0 = std::max(display::TEXT_SIZE.load(), 1.0f);
    // The same height sum is made twice: here with the full text size to ask for a window scale,
    // and below with the text size finally used.
    const float h0 = 28.0f * t0;
    const float L0 = 8.0f * (h0 + 4.0f) + 16.0f + h0 + 18.0f;
    (void)window_layout::window_scale(in_game, 760.0f, L0 + 72.0f + 30.0f * t0);
    // Read again after window_scale, since the comparison below needs the scale from before and
    // after that call. If it grew by more than about a thousandth, t falls back to 1 and the two
    // enlargements are not multiplied.
    const float k = chrome::k();
    const float t = k_before < 0.999f * k ? 1.0f : t0;
    const float h = 28.0f * t;
    // Nine rows with eight gaps, 16 above and 18 below. With t at 1 this is 8 * 32 + 16 + 28 + 18
    // = 318, and the window is 318 + 72 + 30 = 420 high before scaling.
    const float L = 8.0f * (h + 4.0f) + 16.0f + h + 18.0f;
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    std::optional<window_layout::Placement> placed =
        in_game ? window_layout::portrait_game_now(760.0f, L + 72.0f + 30.0f * t)
                : window_layout::portrait_title_now(760.0f, L + 72.0f + 30.0f * t);
    if (!placed)
        placed = in_game ? window_layout::sideways_game_now(760.0f, L + 72.0f + 30.0f * t)
                         : window_layout::sideways_now(760.0f, L + 72.0f + 30.0f * t);
    gfx::Rect rect;
    if (placed) {
        rect = {placed->x, placed->y, placed->w, placed->h};
    } else {
        const float wh = (L + 72.0f + 30.0f * t) * k;
        // Without a placement the window is centred; one taller than the screen starts at the top
        // edge instead of above it.
        rect = {(sw - 760.0f * k) / 2.0f, std::max(0.0f, (sh - wh) / 2.0f), 760.0f * k, wh};
    }
    const chrome::Styled framed =
        chrome::window_styled(rect, i18n::tr("Keys"), 0, true, std::nullopt, 1.0f);
    const gfx::Rect c = framed.content;
    const std::optional<Action> at_start = keymap::LISTENING.slot();
    // The 60 is three spaces of 20: left, between the columns and right. A content width of 760
    // gives columns of 350, each with a key button of 150 at its right end.
    const float col = (c.w - 60.0f * k) / 2.0f;
    for (std::size_t i = 0; i < keymap::ACTION_COUNT; ++i) {
        // Relies on the actions being numbered from 0 without gaps. Nine go in each column: index
        // 10 lands in the second column, second row.
        const Action a = static_cast<Action>(i);
        const float x = c.x + 20.0f * k + (col + 20.0f * k) * static_cast<float>(i / 9);
        const float y = c.y + 16.0f * k + static_cast<float>(i % 9) * (h + 4.0f) * k;
        // One line, fitted to the room before the key button.
        widgets::text_fit(action_label(a), x, y + h * k * 0.7f, col - 160.0f * k, 14.0f * k,
                          KEY_LABEL);
        (void)key_button({x + col - 150.0f * k, y, 150.0f * k, h * k}, a, at_start);
    }
    widgets::text_fit(i18n::tr("Click a key, then press the new one. Esc cancels; a key another "
                               "action has goes to that action."),
                      c.x + 20.0f * k, c.y + L * k, c.w - 40.0f * k, 12.0f * k, gfx::WHITE);
    const float bh = 30.0f * t * k;
    const float by = c.y + c.h - 14.0f * k - bh;
    return finish(s, {c.x + 20.0f * k, by, 150.0f * k, bh},
                  {c.x + c.w - 120.0f * k, by, 96.0f * k, bh}, framed.closed, at_start);
}

bool touch_keys(Settings& s, bool in_game) {
    const float u = display::DP.load();
    window_layout::KeepScale keep;
    display::WINDOW_K.store(u);
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float W = sw - 16.0f * u;
    // Labels are wrapped before the window's content width is known, so the width comes from W. It
    // leaves room for the scrollbar even when none is shown, so the wrapping does not depend on
    // whether the list scrolls.
    const float label_w = (W - 64.0f * u) / 2.0f - 60.0f * u;
    struct Label {
        std::string text;
        std::vector<std::string> lines;
        float size;
    };
    std::vector<Label> labels;
    float h = 44.0f * u * t;
    ka_font::with_legacy_metrics([&] {
        for (std::size_t i = 0; i < keymap::ACTION_COUNT; ++i) {
            const std::string text = action_label(static_cast<Action>(i));
            const main_menu::Wrapped w = upright_label(text, label_w, u);
            Label l{text, w.lines, w.size};
            // All rows share the height of the tallest label. With u and t at 1, a label of three
            // lines at size 16 needs 55.2 and lifts every row from 44 to that.
            h = std::max(h, static_cast<float>(l.lines.size()) * l.size * 1.15f);
            labels.push_back(std::move(l));
        }
    });
    const float Lh = 9.0f * (h + 4.0f * u) - 4.0f * u;
    const std::string hint(i18n::tr(
        "Click a key, then press the new one. Esc cancels; a key another action has goes to "
        "that action."));
    // Wrapped under the same metrics the hint is drawn with below, so the measured widths match
    // the drawn ones.
    const std::vector<std::string> hint_lines =
        ka_font::with_legacy_metrics([&] { return widgets::wrap(hint, W - 24.0f * u, 14.0f * u); });
    const float Hh = 19.0f * u * static_cast<float>(std::max<std::size_t>(1, hint_lines.size()));
    const display::Insets in = display::safe_insets();
    const float bottom =
        in_game ? sh - std::round(80.0f * chrome::bar_k()) : window_layout::title_bottom();
    const float room_top = in.top + 8.0f * u;
    const float room = bottom - 8.0f * u - room_top;
    const float wanted =
        44.0f * u + Lh + 10.0f * u + 12.0f * u + Hh + 12.0f * u + 44.0f * u * t + 10.0f * u;
    // The window takes its wanted height or, if that is more, the room there is. The list then
    // scrolls while the bottom buttons stay in place.
    const float wh = std::min(wanted, room);
    const float wy = std::max(room_top, room_top + (room - wh) / 2.0f);
    const chrome::Styled framed =
        chrome::window_styled({8.0f * u, wy, W, wh}, i18n::tr("Keys"), 0, true, std::nullopt, 1.0f);
    const gfx::Rect c = framed.content;
    const float bh = 44.0f * u * t;
    const float by = c.y + c.h - 10.0f * u - bh;
    const gfx::Rect area{c.x, c.y, c.w, std::max(0.0f, by - 8.0f * u - c.y)};
    const bool short_window = wh < wanted;
    // How far the list can move: its full height with margins, less the visible area. With u at 1,
    // rows of 44 and one hint line, that is 10 + 428 + 12 + 19 + 4 = 473; an area of 400 leaves
    // 73.
    const float overflow =
        short_window ? std::max(0.0f, (10.0f * u + Lh + 12.0f * u + Hh + 4.0f * u) - area.h) : 0.0f;
    // A reference into state kept between frames. It is clamped anew each time because the
    // overflow may have shrunk since, and it returns to 0 once everything fits.
    float& offset = KEYS_SCROLL.slot();
    offset = std::clamp(offset, 0.0f, overflow);
    if (overflow > 0.0f) {
        input::swipe_area(area, gestures::SwipeData{3, 40.0f * u});
        if (widgets::pointer_in_rect(area) && !widgets::BLOCKED.slot() && !input::HELD.slot())
            offset = std::clamp(offset - input::mouse_wheel().y * 40.0f * u, 0.0f, overflow);
        const auto page =
            static_cast<std::uint64_t>(std::max(1.0f, std::floor(area.h / (40.0f * u))));
        const auto steps = static_cast<std::uint64_t>(std::ceil(overflow / (40.0f * u)));
        // The bar counts in steps of 40u while the offset is continuous. With u at 1, an overflow
        // of 90 makes 3 steps, but 90 / 40 rounds to 2, so the end is set explicitly. Going back,
        // 3 * 40 = 120 is cut to 90.
        std::uint64_t first = offset >= overflow
                                  ? steps
                                  : static_cast<std::uint64_t>(std::lround(offset / (40.0f * u)));
        if (widgets::scrollbar({c.x + c.w - 28.0f * u, area.y, 24.0f * u, area.h}, first, page,
                               steps + page))
            offset = std::min(40.0f * u * static_cast<float>(first), overflow);
    }
    const std::optional<Action> at_start = keymap::LISTENING.slot();
    const float colw = (c.w - 20.0f * u - 12.0f * u - (short_window ? 28.0f * u : 0.0f)) / 2.0f;
    const float list_top = c.y - offset;
    {
        std::optional<widgets::Clip> clip;
        // Clips only when the window is short, and ends with this block, before finish draws the
        // bottom buttons.
        if (short_window) clip.emplace(area);
        for (std::size_t i = 0; i < keymap::ACTION_COUNT; ++i) {
            const Action a = static_cast<Action>(i);
            const float x = c.x + 10.0f * u + static_cast<float>(i / 9) * (colw + 12.0f * u);
            const float y = list_top + 10.0f * u + static_cast<float>(i % 9) * (h + 4.0f * u);
            const gfx::Rect button{x + colw - 52.0f * u, y, 52.0f * u, h};
            // In a scrolling list a key button appears only when it lies wholly in the area, while
            // its label is still drawn and cut by the clip.
            if (overflow <= 0.0f || contains(area, button)) (void)key_button(button, a, at_start);
            keys_window_upright(labels[i].text, {x, y, colw - 52.0f * u - 8.0f * u, h},
                                labels[i].size, labels[i].lines, h);
        }
        const float hint_top = list_top + 10.0f * u + Lh + 12.0f * u;
        ka_font::with_legacy_metrics([&] {
            for (std::size_t i = 0; i < hint_lines.size(); ++i)
                chrome::shadow_text(hint_lines[i], c.x + 10.0f * u,
                                    hint_top + 14.0f * u + 19.0f * u * static_cast<float>(i),
                                    14.0f * u, gfx::WHITE);
        });
    }
    return finish(s, {c.x + 10.0f * u, by, c.w - 20.0f * u - 120.0f * u - 10.0f * u, bh},
                  {c.x + c.w - 10.0f * u - 120.0f * u, by, 120.0f * u, bh}, framed.closed,
                  at_start);
}

}  // namespace

bool keys_window(Settings& s, bool in_game) {
    // A DP above zero selects the touch layout, which holds a KeepScale of its own and stores its
    // scale after creating it.
    if (display::DP.load() > 0.0f) return touch_keys(s, in_game);
    window_layout::KeepScale keep;
    return desktop_keys(s, in_game);
}

}  // namespace ui::main_menu
