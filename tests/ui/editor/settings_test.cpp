// The scenario settings window by scripted frames on a real document: the
// tabs and their scroll, the start time split and composed with its minutes
// kept and its year capped, the class start's ranges and pick, the presets
// under "relations", the carry-over keys, adding and removing named
// characters, and nothing sent while nothing changed.
#include "ui/editor/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/palette.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "screen_fixture.h"
#include "ui/core/frame_state.h"

namespace {

namespace c = editor::command;
namespace st = ui::editor::settings;

// At 1280 × 800 the window is 720 wide at x 280, 720 high from y 40; the
// tabs 100 apart from x 290 at y 80; the form from (300, 120), labels 170
// wide, its number boxes from x 470.
gfx::Vec2 tab(int k) {
    // The middle of tab k's 98-pixel button, 13 below the tabs' top: tab(1) is (439, 93).
    return {290.0f + 100.0f * static_cast<float>(k) + 49.0f, 93.0f};
}

// Each frame draws the window from the document and hands its answer to keep, which changes that
// same document, so the next frame shows the result. Tests aim at rows by the text the last frame
// drew, and judge by the document, the labels and the last other answer.
class SettingsWindow : public editor_test::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        names.units = {{"Wolf", 7}, {"Bear", 9}};
    }
    // The closure reads state, the document and the names anew each time it is drawn, so one
    // returned function serves a click or typing that takes several frames.
    std::function<void()> rows() {
        return [this] { keep(st::window(state, doc.scenario, names)); };
    }
    // The default pointer lies outside the window, so a plain run hovers and presses nothing.
    void run(gfx::Vec2 at = {-100, -100}) { frame(rows(), at); }
    void press(gfx::Vec2 at) { click(rows(), at); }
    // Plays the window's caller. An Apply is recorded and carried out; any other answer, Idle too,
    // replaces last, so a later idle frame wipes out a PickStart. The ASSERT leaves only this
    // function, not the test that called it.
    void keep(st::SettingsAction a) {
        if (auto* apply = std::get_if<st::action::Apply>(&a)) {
            labels.push_back(apply->label);
            // An empty label is passed on as no merge key at all, not as a key that happens to be
            // empty.
            ASSERT_TRUE(doc.apply_merging(
                std::move(apply->command),
                apply->label.empty() ? std::nullopt : std::optional<std::string>(apply->label)));
        } else {
            last = std::move(a);
        }
    }
    // The top of a row, 17 above the y of its label's text. It needs a frame drawn with the row in
    // it. A missing label fails the test and gives -1000, so the click that follows lands on
    // nothing.
    float row_of(std::string_view label) const {
        for (const auto& d : seam_.drawn)
            if (d.text == label) return d.y - 17.0f;
        ADD_FAILURE() << "no row " << label;
        return -1000.0f;
    }
    // Draws first because the tab, the scroll or the document may have changed since the last
    // frame, then aims 60 into the number box and 12 below the row's top.
    void type_at_row(std::string_view label, const std::u32string& text) {
        run();
        type_into(rows(), {470.0f + 60.0f, row_of(label) + 12.0f}, text);
    }
    std::uint32_t clock() const { return doc.scenario.header.clock_start; }

    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({40, 30, 6});
    editor::palette::Names names;
    st::SettingsState state;
    // One entry for each Apply in order, empty labels included, so an empty list means the window
    // sent no change.
    std::vector<std::string> labels;
    st::SettingsAction last = st::action::Idle{};
};

