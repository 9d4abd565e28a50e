/*
 * Runs one integer entry for one frame: collects a candidate value from the buttons, wheel and
 * keyboard, draws the box and reports the result. The number itself is not stored here, so the
 * caller must keep the returned value and pass it in again. The text being edited lives in the
 * shared focus slot under the field's id, so one field at a time can be edited. Each candidate is
 * clamped to the range before it is returned.
 */
#include "ui/kit/widgets/number_field.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/kit_draw.h"

namespace ui::widgets {

namespace {

constexpr gfx::Color FOCUSED{0.95f, 0.78f, 0.3f, 1.0f};

std::int64_t clamp_to(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return std::max(lo, std::min(v, hi));
}

// v + d without overflow.
std::int64_t add_sat(std::int64_t v, std::int64_t d) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(v, d, &out)) {
        // A sum can only overflow in the direction of d, so the sign of d picks the limit.
        return d > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

bool inside(gfx::Vec2 p, gfx::Rect r) {
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

bool holds(std::uint64_t id) {
    const std::optional<Focus>& f = FOCUS.slot();
    return f && f->id == id;
}

}  // namespace

std::optional<std::int64_t> read_number(std::string_view text) {
    std::string_view s = base::unicode::trim(text);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The characters were checked above, so what fails here is a number too large for 64 bits.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

NumberAnswer number_field(std::string_view label, float x, float y, float w, std::int64_t value,
                          std::int64_t min, std::int64_t max) {
    const std::uint64_t id = field_id(label);
    const bool shift =
        input::is_key_down(keys::LEFT_SHIFT) || input::is_key_down(keys::RIGHT_SHIFT);
    const std::int64_t step = shift ? 10 : 1;
    std::optional<std::int64_t> out;

    if (small_button(x, y, 22, 24, "-", min < value)) {
        CLAIMED.slot() = true;
        out = clamp_to(add_sat(value, -step), min, max);
    }
    if (small_button(x + w - 22, y, 22, 24, "+", value < max)) {
        CLAIMED.slot() = true;
        // With Shift held, 95 and a maximum of 100 give 105, clamped to 100.
        out = clamp_to(add_sat(value, step), min, max);
    }

    const gfx::Rect box{x + 24, y, w - 48, 24};
    const bool hovered = mouse_in(box);
    if (hovered && !BLOCKED.slot() && !input::HELD.slot()) {
        const float wh = wheel();
        // The wheel adds to a button's result from the same frame instead of replacing it: 5
        // becomes 6 by the button, then 7.
        if (wh != 0.0f)
            out = clamp_to(add_sat(out.value_or(value), wh > 0.0f ? step : -step), min, max);
    }

    bool newly = false;
    if (hovered && clicked()) {
        CLAIMED.slot() = true;
        // A click in a field that already has the focus must not reset its half-typed text.
        if (!holds(id)) {
            FOCUS.slot() = Focus{kit::decimal(value), id, NOT_PLACED, NOT_PLACED};
            newly = true;
        }
    }

    // Set by a live commit on an earlier frame. The text is rebuilt from the value passed in now,
    // so it shows what the caller made of the committed number.
    if (holds(id) && FOCUS.slot()->reread) {
        Focus& f = *FOCUS.slot();
        std::string digits = kit::decimal(value);
        if (std::exchange(f.moved, false)) {
            text_edit::TextEdit edit{f.caret, f.anchor};
            follow_change(f.edit, digits, edit);
            f.caret = edit.cursor;
            f.anchor = edit.anchor;
        }
        f.edit = std::move(digits);
        f.reread = false;
    }
    if (holds(id) && !BLOCKED.slot()) {
        Focus& f = *FOCUS.slot();
        // Keys edit a copy, so a commit below already includes this frame's typing, while the
        // stored text changes only in the branches that keep the focus.
        std::string copy = f.edit;
        text_edit::TextEdit edit{f.caret, f.anchor};
        const std::u32string typed = typed_chars();
        const EditAnswer a = edit_keys(copy, edit, typed, number_rules(min < 0));
        f.caret = edit.cursor;
        f.anchor = edit.anchor;
        if (a.enter || (clicked() && !inside(pointer(), box))) {
            // Text that is no number, such as an empty box or a lone minus, leaves the candidate
            // as it was, and the focus still ends.
            if (const std::optional<std::int64_t> n = read_number(copy))
                out = clamp_to(*n, min, max);
            clear_focus();
        } else if (COMMIT_TYPING.slot()) {
            if (const std::optional<std::int64_t> n = read_number(copy))
                out = clamp_to(*n, min, max);
            // The text is replaced by the clamped number at once: typing 150 with a maximum of 100
            // shows 100.
            f.edit = kit::decimal(out.value_or(value));
            f.reread = true;
        } else if (esc_pressed()) {
            clear_focus();
        } else {
            f.edit = std::move(copy);
        }
    }

    // Asked again because the commit and Escape branches above may have dropped the focus.
    const bool focused = holds(id);
    kit::fill(box, kit::FIELD_FILL);
    if (focused) {
        kit::outline(box, 2.0f, FOCUSED);
    } else {
        kit::outline(box, 1.0f, hovered ? kit::BRIGHT : kit::DIM);
    }

    const std::string text = focused ? FOCUS.slot()->edit : kit::decimal(value);
    text_edit::TextEdit edit;
    if (focused) edit = {FOCUS.slot()->caret, FOCUS.slot()->anchor};
    edit_line_kb(id, text, edit, focused, true, {x + 28, y, w - 56, 24}, y + 17,
                 LineStyle{kit::BRIGHT, 17.0f, true, false}, focused);
    // Caret at the end and anchor at 0 select the whole number, so typing replaces it. This comes
    // after the line call so that the click does not leave a caret in the middle.
    if (focused && newly) {
        edit.cursor = text_edit::char_count(text);
        edit.anchor = 0;
    }
    if (holds(id)) {
        FOCUS.slot()->caret = edit.cursor;
        FOCUS.slot()->anchor = edit.anchor;
    }

    NumberAnswer answer;
    answer.value = out.value_or(value);
    // Compared with the incoming value, so re-entering the same number reports no change.
    answer.changed = out && *out != value;
    return answer;
}

}  // namespace ui::widgets
