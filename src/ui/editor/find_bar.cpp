// The find bar over the canvas's top-right corner: the cached search, the
// steps through its hits and the open bar's frame.
#include <algorithm>
#include <string>

#include "editor/find.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/editor/form.h"
#include "ui/editor/screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"

namespace ui::editor {

namespace {

constexpr gfx::Color PANEL{0.10f, 0.095f, 0.09f, 0.97f};
constexpr gfx::Color ROW_LIT{0.30f, 0.25f, 0.15f, 1.0f};
// The rows drawn at once; going to a hit uses the same number to tell whether it is in view.
constexpr std::size_t ROWS = 10;
constexpr float ROW_H = 22.0f;
constexpr input::KeyCode F3 = 0xffc0;

// The right and bottom edges don't count, so a point on the border of two adjoining boxes is in
// one of them only.
bool inside(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

bool shift_held() {
    return input::is_key_down(widgets::keys::LEFT_SHIFT) ||
           input::is_key_down(widgets::keys::RIGHT_SHIFT);
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // Can't fail here: a character other than a blank was found from the front.
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Drops whole UTF-8 characters from the end until the text fits.
void cut_to(std::string& text, float width, float size) {
    while (!text.empty() && widgets::measure(text, size).width > width) {
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
    }
}

}  // namespace

// Searches again only when the query or the document's revision differs from the cached pair. The
// current hit is an index into the old results, so it is dropped with them; an early return keeps
// it and stepping goes on from there.
void EditorScreen::find_refresh() {
    if (find_cache && find_cache->first == find_query && find_cache->second == doc.revision) return;
    find_hits = ::editor::find::find(doc.scenario, panel_names(), find_query);
    find_cache = {find_query, doc.revision};
    find_current.reset();
}

// Makes the hit current, moves the view to it and scrolls an open bar. An index past the end is
// ignored.
void EditorScreen::find_go(std::size_t index) {
    if (index >= find_hits.size()) return;
    find_current = index;
    // Copied: going there may not touch the hits, but keep the label safe anyway.
    const ::editor::find::Hit hit = find_hits[index];
    go_to(hit.place);
    status = i18n::fill(i18n::tr("Found {n} of {all}: {what}"),
                        {{"n", index + 1}, {"all", find_hits.size()}, {"what", hit.label}});
    // A hit out of view is placed on the sixth row: from offset 0, index 37 moves the bar to 32.
    // Below 5 the list starts at the top. An overlong offset is corrected when the bar is next
    // drawn.
    if (find_bar && (index < *find_bar || index >= *find_bar + ROWS))
        find_bar = index < 5 ? 0 : index - 5;
}

void EditorScreen::find_next(bool back) {
    // Refreshed first, as this can be called without the bar's frame having run since the last
    // edit.
    find_refresh();
    const std::size_t n = find_hits.size();
    if (n == 0) {
        const std::string q = trimmed(find_query);
        status = q.empty() ? std::string(i18n::tr("Ctrl+F: type what to find."))
                           : i18n::fill(i18n::tr("Nothing found for \"{q}\"."), {{"q", q}});
        return;
    }
    // Without a current hit, forward starts at the first and back at the last. Otherwise the steps
    // wrap: of 4 hits, 3 goes forward to 0, and 0 goes back to (0 + 3) % 4 = 3. Adding n - 1
    // instead of subtracting 1 keeps the unsigned value from wrapping.
    std::size_t next = back ? n - 1 : 0;
    if (find_current) next = back ? (*find_current + n - 1) % n : (*find_current + 1) % n;
    find_go(next);
}

// The optional is both the open flag and the first row shown, so resetting it closes the bar.
void EditorScreen::find_bar_frame(bool modal_at_start) {
    if (!find_bar) return;
    const float k = std::max(display::TEXT_SIZE.load(), 1.0f);
    // The extra height larger text needs: a scale of 1.5 gives 12, which moves everything below
    // the title down and makes the box taller.
    const float d = 24.0f * (k - 1.0f);
    const gfx::Rect canvas = canvas_rect();
    // The width stays between 280 and 430; a canvas 800 wide gives 378.
    const float w = std::max(280.0f, std::min(430.0f, canvas.w - 422.0f));
    const gfx::Rect box{canvas.w - w - 8.0f, top_ + 8.0f, w, 312.0f + d};
    // 1., 2.
    widgets::BLOCKED.slot() = modal_at_start || widgets::POPUP.slot().has_value();
    const bool blocked = widgets::BLOCKED.slot();
    const auto& focus = widgets::FOCUS.slot();
    // Focus and keys are taken before the field runs and may change them; the step further down
    // relies on the state at the start of the frame.
    const bool focused = focus && focus->id == widgets::field_id("find:query");
    const bool enter = widgets::enter_pressed();
    const bool f3 = input::is_key_pressed(F3);
    // 3.
    if (focused && widgets::esc_pressed()) {
        widgets::clear_focus();
        find_bar.reset();
        return;
    }
    // 4.
    paint::fill(box, PANEL);
    paint::outline(box, 2.0f, form::GOLD);
    widgets::text(i18n::tr("Find on the map"), box.x + 10.0f, box.y + 22.0f, 18.0f, form::GOLD);
    // 5.
    if (hand_button({box.x + w - 8.0f - 26.0f * k, box.y + 6.0f, 26.0f * k, 24.0f * k}, "x")) {
        widgets::clear_focus();
        find_bar.reset();
        return;
    }
    // 6., 7.
    std::string text = find_query;
    if (widgets::text_field_sized("find:query", box.x + 10.0f, box.y + 32.0f + d, w - 20.0f, 26.0f,
                                  text, false, 17.0f) &&
        text != find_query) {
        find_query = std::move(text);
    }
    // Has to come after the field and before the step, so that the step, the count and the rows
    // belong to the text as it now stands.
    find_refresh();
    // 8.
    if ((enter && !blocked) || (f3 && focused)) {
        find_next(shift_held());
        if (focused) widgets::take_focus("find:query");
    }
    // 9.
    std::string hint;
    if (trimmed(find_query).empty()) {
        hint = i18n::tr("Name or id of a building, army, point, event, unit or item");
    } else {
        const std::size_t n = find_hits.size();
        // A search that reached its limit shows the number with a plus, as there may be more.
        hint = n < ::editor::find::MAX_HITS
                   ? i18n::fill(i18n::tr("{n} found; Enter / F3: next, Shift: back"), {{"n", n}})
                   : i18n::fill(i18n::tr("{n}+ found; Enter / F3: next, Shift: back"), {{"n", n}});
    }
    widgets::text_fit(hint, box.x + 10.0f, box.y + 76.0f + d, w - 20.0f, 15.0f, form::LABEL);
    // 10.
    const gfx::Rect list{box.x + 6.0f, box.y + 84.0f + d, w - 12.0f, ROW_H * ROWS};
    std::size_t first = *find_bar;
    if (inside(widgets::pointer(), list) && !input::HELD.slot()) {
        const float notches = input::mouse_wheel().y;
        // Two rows for a frame with wheel movement, however large that movement is.
        if (notches > 0.0f) first = first >= 2 ? first - 2 : 0;
        if (notches < 0.0f) first += 2;
    }
    // With 25 hits the first row is at most 15; with ten or fewer it is 0. The result is stored
    // back, which also trims an offset left from a longer list.
    const std::size_t most = find_hits.size() > ROWS ? find_hits.size() - ROWS : 0;
    first = std::min(first, most);
    find_bar = first;
    // A click is only noted in the loop. Going there changes the current hit and the scroll, which
    // the remaining rows still use.
    std::optional<std::size_t> chosen;
    for (std::size_t j = 0; j < ROWS && first + j < find_hits.size(); ++j) {
        const std::size_t i = first + j;
        const ::editor::find::Hit& hit = find_hits[i];
        const gfx::Rect row{list.x, list.y + ROW_H * static_cast<float>(j), list.w, ROW_H};
        const bool over = widgets::mouse_in(row);
        if (over || find_current == i) paint::fill({row.x, row.y, row.w, 21.0f}, ROW_LIT);
        std::string line = hit.label;
        if (hit.detail) line += "  \u2014 " + *hit.detail;
        cut_to(line, row.w - 10.0f, 15.0f);
        std::optional<widgets::Mark> mark;
        // The highlight is a byte range of the label, which starts the line. If the cut removed
        // part of it, no mark is drawn: a range ending at 9 is dropped on a line of 7 bytes.
        if (hit.highlight && line.size() >= hit.highlight->end)
            mark = widgets::Mark{hit.highlight->start, hit.highlight->end};
        widgets::text_marked(line, mark, row.x + 10.0f, row.y + 15.0f, 15.0f, form::BRIGHT,
                             form::GOLD);
        if (over && widgets::clicked()) chosen = i;
    }
    if (chosen) find_go(*chosen);
}

}  // namespace ui::editor
