/*
 * Draws a book of save rows in a centred styled window and builds those rows from listed saves.
 * Book::at fixes the pixel rectangle and the scale k, and the other Book methods measure from that
 * pair, so page, rows and footer line up when one Book serves the whole frame. fill_metas gets the
 * saves their metadata, row_of turns a save into display strings, and Book::rows draws them and
 * answers a click. Book keeps no scroll position or mark; the caller passes both in.
 */
#include "ui/games/saves_standin.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "diag.h"
#include "i18n.h"
#include "rules/save/meta_cache.h"
#include "ui/core/frame_state.h"
#include "ui/display/display.h"
#include "ui/input/focus.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"

namespace standin::saves {

namespace {

// Heights in unscaled units, multiplied by k where they are used.
constexpr float HEADER = 70;  // title band and the two labels
constexpr float ROW_H = 46;
constexpr float FOOTER = 74;  // the message line and the buttons

}  // namespace

std::string time_line(std::uint64_t secs) {
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    return i18n::fill(i18n::tr("Time: {date}"), {{"date", date}});
}

void fill_metas(std::vector<rules::save::ListedSave>& rows, std::size_t first) {
    // Past this check `first` is below the size, so the subtraction on the next line cannot wrap
    // around.
    if (first >= rows.size()) return;
    const std::span<rules::save::ListedSave> rest(rows.data() + first, rows.size() - first);
    for (auto& row : rest) (void)row.fill();
    rules::save::want_metas(rest);
}

Row row_of(const rules::save::ListedSave& save) {
    Row r;
    if (!save.meta) {
        r.name = "…";
        // Time and scenario stay empty, so the row's text is just the dim ellipsis.
        r.placeholder = true;
        return r;
    }
    r.name = save.meta->name;
    // A zero saved_at counts as not recorded, and modified_secs stands in.
    r.time = time_line(save.meta->saved_at ? save.meta->saved_at : save.modified_secs);
    r.scenario = save.meta->title;
    return r;
}

Book Book::at(float w, float h) {
    const float k = ui::display::WINDOW_K.load() > 0 ? ui::display::WINDOW_K.load() : 1.0f;
    // Rounded to whole pixels: 600 units at k 1.5 are 900 pixels, which start at x 510 on a screen
    // 1920 wide.
    const float pw = std::round(w * k);
    const float ph = std::round(h * k);
    const float x = std::round((ui::frame_state::screen_w() - pw) * 0.5f);
    const float y = std::round((ui::frame_state::screen_h() - ph) * 0.5f);
    return Book{{x, y, pw, ph}, k};
}

bool Book::page(std::string_view title, std::string_view first_label,
                std::string_view second_label) const {
    const auto w = ui::chrome::window_grown(rect, title, 2, true);
    const float size = 15 * k;
    const gfx::Color ink{0.25f, 0.17f, 0.08f, 1.0f};
    ui::widgets::text(first_label, rect.x + 20 * k, rect.y + (HEADER - 14) * k, size, ink);
    ui::widgets::text(second_label, rect.x + 320 * k, rect.y + (HEADER - 14) * k, size, ink);
    return w.closed;
}

std::optional<std::size_t> Book::rows(std::span<const Row> rows, std::size_t scroll,
                                      std::size_t marked) const {
    const float top = rect.y + HEADER * k;
    const float avail = rect.h - (HEADER + FOOTER) * k;
    // Whole rows that fit, but at least one even in a window too low for any. At k 1 and height
    // 600, 456 units remain and give 9 rows.
    const auto shown = static_cast<std::size_t>(std::max(1.0f, std::floor(avail / (ROW_H * k))));
    std::optional<std::size_t> clicked;
    const gfx::Color ink{0.2f, 0.13f, 0.06f, 1.0f};
    const gfx::Color dim{0.45f, 0.38f, 0.3f, 1.0f};
    for (std::size_t i = scroll; i < rows.size() && i < scroll + shown; ++i) {
        const gfx::Rect r{rect.x + 17 * k, top + static_cast<float>(i - scroll) * ROW_H * k,
                          560 * k, (ROW_H - 4) * k};
        const Row& row = rows[i];
        // Index 0 is the name row, so `marked` 0 means that no row is marked.
        if (i == marked && i > 0) ui::paint::fill(r, gfx::Color{0.95f, 0.8f, 0.45f, 0.45f});
        if (i == 0) ui::paint::fill(r, gfx::Color{1.0f, 1.0f, 1.0f, 0.35f});
        if (row.selected) {
            // The offsets are bytes into the name. The first must not exceed its size, or substr
            // throws; the second must not be below the first, or the length wraps and the mark
            // runs to the name's end.
            const std::string_view before =
                std::string_view(row.name).substr(0, row.selected->first);
            const std::string_view sel = std::string_view(row.name).substr(
                row.selected->first, row.selected->second - row.selected->first);
            const float x0 = ui::widgets::measure(before, 16 * k).width;
            const float sw = ui::widgets::measure(sel, 16 * k).width;
            ui::paint::fill({r.x + 6 * k + x0, r.y + 3 * k, sw, 19 * k},
                            gfx::Color{0.3f, 0.45f, 0.8f, 0.5f});
        }
        ui::widgets::text(row.name, r.x + 6 * k, r.y + 18 * k, 16 * k, row.placeholder ? dim : ink);
        ui::widgets::text(row.time, r.x + 320 * k, r.y + 18 * k, 13 * k, dim);
        ui::widgets::text(row.scenario, r.x + 6 * k, r.y + 37 * k, 13 * k, dim);
        // The index counts from the start of the list, not from the top of the window: at scroll 5
        // the top row answers 5.
        if (ui::widgets::button_state(r, true).clicked) clicked = i;
    }
    return clicked;
}

// Repeats the rectangle that rows() gives index 0 at scroll 0, so a change to the row geometry
// there has to be made here too.
gfx::Rect Book::name_line() const {
    return {rect.x + 17 * k, rect.y + HEADER * k, 560 * k, (ROW_H - 4) * k};
}

gfx::Rect Book::footer() const {
    return {rect.x + 17 * k, rect.y + rect.h - FOOTER * k, 560 * k, FOOTER * k - 12 * k};
}

void want_keyboard(std::string_view text, std::size_t caret) {
    ui::widgets::KEYBOARD_WANTED.slot() = true;
    ui::widgets::KEYBOARD_TEXT.slot() = {std::string(text), caret};
}

}  // namespace standin::saves
