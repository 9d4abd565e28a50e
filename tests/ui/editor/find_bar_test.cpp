// The editor's find bar headless with scripted input: the steps and their
// statuses, the cache against edits and a replaced map, the 500-hit hint,
// the list's scroll rule, Enter and Escape by focus, and the rows' cut.
#include <gtest/gtest.h>

#include <string>

#include "editor/command.h"
#include "editor/defaults.h"
#include "editor/doc.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "screen_fixture.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/editor/screen.h"
#include "ui/input/input.h"

namespace {

namespace ed = ui::editor;
namespace place = editor::validate::place;

constexpr gfx::Key F3 = gfx::Key::F3;
// At 1280 x 800 the bar is 430 wide at (542, 52); its list starts at y 136.
constexpr float LIST_Y = 136.0f;

class FindBar : public editor_test::ScreenTest {
  protected:
    void run(gfx::Vec2 at = {-100, -100}) {
        frame([&] { screen->frame(nullptr); }, at);
    }
    // `count` unnamed objects, each found by "picture".
    void objects(std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i)
            screen->doc.scenario.objects.push_back(
                {static_cast<std::uint16_t>(i % 40), static_cast<std::uint16_t>(i / 40), 1, 9});
    }
    void open(std::string query) {
        screen->find_bar = 0;
        screen->find_query = std::move(query);
    }
    std::string status() const { return screen->status.value_or(""); }
};

TEST_F(FindBar, ABlankOrUnmatchedQuerySaysSo) {
    keys = {gfx::Key::LeftControl, gfx::char_key('F')};
    run();
    keys = {gfx::Key::Enter};
    run();
    EXPECT_EQ(status(), "Ctrl+F: type what to find.");
    EXPECT_FALSE(texts_starting("Name or id of a building").empty());
    screen->status.reset();
    keys = {F3};
    run();
    EXPECT_EQ(status(), "Ctrl+F: type what to find.");
    screen->find_query = "  zebra ";
    keys = {F3};
    run();
    EXPECT_EQ(status(), "Nothing found for \"zebra\".");
    EXPECT_TRUE(drew("0 found; Enter / F3: next, Shift: back"));
}

TEST_F(FindBar, StepsBackWrapAndRestartAfterTyping) {
    objects(3);
    open("picture");
    run();
    // Without focus the screen's F3 steps: Shift+F3 to the third, F3 wraps to the first.
    keys = {gfx::Key::LeftShift, F3};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(2));
    EXPECT_EQ(status(), "Found 3 of 3: Object 3: Trees and bushes, picture 1");
    keys = {F3};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(0));
    keys = {F3};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(1));
    // Typing clears the current hit; F3 in the focused field starts at the first.
    ui::widgets::take_focus("find:query");
    typing = U" ";
    run();
    EXPECT_EQ(screen->find_query, "picture ");
    EXPECT_FALSE(screen->find_current);
    keys = {F3};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(0));
    EXPECT_EQ(ui::widgets::FOCUS.slot() ? ui::widgets::FOCUS.slot()->id : 0,
              ui::widgets::field_id("find:query"));
}

TEST_F(FindBar, AnEditOrAnotherMapRefreshesTheHits) {
    open("army");
    run();
    EXPECT_TRUE(screen->find_hits.empty());
    ASSERT_TRUE(screen->doc.apply_merging(editor::command::PlaceArmy{10, 10}, std::nullopt));
    run();
    ASSERT_EQ(screen->find_hits.size(), 1u);
    screen->doc.undo();
    run();
    EXPECT_TRUE(screen->find_hits.empty());
    screen->doc.redo();
    run();
    EXPECT_EQ(screen->find_hits.size(), 1u);
    // A new map may start at the old one's revision.
    auto other = editor::doc::EditorDoc::new_map({20, 20, 6});
    other.scenario.armies = screen->doc.scenario.armies;
    other.scenario.armies.push_back(other.scenario.armies.front());
    screen->set_doc(std::move(other));
    run();
    EXPECT_EQ(screen->find_hits.size(), 2u);
}

TEST_F(FindBar, FiveHundredHitsReadAsAtLeast) {
    objects(600);
    open("picture");
    run();
    EXPECT_EQ(screen->find_hits.size(), 500u);
    EXPECT_TRUE(drew("500+ found; Enter / F3: next, Shift: back"));
    screen->find_query = "#7";
    run();
    EXPECT_TRUE(drew("1 found; Enter / F3: next, Shift: back"));
}

TEST_F(FindBar, TheListScrollsToTheHitAndByTheWheel) {
    objects(100);
    open("picture");
    run();
    screen->find_go(36);
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(31));
    run();
    // Hit 37 on the sixth row, lit as the current one.
    bool at_sixth = false;
    for (const auto& d : seam_.drawn)
        at_sixth |= d.text.starts_with("Object 37: ") && d.y == LIST_Y + 22.0f * 5 + 15.0f;
    EXPECT_TRUE(at_sixth);
    // A hit in view keeps the list; one above it goes back to the top.
    screen->find_go(40);
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(31));
    screen->find_go(3);
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(0));
    // The wheel moves two rows and stops at the last ten.
    screen->find_bar = 88;
    wheel_notches = -1.0f;
    run({700, LIST_Y + 50.0f});
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(90));
    wheel_notches = 1.0f;
    run({700, LIST_Y + 50.0f});
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(88));
    // A click on a row goes to its hit.
    click([&] { screen->frame(nullptr); }, {700, LIST_Y + 22.0f * 2 + 10.0f});
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(90));
}

TEST_F(FindBar, EnterStepsFromAnotherFieldAndEscapeClosesOnlyFromItsOwn) {
    objects(3);
    open("picture");
    ui::widgets::take_focus("army:name");
    keys = {gfx::Key::Enter};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(0));
    keys = {gfx::Key::Escape};
    run();
    EXPECT_TRUE(screen->find_bar);
    ui::widgets::take_focus("find:query");
    keys = {gfx::Key::Escape};
    run();
    EXPECT_FALSE(screen->find_bar);
    EXPECT_FALSE(ui::widgets::FOCUS.slot());
    // A window open blocks Enter.
    open("picture");
    screen->modal = ed::modal::Check{};
    keys = {gfx::Key::Enter};
    run();
    EXPECT_EQ(screen->find_current, std::optional<std::size_t>(0));
}

TEST_F(FindBar, TheCloseButtonClosesTheBar) {
    open("");
    click([&] { screen->frame(nullptr); }, {950, 70});
    EXPECT_FALSE(screen->find_bar);
}

TEST_F(FindBar, RowsAreCutByCharacterAndLoseAMarkTheyCut) {
    auto& s = screen->doc.scenario;
    s.buildings.push_back(editor::defaults::new_building(s.header, 1, 20, 2, 2, 0, 1, 1));
    s.buildings.push_back(editor::defaults::new_building(s.header, 5, 20, 2, 2, 0, 1, 1));
    s.buildings[0].name = std::string(30, 'a') + " zebra";
    s.buildings[1].name = "zebra b";
    open("zebra");
    run();
    ASSERT_EQ(screen->find_hits.size(), 2u);
    // Ten pixels a character: 408 pixels hold 40 of the first label's 48.
    EXPECT_TRUE(drew("Building 1: " + std::string(28, 'a')));
    EXPECT_FALSE(drew("Building 1: " + std::string(30, 'a') + " zebra"));
    // The second keeps its match, drawn apart in gold.
    EXPECT_TRUE(drew("Building 2: "));
    EXPECT_TRUE(drew("zebra"));
}

}  // namespace
