// The diary pane: tabs, selection and scrolling rules, the entry text and
// the lists' headings and empty messages.
#include "ui/windows/hero/diary.h"

#include <gtest/gtest.h>

#include <limits>

#include "ka/text.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/language.h"
#include "ui/windows/hero/diary_fixture.h"

namespace diary_test {
namespace {

using P = iv::DiaryPart;
using rules::journal::Row;

// The largest scroll value a page can hold. The chronicle list test stores it in list_scroll to
// check that an oversized position is brought back to the last valid one.
constexpr std::uint64_t LAST = std::numeric_limits<std::uint64_t>::max();

// Drops the face, size and markup of the lines, so a test can compare wording and order in one
// expectation and check styling separately.
std::vector<std::string> texts(const std::vector<iv::DiaryLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

// Pins which parts an entry shows for a tab, a layout and whether it has text. Portrait leaves out
// the title on the Quests and Done tabs, and the description heading on Quests, while Rumours and
// Messages keep the full list. The Chronicle shows a single part: the text if there is one,
// otherwise the title.
TEST(DiaryParts, ByTabAndLayout) {
    struct Case {
        DiaryTab tab;
        bool portrait;
        bool text;
        std::vector<P> want;
    };
    // The common layout of title, date and text, shared by four of the cases. The Rumours case
    // without text still expects P::Text in it: a missing text is dealt with later, when that part
    // yields no lines.
    const std::vector<P> listed{P::Title, P::Gap, P::DateLine, P::Gap, P::Text};
    const Case cases[] = {
        {DiaryTab::Quests,
         false,
         true,
         {P::Title, P::Gap, P::DescriptionHeading, P::Text, P::Gap, P::TimeHeading, P::Age}},
        {DiaryTab::Quests, true, true, {P::Text, P::Gap, P::TimeHeading, P::Age}},
        {DiaryTab::Done, true, true, {P::DateLine, P::Gap, P::Text}},
        {DiaryTab::Done, false, true, listed},
        {DiaryTab::Rumours, false, true, listed},
        {DiaryTab::Rumours, true, false, listed},
        {DiaryTab::Messages, true, true, listed},
        {DiaryTab::Chronicle, false, true, {P::Text}},
        {DiaryTab::Chronicle, true, false, {P::Title}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iv::parts_of(c.tab, c.portrait, c.text), c.want)
            << static_cast<int>(c.tab) << " portrait " << c.portrait << " text " << c.text;
}

// Adds a shortcut from a journal row to its line texts, and puts back the language state that some
// of these tests change.
class DiaryText : public Diary {
  protected:
    // The language and the chrome slot outlive a single test, so they are reset here; otherwise
    // the Russian headings would leak into later tests that expect English. The base class is torn
    // down last, after this fixture's own changes are undone.
    void TearDown() override {
        i18n::set_lang(i18n::Lang::En);
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::language::reset_for_tests();
        Diary::TearDown();
    }
    static std::vector<std::string> lines(const Row& row, DiaryTab tab, bool portrait = false,
                                          bool plain = false) {
        // Derives the parts from the row, the third argument being whether it has text, then lays
        // them out. The width of 1000 is large enough that the short texts used here never wrap,
        // so one paragraph gives one line. Text is size 12 and titles 14.
        const auto parts = iv::parts_of(tab, portrait, !row.text.empty());
        return texts(iv::diary_lines_of(row, tab, parts, 1000, 12, 14, plain));
    }
};

// Follows a quest through the whole landscape layout. The blank line between "Seek" and "Find"
// gives no line of its own, a gap part becomes an empty string, and a paragraph is indented by six
// underscores.
TEST_F(DiaryText, AQuestUnderWayInLandscape) {
    const Row row{
        .time = 60, .elapsed = 1500, .title = "Find the ring", .text = "Seek\r\n\r\nFind"};
    EXPECT_EQ(lines(row, DiaryTab::Quests),
              (std::vector<std::string>{
                  "Find the ring", "", "Description:", "______Seek", "______Find", "",
                  "Time since the quest was received:", rules::clock::duration_label(1500)}));
    // Lays out the same row again without dropping the styles. Index 0 is the title, 1 the gap, 2
    // the description heading and 3 the first paragraph.
    const auto parts = iv::parts_of(DiaryTab::Quests, false, true);
    const auto styled = iv::diary_lines_of(row, DiaryTab::Quests, parts, 1000, 12, 14, false);
    EXPECT_EQ(styled[0].face, 2u);
    EXPECT_EQ(styled[0].size, 14.0f) << "the title at the title size";
    EXPECT_EQ(styled[2].face, 3u);
    EXPECT_EQ(styled[2].size, 12.0f);
    EXPECT_TRUE(styled[3].markup) << "paragraphs show their indent as spaces";
    EXPECT_FALSE(styled[2].markup);
}

// Paragraphs are trimmed and empty ones dropped before the indent is added: "  One " becomes
// "______One", and the trailing line break adds nothing. Plain mode leaves out the indent but
// trims in the same way.
TEST_F(DiaryText, ParagraphsIndentedUnlessPlain) {
    const Row row{.title = "T", .text = "  One \r\n\r\nTwo\r\n"};
    const std::vector<P> text{P::Text};
    EXPECT_EQ(texts(iv::diary_lines_of(row, DiaryTab::Rumours, text, 1000, 12, 14, false)),
              (std::vector<std::string>{"______One", "______Two"}));
    EXPECT_EQ(texts(iv::diary_lines_of(row, DiaryTab::Rumours, text, 1000, 12, 14, true)),
              (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(
        iv::diary_lines_of(Row{.title = "T"}, DiaryTab::Rumours, text, 1000, 12, 14, false).empty())
        << "an empty text gives no lines";
}

TEST_F(DiaryText, WrapsEachParagraphToTheWidth) {
    // Six characters of 6 pixels fit 36 pixels: "______" plus the words wrap.
    const Row row{.text = "aa bb cc"};
    // Plain mode keeps the indent out of the sum. At 6 pixels a character "aa bb" takes exactly 30
    // and still fits, while "aa bb cc" would take 48, so the break falls before "cc".
    const std::vector<P> text{P::Text};
    const auto wrapped = texts(iv::diary_lines_of(row, DiaryTab::Rumours, text, 30, 12, 12, true));
    EXPECT_EQ(wrapped, (std::vector<std::string>{"aa bb", "cc"}));
}

TEST_F(DiaryText, UnknownDateAndAgeAndTheCompletedQuest) {
    // Neither time nor elapsed is set, so the date line and the age must each fall back to a
    // wording of their own. In the listed layout index 2 is the date line, after the title and the
    // gap; on Quests the age is the last part.
    const Row none{.title = "R", .text = "x"};
    EXPECT_EQ(lines(none, DiaryTab::Rumours)[2], "Date unknown");
    EXPECT_EQ(lines(none, DiaryTab::Quests).back(), "unknown");
    const Row done{.time = 2 * 1440 + 300, .title = "Q", .text = "Done it"};
    // The expected date comes from the clock itself, so this test checks the words around the date
    // and does not break when the date format changes.
    const std::string date = rules::clock::Clock{done.time.value()}.label();
    EXPECT_EQ(lines(done, DiaryTab::Done)[2], "Quest completed: " + date);
    EXPECT_EQ(lines(done, DiaryTab::Done, true),
              (std::vector<std::string>{"Quest completed: " + date, "", "______Done it"}));
    EXPECT_EQ(lines(done, DiaryTab::Messages)[2], date) << "only the Done tab says completed";
}

TEST_F(DiaryText, RussianHeadingsFromTheInstall) {
    // The install is a temporary folder holding just one settings file, with three of the
    // headings. It has to be written before set_install points the chrome at the folder, and root
    // must outlive the lookups below.
    testing_support::TempDir root;
    const std::string ini =
        "[Hero]\r\nQuestFullDescript=Описание задания:\r\n"
        "QuestGetTime=Прошло времени:\r\nQuestDescript=Запись\r\n";
    const auto bytes = ka::text::encode_any(ini);
    testing_support::write_file(root.path() / "Rus_KovendarAges.ini",
                                std::string(bytes.begin(), bytes.end()));
    ui::chrome::set_install(root.path());
    const Row row{.elapsed = 90, .title = "Q", .text = "x"};

    EXPECT_EQ(lines(row, DiaryTab::Quests)[2], "Description:") << "English keeps the fallback";
    EXPECT_EQ(iv::entry_title(), "Diary entry");
    i18n::set_lang(i18n::Lang::Ru);
    // The row has one paragraph, so the time heading is at index 5: title, gap, heading,
    // paragraph, gap, time heading. In the quest test above, two paragraphs push it to 6.
    const auto ru = lines(row, DiaryTab::Quests);
    EXPECT_EQ(ru[2], "Описание задания:");
    EXPECT_EQ(ru[5], "Прошло времени:");
    EXPECT_EQ(iv::entry_title(), "Запись");
    EXPECT_EQ(lines(Row{.title = "R"}, DiaryTab::Rumours)[2], "Дата неизвестна")
        << "a text the install lacks comes from the catalogue";
}

TEST_F(DiaryText, EmptyTabMessages) {
    const std::pair<DiaryTab, std::string_view> cases[] = {
        {DiaryTab::Quests, "No quests under way."},
        {DiaryTab::Done, "No quest completed yet."},
        {DiaryTab::Rumours, "No rumours heard yet."},
        {DiaryTab::Messages, "No messages yet."},
        {DiaryTab::Chronicle, "Nothing written down yet."},
    };
    // A default game has no journal or chronicle entries, so every tab takes its empty path. The
    // message is checked twice, as returned by empty_message and as drawn by the pane.
    rules::game::Game g;
    for (const auto& [tab, text] : cases) {
        EXPECT_EQ(iv::empty_message(tab), text);
        Hero page;
        page.tab = tab;
        input(away());
        pane(g, page);
        EXPECT_TRUE(drew(text)) << text;
        EXPECT_EQ(page.selected, 0u) << "an empty tab selects nothing past its rows";
    }
}

// A chapter without a usable title is numbered from its index plus one. That covers an index past
// the titles (1 gives "Chapter 2", 7 gives "Chapter 8") and a chapter started with an empty title.
// The day number is shown as given, with no shift.
TEST_F(DiaryText, HeadingsOfChaptersAndDays) {
    rules::game::Game g;
    g.journal.titles = {"The Road"};
    g.chronicle.start("Old times", 0);
    g.chronicle.start("", 10);
    EXPECT_EQ(iv::chapter_text(g, DiaryTab::Rumours, 0), "The Road");
    EXPECT_EQ(iv::chapter_text(g, DiaryTab::Rumours, 1), "Chapter 2");
    EXPECT_EQ(iv::chapter_text(g, DiaryTab::Chronicle, 0), "Old times");
    EXPECT_EQ(iv::chapter_text(g, DiaryTab::Chronicle, 1), "Chapter 2");
    EXPECT_EQ(iv::chapter_text(g, DiaryTab::Chronicle, 7), "Chapter 8");
    EXPECT_EQ(iv::day_text(4), "Day 4");
}

TEST_F(DiaryText, LongTitlesAreCutWithoutAnEllipsisButKeepFourCharacters) {
    rules::game::Game g;
    g.journal.story_quest("a", 0, std::string(200, 'W'), "x");
    g.journal.story_quest("b", 0, "Abcdefgh", "x");
    Hero page;
    input(away());
    pane(g, page);
    bool cut = false;
    for (const auto& s : log()) {
        // Only the first quest's title begins with W, so this picks out the drawn pieces of the
        // long title and skips all other text.
        if (s.kind != ui::paint::Kind::Text || s.text.empty() || s.text[0] != 'W') continue;
        cut = true;
        EXPECT_LT(s.text.size(), 200u);
        // A cut title must fit the 292 unit width less 12 units, both scaled by the pane's s.
        EXPECT_LE(s.rect.w, 292 * place().s - 12 * place().s);
        EXPECT_EQ(s.text.find("…"), std::string::npos);
    }
    // Without this check the test would pass when the title is not drawn at all, because the loop
    // would have nothing to compare.
    EXPECT_TRUE(cut);
    // At a text size where even four characters are too wide, four stay.
    ui::display::TEXT_SIZE.store(10.0f);
    // Leaves one quest in the journal, so the expected "Abcd" can only be the start of its title
    // "Abcdefgh".
    g.journal.entries.clear();
    g.journal.story_quest("c", 0, "Abcdefgh", "x");
    input(away());
    pane(g, page);
    EXPECT_TRUE(drew("Abcd"));
}

// --- tabs, selection, scrolling --------------------------------------------------

TEST_F(Diary, LeftOnQuestsOpensTheChronicleAndRightWrapsBack) {
    // The counts are quests, rumours and chronicle notes. The page starts with a selection and
    // both scrolls away from zero, so the resets on changing tab can be seen.
    rules::game::Game g = diary_game(5, 2, 40);
    Hero page;
    page.selected = 2;
    page.list_scroll = 1;
    page.entry_scroll = 3;
    keys({gfx::Key::Left});
    EXPECT_FALSE(pane(g, page));
    EXPECT_EQ(page.tab, DiaryTab::Chronicle);
    EXPECT_EQ(cues(), 1u);
    EXPECT_EQ(page.selected, 39u) << "the Chronicle selects its last row";
    EXPECT_EQ(page.entry_scroll, 0u);
    // The scroll limit is counted in list lines, not in rows, so it is worked out from list_lines
    // for the tab now open.
    const std::size_t lines =
        iv::list_lines(g, DiaryTab::Chronicle, iv::rows_of(g, page.tab)).size();
    EXPECT_EQ(page.list_scroll, lines - list_visible()) << "the list at its end";

    // Right on the last tab wraps to the first. Unlike the Chronicle, which opens at its end,
    // Quests opens at its first row with the list at the top.
    keys({gfx::Key::Right});
    pane(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Quests);
    EXPECT_EQ(cues(), 1u);
    EXPECT_EQ(page.selected, 0u);
    EXPECT_EQ(page.list_scroll, 0u);

    keys({gfx::Key::Right});
    pane(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Done);
    keys({});
    pane(g, page);
    EXPECT_EQ(cues(), 0u) << "no change, no cue";
}

TEST_F(Diary, AKeyWinsOverAClickAndAClickChoosesATab) {
    rules::game::Game g = diary_game(3, 3, 3);
    Hero page;
    const iv::PanePlace p = place();
    const float sz1 = iv::face_size(1, p.s);
    // The middle of tab i, counted from 0 in the order Quests, Done, Rumours, Messages, Chronicle.
    // Tabs are 62 units wide from x = 312, so tab 2 is hit at 312 + 2.5 * 62 = 467 units, a little
    // above the line at y = 224.
    const auto tab_point = [&](int i) {
        return gfx::Vec2{p.origin.x + 312 * p.s + (i + 0.5f) * 62 * p.s,
                         p.origin.y + 224 * p.s - 0.75f * sz1};
    };
    input(tab_point(2), true);
    pane(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Rumours);
    // Left and a click on Messages arrive in the same frame. Only the key counts, and the single
    // change gives a single cue.
    input(tab_point(3), true, false, {gfx::Key::Left});
    pane(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Done) << "Left from Rumours, not the clicked Messages";
    EXPECT_EQ(cues(), 1u);

    ui::widgets::SWALLOWED.slot() = true;
    // This frame is built by hand so that the swallowed flag is set right before the pane runs,
    // after begin_frame. If the pane ignored the flag, Left would move from Done to Quests.
    next();
    press(gfx::Key::Left);
    ui::input::begin_frame({});
    ui::widgets::SWALLOWED.slot() = true;
    pane(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Done) << "a used key does nothing";
}

// The entry scroll goes back to 0 only when the selection really changes. A key that runs into
// either end leaves the same entry on show, so the reader's place in it must stay. The long text
// gives the entry enough lines for a scroll of 4.
TEST_F(Diary, UpAndDownStopAtTheEndsKeepingTheEntryScroll) {
    rules::game::Game g = diary_game(3, 0, 0, long_text());
    Hero page;
    page.selected = 2;
    page.entry_scroll = 4;
    keys({gfx::Key::Down});
    pane(g, page);
    EXPECT_EQ(page.selected, 2u);
    EXPECT_EQ(page.entry_scroll, 4u) << "Down on the last row";
    page.selected = 0;
    keys({gfx::Key::Up});
    pane(g, page);
    EXPECT_EQ(page.selected, 0u);
    EXPECT_EQ(page.entry_scroll, 4u) << "Up on the first row";
    keys({gfx::Key::Down});
    pane(g, page);
    EXPECT_EQ(page.selected, 1u);
    EXPECT_EQ(page.entry_scroll, 0u);
    keys({gfx::Key::Up});
    pane(g, page);
    EXPECT_EQ(page.selected, 0u);
}

TEST_F(Diary, TheQuestsAreListedLastFirst) {
    rules::game::Game g = diary_game(3, 0, 0);
    const auto rows = iv::rows_of(g, DiaryTab::Quests);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().title, "Quest 0");
    EXPECT_EQ(rows.back().title, "Quest 2");
}

TEST_F(Diary, TheSelectionIsKeptInView) {
    rules::game::Game g = diary_game(0, 30, 0);
    const std::size_t v = list_visible();
    ASSERT_GT(v, 2u);
    Hero page;
    page.tab = DiaryTab::Rumours;
    // Row v - 1 is the last one visible at scroll 0. Down selects row v, and the list moves by the
    // least that shows it: one line.
    page.selected = v - 1;
    keys({gfx::Key::Down});
    pane(g, page);
    EXPECT_EQ(page.selected, v);
    EXPECT_EQ(page.list_scroll, 1u) << "the selected line becomes the last visible one";
    // Now the selection lies above the view. Up moves it from 6 to 5, and the list goes back from
    // 10 to 5, just far enough to show it.
    page.list_scroll = 10;
    page.selected = 6;
    keys({gfx::Key::Up});
    pane(g, page);
    EXPECT_EQ(page.selected, 5u);
    EXPECT_EQ(page.list_scroll, 5u) << "the selected line becomes the first";
    // Without a key the list stays where the wheel put it.
    page.list_scroll = 12;
    // The selection, row 5, is out of view at scroll 12. Bringing it into view on every frame, and
    // not just on a key, would undo the wheel at once.
    keys({});
    pane(g, page);
    EXPECT_EQ(page.list_scroll, 12u);
}

TEST_F(Diary, TheWheelMovesOneLineAFrameWhateverItsAmount) {
    rules::game::Game g = diary_game(0, 30, 0);
    // Only the sign of the amount matters: -1 and -40 both move one line down in a frame. Each
    // amount starts with a fresh page, goes down three lines and comes back one, which leaves 2.
    for (const float amount : {-1.0f, -3.0f, -40.0f}) {
        Hero page;
        page.tab = DiaryTab::Rumours;
        for (std::uint64_t frame = 1; frame <= 3; ++frame) {
            input(centre(list_rect()), false, false, {}, amount);
            pane(g, page);
            EXPECT_EQ(page.list_scroll, frame) << amount;
        }
        input(centre(list_rect()), false, false, {}, -amount);
        pane(g, page);
        EXPECT_EQ(page.list_scroll, 2u) << "back up by one";
    }
    Hero page;
    page.tab = DiaryTab::Rumours;
    input(away(), false, false, {}, -1.0f);
    pane(g, page);
    EXPECT_EQ(page.list_scroll, 0u) << "the wheel elsewhere";
    // Forty turns are more than the 30 rumours allow, so the later ones must have no effect. A
    // rumour takes one list line, which makes the limit 30 less the visible lines.
    for (int i = 0; i < 40; ++i) {
        input(centre(list_rect()), false, false, {}, -1.0f);
        pane(g, page);
    }
    EXPECT_EQ(page.list_scroll, 30 - list_visible()) << "no further than the last line";
}

TEST_F(Diary, AWheelTurnInTheSwitchFrameKeepsTheListInRange) {
    rules::game::Game g = diary_game(2, 0, 60);
    Hero page;
    // The key and the wheel act in the same frame. Opening the Chronicle puts the list at its end,
    // so the turn down must not push it further. On the way back the list starts at 0, and the
    // turn up must not take it below that.
    input(centre(list_rect()), false, false, {gfx::Key::Left}, -1.0f);
    pane(g, page);
    ASSERT_EQ(page.tab, DiaryTab::Chronicle);
    const std::size_t lines =
        iv::list_lines(g, DiaryTab::Chronicle, iv::rows_of(g, page.tab)).size();
    EXPECT_EQ(page.list_scroll, lines - list_visible());
    input(centre(list_rect()), false, false, {gfx::Key::Right}, 1.0f);
    pane(g, page);
    EXPECT_EQ(page.list_scroll, 0u);
}

TEST_F(Diary, ClickingARowSelectsItAndResetsTheEntryScroll) {
    rules::game::Game g = diary_game(0, 5, 0, long_text());
    Hero page;
    page.tab = DiaryTab::Rumours;
    page.entry_scroll = 3;
    const iv::PanePlace p = place();
    // Repeats the pane's line height, the rounded face size times 1.25, to aim at the middle of a
    // row. Rows start 4 units below the top of the list, and adding 2 * hL to the first row's
    // middle lands on row 2.
    const float hL = std::round(iv::face_size(1, p.t) * 1.25f);
    const gfx::Rect r = list_rect();
    const gfx::Vec2 row0{r.x + 20, r.y + 4 * p.s + hL / 2};
    // Row 0 is already selected, so clicking it must not lose the reader's place in the entry.
    input(row0, true);
    pane(g, page);
    EXPECT_EQ(page.entry_scroll, 3u) << "the selected row again";
    input({row0.x, row0.y + 2 * hL}, true);
    pane(g, page);
    EXPECT_EQ(page.selected, 2u);
    EXPECT_EQ(page.entry_scroll, 0u);
}

TEST_F(Diary, TheEntryBoxShowsTheSelectedRow) {
    rules::game::Game g = diary_game(0, 3, 0);
    Hero page;
    page.tab = DiaryTab::Rumours;
    page.selected = 1;
    input(away());
    pane(g, page);
    EXPECT_TRUE(drew("Diary entry"));
    EXPECT_TRUE(drew("Rumour 1"));
    bool text = false;
    // Searches inside the drawn strings, because an entry line can carry an indent or further
    // words and need not equal the phrase.
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Text && s.text.find("They say 1") != std::string::npos)
            text = true;
    EXPECT_TRUE(text);
    // With three rows, index 7 points at nothing. The pane falls back to the first row and not to
    // the nearest one.
    page.selected = 7;  // rows gone
    input(away());
    pane(g, page);
    EXPECT_EQ(page.selected, 0u);
}

TEST_F(Diary, SummaryOnTheChronicleTabWithACopyOfThePage) {
    rules::game::Game g = diary_game(0, 0, 3);
    Hero page;
    page.tab = DiaryTab::Chronicle;
    page.selected = 2;
    const iv::PanePlace p = place();
    const float sz1 = iv::face_size(1, p.s);
    // The button is centred under the tabs: 155 is half of the five tabs' 5 * 62 = 310 units.
    const gfx::Vec2 at{p.origin.x + 312 * p.s + 155 * p.s, p.origin.y + 224 * p.s + 0.75f * sz1};
    // The press and the release come in separate frames at the same point, and the screen is taken
    // from the release frame.
    input(at, true);
    pane(g, page);
    input(at, false, true);
    const auto screen = pane(g, page);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->is<ui::screens::Summary>());
    ASSERT_EQ(side.summaries.size(), 1u);
    // The summary is handed the page as it stood, tab and selection included, to serve as the way
    // back.
    EXPECT_EQ(side.summaries[0], page);
}

// --- the chronicle list ---------------------------------------------------------

TEST(DiaryLastLine, TheLastPossibleFirstLine) {
    using namespace ui::story;
    // The Line flag adds 0.15 to a height of 1; chapters and days take 1 and gaps 0.5. The
    // function adds heights from the last item back and returns the first index that still fits.
    const std::vector<Visual> v{Chapter{0},       Gap{},           Day{1}, Gap{},
                                Line{"a", false}, Line{"b", true}, Gap{},  Line{"c", true}};
    // Heights from the end: 1.15, 0.5, 1.15, 1, 0.5, 1, 0.5, 1.
    EXPECT_EQ(iv::last_first_line(v, 100), 0u);
    // Exactly the last line, "c". Taking in the gap above it needs 1.15 + 0.5 = 1.65, which the
    // next check allows and 1.6 does not. The small tolerance keeps float rounding from rejecting
    // an exact fit.
    EXPECT_EQ(iv::last_first_line(v, 1.15f), 7u);
    EXPECT_EQ(iv::last_first_line(v, 1.65f), 6u) << "a fit within 0.001 counts";
    EXPECT_EQ(iv::last_first_line(v, 1.6f), 7u);
    EXPECT_EQ(iv::last_first_line(v, 0.5f), 8u) << "nothing fits: past the end";
    EXPECT_EQ(iv::last_first_line({}, 3), 0u);
}

TEST_F(Diary, TheChronicleListScrollsUntilItsLastLineIsAtTheBottom) {
    rules::game::Game g = diary_game(0, 0, 50);
    Hero page;
    page.tab = DiaryTab::Chronicle;
    const gfx::Rect r{100, 100, 300, 200};
    // A hand-made box lets the list run without the pane around it. The numbers used below come
    // from it: 20 is the line height, 14 the text size, and 288 is the width of 300 less 12.
    const iv::ListBox box{r, r, gfx::Rect{400, 100, 18, 200}, 20, 14, 1, false};
    const auto rows = iv::rows_of(g, DiaryTab::Chronicle);
    const auto visuals = ui::story::chronicle_visual(iv::list_lines(g, page.tab, rows),
                                                     iv::entries_of(rows), 288, 14);
    // The box holds (200 - 8) / 20 = 9.6 lines. The expected end is computed from the same visuals
    // and not fixed as a number.
    const std::size_t last = iv::last_first_line(visuals, (200 - 8) / 20.0f);
    // The list must be longer than the box, or the checks at the end would prove nothing and last
    // - 1 would wrap around.
    ASSERT_GT(last, 0u);
    input(centre(r), false, false, {}, 1.0f);
    iv::chronicle_list(g, page, rows, box);
    EXPECT_EQ(page.list_scroll, 0u) << "up at the top";
    // Five turns more than needed, each moving one line despite the amount of -2, to show that the
    // list stops at the end.
    for (std::size_t i = 0; i < last + 5; ++i) {
        input(centre(r), false, false, {}, -2.0f);
        iv::chronicle_list(g, page, rows, box);
    }
    EXPECT_EQ(page.list_scroll, last);
    keys({gfx::Key::Down});
    iv::chronicle_list(g, page, rows, box);
    EXPECT_EQ(page.list_scroll, last) << "the key stops there too";
    keys({gfx::Key::Up});
    iv::chronicle_list(g, page, rows, box);
    EXPECT_EQ(page.list_scroll, last - 1);
    page.list_scroll = LAST;
    keys({});
    iv::chronicle_list(g, page, rows, box);
    EXPECT_EQ(page.list_scroll, last) << "the largest value stands for the end";
    // The last entry's line is drawn, nothing below the box.
    bool seen = false;
    for (const auto& s : log()) {
        if (s.kind != ui::paint::Kind::Text) continue;
        // Checks the top edge of each drawn text, so a line that starts below the box fails. "Note
        // 49" is the last of the 50 notes, counted from 0.
        EXPECT_LE(s.rect.y, r.y + r.h) << s.text;
        if (s.text.find("Note 49") != std::string::npos) seen = true;
    }
    EXPECT_TRUE(seen);
}

TEST_F(Diary, AnEmptyChronicleShowsItsMessage) {
    rules::game::Game g;
    Hero page;
    page.tab = DiaryTab::Chronicle;
    const gfx::Rect r{100, 100, 300, 200};
    // Down is pressed with no rows at all: the scroll must stay at 0 and the message must still be
    // drawn.
    keys({gfx::Key::Down});
    iv::chronicle_list(g, page, {},
                       iv::ListBox{r, r, gfx::Rect{400, 100, 18, 200}, 20, 14, 1, false});
    EXPECT_EQ(page.list_scroll, 0u);
    EXPECT_TRUE(drew("Nothing written down yet."));
}

}  // namespace
}  // namespace diary_test
