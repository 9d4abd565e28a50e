// The scenario list panel in scripted offscreen frames over a hand-built
// shown list: picks and starts, a campaign's chapter lines, the favourite
// star, the base-game fold, input outside the panel, and the word wrap.
#include "ui/games/new_game/panel.h"

#include "new_game_fixture.h"
#include "runtime/i18n.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/new_game/card.h"
#include "ui/games/new_game/window.h"
#include "ui/kit/paint.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace {
namespace new_game_panel_tests {

using namespace new_game_test;

// A single map, a three-chapter campaign, a second map, then a base-game map.
std::vector<ui::ScenarioEntry> list_entries() {
    // Tests and groups refer to these by position: 0 is the Valley, 1 to 3 the campaign, 4 the
    // Hills, 5 the base-game map. Inserting an entry shifts every expected index.
    return {entry("Valley.KAm", "The Valley"),
            entry("road1.KAm", "The Long Road", "The Long Road", 32, 32),
            entry("road2.KAm", "The Ford"),
            entry("road3.KAm", "The Keep"),
            entry("Hills.KAm", "The Hills of the North"),
            entry("Base1.KAm", "Old Keep")};
}

// Each test scripts frames through draw(), which leaves the panel's place in `panel` and its
// result in `last`. The pointer helpers read `panel`, and their arguments are worked out before
// the frame runs, so a test must draw one plain frame before it aims at anything.
class ListPanel : public NewGameScreen {
  protected:
    const ng::Marks& marks() {
        // Loaded on first use and then kept, so settings a test wants to see here must be saved
        // before its first frame.
        auto& m = ng::MARKS.slot();
        if (!m) m = ng::load_marks();
        return *m;
    }
    // The shown list: the main rows, then the base row when unfolded.
    std::vector<ng::Row> shown() {
        // A group is its chapters' entry indexes and the entry that a start gives. The campaign is
        // one row, so rows 0, 1 and 2 start entries 0, 1 and 4, and the unfolded base row is row
        // 3, entry 5.
        std::vector<ng::Group> groups = {{{}, 0}, {{1, 2, 3}, 1}, {{}, 4}};
        if (ng::BASE_OPEN.slot()) groups.push_back({{}, 5});
        return ng::filtered(entries, groups, marks(), std::nullopt, 0, 0);
    }
    ng::PanelOut draw() {
        const ng::Win win = ng::Win::open("Scenario for a new game", true, false);
        // A local copy that lives through the whole frame; a click on the fold changes what the
        // next frame shows, not this list.
        const auto rows = rows_override ? *rows_override : shown();
        ng::PanelIn in;
        in.shown = rows;
        // The three main groups of shown() come first and any row after them belongs to the base
        // section. An override counts as main rows only, without a base header.
        in.main_rows = rows_override ? rows.size() : 3;
        in.has_base = !rows_override;
        in.entries = entries;
        in.marks = &marks();
        in.rect = ng::panel_rect({win.rect.x, win.rect.y}, win.k, win.buttons_y);
        panel = in.rect;
        last = ng::list_panel(in);
        // An empty list has no card, and size() - 1 would wrap around to a huge index. The pick is
        // clamped for the same kind of reason: it may lie past the end of a shorter list.
        if (!rows.empty()) {
            const std::size_t p = std::min(ng::PICKED.slot(), rows.size() - 1);
            ng::scenario_card(entries, rows[p].first, p, {win.rect.x, win.rect.y}, win.k,
                              win.buttons_y);
        }
        ng::BarIn bar;
        bar.window = win.rect;
        bar.buttons_y = win.buttons_y;
        bar.marks = &marks();
        bar.lang = marks().lang.value_or(2);
        bar.show = marks().show;
        bar.order = marks().order;
        ng::choice_bar(bar, bar_port);
        return last;
    }
    // Rows of 30 units and chapter lines of 18 from 7 units below the top.
    float left() const { return panel.x + 4.0f; }
    // `i` counts lines on screen, not picks: 3 is the base header and 4 the unfolded base row,
    // whose pick is 3. The campaign's line takes 88 units, 30 for the row, 3 x 18 for its chapters
    // and 4 more, so 37 is followed by 125. The offsets are not multiplied by the window's scale,
    // so they hold at a scale of 1.
    float row_top(std::size_t i) const {
        const float tops[] = {7, 37, 125, 155, 185};
        return panel.y + tops[i] - ng::SCROLL.slot();
    }
    gfx::Vec2 on_row(std::size_t i) const { return {left() + 100.0f, row_top(i) + 14.0f}; }
    // Chapters count from 0. With no scroll, chapter 1 is aimed at 37 + 30 + 18 + 9 = 94 units
    // below the panel's top, the middle of its line.
    gfx::Vec2 on_chapter(std::size_t n) const {
        return {left() + 80.0f, row_top(1) + 30.0f + 18.0f * static_cast<float>(n) + 9.0f};
    }
    // 257 units right of left(), well clear of the 100 that on_row uses, so the two never hit the
    // same target.
    gfx::Vec2 on_star(std::size_t i) const {
        return {left() + 270.0f - 22.0f + 9.0f, row_top(i) + 14.0f};
    }
    // Reads the settings back from the save folder and not from the loaded marks, so it shows what
    // was really stored.
    std::vector<std::string> stored_favourites() const {
        return ui::language::Settings::load().favourite_scenarios;
    }

