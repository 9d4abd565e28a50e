// The diary's tab and selection rules, the desktop pane and the touch page.
#include "ui/windows/hero/diary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/num.h"
#include "base/utf8.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/gestures.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::items_view {

namespace {

// Stands for the last row while the row count is not yet known; clamping later turns it into a
// real index.
constexpr std::uint64_t LAST_ROW = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t TAB_COUNT = 5;

constexpr gfx::Color OPEN_TAB{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color HOVERED_TAB{0.93f, 0.90f, 0.82f, 1.0f};
constexpr gfx::Color OTHER_TAB{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color CHAPTER_HEADING{235.0f / 255, 165.0f / 255, 75.0f / 255, 1.0f};
constexpr gfx::Color ENTRY_TITLE{1.0f, 1.0f, 155.0f / 255, 1.0f};
constexpr gfx::Color DAY_HEADING{230.0f / 255, 230.0f / 255, 130.0f / 255, 1.0f};
constexpr gfx::Color BAND{0.15f, 0.15f, 0.15f, 0.6f};
constexpr gfx::Color BOX_TITLE{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color PAGE_LABEL{1.0f, 0.98f, 0.94f, 1.0f};
constexpr gfx::Color PAGE_OUTLINE{1.0f, 0.82f, 0.42f, 1.0f};

std::string_view tab_name(std::size_t i) {
    // The order must follow the numeric values of DiaryTab, since tab indices are cast to and from
    // it.
    static constexpr std::string_view NAMES[TAB_COUNT] = {"Quests", "Done", "Rumours", "Messages",
                                                          "Chronicle"};
    return i18n::tr(NAMES[i]);
}

// Guards the keyboard handlers, so that neither tabs nor selection react while input is blocked or
// swallowed.
bool input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

// Passes on whatever `f` returns. Text must be measured and drawn under the same face, or centring
// and cutting would use the wrong widths.
template <class F>
decltype(auto) in_list_face(std::uint8_t face, F&& f) {
    return ka_font::with_original_face(static_cast<ka_font::Face>(face), std::forward<F>(f));
}

// A row height of zero or less gives 0 instead of a division by zero.
float floor_lines(float height, float row) {
    return row > 0 ? std::floor(height / row) : 0.0f;
}

// Never below 1, which also keeps a negative height from reaching the unsigned cast. A height of
// 120 with rows of 17 gives 7.
std::size_t visible_rows(float height, float row) {
    return static_cast<std::size_t>(std::max(floor_lines(height, row), 1.0f));
}

// The line of the selected entry among the lines; none when absent.
std::optional<std::uint64_t> selected_line(std::span<const story::JournalLine> lines,
                                           std::uint64_t selected) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (const auto* e = std::get_if<story::Entry>(&lines[i]); e && e->index == selected)
            return i;
    return std::nullopt;
}

// Scrolls `scroll` so that the selected line shows among `visible` lines.
void keep_in_view(std::uint64_t line, std::uint64_t& scroll, std::size_t visible) {
    if (line < scroll)
        scroll = line;
    else if (line >= base::saturating_add<std::uint64_t>(scroll, visible))
        scroll = line - visible + 1;
}

void clamp_scroll(std::uint64_t& scroll, std::size_t visible, std::size_t lines) {
    // For 20 lines with 7 visible the largest scroll is 13. When everything fits it is 0, and the
    // comparison keeps the unsigned subtraction from wrapping.
    scroll = std::min<std::uint64_t>(scroll, lines > visible ? lines - visible : 0);
}

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    // Counts decoded characters and not bytes; next_lossy advances pos.
    for (std::size_t pos = 0; pos < text.size(); ++n) base::unicode::next_lossy(text, pos);
    return n;
}

// Drops the title's last character while it is wider than `width` and
// longer than 4 characters; no ellipsis.
void cut_title(std::string& title, float width, float size) {
    std::size_t n = characters(title);
    while (n > 4 && widgets::measure(title, size).width > width) {
        // Removes bytes from the end up to and including the lead byte. For a two-byte letter the
        // first pass drops the continuation byte (10xxxxxx) and the second the lead byte, so the
        // title never ends in half a character.
        while (!title.empty()) {
            const auto c = static_cast<unsigned char>(title.back());
            title.pop_back();
            if ((c & 0xc0) != 0x80) break;
        }
        --n;
    }
}

// A chapter heading, day heading or entry title centred on the list line.
void list_line(const rules::game::Game& game, DiaryTab tab, const story::JournalLine& line,
               std::span<const rules::journal::Row> rows, float centre, float baseline, float width,
               float size) {
    // Measures under the face it draws with, so the text is centred on `centre` in either face.
    const auto draw = [&](std::string_view text, std::uint8_t face, gfx::Color colour) {
        in_list_face(face, [&] {
            const float w = widgets::measure(text, size).width;
            chrome::shadow_text(text, centre - w / 2, baseline, size, colour);
        });
    };
    if (const auto* c = std::get_if<story::Chapter>(&line)) {
        // Shortened under face 3, the face it is drawn in; headings get an ellipsis, while entry
        // titles below are simply cut.
        const std::string text = in_list_face(3, [&] {
            return widgets::ellipsize(chapter_text(game, tab, c->chapter), width, size);
        });
        draw(text, 3, CHAPTER_HEADING);
    } else if (const auto* d = std::get_if<story::Day>(&line)) {
        const std::string text =
            in_list_face(3, [&] { return widgets::ellipsize(day_text(d->day), width, size); });
        draw(text, 3, DAY_HEADING);
    } else if (const auto* e = std::get_if<story::Entry>(&line); e && e->index < rows.size()) {
        // A copy, because cut_title shortens the string in place and the row must keep its full
        // title.
        std::string title = rows[e->index].title;
        in_list_face(1, [&] { cut_title(title, width, size); });
        draw(title, 1, ENTRY_TITLE);
    }
}

}  // namespace

// --- touch page rectangles ----------------------------------------------------

PhoneDiaryAreas phone_diary_areas(gfx::Rect page, float s, float t, bool portrait, bool second,
                                  bool no_reader) {
    // Tabs go on top and the list and reader between T and B. Landscape keeps the buttons on the
    // tab row; portrait uses two tab rows and puts the buttons at the bottom. The max calls keep
    // sizes from going negative on a very small page.
    PhoneDiaryAreas a;
    const float m = 8 * s;
    const float g = 6 * s;
    const float bh = 44 * s * t;
    const float W = std::max(0.0f, page.w - 2 * m);
    const float bw = std::min(140 * s, W);
    const float x0 = page.x + m;
    const float y0 = page.y + m;
    const float rows = portrait ? 2.0f : 1.0f;
    // First y below the tabs: the tab rows, the gap between them if there are two, and one more
    // gap.
    const float T = y0 + rows * bh + (rows - 1) * g + g;
    float B = T;
    if (!portrait) {
        a.main = gfx::Rect{page.x + page.w - m - bw, y0, bw, bh};
        if (second) a.second = gfx::Rect{a.main.x - g - bw, y0, bw, bh};
        B = std::max(T, page.y + page.h - m);
        // What the tabs cannot use: the buttons, the gap beside them and the four gaps between
        // tabs. With s and t at 1, a page 800 wide and both buttons, W is 784 and used is 316, so
        // each tab is 93.6 wide.
        const float used = bw + (second ? g + bw : 0.0f) + g + 4 * g;
        const float tw = std::max((W - used) / 5, 0.0f);
        for (std::size_t k = 0; k < TAB_COUNT; ++k)
            a.tabs[k] = gfx::Rect{x0 + static_cast<float>(k) * (tw + g), y0, tw, bh};
    } else {
        const float by = page.y + page.h - m - bh;
        if (!second) {
            a.main = gfx::Rect{page.x + page.w / 2 - bw / 2, by, bw, bh};
        } else {
            const float half = (W - g) / 2;
            a.second = gfx::Rect{x0, by, half, bh};
            a.main = gfx::Rect{x0 + half + g, by, half, bh};
        }
        // The content ends one gap above the bottom buttons and never above its own top.
        B = std::max(T, by - g);
        const float tw = std::max((W - 2 * g) / 3, 0.0f);
        // Three tabs above and two below share one width, so the second row leaves its right third
        // empty.
        for (std::size_t k = 0; k < 3; ++k)
            a.tabs[k] = gfx::Rect{x0 + static_cast<float>(k) * (tw + g), y0, tw, bh};
        for (std::size_t k = 0; k < 2; ++k)
            a.tabs[3 + k] = gfx::Rect{x0 + static_cast<float>(k) * (tw + g), y0 + g + bh, tw, bh};
    }
    const float bar = 24 * s;
    const auto bar_of = [bar](const gfx::Rect& r) {
        return gfx::Rect{r.x + r.w - bar, r.y, std::min(bar, r.w), r.h};
    };
    if (no_reader) {
        a.list = gfx::Rect{x0, T, W, B - T};
    } else if (!portrait) {
        const float lw = std::floor((W - g) * 0.4f);
        a.list = gfx::Rect{x0, T, std::max(lw, 0.0f), B - T};
        const float rx = x0 + a.list.w + g;
        // The zero height tells diary_page to draw no heading in landscape.
        a.heading = gfx::Rect{rx, T, std::max(x0 + W - rx, 0.0f), 0.0f};
        a.reader = gfx::Rect{rx, T, std::max(x0 + W - rx, 0.0f), B - T};
    } else {
        a.list = gfx::Rect{x0, T, W, std::floor((B - T) * 0.4f)};
        const float hy = T + a.list.h + g;
        // Room for one heading line, at 1.6 times the page's text size. The reader begins right
        // below it and takes the height that is left.
        a.heading = gfx::Rect{x0, hy, W, 13.5f * s * t * 1.6f};
        const float ry = hy + a.heading.h;
        a.reader = gfx::Rect{x0, ry, W, std::max(B - ry, 0.0f)};
    }
    a.list_bar = bar_of(a.list);
    if (!no_reader) a.reader_bar = bar_of(a.reader);
    return a;
}

// --- page rules ---------------------------------------------------------------

std::optional<DiaryTab> key_tab(DiaryTab tab) {
    if (!input_free()) return std::nullopt;
    const auto at = static_cast<std::uint8_t>(tab);
    // Both directions wrap round: Left on tab 0 gives (0 + 4) % 5 = 4. Adding TAB_COUNT - 1 avoids
    // a negative operand. Right wins if both keys are pressed.
    if (input::is_key_pressed(widgets::keys::RIGHT))
        return static_cast<DiaryTab>((at + 1) % TAB_COUNT);
    if (input::is_key_pressed(widgets::keys::LEFT))
        return static_cast<DiaryTab>((at + TAB_COUNT - 1) % TAB_COUNT);
    return std::nullopt;
}

void change_tab(screens::Hero& page, DiaryTab chosen) {
    // Choosing the open tab again makes no sound and keeps its selection and scroll.
    if (chosen == page.tab) return;
    audio::cue(audio::Cue::Kind::ButtonDown);
    const bool chronicle = chosen == DiaryTab::Chronicle;
    // The chronicle opens at its end. Its row count is not known here, so LAST_ROW stays in place
    // until clamp_selected sees the rows.
    page.selected = chronicle ? LAST_ROW : 0;
    page.list_scroll = chronicle ? LAST_ROW : 0;
    page.entry_scroll = 0;
    page.tab = chosen;
}

void clamp_selected(screens::Hero& page, std::size_t rows) {
    // Must run once the rows of the current tab are known and before they are indexed. With 10
    // rows, LAST_ROW becomes 9 in the chronicle and 0 elsewhere. With no rows the result is 0,
    // which is still no valid index, so readers of the row test it again.
    if (page.selected < rows) return;
    page.selected = page.tab == DiaryTab::Chronicle && rows > 0 ? rows - 1 : 0;
}

bool selection_keys(screens::Hero& page, std::size_t rows) {
    if (!input_free()) return false;
    const bool down = input::is_key_pressed(widgets::keys::DOWN);
    const bool up = input::is_key_pressed(widgets::keys::UP);
    if (down && base::saturating_add<std::uint64_t>(page.selected, 1) < rows) {
        ++page.selected;
        // Another entry is read from its first line.
        page.entry_scroll = 0;
    } else if (up && page.selected > 0) {
        --page.selected;
        page.entry_scroll = 0;
    }
    // Reports the key press and not the move: pressing Down on the last row still makes the list
    // scroll back to the selection.
    return down || up;
}

void wheel_line(gfx::Rect area, std::uint64_t& scroll, std::size_t visible, std::size_t lines) {
    // A blocked page or a held input leaves the scroll alone, even with the mouse over the area.
    if (!widgets::mouse_in(area) || widgets::BLOCKED.slot() || input::HELD.slot()) return;
    // One line per call, whatever the size of the wheel step. Negative values go down, and only
    // while lines remain below the visible ones.
    const float w = widgets::wheel();
    if (w < 0 && base::saturating_add<std::uint64_t>(scroll, visible) < lines)
        ++scroll;
    else if (w > 0 && scroll > 0)
        --scroll;
}

// --- the desktop pane ---------------------------------------------------------

std::optional<Screen> diary_pane(const rules::game::Game& game, screens::Hero& page, HeroSide& side,
                                 const PanePlace& place) {
    const float k = place.k;
    const float s = place.s;
    const float t = place.t;
    const float xr = place.origin.x;
    const float yr = place.origin.y;
    const float C = xr + 312 * s;
    const float L = yr + 224 * s;
    const float sz1 = face_size(1, s);
    const float szL = face_size(1, t);
    // Whole pixels, so that rows keep an even spacing.
    const float hL = std::round(szL * 1.25f);
    const float szE = face_size(0, t);
    float szT = face_size(3, k);
    // Taken before the tab can change. In the frame of a change the pane still uses the old tab's
    // geometry, while the rows and texts already belong to the new one.
    const DiaryTab layout = page.tab;
    const bool chronicle_layout = layout == DiaryTab::Chronicle;

    // 1. Summary button and the list's rectangles.
    float top = L;
    float height = 128 * s;
    if (chronicle_layout) {
        // A press leaves at once, so tabs, keys and list are not handled in that frame.
        if (widgets::button(C, L, 310 * s, 1.5f * sz1, i18n::tr("Summary"), true))
            return side.summary(page);
        top = L + 1.5f * sz1;
        // The button's height is taken off the list, so its bottom stays at L + 378 * s.
        height = std::max(378 * s - 1.5f * sz1, 0.0f);
    }
    const gfx::Rect text{C, top, 292 * s, height};
    const gfx::Rect framed{C, top, 310 * s, height};
    const gfx::Rect track{xr + 604 * s, top, 18 * s, height};

    // 2. The tab row.
    std::optional<DiaryTab> chosen;
    in_list_face(3, [&] {
        float widest = 0.0f;
        for (std::size_t i = 0; i < TAB_COUNT; ++i)
            widest = std::max(widest, widgets::measure(tab_name(i), szT).width);
        const float room = 62 * s - 8 * k;
        // One size serves all five labels, set by the widest. With room for 54, a label of 72
        // scales them by 0.75. Below 0.6 they would be unreadable, so very long names may overrun
        // their cell.
        if (widest > room && widest > 0) szT *= std::max(room / widest, 0.6f);
        for (std::size_t i = 0; i < TAB_COUNT; ++i) {
            const gfx::Rect r{C + static_cast<float>(i) * 62 * s, L - 1.45f * sz1, 62 * s,
                              1.4f * sz1};
            const bool open = static_cast<std::size_t>(page.tab) == i;
            const bool hovered = widgets::mouse_in(r);
            const gfx::Color colour = open ? OPEN_TAB : hovered ? HOVERED_TAB : OTHER_TAB;
            const float cx = r.x + r.w / 2;
            tab_label(tab_name(i), cx, L - 7 * s, szT, colour);
            if (open) {
                const float w = widgets::measure(tab_name(i), szT).width;
                paint::fill(gfx::Rect{cx - w / 2, L - 4 * s - s / 2, w, s}, OPEN_TAB);
            }
            // Just noted here: page.tab must not change until all tabs are drawn, or two could
            // appear open in one frame.
            if (hovered && widgets::clicked()) chosen = static_cast<DiaryTab>(i);
        }
    });
    // 3. The keys win over a click.
    if (const auto key = key_tab(page.tab)) chosen = key;
    // 4. The change.
    if (chosen) change_tab(page, *chosen);

    // 5. Rows of the tab as changed.
    const std::vector<rules::journal::Row> rows = rows_of(game, page.tab);
    // Comes before the keys, which step from the current selection and compare it with the row
    // count.
    clamp_selected(page, rows.size());
    // 6. Selection keys.
    const bool moved = !chronicle_layout && selection_keys(page, rows.size());

    // 7. The list.
    if (chronicle_layout) {
        chronicle_list(game, page, rows, ListBox{text, framed, track, hL, szL, s, false});
        return std::nullopt;
    }
    const std::vector<story::JournalLine> lines = list_lines(game, page.tab, rows);
    chrome::surface_alpha(framed, chrome::SurfaceKind::BoxPaper, 1.0f);
    // The 8 * s is the padding of 4 * s above and below the rows.
    const std::size_t visible = visible_rows(height - 8 * s, hL);
    input::swipe_area(text, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), hL});
    wheel_line(text, page.list_scroll, visible, lines.size());
    const std::optional<std::uint64_t> line = selected_line(lines, page.selected);
    // Follows the selection only after a key press; otherwise the wheel could never scroll the
    // selected entry out of view.
    if (moved) keep_in_view(line.value_or(0), page.list_scroll, visible);
    clamp_scroll(page.list_scroll, visible, lines.size());
    widgets::scrollbar_always(track, page.list_scroll, visible, lines.size());
    // Clamped again after the bar, so the band and the row loop start from a valid line whatever
    // the bar call did to the scroll.
    clamp_scroll(page.list_scroll, visible, lines.size());
    // The first comparison must stay in front: the line numbers are unsigned, and for a line above
    // the scroll the subtraction would wrap.
    if (line && *line >= page.list_scroll && *line - page.list_scroll < visible)
        paint::fill(
            gfx::Rect{C + 2 * s, top + 4 * s + static_cast<float>(*line - page.list_scroll) * hL,
                      292 * s - 4 * s, hL},
            BAND);
    // The frame comes after the band, so the band cannot paint over the border.
    chrome::text_box_sides(framed);
    chrome::silver_frame(framed, std::max(k, 1.0f));
    if (rows.empty()) in_list_face(0, [&] { draw_empty_message(page.tab, text, sz1); });
    const bool click = widgets::clicked();
    for (std::size_t i = 0; i < visible; ++i) {
        const std::uint64_t j = base::saturating_add<std::uint64_t>(page.list_scroll, i);
        // A list shorter than its box ends here.
        if (j >= lines.size()) break;
        const float y = top + 4 * s + static_cast<float>(i) * hL;
        const story::JournalLine& l = lines[static_cast<std::size_t>(j)];
        list_line(game, page.tab, l, rows, C + 146 * s, y + 0.78f * hL, 292 * s - 12 * s, szL);
        // Headings do not react to clicks. The band above was drawn for the old selection and
        // moves in the next frame, while the entry box below already shows the new one.
        if (const auto* e = std::get_if<story::Entry>(&l);
            e && click && e->index != page.selected && widgets::mouse_in({C, y, 292 * s, hL})) {
            page.selected = e->index;
            page.entry_scroll = 0;
        }
    }

    // 8. The entry box.
    const gfx::Rect E{C, yr + 382 * s, 310 * s, 220 * s};
    in_list_face(1, [&] {
        const std::string title = entry_title();
        const float w = widgets::measure(title, sz1).width;
        chrome::shadow_text(title, E.x + E.w / 2 - w / 2, E.y - 7 * s, sz1, BOX_TITLE);
    });
    chrome::surface_alpha(E, chrome::SurfaceKind::BoxPaper, 1.0f);
    std::vector<DiaryLine> entry;
    // False for an empty tab, which leaves the box without lines.
    if (page.selected < rows.size()) {
        const rules::journal::Row& row = rows[static_cast<std::size_t>(page.selected)];
        const std::vector<DiaryPart> parts = parts_of(page.tab, false, !row.text.empty());
        // Wrapped to 276 * s, which leaves 16 * s of the text area free.
        entry = diary_lines_of(row, page.tab, parts, 292 * s - 16 * s, szE, szL, false);
    }
    const float hE = std::round(szE * 1.15f);
    const std::size_t shown = visible_rows(220 * s - 12 * s, hE);
    const gfx::Rect area{C, E.y, 292 * s, E.h};
    input::swipe_area(area, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), hE});
    wheel_line(area, page.entry_scroll, shown, entry.size());
    widgets::scrollbar_always(gfx::Rect{xr + 604 * s, E.y, 18 * s, E.h}, page.entry_scroll, shown,
                              entry.size());
    chrome::text_box_sides(E);
    chrome::silver_frame(E, std::max(k, 1.0f));
    draw_reader(entry, page.entry_scroll, shown, E, s, hE);
    return std::nullopt;
}

