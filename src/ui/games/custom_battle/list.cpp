/*
 * Runs the list behaviour of both pickers one frame at a time on a `ListState` that the caller
 * owns. `jump_to` may move the lit row and the window's first row, and `scroll_list` then applies
 * the wheel and scrollbar and clamps the window to the row count. The caller draws its rows from
 * `first` on, using `row_lit` for highlight and click and `name_marked` for the text. `jump_to`
 * must come before `scroll_list`, because it can leave `first` too far down for the last page.
 */
#include "ui/games/custom_battle/list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/utf8.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"

namespace ui::custom_battle {

namespace {

// Decides which typed characters can jump. In ASCII these are letters and digits, so a space or
// "-" is ignored; 128 to 169 are refused outright, and from 170 the save rules' letter test
// decides.
bool counts(char32_t c) {
    if (c < 128)
        return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return c >= 170 && rules::save::is_letter_or_digit(c);
}

// The folded first character of the name after its leading white space.
std::optional<char32_t> initial(std::string_view name) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        const char32_t c = base::unicode::next_lossy(name, pos);
        if (!base::unicode::is_white_space(c)) return search::fold_char(c);
    }
    // An empty or blank name has no initial and so never equals a typed character.
    return std::nullopt;
}

}  // namespace

void jump_to(ListState& list, std::span<const std::string> names, std::u32string_view typed,
             std::size_t visible) {
    for (const char32_t c : typed) {
        if (!counts(c)) continue;
        const char32_t want = search::fold_char(c);
        std::optional<std::size_t> first, next;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (initial(names[i]) != want) continue;
            if (!first) first = i;
            // `next` is the first match below the lit row, `first` the wrap-around. With "Archer",
            // "Bear", "Archmage" and row 0 lit, "a" goes to row 2 and another "a" back to row 0.
            // With nothing lit the first match is taken.
            if (list.lit && i > list.lit_row && !next) next = i;
        }
        const std::optional<std::size_t> target = next ? next : first;
        if (!target) continue;
        list.lit = true;
        list.lit_row = *target;
        if (*target < list.first || *target >= list.first + visible) {
            // Puts the target mid-window: with 11 rows visible, target 30 gives first = 25, while
            // target 3 gives 0 instead of wrapping below zero.
            const std::size_t half = visible / 2;
            list.first = *target > half ? *target - half : 0;
        }
    }
}

float scroll_list(ListState& list, gfx::Rect rect, std::size_t visible, std::size_t rows) {
    // The last valid `first`; the test keeps the unsigned subtraction from wrapping when all rows
    // fit.
    const std::size_t largest = rows > visible ? rows - visible : 0;
    // One swipe step is one row's height; the max avoids dividing by zero visible rows.
    input::swipe_area(rect,
                      gestures::SwipeData{3, rect.h / float(std::max<std::size_t>(visible, 1))});
    if (widgets::mouse_in(rect) && !widgets::BLOCKED.slot() && !input::HELD.slot()) {
        const float wheel = input::mouse_wheel().y;
        // Only the wheel's sign counts, so a fast spin still moves one row a frame.
        if (wheel < 0.0f) list.first = std::min(list.first + 1, largest);
        if (wheel > 0.0f && list.first > 0) list.first -= 1;
    }
    // A filter may have shortened the list since the last frame, so `first` is clamped before the
    // scrollbar sees it, and again after the bar may have moved it.
    list.first = std::min(list.first, largest);
    const float k = chrome::k();
    std::uint64_t first = list.first;
    widgets::scrollbar(
        {rect.x + rect.w - 14.0f * k, rect.y + 2.0f * k, 12.0f * k, rect.h - 4.0f * k}, first,
        visible, rows);
    list.first = std::min<std::size_t>(first, largest);
    return rows > visible ? 14.0f : 0.0f;
}

bool row_lit(gfx::Rect rect, bool selected, bool lit) {
    // One fill at most is drawn, in the order below, so a selected row shows no hover or press;
    // its click is still reported.
    const widgets::ButtonFlags f = widgets::button_state(rect, true);
    std::optional<gfx::Color> fill;
    if (selected)
        fill = SELECTED;
    else if (f.down)
        fill = PRESSED;
    else if (lit)
        fill = LIT;
    else if (f.hovered)
        fill = HOVERED;
    if (fill) widgets::kit::fill(rect, *fill);
    return f.clicked;
}

ShownName shown_name(std::string_view name, std::optional<search::Range> match, float width,
                     float size) {
    ShownName out;
    out.size = widgets::fit_size(name, width, size);
    out.text = widgets::ellipsize(name, width, out.size);
    // The match holds offsets into the full name, so it is dropped once the text is shortened, as
    // well as when it is empty or runs past the name's end.
    if (match && out.text == name && match->end <= name.size() && match->start < match->end)
        out.match = match;
    return out;
}

void name_marked(std::string_view name, std::optional<search::Range> match, float x, float y,
                 float width, float size, gfx::Color colour) {
    const ShownName s = shown_name(name, match, width, size);
    std::optional<widgets::Mark> mark;
    if (s.match) mark = widgets::Mark{s.match->start, s.match->end};
    widgets::text_marked(s.text, mark, x, y, s.size, colour, GOLD);
}

std::optional<std::string> note_text(std::size_t first, std::size_t visible, std::size_t rows) {
    if (rows <= visible) return std::nullopt;
    // `first` counts from zero and the note from one: first 19 with 11 visible of 30 rows reads
    // 20–30 of 30.
    return i18n::fill(
        i18n::tr("{first}–{last} of {all} (wheel scrolls)"),
        {{"first", first + 1}, {"last", std::min(first + visible, rows)}, {"all", rows}});
}

void list_note(std::size_t first, float x, float y, std::size_t visible, std::size_t rows) {
    if (const auto text = note_text(first, visible, rows))
        chrome::shadow_text(*text, x, y, std::round(12.0f * chrome::k()), TEXT);
}

}  // namespace ui::custom_battle
