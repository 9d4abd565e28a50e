// The hero window's diary: a journal row's entry parts and reader lines, the
// tab lists with their headings and empty-tab messages, the diary pane of the
// desktop window and the full-window diary page of touch screens with its
// rectangles. Rows and lines are rebuilt from the game every frame; the only
// state is the hero screen's page. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/events/journal.h"
#include "ui/core/screen.h"
#include "ui/dialogs/story.h"
#include "ui/windows/hero/hero_window.h"

namespace rules::game {
struct Game;
}

namespace ui::items_view {

using screens::DiaryTab;

// --- entry text ---------------------------------------------------------------

// The parts an entry's text is made of, as stored in a part list.
enum class DiaryPart : std::uint8_t {
    Title = 0,
    Gap = 1,
    DescriptionHeading = 2,
    Text = 3,
    TimeHeading = 4,
    Age = 5,
    DateLine = 6,
};

// The parts of a row's entry on the tab; `portrait` only in the touch page's
// portrait layout, `has_text` for the Chronicle's choice.
std::vector<DiaryPart> parts_of(DiaryTab tab, bool portrait, bool has_text);

// One reader line: its text in a face, colour and size; `markup` lines are
// drawn as the older game's marked-up rows (an underscore shows as a space).
struct DiaryLine {
    std::string text;
    gfx::Color colour;
    float size = 0.0f;
    std::uint8_t face = 0;
    bool markup = false;
    bool operator==(const DiaryLine&) const = default;
};

// The row's lines for `parts`, wrapped to `wrap` pixels; paragraphs of the
// text get a six-underscore indent unless `plain`.
std::vector<DiaryLine> diary_lines_of(const rules::journal::Row& row, DiaryTab tab,
                                      std::span<const DiaryPart> parts, float wrap, float text_size,
                                      float title_size, bool plain);

// Draws `count` lines from `first` inside `box` (stopping at the end).
void draw_reader(std::span<const DiaryLine> lines, std::size_t first, std::size_t count,
                 gfx::Rect box, float scale, float row_height);

// The reader's title: the older game's "QuestDescript" in Russian, else
// "Diary entry".
std::string entry_title();

// --- lists --------------------------------------------------------------------

// The tab's rows: the journal rows of its kind (Quests last first) or the
// chronicle's rows.
std::vector<rules::journal::Row> rows_of(const rules::game::Game& game, DiaryTab tab);
// The rows as the story lists take them.
std::vector<story::DiaryEntry> entries_of(std::span<const rules::journal::Row> rows);

// The list lines of the tab's rows.
std::vector<story::JournalLine> list_lines(const rules::game::Game& game, DiaryTab tab,
                                           std::span<const rules::journal::Row> rows);

// A chapter heading's text on the tab; a day heading's text.
std::string chapter_text(const rules::game::Game& game, DiaryTab tab, std::int32_t chapter);
std::string day_text(std::uint64_t day);

// The tab's message while it has no rows.
std::string empty_message(DiaryTab tab);
// The message at 0.9 × `size`, centred in `area` on its middle line.
void draw_empty_message(DiaryTab tab, gfx::Rect area, float size);
// The message wrapped to `width` as a block centred in `area`.
void draw_empty_block(DiaryTab tab, gfx::Rect area, float width, float size);

// The smallest first line from which the rest of `visuals` fits into
// `lines` lines (title lines 1.15, spacers 0.5, others 1).
std::size_t last_first_line(std::span<const story::Visual> visuals, float lines);

// Where and how a list is drawn: its text and framed rectangles, scrollbar
// track, line height, text size, scale, and whether it is the touch page's.
struct ListBox {
    gfx::Rect text;
    gfx::Rect frame;
    gfx::Rect track;
    float line_height = 0.0f;
    float size = 0.0f;
    float s = 1.0f;
    bool touch = false;
};

// The Chronicle tab's list (any other tab's journal lines laid out alike):
// scrolled by the wheel and the Up and Down keys, `list_scroll` kept in range.
void chronicle_list(const rules::game::Game& game, screens::Hero& page,
                    std::span<const rules::journal::Row> rows, const ListBox& box);

// The touch page's list lines from `list_scroll`: entry rows highlighted and
// chosen by a click, headings ellipsized to `width`.
struct TouchList {
    gfx::Rect rect;    // the text rectangle
    float centre = 0;  // its centre line
    float width = 0;   // the headings' width
    float k = 1;
    float row_height = 0;
    float size = 0;
    std::size_t visible = 1;
};
void touch_list(const rules::game::Game& game, screens::Hero& page,
                std::span<const story::JournalLine> lines,
                std::span<const rules::journal::Row> rows, const TouchList& list);

// The touch page's reader title, ellipsized and centred in `band`.
void reader_heading(std::string_view title, gfx::Rect band, float s, float size);

// --- touch page rectangles ----------------------------------------------------

struct PhoneDiaryAreas {
    std::array<gfx::Rect, 5> tabs{};
    gfx::Rect list;
    gfx::Rect list_bar;  // the list's scrollbar track
    gfx::Rect heading;   // the reader's title band
    gfx::Rect reader;
    gfx::Rect reader_bar;
    gfx::Rect main;                   // "Close"
    std::optional<gfx::Rect> second;  // "Watch the record"
    bool operator==(const PhoneDiaryAreas&) const = default;
};

// The page's rectangles in `page` at scale `s` and text scale `t`.
PhoneDiaryAreas phone_diary_areas(gfx::Rect page, float s, float t, bool portrait, bool second,
                                  bool no_reader);

// --- page rules ---------------------------------------------------------------

// The tab the Left and Right keys choose from `tab`, wrapping; none without
// them, or while input is blocked or swallowed.
std::optional<DiaryTab> key_tab(DiaryTab tab);
// Changes to `chosen` when it differs: the click cue and the resets.
void change_tab(screens::Hero& page, DiaryTab chosen);
// `selected` past `rows` rows: the last row on the Chronicle, else 0.
void clamp_selected(screens::Hero& page, std::size_t rows);
// Up and Down on the journal tabs; whether either was pressed.
bool selection_keys(screens::Hero& page, std::size_t rows);
// One line a frame on the wheel over `area` within `lines` lines of which
// `visible` show.
void wheel_line(gfx::Rect area, std::uint64_t& scroll, std::size_t visible, std::size_t lines);

// Draws a tab's label centred on `centre_x` at baseline `y` in the current
// face, with its drop shadow.
void tab_label(std::string_view text, float centre_x, float y, float size, gfx::Color colour);

// --- the pane and the page ----------------------------------------------------

// The hero window's own steps the touch page runs inside its scale: the
// carried item drawn above everything, and the closing rules with the close
// button's click (the world map with the notice cleared, the backdrop's
// screen, or none).
struct PageSteps {
    std::function<void()> carried;
    std::function<std::optional<Screen>(bool close_clicked, std::optional<Screen> backdrop)> finish;
};

// Where the desktop pane lies: the right-hand columns' origin (x′, y′), the
// UI scale k, the pane unit s and the list's text scale t.
struct PanePlace {
    gfx::Vec2 origin;
    float k = 1;
    float s = 1;
    float t = 1;
};

// The desktop window's diary pane; the summary screen when "Summary" was
// clicked.
std::optional<Screen> diary_pane(const rules::game::Game& game, screens::Hero& page, HeroSide& side,
                                 const PanePlace& place);

// The touch screen's diary page for one frame; the screen to switch to.
std::optional<Screen> diary_page(const rules::game::Game& game, screens::Hero& page, HeroSide& side,
                                 const PageSteps& steps);

}  // namespace ui::items_view
