// The touch screens' diary page: its rectangles, tabs, Close and "Watch the
// record", and turning the device.
#include <gtest/gtest.h>

#include "rules/recording/session.h"
#include "ui/windows/hero/diary_fixture.h"

namespace diary_test {
namespace {

// The tolerance covers widths such as 344 / 3 that a float can't hold exactly; `what` names the
// rectangle in a failure.
void expect_rect(const gfx::Rect& got, const gfx::Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

TEST(PhoneDiaryAreas, PortraitButtonsShareTheBottomRowOrCentreClose) {
    // m 16, g 12, bh 88, W 368, bw 280; content from 216 to 684.
    const gfx::Rect page{0, 0, 400, 800};
    // At scale 2 the margin is 2 * 8, the gap 2 * 6 and a button 2 * 44 high. Close alone is
    // centred at (400 - 280) / 2 = 60, and its top is 800 - 16 - 88 = 696.
    const iv::PhoneDiaryAreas alone = iv::phone_diary_areas(page, 2, 1, true, false, false);
    expect_rect(alone.main, {60, 696, 280, 88}, "Close centred");
    EXPECT_FALSE(alone.second);
    // With a second button the two split the row: (368 - 12) / 2 = 178 each, the right one
    // starting at 16 + 178 + 12 = 206.
    const iv::PhoneDiaryAreas both = iv::phone_diary_areas(page, 2, 1, true, true, false);
    ASSERT_TRUE(both.second);
    expect_rect(*both.second, {16, 696, 178, 88}, "Watch the record");
    expect_rect(both.main, {206, 696, 178, 88}, "Close");
    // Three tabs and two gaps fill the first row: (368 - 24) / 3. The other two keep this width on
    // a second row at 16 + 88 + 12 = 116.
    const float tw = 344.0f / 3;
    expect_rect(both.tabs[0], {16, 16, tw, 88}, "tab 0");
    expect_rect(both.tabs[2], {16 + 2 * (tw + 12), 16, tw, 88}, "tab 2");
    expect_rect(both.tabs[3], {16, 116, tw, 88}, "tab 3 on the second row");
    expect_rect(both.tabs[4], {16 + tw + 12, 116, tw, 88}, "tab 4");
    expect_rect(both.list, {16, 216, 368, 187}, "list");
    // The scroll bars lie inside their areas at the right edge: 16 + 368 - 48 = 336.
    expect_rect(both.list_bar, {336, 216, 48, 187}, "list bar");
    // The list ends at 216 + 187 = 403 and a gap of 12 leads to 415. The reader follows the
    // heading directly and ends at 684.
    expect_rect(both.heading, {16, 415, 368, 43.2f}, "heading");
    expect_rect(both.reader, {16, 458.2f, 368, 225.8f}, "reader");
    expect_rect(both.reader_bar, {336, 458.2f, 48, 225.8f}, "reader bar");
}

TEST(PhoneDiaryAreas, LandscapeButtonsTopRight) {
    // m 8, g 6, bh 44, W 984, bw 140; content from 58 to 492.
    const gfx::Rect page{0, 0, 1000, 500};
    const iv::PhoneDiaryAreas alone = iv::phone_diary_areas(page, 1, 1, false, false, false);
    expect_rect(alone.main, {852, 8, 140, 44}, "Close");
    EXPECT_FALSE(alone.second);
    // The tabs share what Close leaves of the top row: 984 - 140 - 6 = 838, less four gaps of 6,
    // over 5 is 162.8.
    expect_rect(alone.tabs[4], {8 + 4 * (162.8f + 6), 8, 162.8f, 44}, "tab 4");
    const iv::PhoneDiaryAreas both = iv::phone_diary_areas(page, 1, 1, false, true, false);
    ASSERT_TRUE(both.second);
    expect_rect(*both.second, {706, 8, 140, 44}, "Watch the record");
    // The second button takes another 146 from the tabs, so each is (692 - 24) / 5 = 133.6 wide.
    expect_rect(both.tabs[1], {8 + 133.6f + 6, 8, 133.6f, 44}, "tab 1");
    expect_rect(both.list, {8, 58, 391, 434}, "list");
    // The band has no height in landscape, so heading and reader both start at 58.
    expect_rect(both.heading, {405, 58, 587, 0}, "no heading band");
    expect_rect(both.reader, {405, 58, 587, 434}, "reader");
    expect_rect(both.reader_bar, {968, 58, 24, 434}, "reader bar");
}

TEST(PhoneDiaryAreas, WithoutAReaderTheListTakesTheContent) {
    for (const bool portrait : {false, true}) {
        // The same wide page serves both layouts: the flag picks the layout, not the page's shape.
        const gfx::Rect page{0, 0, 1000, 500};
        const iv::PhoneDiaryAreas a = iv::phone_diary_areas(page, 1, 1, portrait, false, true);
        const float top = portrait ? 8 + 2 * 44 + 6 + 6 : 58;
        const float bottom = portrait ? 500 - 8 - 44 - 6 : 492;
        expect_rect(a.list, {8, top, 984, bottom - top}, "list");
        expect_rect(a.reader, {}, "no reader");
        expect_rect(a.heading, {}, "no heading");
    }
    // A page too small for its margins gives no negative sizes.
    const iv::PhoneDiaryAreas tiny =
        iv::phone_diary_areas({0, 0, 10, 10}, 1, 1, false, true, false);
    // Margins of 8 on both sides of a page 10 wide would leave -6, so the sizes have to be clamped
    // at 0.
    EXPECT_GE(tiny.list.w, 0);
    EXPECT_GE(tiny.list.h, 0);
    EXPECT_GE(tiny.reader.w, 0);
    for (const auto& t : tiny.tabs) EXPECT_GE(t.w, 0);
}

// Runs the whole page on a touch screen and records its steps: how often it carried on and whether
// each finish was a close.
class DiaryPage : public Diary {
  protected:
    // The base SetUp sets a 1280 x 800 screen, so touch has to come after it.
    void SetUp() override {
        Diary::SetUp();
        touch(1080, 1920);
        steps.carried = [this] { ++carried; };
        // A close answers with the world map, so a test can tell it from the screen behind being
        // passed through.
        steps.finish = [this](bool closed, std::optional<ui::Screen> behind) {
            closes.push_back(closed);
            if (closed) return std::optional<ui::Screen>(ui::screens::WorldMap{});
            return behind;
        };
    }
    // The density is global and the plain Diary tests expect the desktop's 0, so it is reset here.
    void TearDown() override {
        ui::display::DP.store(0.0f);
        Diary::TearDown();
    }
    // Static and free of other state, so a test can call it again between frames to turn the
    // device.
    static void touch(float w, float h) {
        ui::frame_state::SCREEN.slot() = {w, h, 1.0f};
        ui::display::DP.store(2.75f);
    }
    std::optional<ui::Screen> run(const rules::game::Game& g, Hero& page) {
        return iv::diary_page(g, page, side, steps);
    }
    // Where the text was drawn this frame (just above its baseline).
    std::optional<gfx::Vec2> text_at(std::string_view text) const {
        // Takes the first match in the log. A text's rect.y is its baseline, so a third of the
        // height is taken off to land on the letters.
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text)
                return gfx::Vec2{s.rect.x + s.rect.w / 2, s.rect.y - s.rect.h / 3};
        return std::nullopt;
    }
    // A click on the text as drawn in the last frame.
    std::optional<ui::Screen> click(const rules::game::Game& g, Hero& page, std::string_view text) {
        // Needs a frame already run, because the place is read from its log and input() clears
        // that log.
        const auto at = text_at(text);
        EXPECT_TRUE(at) << text;
        if (!at) return std::nullopt;
        // Press and release are two frames with a run in each; the answer of the release frame is
        // returned.
        input(*at, true);
        run(g, page);
        input(*at, false, true);
        return run(g, page);
    }

    iv::PageSteps steps;
    int carried = 0;
    std::vector<bool> closes;
};

TEST_F(DiaryPage, DrawsTheDiaryAndCloses) {
    rules::game::Game g = diary_game(2, 2, 2);
    Hero page;
    input(away());
    EXPECT_FALSE(run(g, page));
    EXPECT_EQ(side.backdrops, 1);
    EXPECT_EQ(side.backdrop_k, 0.0f) << "the map behind at the window scale 0";
    EXPECT_EQ(carried, 1);
    EXPECT_TRUE(drew("Diary"));
    EXPECT_TRUE(drew("Quests"));
    EXPECT_TRUE(drew("Chronicle"));
    EXPECT_TRUE(drew("Diary entry")) << "the portrait reader's heading";
    EXPECT_TRUE(drew("Close"));
    EXPECT_FALSE(drew("Watch the record")) << "no recording";
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.0f) << "the window scale comes back";
    const auto closed = click(g, page, "Close");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->is<ui::screens::WorldMap>());
    EXPECT_TRUE(closes.back());
}