// --- the touch page -----------------------------------------------------------

std::optional<Screen> diary_page(const rules::game::Game& game, screens::Hero& page, HeroSide& side,
                                 const PageSteps& steps) {
    std::optional<Screen> behind;
    {
        // Lives only for the backdrop call; the page's own scale is set after the block. The
        // screen it returns is kept and handed back at the end.
        const display::WindowScale zero(0.0f);
        behind = side.backdrop();
    }
    const display::WindowScale scale(display::DP.load());

    const float dp = display::DP.load();
    const display::Insets in = display::safe_insets();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const gfx::Rect window{in.left + 6 * dp, in.top + 6 * dp,
                           std::max(sw - in.left - in.right - 12 * dp, 0.0f),
                           std::max(sh - in.top - chrome::bar_height() - 12 * dp, 0.0f)};
    const chrome::Styled styled = chrome::window_styled(window, i18n::tr("Diary"), 0, true,
                                                        std::nullopt, chrome::grown_title_factor());
    const float k = chrome::k();
    // A text size below 1 does not shrink the touch controls.
    const float T = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float sz = 13.5f * k * T;
    const bool portrait = sh > sw;
    const bool recording = game.session != nullptr;
    // Reads page.tab at each call, because the chronicle has no reader and its list takes the
    // whole area. The second button is there only when the game has a session.
    const auto areas_now = [&] {
        return phone_diary_areas(styled.content, k, T, portrait, recording,
                                 page.tab == DiaryTab::Chronicle);
    };

    // Tabs.
    PhoneDiaryAreas areas = areas_now();
    std::optional<DiaryTab> chosen;
    for (std::size_t i = 0; i < TAB_COUNT; ++i) {
        const gfx::Rect& r = areas.tabs[i];
        // Blocking clears the hover, which turns off both the highlight and the click.
        const bool hovered = !widgets::BLOCKED.slot() && widgets::mouse_in(r);
        chrome::marble_frame(r, true, false, hovered);
        in_list_face(2, [&] {
            const std::string label = widgets::ellipsize(tab_name(i), r.w - 10, sz);
            const float w = widgets::measure(label, sz).width;
            const float x = r.x + r.w / 2 - w / 2;
            const float y = r.y + r.h / 2 + 0.35f * sz;
            const float off = std::max(sz / 22, 1.0f);
            widgets::text_exact(label, x + off, y + off, sz,
                                gfx::Color{0, 0, 0, 0.35f * PAGE_LABEL.a});
            widgets::text_exact(label, x, y, sz, PAGE_LABEL);
        });
        if (static_cast<std::size_t>(page.tab) == i) paint::outline(r, 3 * k, PAGE_OUTLINE);
        if (hovered && widgets::clicked()) chosen = static_cast<DiaryTab>(i);
    }
    if (const auto key = key_tab(page.tab)) chosen = key;
    if (chosen) change_tab(page, *chosen);

    // The tab may have changed since the first call, and the list must fit the new one. The tab
    // rectangles themselves do not depend on the tab.
    areas = areas_now();
    const std::vector<rules::journal::Row> rows = rows_of(game, page.tab);
    clamp_selected(page, rows.size());
    const bool chronicle = page.tab == DiaryTab::Chronicle;
    const bool moved = !chronicle && selection_keys(page, rows.size());

    // The list.
    gfx::Rect text{areas.list.x, areas.list.y,
                   std::max(areas.list.w - areas.list_bar.w - 4 * k, 0.0f), areas.list.h};
    gfx::Rect track{areas.list_bar.x, areas.list.y, areas.list_bar.w, areas.list.h};
    if (chronicle) {
        const float bh = 44 * k * T;
        if (widgets::button(text.x, text.y, text.w, bh, i18n::tr("Summary"), true))
            return side.summary(page);
        // Limited to the list's height so that neither rectangle ends up with a negative one.
        const float cut = std::min(bh, text.h);
        text.y += cut;
        text.h -= cut;
        track.y += cut;
        track.h -= cut;
        chronicle_list(game, page, rows,
                       ListBox{text, text, track, std::round(sz * 1.5f), sz, k, true});
    } else {
        const std::vector<story::JournalLine> lines = list_lines(game, page.tab, rows);
        // At least 48 * k for a finger, and more when large text needs it: with k = 1 and a text
        // size of 20 a row is 50 high.
        const float rh = std::max(48 * k, 2.5f * sz);
        const std::size_t visible = visible_rows(text.h - 8 * k, rh);
        chrome::surface_alpha(text, chrome::SurfaceKind::BoxPaper, 1.0f);
        input::swipe_area(text, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), rh});
        wheel_line(text, page.list_scroll, visible, lines.size());
        if (moved)
            keep_in_view(selected_line(lines, page.selected).value_or(0), page.list_scroll,
                         visible);
        clamp_scroll(page.list_scroll, visible, lines.size());
        widgets::scrollbar_always(track, page.list_scroll, visible, lines.size());
        clamp_scroll(page.list_scroll, visible, lines.size());
        chrome::text_box_sides(text);
        chrome::silver_frame(text, std::max(k, 1.0f));
        ka_font::with_legacy_metrics([&] {
            touch_list(game, page, lines, rows,
                       TouchList{text, text.x + text.w / 2, text.w - 12 * k, k, rh, sz, visible});
        });

        // The entry.
        if (areas.heading.h > 0) reader_heading(entry_title(), areas.heading, k, sz);
        const gfx::Rect& E = areas.reader;
        chrome::surface_alpha(E, chrome::SurfaceKind::BoxPaper, 1.0f);
        const float hE = std::round(sz * 1.15f);
        const float wrap = E.w - 16 * k;
        const std::size_t shown = visible_rows(E.h - 12 * k, hE);
        input::swipe_area(E, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), hE});
        std::vector<DiaryLine> entry;
        if (page.selected < rows.size()) {
            const rules::journal::Row& row = rows[static_cast<std::size_t>(page.selected)];
            const std::vector<DiaryPart> parts = parts_of(page.tab, portrait, !row.text.empty());
            // Wrapped under the same metrics as draw_reader uses below; otherwise lines that fit
            // here could be too wide when drawn.
            entry = ka_font::with_legacy_metrics(
                [&] { return diary_lines_of(row, page.tab, parts, wrap, sz, sz, false); });
        }
        wheel_line(E, page.entry_scroll, shown, entry.size());
        // Without a selected row the entry has no lines, and this brings the scroll to 0.
        clamp_scroll(page.entry_scroll, shown, entry.size());
        widgets::scrollbar_always(areas.reader_bar, page.entry_scroll, shown, entry.size());
        chrome::text_box_sides(E);
        chrome::silver_frame(E, std::max(k, 1.0f));
        ka_font::with_legacy_metrics(
            [&] { draw_reader(entry, page.entry_scroll, shown, E, k, hE); });
    }

    const bool close = widgets::button(areas.main.x, areas.main.y, areas.main.w, areas.main.h,
                                       i18n::tr("Close"), true);
    // The button is absent without a recording. If watch returns no screen, the page carries on as
    // if nothing was pressed; otherwise it leaves before `carried` and `finish`.
    if (areas.second && widgets::button(areas.second->x, areas.second->y, areas.second->w,
                                        areas.second->h, i18n::tr("Watch the record"), true)) {
        if (auto watch = side.watch(page)) return std::move(*watch);
    }
    if (steps.carried) steps.carried();
    // The window's own close control and the Close button count alike. Either step may be unset;
    // without `finish` the backdrop's screen is the result and closing has no effect here.
    if (steps.finish) return steps.finish(styled.closed || close, std::move(behind));
    return behind;
}

}  // namespace ui::items_view
