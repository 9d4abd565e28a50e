/*
 * Edits, lays out and draws the text the player types into, frame by frame. `text_field_sized`
 * takes the focus on a click, lets `edit_keys` change the caller's string, draws through
 * `edit_line_kb` or `multi_line`, then stores text, caret and anchor in FOCUS for the next frame.
 * `fields_end_frame` has to run after the fields, because it reads the CLAIMED mark they set. The
 * layout functions at the end work on caret stops: xs[i] is the x before character i, so n
 * characters have n + 1 stops.
 */
#include "ui/kit/widgets/fields.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/text_change.h"
#include "base/utf8.h"
#include "gfx/window.h"
#include "ui/core/clock.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_probe.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/text/ka_font.h"

namespace ui::widgets {

namespace {

using text_edit::TextEdit;

constexpr gfx::Color SELECTION{0.2f, 0.32f, 0.62f, 0.85f};

bool any_char(char32_t) {
    return true;
}
bool digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool digit_or_minus(char32_t c) {
    return digit(c) || c == U'-';
}

bool shift_down() {
    return input::is_key_down(keys::LEFT_SHIFT) || input::is_key_down(keys::RIGHT_SHIFT);
}

bool pressed(KeyCode k) {
    return input::is_key_pressed(k);
}

// The pointer may act on a field: no modal layer, no used click, no hold.
bool pointer_free() {
    return !BLOCKED.slot() && !SWALLOWED.slot() && !input::HELD.slot();
}

// Blinks by the parity of half units of the clock: at 0.3 the floor is 0 and the caret shows, at
// 0.7 it is 1 and the caret is hidden.
bool caret_shown() {
    return static_cast<std::int64_t>(std::floor(2.0 * clock::now())) % 2 == 0;
}

// The cursor may stand on either side of the anchor, so code that needs an ordered selection goes
// through `lo_of` and `hi_of`.
std::size_t lo_of(const TextEdit& e) {
    return std::min(e.cursor, e.anchor);
}
std::size_t hi_of(const TextEdit& e) {
    return std::max(e.cursor, e.anchor);
}

// Positions count characters while the view is cut in bytes. In "aéb", characters 1 to 2 are bytes
// 1 to 3, as é takes two bytes in UTF-8.
std::string_view chars(std::string_view text, std::size_t from, std::size_t to) {
    const std::size_t a = text_edit::byte_of(text, from);
    const std::size_t b = text_edit::byte_of(text, to);
    return text.substr(a, b - a);
}

void draw_caret(float x, float baseline, float size, gfx::Color c) {
    const float w = std::max(size / 12.0f, 1.0f);
    kit::fill({std::round(x), baseline - 0.8f * size, w, 0.95f * size}, c);
}

// The press, drag and release that place the caret; `at` maps the pointer
// to a character position.
template <class At>
void pointer_caret(std::uint64_t id, TextEdit& edit, gfx::Rect area, At&& at) {
    if (!pointer_free()) return;
    const gfx::Vec2 p = pointer();
    std::optional<std::uint64_t>& drag = DRAG.slot();
    // A drag starts only with a press inside the area, but the branch below goes on following the
    // pointer after it has left.
    if (input::is_mouse_button_pressed(input::Button::Left) && kit::inside_closed(p, area)) {
        edit.cursor = at(p);
        // With Shift held the anchor stays, so the press extends the selection instead of starting
        // a new one.
        if (!shift_down()) edit.anchor = edit.cursor;
        drag = id;
    } else if (input::is_mouse_button_down(input::Button::Left)) {
        // DRAG is shared by the fields, so the id check keeps a drag begun in one from moving the
        // caret of another.
        if (drag == id) edit.cursor = at(p);
    } else if (drag == id) {
        drag.reset();
    }
}

void multi_line(std::uint64_t id, std::string_view text, TextEdit& edit, bool focused,
                gfx::Rect outer, float size) {
    const gfx::Rect inner{outer.x + 5.0f, outer.y + 3.0f, outer.w - 10.0f, outer.h - 6.0f};
    edit.fit(text);
    if (focused) want_keyboard(text, edit.cursor);
    const std::vector<float> xs = text_edit::caret_xs(text, size);
    const std::vector<Span> rows = wrap_rows(text, xs, inner.w);
    // Only whole rows count, and at least one: a height of 100 gives floor(94 / 19) = 4 rows.
    const auto visible =
        static_cast<std::size_t>(std::max(std::floor((outer.h - 6.0f) / ROW_HEIGHT), 1.0f));
    // Taken before the pointer moves the caret, so a click is mapped against the same rows that
    // are drawn below.
    const std::size_t first = first_row(rows, edit.cursor, visible, focused);
    if (focused) {
        pointer_caret(id, edit, inner, [&](gfx::Vec2 p) {
            return edit_rows(rows, xs, first, p.x - inner.x, p.y - inner.y);
        });
    }
    // Read after `pointer_caret`, so that a press or drag shows its selection and caret in this
    // same frame.
    const std::size_t lo = lo_of(edit), hi = hi_of(edit);
    const std::size_t caret_at = caret_row(rows, edit.cursor);
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    for (std::size_t i = 0; first + i < rows.size() && i < visible; ++i) {
        const Span row = rows[first + i];
        const float baseline = inner.y + 0.82f * size + ROW_HEIGHT * static_cast<float>(i);
        const auto x_of = [&](std::size_t pos) { return inner.x + xs[pos] - xs[row.start]; };
        if (focused && lo != hi) {
            // Clips the selection to this row; a row it doesn't touch gives a >= b and draws no
            // bar.
            const std::size_t a = std::max(lo, row.start), b = std::min(hi, row.end);
            if (a < b)
                kit::fill({x_of(a), baseline - 0.82f * size, x_of(b) - x_of(a), 1.05f * size},
                          SELECTION);
        }
        kit::text_exact(chars(text, row.start, row.end), inner.x, baseline, native, kit::BRIGHT);
        if (focused && first + i == caret_at && caret_shown()) {
            draw_caret(x_of(std::min(edit.cursor, row.end)), baseline, size, kit::BRIGHT);
        }
    }
}

}  // namespace

EditRules text_field_rules(bool multi_line) {
    return {any_char, FIELD_MAX_CHARS, multi_line};
}
EditRules filter_rules() {
    return {any_char, FILTER_MAX_CHARS, false};
}
EditRules number_rules(bool negatives) {
    return {negatives ? digit_or_minus : digit, NUMBER_MAX_CHARS, false};
}

// Applies the input in a fixed order: shortcuts, paste, typed characters, deletions, caret moves,
// then Enter. Each step works on the text and caret the previous one left, and positions count
// characters, not bytes.
EditAnswer edit_keys(std::string& text, TextEdit& edit, std::u32string_view typed,
                     const EditRules& rules) {
    edit.fit(text);
    const std::string before = text;
    const bool shift = shift_down();
    const auto accept = [&](char32_t c) { return rules.accept == nullptr || rules.accept(c); };

    bool paste = false;
    if (shortcut_held()) {
        if (pressed(keys::A)) {
            edit.cursor = text_edit::char_count(text);
            edit.anchor = 0;
        }
        const bool selected = edit.cursor != edit.anchor;
        if ((pressed(keys::C) || pressed(keys::INSERT)) && selected) {
            const auto [a, b] = edit.selected_bytes(text);
            gfx::set_clipboard_text(text.substr(a, b - a));
        }
        if (pressed(keys::X) && selected) {
            const auto [a, b] = edit.selected_bytes(text);
            gfx::set_clipboard_text(text.substr(a, b - a));
            edit.replace(text, "", rules.max_chars);
        }
        paste = pressed(keys::V);
    } else {
        // INSERT has two roles: with the shortcut key held it copies, and without it Shift+INSERT
        // pastes.
        paste = pressed(keys::INSERT) && shift;
    }

    if (paste) {
        if (const std::optional<std::string> clip = gfx::clipboard_text()) {
            const std::string once = text_edit::clean(*clip, rules.multi_line);
            std::string kept;
            for (std::size_t pos = 0; pos < once.size();) {
                const std::size_t start = pos;
                const char32_t c = base::unicode::next_lossy(once, pos);
                // A line feed gets past `accept`, which judges ordinary characters; `clean` is
                // told through `multi_line` whether line breaks are allowed. The original bytes of
                // each kept character are copied.
                if (c == U'\n' || accept(c)) kept.append(once, start, pos - start);
            }
            edit.replace(text, text_edit::clean(kept, rules.multi_line), rules.max_chars);
        }
    }

    std::u32string allowed;
    for (const char32_t c : typed) {
        if (accept(c)) allowed.push_back(c);
    }
    edit.type_chars(text, allowed, rules.max_chars);

    for (std::uint32_t n = key_repeat(keys::BACKSPACE); n > 0; --n) {
        // With nothing selected, the character before the caret is selected and then replaced by
        // nothing: in "abcd" with the caret at 3, the anchor goes to 2 and "c" is removed. An
        // existing selection is removed as it stands.
        if (edit.cursor == edit.anchor && edit.cursor > 0) edit.anchor = edit.cursor - 1;
        edit.replace(text, "", rules.max_chars);
    }
    for (std::uint32_t n = key_repeat(keys::DELETE); n > 0; --n) {
        // The mirror of Backspace: the anchor goes one past the caret, unless the caret is already
        // at the end of the text.
        if (edit.cursor == edit.anchor && edit.cursor < text_edit::char_count(text)) {
            edit.anchor = edit.cursor + 1;
        }
        edit.replace(text, "", rules.max_chars);
    }
    for (std::uint32_t n = key_repeat(keys::LEFT); n > 0; --n) {
        // Without Shift, an arrow key first collapses a selection to its near end instead of
        // stepping: with 2 to 5 selected, LEFT lands on 2 and RIGHT on 5. With Shift only the
        // cursor moves.
        if (!shift && edit.cursor != edit.anchor) {
            edit.cursor = lo_of(edit);
        } else if (edit.cursor > 0) {
            --edit.cursor;
        }
        if (!shift) edit.anchor = edit.cursor;
    }
    for (std::uint32_t n = key_repeat(keys::RIGHT); n > 0; --n) {
        const std::size_t count = text_edit::char_count(text);
        if (shift || edit.cursor == edit.anchor) {
            edit.cursor = std::min(edit.cursor + 1, count);
        } else {
            edit.cursor = std::min(hi_of(edit), count);
        }
        if (!shift) edit.anchor = edit.cursor;
    }
    if (pressed(keys::HOME)) {
        edit.cursor = 0;
        if (!shift) edit.anchor = 0;
    }
    if (pressed(keys::END)) {
        edit.cursor = text_edit::char_count(text);
        if (!shift) edit.anchor = edit.cursor;
    }

    EditAnswer answer;
    if (enter_pressed()) {
        answer.enter = true;
        // In a one-line field Enter leaves the text alone and is only reported, so the caller
        // decides what it means.
        if (rules.multi_line) edit.replace(text, "\n", rules.max_chars);
    }
    // Compares the whole text with the copy taken on entry, so edits that cancel out within one
    // call don't count as a change.
    answer.changed = text != before;
    return answer;
}

void follow_change(std::string_view was, std::string_view now, TextEdit& edit) {
    // Decoded first because the result becomes a caret position, which counts characters.
    const std::u32string from = base::unicode::decode_lossy(was);
    const std::u32string to = base::unicode::decode_lossy(now);
    if (const std::optional<std::size_t> end = base::change_end<char32_t>(from, to)) {
        edit.cursor = *end;
        edit.anchor = *end;
    }
}

bool text_field_sized(std::string_view label, float x, float y, float w, float h, std::string& text,
                      bool multi, float size) {
    const std::uint64_t id = field_id(label);
    const gfx::Rect rect{x, y, w, h};
    const bool hovered = mouse_in(rect);
    std::optional<Focus>& focus = FOCUS.slot();
    if (hovered && clicked()) {
        // Marks the press as used, so that `fields_end_frame` doesn't drop the focus just given.
        CLAIMED.slot() = true;
        // A click on the field that already has the focus keeps its stored caret and anchor.
        if (!focus || focus->id != id) focus = Focus{{}, id, NOT_PLACED, NOT_PLACED};
    }
    const bool focused = focus && focus->id == id;
    // A field under a window takes no clicks: no target.
    if (!BLOCKED.slot()) touch_probe::record("field", rect, focused ? 1 : 0);
    TextEdit edit;
    if (focused) edit = {focus->caret, focus->anchor};
    // `focus->edit` is the text as this field last stored it, so comparing it with the caller's
    // text shows what changed in between. The exchange clears the flag, so one move is followed
    // once.
    if (focused && std::exchange(focus->moved, false)) follow_change(focus->edit, text, edit);

    bool changed = false;
    if (focused && !BLOCKED.slot()) {
        const std::u32string typed = typed_chars();
        const EditAnswer a = edit_keys(text, edit, typed, text_field_rules(multi));
        changed = a.changed;
        if ((a.enter && !multi) || esc_pressed()) clear_focus();
    }

    // Looked up again because Enter or Esc may have called `clear_focus` above, while `focused`
    // still tells how the frame began.
    const bool holds = focus && focus->id == id;
    kit::fill(rect, kit::FIELD_FILL);
    if (holds) {
        kit::outline(rect, 2.0f, kit::GOLD);
    } else {
        kit::outline(rect, 1.0f, hovered ? kit::BRIGHT : kit::DIM);
    }

    if (!multi) {
        edit_line_kb(id, text, edit, focused, true, {x + 5.0f, y, w - 10.0f, h},
                     y + h / 2.0f + 0.35f * size, LineStyle{kit::BRIGHT, size, false, false},
                     focused);
    } else {
        multi_line(id, text, edit, focused, rect, size);
    }

    // Stored only while this field still holds the focus; the text kept here is what
    // `follow_change` compares with later.
    if (focus && focus->id == id) {
        focus->edit = text;
        focus->caret = edit.cursor;
        focus->anchor = edit.anchor;
    }
    return changed;
}

void edit_line_kb(std::uint64_t id, std::string_view text, TextEdit& edit, bool focused,
                  bool selectable, gfx::Rect box, float baseline, const LineStyle& style,
                  bool keyboard) {
    if (focused && keyboard) want_keyboard(text, edit.cursor);
    edit.fit(text);
    const std::vector<float> xs = text_edit::caret_xs(text, style.size);
    // There is one stop more than there are characters, so this is the character count.
    const std::size_t n = xs.size() - 1;
    // Without the focus the end of the text stands in for the caret, so a text too long for the
    // box shows its tail.
    const Span span = visible_span(xs, focused ? edit.cursor : n, box.w);
    const float shown_w = xs[span.end] - xs[span.start];
    const float tx = style.centred ? box.x + (box.w - shown_w) * 0.5f : box.x;

    if (focused && selectable) {
        pointer_caret(id, edit, box, [&](gfx::Vec2 p) {
            return std::min(nearest_stop(xs, span.start, span.end, tx, p.x), n);
        });
    }
    const auto x_of = [&](std::size_t pos) { return tx + xs[pos] - xs[span.start]; };
    if (focused && selectable && edit.cursor != edit.anchor) {
        // Clamped to the shown characters, as a selection may run on past either edge of the box.
        const std::size_t a = std::clamp(lo_of(edit), span.start, span.end);
        const std::size_t b = std::clamp(hi_of(edit), span.start, span.end);
        if (a < b) {
            kit::fill(
                {x_of(a), baseline - 0.82f * style.size, x_of(b) - x_of(a), 1.05f * style.size},
                SELECTION);
        }
    }
    const std::string_view shown = chars(text, span.start, span.end);
    if (style.shadowed) {
        kit::shadow_text(shown, tx, baseline, style.size, style.colour);
    } else {
        kit::text_exact(shown, tx, baseline, ka_font::native_size(ka_font::FACE.slot(), style.size),
                        style.colour);
    }
    if (focused && caret_shown() && span.start <= edit.cursor && edit.cursor <= span.end) {
        draw_caret(x_of(edit.cursor), baseline, style.size, style.colour);
    }
}

void fields_end_frame() {
    if (input::HELD.slot()) return;
    // An open popup keeps the focus even when a press goes unclaimed.
    if (input::is_mouse_button_pressed(input::Button::Left) && !CLAIMED.slot() && !popup_open()) {
        clear_focus();
    }
}

Span visible_span(const std::vector<float>& xs, std::size_t caret, float width) {
    const std::size_t n = xs.size() - 1;
    const std::size_t c = std::min(caret, n);
    std::size_t start = 0;
    // A text that fits starts at 0. Otherwise the start moves right just until the caret fits:
    // with stops 0, 10, 20, 30, 40, width 25 and the caret at 4, it stops at 2 and the span is [2,
    // 4).
    if (!(xs[n] <= width)) {
        while (start < c && !(xs[c] - xs[start] <= width)) ++start;
    }
    std::size_t end = start;
    for (std::size_t e = start + 1; e <= n; ++e) {
        if (xs[e] - xs[start] <= width) end = e;
    }
    return {start, end};
}

std::size_t nearest_stop(const std::vector<float>& xs, std::size_t from, std::size_t to,
                         float origin, float px) {
    std::size_t best = from;
    float best_d = INFINITY;
    for (std::size_t i = from; i <= to && i < xs.size(); ++i) {
        const float d = std::fabs(origin + xs[i] - xs[from] - px);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Needs the stops of this same text, one more than its characters. There is at least one row: an
// empty text gives [0, 0), and "a" with a line feed after it gives [0, 1) and [2, 2), so the caret
// has a row to stand on.
std::vector<Span> wrap_rows(std::string_view text, const std::vector<float>& xs, float width) {
    std::vector<Span> rows;
    std::vector<char32_t> cs;
    for (std::size_t pos = 0; pos < text.size();)
        cs.push_back(base::unicode::next_lossy(text, pos));
    const auto w = [&](std::size_t i) { return xs[i + 1] - xs[i]; };
    std::size_t start = 0;
    float run = 0.0f;
    // Runs one step past the last character, so the end of the text closes a row just as a line
    // feed does.
    for (std::size_t i = 0; i <= cs.size(); ++i) {
        if (i == cs.size() || cs[i] == U'\n') {
            rows.push_back({start, i});
            start = i + 1;
            run = 0.0f;
            continue;
        }
        // The test i > start leaves at least one character in a row, so one wider than `width`
        // can't loop forever.
        while (run + w(i) > width && i > start) {
            std::size_t end = i;
            // Breaks after the last space in the row, or right before character i when there is
            // none. With "ab cd", 10 per character and width 40, the "d" overflows and the rows
            // are [0, 3) and [3, 5), the space staying on the upper one.
            for (std::size_t j = i; j > start; --j) {
                if (cs[j - 1] == U' ') {
                    end = j;
                    break;
                }
            }
            rows.push_back({start, end});
            start = end;
            // The characters carried down to the new row already take up part of its width.
            run = xs[i] - xs[start];
        }
        run += w(i);
    }
    return rows;
}

// A caret at a wrap point belongs to the lower row: with rows [0, 3) and [3, 5), position 3 is in
// row 1.
std::size_t caret_row(const std::vector<Span>& rows, std::size_t caret) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].start <= caret) last = i;
    }
    return last;
}

std::size_t first_row(const std::vector<Span>& rows, std::size_t caret, std::size_t visible,
                      bool focused) {
    if (!focused) return 0;
    const std::size_t l = caret_row(rows, caret);
    // Puts the caret's row last in view once it would fall below: row 7 with 5 visible starts at
    // row 3.
    return l + 1 > visible ? l + 1 - visible : 0;
}

std::size_t edit_rows(const std::vector<Span>& rows, const std::vector<float>& xs,
                      std::size_t first, float dx, float dy) {
    if (rows.empty()) return 0;
    const float step = std::floor(dy / ROW_HEIGHT);
    // A pointer above the box counts as the first shown row. The cap comes before the cast, since
    // converting a float too large for the integer type is undefined.
    const std::size_t down = step > 0.0f ? static_cast<std::size_t>(std::min(step, 1e9f)) : 0;
    // Below the last row the pointer picks the last one, so a click in the empty space still
    // places the caret.
    const std::size_t r = std::min(first + down, rows.size() - 1);
    return nearest_stop(xs, rows[r].start, rows[r].end, 0.0f, dx);
}

}  // namespace ui::widgets