TEST_F(DiaryPage, ATabClickAndTheChronicleWithoutAReader) {
    rules::game::Game g = diary_game(2, 2, 2);
    Hero page;
    input(away());
    run(g, page);
    click(g, page, "Rumours");
    EXPECT_EQ(page.tab, DiaryTab::Rumours);
    click(g, page, "Chronicle");
    EXPECT_EQ(page.tab, DiaryTab::Chronicle);
    // The chronicle opens on its last row, index 1 of 2 entries.
    EXPECT_EQ(page.selected, 1u);
    // The log still holds the frame of the click, so a new one is drawn before looking at what the
    // tab shows.
    input(away());
    run(g, page);
    EXPECT_TRUE(drew("Summary"));
    EXPECT_FALSE(drew("Diary entry"));
    const auto summary = click(g, page, "Summary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->is<ui::screens::Summary>());
    ASSERT_EQ(side.summaries.size(), 1u);
    EXPECT_EQ(side.summaries[0].tab, DiaryTab::Chronicle);
}

TEST_F(DiaryPage, TurningTheDeviceKeepsTabAndSelection) {
    rules::game::Game g = diary_game(0, 6, 0);
    Hero page;
    page.tab = DiaryTab::Rumours;
    page.selected = 3;
    input(away());
    run(g, page);
    // Read before the turn, since the next input() empties the log.
    const auto portrait = text_at("Close");
    touch(1920, 1080);
    input(away());
    run(g, page);
    const auto landscape = text_at("Close");
    ASSERT_TRUE(portrait && landscape);
    EXPECT_NE(portrait->y, landscape->y) << "Close moves to the top row";
    EXPECT_EQ(page.tab, DiaryTab::Rumours);
    EXPECT_EQ(page.selected, 3u);
    EXPECT_FALSE(drew("Diary entry")) << "landscape has no reader heading";
}

TEST_F(DiaryPage, ARefusedRecordKeepsThePage) {
    rules::game::Game g = diary_game(1, 3, 0);
    Hero page;
    page.tab = DiaryTab::Rumours;
    page.selected = 2;
    // A loaded save's place in its record, not yet taken by a recording.
    g.replay = rules::recording::file::ReplayRef{"game.mvreplay", 0, std::nullopt};
    input(away());
    run(g, page);
    // A replay reference alone doesn't bring the button; below, a session without one does.
    EXPECT_FALSE(drew("Watch the record")) << "no recording yet";
    g.replay.reset();
    g.session = std::make_shared<rules::recording::session::Shared>();
    input(away());
    run(g, page);
    ASSERT_TRUE(drew("Watch the record"));
    // A copy from before the click shows two things: the refusal changed nothing on the page, and
    // the side was given that same page to come back to.
    const Hero before = page;
    const auto refused = click(g, page, "Watch the record");
    EXPECT_FALSE(refused);
    EXPECT_EQ(page, before);
    ASSERT_EQ(side.watches.size(), 1u);
    EXPECT_EQ(side.watches[0], before);

    // The same click now succeeds, after a fresh frame that gives click() a place to aim at.
    side.refuse = false;
    input(away());
    run(g, page);
    const auto watch = click(g, page, "Watch the record");
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->is<ui::screens::Watch>());
}

