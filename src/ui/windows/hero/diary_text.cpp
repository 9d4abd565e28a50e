// The diary's entry text and lists: parts, reader lines, headings, the
// empty-tab messages, the chronicle list and the touch page's list.
#include "ui/windows/hero/diary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "base/num.h"
#include "ka/markup.h"
#include "rules/events/chronicle_text.h"
#include "rules/game/game.h"
#include "rules/script/journal_rows.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/hero/bottom_row.h"

namespace ui::items_view {

namespace {

// Turns channels of 0 to 255 into floats of 0 to 1 with full alpha: 235 becomes about 0.92.
constexpr gfx::Color rgb(int r, int g, int b) {
    return gfx::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                      static_cast<float>(b) / 255.0f, 1.0f};
}

constexpr gfx::Color TITLE_WHITE = rgb(255, 255, 255);
constexpr gfx::Color BODY_TEXT = rgb(230, 230, 130);
constexpr gfx::Color HEADING = rgb(235, 165, 75);
constexpr gfx::Color ENTRY_TEXT = rgb(255, 255, 155);
constexpr gfx::Color DAY_TEXT = rgb(230, 230, 130);
constexpr gfx::Color EMPTY{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color SELECTED_ROW{0.12f, 0.2f, 0.62f, 0.75f};
constexpr gfx::Color HOVERED_ROW{1.0f, 0.85f, 0.5f, 0.12f};
constexpr gfx::Color READER_TITLE{0.95f, 0.78f, 0.30f, 1.0f};

// Numeric values of ka_font::Face: face_run casts them, and DiaryLine stores them as a plain byte.
// Renumbering that enum would silently change the faces here.
constexpr std::uint8_t TITLE_FACE = 2;
constexpr std::uint8_t TEXT_FACE = 0;
constexpr std::uint8_t HEADING_FACE = 3;
constexpr std::uint8_t LIST_FACE = 1;

// Runs f with `face` current while the older game's fonts are in use.
template <class F>
decltype(auto) face_run(std::uint8_t face, F&& f) {
    return ka_font::with_original_face(static_cast<ka_font::Face>(face), std::forward<F>(f));
}

// The older game's "Hero" text under `key` in Russian, else the English one.
std::string hero_heading(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Hero", key)) return *t;
    return std::string(i18n::tr(english));
}

// The text wrapped to `wrap` in `face`, appended as lines.
void add_wrapped(std::vector<DiaryLine>& out, std::string_view text, float wrap, float size,
                 std::uint8_t face, gfx::Color colour, bool markup) {
    // Deferred so that face_run can make `face` current first: rows broken with another face's
    // widths would overrun or fall short of `wrap` when drawn.
    const auto rows = [&] {
        // An underscore is measured as a space because marked-up rows show it as one, so the
        // six-underscore indent takes up six spaces in the wrapping too.
        const auto measure = [size](char32_t c) {
            return widgets::glyph_width(c == U'_' ? U' ' : c, size);
        };
        const auto width = [wrap](std::size_t) { return wrap; };
        return ka::markup::wrap_by(text, width, measure);
    };
    for (ka::markup::Row& row : face_run(face, rows))
        out.push_back(DiaryLine{std::move(row.text), colour, size, face, markup});
}

// Returns a view into the caller's text, valid no longer than that text. The '\r' covers
// paragraphs ended by "\r\n", since the split is at '\n' alone.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Line heights of the laid-out chronicle, in lines.
float height_of(const story::Visual& v) {
    // `end` adds 0.15 of a line after such a row. The scroll limit, the scrollbar count and the
    // drawing loop share these heights; differing ones could leave the last rows out of reach.
    if (const auto* line = std::get_if<story::Line>(&v)) return line->end ? 1.15f : 1.0f;
    if (std::holds_alternative<story::Gap>(v)) return 0.5f;
    return 1.0f;
}

// A centred, shadowed text in `face`.
void centred(std::string_view text, float centre_x, float baseline, float size, std::uint8_t face,
             gfx::Color colour) {
    face_run(face, [&] {
        const float w = widgets::measure(text, size).width;
        chrome::shadow_text(text, centre_x - w / 2, baseline, size, colour);
    });
}

}  // namespace

// --- entry text ---------------------------------------------------------------

std::vector<DiaryPart> parts_of(DiaryTab tab, bool portrait, bool has_text) {
    using P = DiaryPart;
    // Portrait changes two tabs, Quests and Done, both losing the title. Done in the wide layout
    // breaks out to the common list at the end, which Rumours and Messages use in either layout.
    switch (tab) {
        case DiaryTab::Quests:
            if (portrait) return {P::Text, P::Gap, P::TimeHeading, P::Age};
            return {P::Title,       P::Gap, P::DescriptionHeading, P::Text, P::Gap,
                    P::TimeHeading, P::Age};
        case DiaryTab::Done:
            if (portrait) return {P::DateLine, P::Gap, P::Text};
            break;
        case DiaryTab::Chronicle:
            return {has_text ? P::Text : P::Title};
        default:
            break;
    }
    return {P::Title, P::Gap, P::DateLine, P::Gap, P::Text};
}

std::vector<DiaryLine> diary_lines_of(const rules::journal::Row& row, DiaryTab tab,
                                      std::span<const DiaryPart> parts, float wrap, float text_size,
                                      float title_size, bool plain) {
    std::vector<DiaryLine> out;
    for (const DiaryPart part : parts) {
        switch (part) {
            case DiaryPart::Title:
                add_wrapped(out, row.title, wrap, title_size, TITLE_FACE, TITLE_WHITE, false);
                break;
            case DiaryPart::Gap:
                // An empty line still takes a row: draw_reader skips its drawing but places later
                // lines by index, which leaves the blank.
                out.push_back(DiaryLine{std::string(), BODY_TEXT, text_size, TEXT_FACE, false});
                break;
            case DiaryPart::DescriptionHeading:
                add_wrapped(out, hero_heading("QuestFullDescript", "Description:"), wrap, text_size,
                            HEADING_FACE, HEADING, false);
                break;
            case DiaryPart::TimeHeading:
                add_wrapped(out, hero_heading("QuestGetTime", "Time since the quest was received:"),
                            wrap, text_size, HEADING_FACE, HEADING, false);
                break;
            case DiaryPart::Text: {
                std::string_view rest = row.text;
                // Splits at '\n', trims and drops blank paragraphs: "A\n\n B" gives "______A" and
                // "______B" with no empty row between. A row without text adds no lines.
                while (true) {
                    const std::size_t cut = rest.find('\n');
                    const std::string_view paragraph = trimmed(rest.substr(0, cut));
                    if (!paragraph.empty()) {
                        const std::string text =
                            plain ? std::string(paragraph) : "______" + std::string(paragraph);
                        add_wrapped(out, text, wrap, text_size, TEXT_FACE, BODY_TEXT, true);
                    }
                    // Must leave before the remove_prefix: npos + 1 wraps to 0, so nothing would
                    // be removed and the last paragraph would be added again without end.
                    if (cut == std::string_view::npos) break;
                    rest.remove_prefix(cut + 1);
                }
                break;
            }
            case DiaryPart::Age: {
                const std::string age = row.elapsed ? rules::clock::duration_label(*row.elapsed)
                                                    : std::string(i18n::tr("unknown"));
                add_wrapped(out, age, wrap, text_size, TEXT_FACE, BODY_TEXT, false);
                break;
            }
            case DiaryPart::DateLine: {
                std::string date = row.time ? rules::clock::Clock{*row.time}.label()
                                            : std::string(i18n::tr("Date unknown"));
                // The prefix goes before either form of the date: a finished quest without a time
                // reads "Quest completed: Date unknown" in English.
                if (tab == DiaryTab::Done)
                    date = std::string(i18n::tr("Quest completed")) + ": " + date;
                add_wrapped(out, date, wrap, text_size, HEADING_FACE, HEADING, false);
                break;
            }
        }
    }
    return out;
}

void draw_reader(std::span<const DiaryLine> lines, std::size_t first, std::size_t count,
                 gfx::Rect box, float scale, float row_height) {
    for (std::size_t i = 0; i < count; ++i) {
        if (first >= lines.size() || i >= lines.size() - first) break;
        const DiaryLine& line = lines[first + i];
        if (line.text.empty()) continue;
        const float x = box.x + 8 * scale;
        // Rows keep a fixed pitch whatever their text size. With box.y 100, scale 1, row height 20
        // and size 16, row 2 has its baseline at 100 + 6 + 40 + 13.6 = 159.6. The box's height
        // isn't consulted, so `count` has to fit it.
        const float baseline =
            box.y + 6 * scale + static_cast<float>(i) * row_height + 0.85f * line.size;
        if (line.markup) {
            const widgets::MarkupRow row{line.text, true, true, false};
            widgets::draw_markup_row_shadowed(line.face, row, x, baseline, box.w - 16 * scale,
                                              line.size, line.colour);
        } else {
            face_run(line.face,
                     [&] { chrome::shadow_text(line.text, x, baseline, line.size, line.colour); });
        }
    }
}

std::string entry_title() {
    return hero_heading("QuestDescript", "Diary entry");
}

// --- lists --------------------------------------------------------------------

std::vector<rules::journal::Row> rows_of(const rules::game::Game& game, DiaryTab tab) {
    if (tab == DiaryTab::Chronicle) return rules::chronicle_text::rows(game);
    // The cast takes the tab's number for the entry kind's, so DiaryTab and EntryKind must agree
    // on the values of the four journal tabs.
    std::vector<rules::journal::Row> rows =
        rules::journal::journal_rows(game, static_cast<rules::journal::EntryKind>(tab));
    // Reversed here, before anything indexes the rows: page.selected and the story entries'
    // indices refer to this order, so reordering later would show a different quest than the one
    // chosen.
    if (tab == DiaryTab::Quests) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<story::DiaryEntry> entries_of(std::span<const rules::journal::Row> rows) {
    std::vector<story::DiaryEntry> out;
    out.reserve(rows.size());
    for (const rules::journal::Row& row : rows)
        out.push_back(story::DiaryEntry{row.chapter, row.time, row.title});
    return out;
}

std::vector<story::JournalLine> list_lines(const rules::game::Game& game, DiaryTab tab,
                                           std::span<const rules::journal::Row> rows) {
    const std::vector<story::DiaryEntry> entries = entries_of(rows);
    return tab == DiaryTab::Chronicle ? story::chronicle_lines(entries, game)
                                      : story::journal_lines(entries);
}

std::string chapter_text(const rules::game::Game& game, DiaryTab tab, std::int32_t chapter) {
    // Clamped before the unsigned cast, as -1 would otherwise become chapter 4294967295.
    if (tab != DiaryTab::Chronicle)
        return game.journal.chapter_heading(static_cast<std::uint32_t>(std::max(chapter, 0)));
    const auto& chapters = game.chronicle.chapters;
    // The sign is tested first because a negative number cast to size_t is huge. An index past the
    // end or a chapter without a title falls back to the numbered heading.
    if (chapter >= 0 && static_cast<std::size_t>(chapter) < chapters.size() &&
        !chapters[static_cast<std::size_t>(chapter)].title.empty())
        return chapters[static_cast<std::size_t>(chapter)].title;
    // Chapters are indexed from 0 and shown from 1, so chapter 0 reads "Chapter 1" in English.
    // Widening to 64 bits before the + 1 keeps the largest int32 from overflowing.
    return i18n::fill(i18n::tr("Chapter {n}"), {{"n", static_cast<std::int64_t>(chapter) + 1}});
}

std::string day_text(std::uint64_t day) {
    return i18n::fill(i18n::tr("Day {day}"), {{"day", day}});
}

std::string empty_message(DiaryTab tab) {
    switch (tab) {
        case DiaryTab::Quests:
            return std::string(i18n::tr("No quests under way."));
        case DiaryTab::Done:
            return std::string(i18n::tr("No quest completed yet."));
        case DiaryTab::Rumours:
            return std::string(i18n::tr("No rumours heard yet."));
        case DiaryTab::Messages:
            return std::string(i18n::tr("No messages yet."));
        case DiaryTab::Chronicle:
            break;
    }
    return std::string(i18n::tr("Nothing written down yet."));
}

void draw_empty_message(DiaryTab tab, gfx::Rect area, float size) {
    centred(empty_message(tab), area.x + area.w / 2, area.y + area.h / 2, 0.9f * size, TEXT_FACE,
            EMPTY);
}

void draw_empty_block(DiaryTab tab, gfx::Rect area, float width, float size) {
    face_run(TEXT_FACE, [&] {
        // chronicle_list passes the box width less margins, which is negative for a very narrow
        // box; such a width is wrapped as zero.
        const std::vector<std::string> lines =
            widgets::wrap_cached(empty_message(tab), std::max(width, 0.0f), size);
        const float n = static_cast<float>(lines.size());
        const float middle = area.y + area.h / 2;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const float w = widgets::measure(lines[j], size).width;
            // Lines are 1.3 sizes apart, and the first baseline lies half the block's height above
            // the middle. Two lines of size 20 around 200 get baselines 200 - 26 = 174 and 200.
            chrome::shadow_text(lines[j], area.x + area.w / 2 - w / 2,
                                middle - 0.65f * n * size + static_cast<float>(j) * 1.3f * size,
                                size, EMPTY);
        }
    });
}

std::size_t last_first_line(std::span<const story::Visual> visuals, float lines) {
    // Walks back from the end, adding heights. For heights 1, 1, 1.15, 0.5, 1, 1.15 and 3 lines,
    // the sums are 1.15, 2.15, 2.65 and 3.8, so the result is 3. An empty list gives 0; if even
    // the last item is too tall, the result is the item count.
    std::size_t first = visuals.size();
    float sum = 0.0f;
    while (first > 0) {
        sum += height_of(visuals[first - 1]);
        // The 0.001 absorbs float rounding, so a list that fills the box exactly isn't treated as
        // too long.
        if (sum > lines + 0.001f) break;
        --first;
    }
    return first;
}

void chronicle_list(const rules::game::Game& game, screens::Hero& page,
                    std::span<const rules::journal::Row> rows, const ListBox& box) {
    const float s = box.s;
    const float lh = box.line_height;
    const gfx::Rect r = box.text;
    const float width = r.w - 12 * s;
    // The visible height in lines, after 4 units of padding above and below: 308 high at s = 1
    // with lines of 20 gives 15. It may be fractional, and is 0 without a positive line height.
    const float V = lh > 0 ? (r.h - 8 * s) / lh : 0.0f;
    const DiaryTab tab = page.tab;
    // Wrapping, counting and drawing share this call so that rows are drawn with the same font
    // metrics they were wrapped with.
    ka_font::legacy_metrics_if(box.touch, [&] {
        const std::vector<story::DiaryEntry> entries = entries_of(rows);
        const std::vector<story::JournalLine> lines = tab == DiaryTab::Chronicle
                                                          ? story::chronicle_lines(entries, game)
                                                          : story::journal_lines(entries);
        // Wrapped in the face the rows are later drawn in. The scroll position counts these
        // visuals, gaps and headings included, whereas touch_list counts unwrapped journal lines
        // in the same field.
        const std::vector<story::Visual> visuals = face_run(
            LIST_FACE, [&] { return story::chronicle_visual(lines, entries, width, box.size); });
        const std::uint64_t last = last_first_line(visuals, V);
        // Clamped before input is read, since the rows, the box or the text size may have changed
        // since the last frame.
        page.list_scroll = std::min(page.list_scroll, last);

        if (!widgets::BLOCKED.slot()) {
            if (widgets::mouse_in(r)) {
                // One item per frame however far the wheel turned. The wheel needs the mouse over
                // the text, the keys don't; both together can move two items.
                const float w = widgets::wheel();
                if (w < 0 && page.list_scroll < last)
                    ++page.list_scroll;
                else if (w > 0 && page.list_scroll > 0)
                    --page.list_scroll;
            }
            if (input::is_key_pressed(widgets::keys::DOWN) && page.list_scroll < last)
                ++page.list_scroll;
            if (input::is_key_pressed(widgets::keys::UP) && page.list_scroll > 0)
                --page.list_scroll;
        }

        // The lines that fit from the first one.
        const auto fitting = [&] {
            // Counted after the input above, because items differ in height and the number that
            // fits changes with the position. At least 1 is reported, even for an empty list.
            std::uint64_t n = 0;
            float sum = 0.0f;
            for (std::size_t i = page.list_scroll; i < visuals.size(); ++i) {
                sum += height_of(visuals[i]);
                if (sum > V + 0.001f) break;
                ++n;
            }
            return std::max<std::uint64_t>(n, 1);
        };
        widgets::scrollbar_always(box.track, page.list_scroll, fitting(), visuals.size());
        // Clamped once more after the scrollbar, so that drawing starts no later than `last`
        // whatever position it left.
        page.list_scroll = std::min(page.list_scroll, last);
        chrome::text_box_sides(box.frame);
        chrome::silver_frame(box.frame, std::max(chrome::k(), 1.0f));

        const float top = r.y + 4 * s;
        // Equals r.y + r.h - 4 * s when the line height is positive, plus a hair for rounding. An
        // item that would cross it ends the loop undrawn.
        const float bottom = top + V * lh + 0.001f;
        const float centre = r.x + r.w / 2;
        float y = top;
        for (std::size_t i = page.list_scroll; i < visuals.size(); ++i) {
            const story::Visual& v = visuals[i];
            const float h = height_of(v) * lh;
            if (y + h > bottom) break;
            const float baseline = y + 0.78f * lh;
            if (const auto* c = std::get_if<story::Chapter>(&v)) {
                face_run(HEADING_FACE, [&] {
                    const std::string text =
                        widgets::ellipsize(chapter_text(game, tab, c->chapter), width, box.size);
                    centred(text, centre, baseline, box.size, HEADING_FACE, HEADING);
                });
            } else if (const auto* d = std::get_if<story::Day>(&v)) {
                face_run(HEADING_FACE, [&] {
                    const std::string text = widgets::ellipsize(day_text(d->day), width, box.size);
                    centred(text, centre, baseline, box.size, HEADING_FACE, DAY_TEXT);
                });
            } else if (const auto* line = std::get_if<story::Line>(&v)) {
                centred(line->text, centre, baseline, box.size, LIST_FACE, ENTRY_TEXT);
            }
            // Gaps match none of the branches and merely move y on by half a line.
            y += h;
        }
        if (rows.empty()) draw_empty_block(tab, r, width, box.size);
    });
}

void touch_list(const rules::game::Game& game, screens::Hero& page,
                std::span<const story::JournalLine> lines,
                std::span<const rules::journal::Row> rows, const TouchList& list) {
    const float s = list.k;
    const float rh = list.row_height;
    const float size = list.size;
    if (rows.empty()) {
        draw_empty_block(page.tab, list.rect, list.width, size);
        return;
    }
    // Blocked input turns off hovering, and with it clicking, while the selected row stays
    // highlighted.
    const bool input = !widgets::BLOCKED.slot();
    for (std::size_t i = 0; i < list.visible; ++i) {
        // Saturating, so a huge scroll position ends in the check below instead of wrapping round
        // to the first lines.
        const std::uint64_t j = base::saturating_add<std::uint64_t>(page.list_scroll, i);
        if (j >= lines.size()) break;
        const float y = list.rect.y + 4 * s + static_cast<float>(i) * rh;
        const story::JournalLine& line = lines[static_cast<std::size_t>(j)];
        if (const auto* e = std::get_if<story::Entry>(&line)) {
            if (e->index >= rows.size()) break;
            const gfx::Rect row{list.rect.x + 2 * s, y, list.rect.w - 4 * s, rh};
            const bool hovered = input && widgets::mouse_in(row);
            if (e->index == page.selected)
                paint::fill(row, SELECTED_ROW);
            else if (hovered)
                paint::fill(row, HOVERED_ROW);
            face_run(LIST_FACE, [&] {
                // The title's lines are centred in the row as a block with a pitch of 1.15 sizes.
                // For a row 50 high, size 16 and two lines, the block starts (50 - 36.8) / 2 = 6.6
                // down, so the baselines are at 21 and 39.4.
                const std::vector<std::string> title =
                    two_lines(rows[e->index].title, list.width, size);
                const float n = static_cast<float>(title.size());
                for (std::size_t t = 0; t < title.size(); ++t)
                    centred(title[t], list.centre,
                            y + (rh - n * 1.15f * size) / 2 + static_cast<float>(t) * 1.15f * size +
                                0.9f * size,
                            size, LIST_FACE, ENTRY_TEXT);
            });
            // A click on the row already selected is ignored, which keeps the reader's place; a
            // new choice returns it to the first line. The highlight was painted above, so it
            // moves on the next frame.
            if (hovered && widgets::clicked() && e->index != page.selected) {
                page.selected = e->index;
                page.entry_scroll = 0;
            }
        } else {
            // What isn't an Entry is taken as a Chapter or a Day; another kind of line would make
            // std::get throw.
            const bool chapter = std::holds_alternative<story::Chapter>(line);
            const std::string text =
                chapter ? chapter_text(game, page.tab, std::get<story::Chapter>(line).chapter)
                        : day_text(std::get<story::Day>(line).day);
            face_run(HEADING_FACE, [&] {
                centred(widgets::ellipsize(text, list.width, size), list.centre, y + 0.7f * rh,
                        size, HEADING_FACE, chapter ? HEADING : DAY_TEXT);
            });
        }
    }
}

void reader_heading(std::string_view title, gfx::Rect band, float s, float size) {
    face_run(LIST_FACE, [&] {
        centred(widgets::ellipsize(title, band.w, size), band.x + band.w / 2,
                band.y + band.h - 4 * s, size, LIST_FACE, READER_TITLE);
    });
}

void tab_label(std::string_view text, float centre_x, float y, float size, gfx::Color colour) {
    const float w = widgets::measure(text, size).width;
    const float left = centre_x - w / 2;
    // When draw_shadow returns false, a black copy one pixel down and right serves as the shadow
    // at 0.75 of the text's alpha: 0.375 for a text at 0.5. It goes first so the label covers it.
    if (!ka_font::draw_shadow(text, left, y, size, colour.a))
        widgets::text_exact(text, left + 1, y + 1, size, gfx::Color{0, 0, 0, 0.75f * colour.a});
    widgets::text_exact(text, left, y, size, colour);
}

}  // namespace ui::items_view