// A month is 30 × 1440 = 43200 minutes and a year 12 × 43200 = 518400. Months count from 1, years
// and days from 0: 11 × 43200 + 29 × 1440 + 23 × 60 + 17 = 518357 is year 0, month 12, day 29,
// 23:17. The last case is the final minute of the highest year.
TEST(SettingsClock, SplitsAndComposes) {
    struct Case {
        std::uint32_t minutes;
        st::Clock clock;
    };
    const std::vector<Case> cases = {
        {0, {0, 1, 0, 0, 0}},
        {11 * 43200 + 29 * 1440 + 23 * 60 + 17, {0, 12, 29, 23, 17}},
        {518400, {1, 1, 0, 0, 0}},
        {st::MAX_YEAR * 518400u + 518399u, {st::MAX_YEAR, 12, 29, 23, 59}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(st::split(c.minutes), c.clock) << c.minutes;
        EXPECT_EQ(st::compose(c.clock), c.minutes) << c.minutes;
    }
    // The year after the cap would wrap past 32 bits.
    EXPECT_FALSE(st::compose({st::MAX_YEAR + 1, 12, 0, 0, 0}));
}

TEST_F(SettingsWindow, NothingChangedSendsNothingAndATabResetsTheScroll) {
    run();
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(std::holds_alternative<st::action::Idle>(last));
    EXPECT_TRUE(drew("Map size 40 x 30 cells."));
    // The wheel scrolls a class's long form, never past its last row.
    press(tab(1));
    // Far more notches than the form is long, so the scroll stops at its limit; the five further
    // notches below must then leave it exactly there.
    wheel_notches = -50.0f;
    run({640, 400});
    EXPECT_GT(state.scroll, 0.0f);
    const float most = state.scroll;
    wheel_notches = -5.0f;
    run({640, 400});
    EXPECT_EQ(state.scroll, most);
    press(tab(1));
    EXPECT_EQ(state.scroll, most) << "the open tab again keeps it";
    // Opening another tab puts the scroll back to 0, and none of this moving about may count as a
    // change.
    press(tab(4));
    EXPECT_EQ(state.tab, 4u);
    EXPECT_EQ(state.scroll, 0.0f);
    EXPECT_TRUE(labels.empty());
}

TEST_F(SettingsWindow, TheStartTimeKeepsItsMinutesAndStopsAtTheLastYear) {
    // Sets an odd 37 minutes straight on the document, past keep, so the labels hold only what the
    // window sends. The command carries the whole settings, hence the copy with one field changed.
    ASSERT_TRUE(doc.apply_merging(c::EditSettings{std::make_unique<c::Settings>([&] {
                                      auto s = editor::doc::settings_of(doc.scenario);
                                      s.header.clock_start = 37;
                                      return s;
                                  }())},
                                  std::nullopt));
    type_at_row("Month", U"12");
    type_at_row("Day (0-29)", U"29");
    type_at_row("Hour", U"23");
    // 11 × 43200 + 29 × 1440 + 23 × 60 = 518340, and the 37 minutes are still there after three
    // edits.
    EXPECT_EQ(clock(), 518340u + 37u);
    // A year past the cap becomes MAX_YEAR, while month, day, hour and minutes stay as they were.
    type_at_row("Year", U"9999");
    EXPECT_EQ(st::split(clock()), (st::Clock{st::MAX_YEAR, 12, 29, 23, 37}));
    // Each field merges under its own key, and typing two or four digits sends one command.
    EXPECT_EQ(labels, (std::vector<std::string>{"settings:month", "settings:day", "settings:hour",
                                                "settings:year"}));
}

TEST_F(SettingsWindow, AClassStartStaysOnTheMapAndIsPicked) {
    state.tab = 2;
    type_at_row("X", U"99");
    type_at_row("Y", U"99");
    // The map is 40 by 30 and its cells count from 0, so 99 stops at 39 and 29. Tab 2 edits the
    // class at index 1.
    EXPECT_EQ(doc.scenario.header.classes[1].start_x, 39);
    EXPECT_EQ(doc.scenario.header.classes[1].start_y, 29);
    EXPECT_TRUE(drew("Start of the Archmage"));
    // The button is aimed at from a fresh frame: two rows of 28 below the top of X, then 10 into
    // it.
    run();
    press({320, row_of("X") + 28.0f + 28.0f + 10.0f});
    ASSERT_TRUE(std::holds_alternative<st::action::PickStart>(last));
    EXPECT_EQ(std::get<st::action::PickStart>(last).hero_class, 1);
}

TEST_F(SettingsWindow, APresetFillsTheMatrixUnderRelations) {
    state.tab = 4;
    // Each preset is 668 / 4 = 167 wide with a gap of 4, so they start 171 apart. Adding 17 undoes
    // row_of's offset to get back to the label's text y, from which the presets' row is measured
    // upwards.
    run();
    // The four presets share the form's width, 680 − 12, from x 300.
    const float row = row_of("Player (green)") + 17.0f - 20.0f - 30.0f;
    press({300.0f + 1 * 171.0f + 80.0f, row + 10.0f});
    EXPECT_EQ(doc.scenario.header.attitudes, st::PRESETS[1]);
    // Two cells checked as plain numbers, so that the test doesn't lean on the PRESETS table
    // alone.
    EXPECT_EQ(doc.scenario.header.attitudes[0][1], 2);
    EXPECT_EQ(doc.scenario.header.attitudes[2][2], 3);
    press({300.0f + 3 * 171.0f + 80.0f, row + 10.0f});
    EXPECT_EQ(doc.scenario.header.attitudes, st::PRESETS[3]);
    EXPECT_EQ(labels, (std::vector<std::string>{"relations", "relations"}));
    EXPECT_EQ(doc.undo_list.back().merge_key, "relations");
}

// The number in the key belongs to the flag, so switching two flags in a row gives two different
// merge keys.
TEST_F(SettingsWindow, CarryOverFlagsHaveTheirOwnKeys) {
    state.tab = 5;
    run();
    press({305, row_of("Whole army") + 12.0f});
    press({305, row_of("Gold") + 12.0f});
    EXPECT_EQ(doc.scenario.header.keep_army, 1);
    EXPECT_EQ(doc.scenario.header.keep_gold, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"settings:carry6", "settings:carry0"}));
}

TEST_F(SettingsWindow, CharactersAreAddedAndRemovedAtOnce) {
    state.tab = 6;
    // The button moves down as characters are added, so each round draws again before looking for
    // it.
    for (int i = 0; i < 3; ++i) {
        run();
        press({310, row_of("Add a named character") + 10.0f});
    }
    ASSERT_EQ(doc.scenario.named_characters.size(), 3u);
    EXPECT_EQ(doc.scenario.named_characters[0], (ka::kam::NamedCharacter{"New character", 1}));
    // Empty labels reach the document without a merge key, so no add is merged by key with the one
    // before.
    EXPECT_EQ(labels, (std::vector<std::string>(3, "")));
    // New characters all look alike; the name shows that it was the third that went, since index 1
    // still has the default name afterwards.
    doc.scenario.named_characters[2].name = "Third";
    run();
    // Remove sits under the third character's unit row.
    press({310, row_of("Add a named character") - 30.0f + 10.0f});
    ASSERT_EQ(doc.scenario.named_characters.size(), 2u);
    EXPECT_EQ(doc.scenario.named_characters[1].name, "New character");
    EXPECT_EQ(labels.back(), "");
    // At 32 the button is off.
    doc.scenario.named_characters.resize(32);
    // Far past the end, to reach the button below 32 characters. The row is looked up only after a
    // second frame, drawn with the scroll the first one left.
    state.scroll = 100000.0f;
    run();
    run();
    press({310, row_of("Add a named character") + 10.0f});
    EXPECT_EQ(doc.scenario.named_characters.size(), 32u);
}

}  // namespace