TEST_F(DiaryPage, KeysChangeTabsAndRowsOnThePage) {
    rules::game::Game g = diary_game(3, 0, 4);
    Hero page;
    keys({gfx::Key::Down});
    run(g, page);
    EXPECT_EQ(page.selected, 1u);
    // Left from the first tab wraps round to the last, which opens on its last row, 3 of 0 to 3.
    keys({gfx::Key::Left});
    run(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Chronicle);
    EXPECT_EQ(page.selected, 3u);
    // input() clears the cues, so this counts the sound of this one key press.
    EXPECT_EQ(cues(), 1u);
    // Right wraps back to the first tab, and a journal tab opens on row 0.
    keys({gfx::Key::Right});
    run(g, page);
    EXPECT_EQ(page.tab, DiaryTab::Quests);
    EXPECT_EQ(page.selected, 0u);
}

}  // namespace
}  // namespace diary_test

namespace diary_test {
namespace {

// Gives the entries a text long enough to scroll: each paragraph is at least one line, so 80 of
// them overflow the reader.
std::string paragraphs(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "Line " + std::to_string(i) + "\r\n";
    return out;
}

TEST_F(DiaryPage, ClickingTheSelectedRowKeepsTheEntryScroll) {
    rules::game::Game g = diary_game(0, 3, 0, paragraphs(80));
    Hero page;
    page.tab = DiaryTab::Rumours;
    page.entry_scroll = 5;
    input(away());
    run(g, page);
    // Confirms that 5 is within the entry's range; were it clamped, the check after the click
    // would mean nothing.
    ASSERT_EQ(page.entry_scroll, 5u);
    click(g, page, "Rumour 2");  // newest first
    EXPECT_EQ(page.selected, 0u);
    EXPECT_EQ(page.entry_scroll, 5u) << "the selected row again";
    // Choosing another row starts its entry from the top, unlike the click on the current row
    // above.
    click(g, page, "Rumour 1");
    EXPECT_EQ(page.selected, 1u);
    EXPECT_EQ(page.entry_scroll, 0u);
}

// Runs the desktop pane and not the touch page, so places and sizes are in units of the pane's
// scale.
TEST_F(Diary, TheWheelScrollsTheEntryWithinItsLines) {
    rules::game::Game g = diary_game(0, 1, 0, paragraphs(80));
    Hero page;
    page.tab = DiaryTab::Rumours;
    const iv::PanePlace p = place();
    // A point 100 units right of and below the entry text's corner, well under the list, which
    // ends at 224 + 128 = 352.
    const gfx::Vec2 over{p.origin.x + 312 * p.s + 100 * p.s, p.origin.y + 382 * p.s + 100 * p.s};
    // Far more turns than the entry has lines, so the scroll has to stop at its end by itself.
    for (int i = 0; i < 200; ++i) {
        input(over, false, false, {}, -5.0f);
        pane(g, page);
    }
    // Works out how many whole lines fit: the line height is rounded first, then the 220 - 12 =
    // 208 units of height are divided by it and the remainder dropped.
    const float hE = std::round(iv::face_size(0, p.t) * 1.15f);
    const auto shown = static_cast<std::uint64_t>(std::floor((220 * p.s - 12 * p.s) / hE));
    const auto parts = iv::parts_of(DiaryTab::Rumours, false, true);
    // The lines are wrapped at 292 - 16 = 276 units, the pane's own text width; another width
    // would give another count and a wrong end position.
    const auto lines = iv::diary_lines_of(iv::rows_of(g, DiaryTab::Rumours)[0], DiaryTab::Rumours,
                                          parts, 292 * p.s - 16 * p.s, iv::face_size(0, p.t),
                                          iv::face_size(1, p.t), false);
    EXPECT_EQ(page.entry_scroll, lines.size() - shown) << "the last line at the bottom";
    EXPECT_EQ(page.list_scroll, 0u) << "the list under it stays";
    input(over, false, false, {}, 3.0f);
    pane(g, page);
    // One turn up moves one line, though the wheel value was 3.
    EXPECT_EQ(page.entry_scroll, lines.size() - shown - 1);
}

}  // namespace
}  // namespace diary_test