    std::vector<ui::ScenarioEntry> entries = list_entries();
    std::optional<std::vector<ng::Row>> rows_override;
    gfx::Rect panel;
    // Replaced on each draw(), so a start must be checked right after the frame that presses.
    ng::PanelOut last;
};

TEST_F(ListPanel, OneClickPicksASecondStarts) {
    const auto d = [&] { draw(); };
    frame(d);
    frame(d, on_row(2), Click::Press);
    EXPECT_EQ(ng::PICKED.slot(), 2u);
    EXPECT_FALSE(last.start);
    frame(d, on_row(2), Click::Release);
    // Frames later, without any time limit.
    for (int i = 0; i < 5; ++i) frame(d);
    // The start comes with the press itself, before any release, and only because this row is
    // already picked.
    frame(d, on_row(2), Click::Press);
    ASSERT_TRUE(last.start);
    // A start names an entry, not a row: row 2 is the group of entry 4.
    EXPECT_EQ(*last.start, 4u);
}

TEST_F(ListPanel, ChaptersPickInTurnAndStartTheCampaignsHead) {
    const auto d = [&] { draw(); };
    frame(d);
    // The chapter is the campaign's second, entry 2; its row becomes the pick and the chapter goes
    // into PICKED_MAP.
    frame(d, on_chapter(1), Click::Press);
    EXPECT_EQ(ng::PICKED.slot(), 1u);
    EXPECT_EQ(ng::PICKED_MAP.slot(), 2u);
    EXPECT_FALSE(last.start);
    frame(d, on_chapter(1), Click::Release);
    // Another chapter of the same row moves the pick and does not count as the second click.
    frame(d, on_chapter(2), Click::Press);
    EXPECT_EQ(ng::PICKED_MAP.slot(), 3u);
    EXPECT_FALSE(last.start);
    frame(d, on_chapter(2), Click::Release);
    frame(d, on_chapter(2), Click::Press);
    ASSERT_TRUE(last.start);
    // The last chapter is picked, yet the start gives entry 1, the group's head.
    EXPECT_EQ(*last.start, 1u);
    // A click on the row line itself while a chapter is picked only picks.
    frame(d, on_row(1), Click::Release);
    // The row is already picked here, but the picked chapter stands in between: this press clears
    // the chapter and starts nothing.
    frame(d, on_row(1), Click::Press);
    EXPECT_FALSE(last.start);
    EXPECT_FALSE(ng::PICKED_MAP.slot());
}

TEST_F(ListPanel, TheStarTogglesAndPersistsWithoutPicking) {
    const auto d = [&] { draw(); };
    // The pick is placed away from row 0, so a star click that also picked its row would show.
    ng::PICKED.slot() = 2;
    frame(d);
    click(d, on_star(0));
    EXPECT_EQ(stored_favourites(), std::vector<std::string>{"Valley.KAm"});
    EXPECT_EQ(ng::PICKED.slot(), 2u);
    EXPECT_FALSE(last.start);
    click(d, on_star(0));
    EXPECT_TRUE(stored_favourites().empty());
    EXPECT_EQ(ng::PICKED.slot(), 2u);
}

TEST_F(ListPanel, AFavouriteStoredInAnotherCaseClears) {
    ui::language::Settings s;
    // The Valley is stored twice, neither time in the spelling of its entry. Saved before the
    // first frame, since the marks load only once.
    s.favourite_scenarios = {"VALLEY.KAM", "Hills.KAm", "valley.kam"};
    ui::language::Settings::save(s);
    const auto d = [&] { draw(); };
    frame(d);
    ASSERT_TRUE(shown()[0].second.favourite);
    click(d, on_star(0));
    // One click removes both spellings and leaves the other favourite alone.
    EXPECT_EQ(stored_favourites(), std::vector<std::string>{"Hills.KAm"});
    EXPECT_FALSE(shown()[0].second.favourite);
}

TEST_F(ListPanel, FoldingTheBaseSectionUnderAPickedBaseRowPicksRowZero) {
    const auto d = [&] { draw(); };
    frame(d);
    frame(d, on_row(3), Click::Press);  // the header
    EXPECT_TRUE(ng::BASE_OPEN.slot());
    frame(d, on_row(3), Click::Release);
    frame(d, on_row(4), Click::Press);  // the base row
    // The base row is the fifth line on screen but pick 3, as the header is not a row.
    EXPECT_EQ(ng::PICKED.slot(), 3u);
    frame(d, on_row(4), Click::Release);
    frame(d, on_row(3), Click::Press);
    EXPECT_FALSE(ng::BASE_OPEN.slot());
    // Pick 3 no longer exists once the section is folded, so the pick falls back to the first row.
    EXPECT_EQ(ng::PICKED.slot(), 0u);
    EXPECT_FALSE(ng::PICKED_MAP.slot());
    // Folding under a main row keeps it.
    frame(d, on_row(3), Click::Release);
    // Unfolds the section again, so that the last press folds it with main row 2 picked.
    frame(d, on_row(3), Click::Press);
    frame(d, on_row(3), Click::Release);
    frame(d, on_row(2), Click::Press);
    frame(d, on_row(2), Click::Release);
    frame(d, on_row(3), Click::Press);
    EXPECT_EQ(ng::PICKED.slot(), 2u);
}

TEST_F(ListPanel, NothingReactsOutsideThePanelAndTheWheelMovesThirty) {
    std::vector<ng::Row> many;
    // Single maps without chapters, so each row is 30 units high and the content's height is easy
    // to work out; entries 0 and 4 take turns.
    for (std::size_t i = 0; i < 30; ++i) many.push_back({{{}, i % 2 == 0 ? 0u : 4u}, {}});
    for (auto& r : many) r.second = ng::facts_of(entries, r.first, marks(), std::nullopt);
    rows_override = many;
    const auto d = [&] { draw(); };
    frame(d);
    ng::SCROLL.slot() = 60;
    // Level with the rows but to the right of the panel. With the scroll at 60 this height is 40 -
    // 7 + 60 = 93 units into the rows, which is row 3, so a press that ignored the panel's sides
    // would move the pick off 0.
    const gfx::Vec2 outside{panel.x + panel.w + 40.0f, panel.y + 40.0f};
    frame(d, outside, Click::None, 1.0f);
    EXPECT_EQ(ng::SCROLL.slot(), 60.0f);
    frame(d, outside, Click::Press);
    EXPECT_EQ(ng::PICKED.slot(), 0u);
    const gfx::Vec2 in{panel.x + 40.0f, panel.y + 40.0f};
    // Only the wheel's direction counts: 3.0 goes up by one step of 30, from 60 to 30, and -0.2
    // comes back down by a full step.
    frame(d, in, Click::None, 3.0f);
    EXPECT_EQ(ng::SCROLL.slot(), 30.0f);
    frame(d, in, Click::None, -0.2f);
    EXPECT_EQ(ng::SCROLL.slot(), 60.0f);
    // A staged scroll to the end lands on the limit: 30 rows and 12 units less the panel.
    ng::SCROLL.slot() = std::numeric_limits<float>::max();
    frame(d);
    // The limit is 912 units of content less the panel's height; drawing brings the staged value
    // down to it.
    EXPECT_EQ(ng::SCROLL.slot(), 30.0f * 30.0f + 12.0f - panel.h);
}

TEST_F(ListPanel, WrapLines) {
    const ui::widgets::TextSeam texts{
        [](std::string_view text, float size) {
            return ui::widgets::TextSize{float(text.size()) * size * 0.5f, size, size * 0.8f};
        },
        [](std::string_view, float, float, float, gfx::Color) {}};
    ui::widgets::SEAM.slot() = &texts;
    struct Case {
        std::string_view text;
        float width;
        std::vector<std::string> lines;
    };
    // At size 10 a byte is 5 pixels wide.
    const Case cases[] = {
        {"", 100, {}},
        {" \t\n ", 100, {}},
        {"base game", 40, {"base", "game"}},
        {"base game", 45, {"base game"}},
        {"enormously", 20, {"enormously"}},
        {"a\u00a0 b  enormously c", 20, {"a b", "enormously", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ng::wrap_lines(c.text, c.width, 10), c.lines) << c.text;
    // The slot points at a local, so it must be cleared before the test returns; the checks above
    // are EXPECTs, which never leave early.
    ui::widgets::SEAM.slot() = nullptr;
}

// The empty list's message stands whole in the panel in either language.
TEST_F(ListPanel, TheEmptyListsMessageIsShownWhole) {
    ui::text_probe::detail::FORCE_ON.slot() = true;
    rows_override = std::vector<ng::Row>{};
    for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
        i18n::set_lang(lang);
        // Cleared for each language, so a text logged in the first pass cannot satisfy the second.
        ui::text_probe::LOG.slot().clear();
        frame([&] { draw(); });
        const std::string_view message = i18n::tr("No scenario fits this choice.");
        bool whole = false;
        // The message must be logged as one single text; one broken into lines would not match.
        for (const auto& d : ui::text_probe::LOG.slot()) whole = whole || d.text == message;
        EXPECT_TRUE(whole) << message;
    }
    // Language and probe are process-wide and the fixture's TearDown does not name them, so they
    // are put back here.
    i18n::set_lang(i18n::Lang::En);
    ui::text_probe::LOG.slot().clear();
    ui::text_probe::detail::FORCE_ON.slot() = false;
}

TEST_F(ListPanel, ReviewedPictures) {
    fixture_art();
    ui::language::Settings s;
    s.completed_by_mod = {{"none", {"road1.KAm", "road3.KAm", "Valley.KAm"}}};
    ui::language::Settings::save(s);
    rules::marks::Records records;
    rules::marks::RunMark fixes;
    fixes.level = rules::marks::Level::Fixes;
    records.record_victory("road1.KAm", fixes, "2026-01-01");
    rules::marks::RunMark yellow;
    yellow.level = rules::marks::Level::Yellow;
    yellow.reason = rules::marks::Cheat{"gold"};
    records.record_victory("road2.KAm", yellow, "2026-01-01");
    records.record_victory("road3.KAm", yellow, "2026-01-01");
    // Called for its effect: it fills the slot, which the next line dereferences. The records are
    // then replaced in memory only, and the completions come from the settings saved above.
    marks();
    ng::MARKS.slot()->records = records;
    ng::PICKED.slot() = 1;
    const auto d = [&] { draw(); };
    // The first frame gives `panel` its place, which on_row(1) needs for the pictured one.
    frame(d);
    same_as_reviewed(frame(d, on_row(1)), "panel_campaign.png");

    // The empty list with the folded base header.
    rows_override = std::vector<ng::Row>{};
    // Built by hand because draw() turns the base header off whenever the rows are overridden, and
    // this picture needs an empty list together with the header.
    same_as_reviewed(frame([&] {
                         const ng::Win win = ng::Win::open("Scenario for a new game", true, false);
                         const std::vector<ng::Row> none;
                         ng::PanelIn in;
                         in.shown = none;
                         in.has_base = true;
                         in.entries = entries;
                         in.marks = &marks();
                         in.rect = ng::panel_rect({win.rect.x, win.rect.y}, win.k, win.buttons_y);
                         ng::list_panel(in);
                     }),
                     "panel_empty.png");
}

}  // namespace new_game_panel_tests
}  // namespace
