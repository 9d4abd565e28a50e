// The event editor pane and the events window by scripted frames on a real
// document: the pane's scroll per event and tab, the start date's ranges and
// kept minutes, the relative start, the duration note, the merge keys of a
// checkbox, a typed run and a name; the window's limits at 5000 events, a
// new event under a filter, the questions of six and seven references, a
// deletion renumbering every later event, the id column, the wheel and a
// selection gone after an undo.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "form_fixture.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "ui/core/frame_state.h"
#include "ui/editor/events.h"
#include "ui/editor/screen.h"

namespace {

namespace c = editor::command;
namespace ed = ui::editor;
namespace ev = ui::editor::events;

std::shared_ptr<const rules::content::Content> builtin() {
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return content;
}

// At 1280 × 800: the list from (60, 134), 330 wide, 22 rows of 24; New,
// Duplicate and Delete at y 720; the pane from (404, 70), its form from y
// 136 with labels 230 wide.
constexpr float LIST_X = 60.0f;
constexpr float LIST_Y = 134.0f;
constexpr gfx::Vec2 NEW{110, 735};
constexpr gfx::Vec2 DUPLICATE{225, 735};
constexpr gfx::Vec2 DELETE{335, 735};
gfx::Vec2 kind_button(int k) {
    return {60.0f + 66.8f * static_cast<float>(k) + 30.0f, 83.0f};
}

class EventsWindow : public editor_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
        screen.emplace(nullptr, nullptr, builtin());
        screen->user_maps.reset();
        for (int i = 0; i < 4; ++i) make(1);
        screen->modal = ed::modal::Events{};
    }
    void TearDown() override {
        screen.reset();
        ui::frame_state::SCREEN.slot() = {};
        gfx::close_window();
        FormTest::TearDown();
    }
    void make(std::uint8_t kind) {
        ASSERT_TRUE(screen->doc.apply_merging(c::NewEvent{kind}, std::nullopt));
    }
    std::function<void()> rows() {
        return [this] { screen->frame(nullptr); };
    }
    void run(gfx::Vec2 at = {-100, -100}) { frame(rows(), at); }
    void press(gfx::Vec2 at) { click(rows(), at); }
    float row_of(std::string_view label) const {
        for (const auto& d : seam_.drawn)
            if (d.text == label) return d.y - 17.0f;
        ADD_FAILURE() << "no row " << label;
        return -1000.0f;
    }
    gfx::Vec2 control_of(std::string_view label) const {
        return {404.0f + 230.0f + 60.0f, row_of(label) + 12.0f};
    }
    void type_at_row(std::string_view label, const std::u32string& text) {
        run();
        type_into(rows(), control_of(label), text);
    }
    void select(std::uint16_t id) {
        screen->events_state.selected = id;
        run();
    }
    ka::kam::Event& event(std::size_t id) { return screen->doc.scenario.events[id - 1]; }
    ev::EventsState& state() { return screen->events_state; }
    bool is_open() const {
        return screen->modal && std::holds_alternative<ed::modal::Events>(*screen->modal);
    }

    std::optional<ed::EditorScreen> screen;
};

TEST_F(EventsWindow, ThePaneScrollIsPerEventAndTabAndStaysInTheContent) {
    select(2);
    wheel_notches = -100.0f;
    run({800, 400});
    const float most = state().pane_scroll;
    EXPECT_GT(most, 0.0f);
    wheel_notches = -10.0f;
    run({800, 400});
    EXPECT_EQ(state().pane_scroll, most);
    wheel_notches = 100.0f;
    run({800, 400});
    EXPECT_EQ(state().pane_scroll, 0.0f);
    state().pane_scroll = most;
    select(3);
    EXPECT_EQ(state().pane_scroll, 0.0f) << "another event";
    state().pane_scroll = most;
    press({404 + 814.0f / 6 + 60, 70 + 30 + 13});
    EXPECT_EQ(state().tab, 1u);
    EXPECT_EQ(state().pane_scroll, 0.0f) << "another tab";
}

TEST_F(EventsWindow, TheStartDateKeepsItsMinutesAndEndsAtYear2999) {
    event(2).start_time = 37;
    select(2);
    type_at_row("Hour", U"5");
    EXPECT_EQ(event(2).start_time, 5u * 60 + 37);
    type_at_row("Start: year", U"9999");
    type_at_row("Month", U"12");
    type_at_row("Day (0-29)", U"29");
    type_at_row("Hour", U"23");
    EXPECT_EQ(event(2).start_time, 2999u * 518400 + 11 * 43200 + 29 * 1440 + 23 * 60 + 37);
    type_at_row("Start: year", U"0");
    type_at_row("Month", U"1");
    type_at_row("Day (0-29)", U"0");
    type_at_row("Hour", U"0");
    EXPECT_EQ(event(2).start_time, 37u);
}

TEST_F(EventsWindow, UncheckingRelativeTakesTheMapStartUnlessThatIsRelative) {
    struct Case {
        std::uint32_t map_start;
        std::uint32_t stored;
    };
    for (const Case& k : {Case{7200, 7200}, Case{ev::RELATIVE_START, ev::RELATIVE_START}}) {
        screen->doc.scenario.header.clock_start = k.map_start;
        event(1).start_time = ev::RELATIVE_START;
        select(1);
        EXPECT_FALSE(drew("Start: year"));
        press({410, row_of("Relative time only (another event sets its start)") + 12});
        EXPECT_EQ(event(1).start_time, k.stored) << k.map_start;
        run();
        EXPECT_EQ(drew("Start: year"), k.stored != ev::RELATIVE_START) << k.map_start;
    }
}

TEST_F(EventsWindow, TheDurationNoteNamesTheStoredMinutesAsHours) {
    event(1).duration = 0;
    event(2).duration = 90;
    select(1);
    EXPECT_TRUE(texts_starting("As the game reads it").empty());
    select(2);
    EXPECT_EQ(texts_starting("As the game reads it"),
              "As the game reads it: 90 hours (it takes the stored minutes as hours).");
    type_at_row("Open for (hours)", U"2");
    EXPECT_EQ(event(2).duration, 120);
}

TEST_F(EventsWindow, MergeKeysOfACheckboxATypedRunAndAName) {
    event(3).once = 1;
    event(3).start_time = 7;
    select(3);
    const std::size_t steps = screen->doc.undo_list.size();
    press({410, row_of("Can happen many times") + 12});
    EXPECT_EQ(event(3).once, 0);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:many");
    const std::uint32_t start = 7;
    for (const char32_t* digits : {U"1", U"2", U"3"}) type_at_row("Hour", digits);
    EXPECT_EQ(event(3).start_time, start + 3 * 60);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:hour");
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 2);
    ASSERT_TRUE(screen->doc.undo());
    EXPECT_EQ(event(3).start_time, start) << "the typed run is one step";
    // The name field beside the title.
    event(3).title = "Wolves%+seen";
    run();
    click(rows(), {900, 82});
    typing = U"!";
    run({900, 82});
    EXPECT_EQ(event(3).title, "Wolves!%+seen");
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:title");
}

TEST_F(EventsWindow, AtFiveThousandOnlyDeleteActs) {
    auto& events = screen->doc.scenario.events;
    events.resize(5000, events.front());
    state().list_scroll = 5000;
    select(5000);
    EXPECT_FALSE(texts_starting("5000 G").empty()) << "the id fills its column";
    press(NEW);
    press(DUPLICATE);
    EXPECT_EQ(events.size(), 5000u);
    press(DELETE);
    EXPECT_EQ(events.size(), 4999u);
    run();
    EXPECT_TRUE(is_open());
    EXPECT_FALSE(state().selected) << "past the end";
}

TEST_F(EventsWindow, NewTakesTheKindFilterAndShowsTheMadeEvent) {
    press(kind_button(3));
    EXPECT_EQ(state().kind_filter, std::optional<std::uint8_t>(3));
    state().search = "nothing like it";
    press(NEW);
    ASSERT_EQ(screen->doc.scenario.events.size(), 5u);
    EXPECT_EQ(event(5).kind, 3);
    EXPECT_EQ(state().selected, std::optional<std::uint16_t>(5));
    EXPECT_FALSE(state().kind_filter);
    EXPECT_TRUE(state().search.empty());
    EXPECT_EQ(screen->status, "Event 5 made.");
    press(NEW);
    EXPECT_EQ(event(6).kind, 1) << "with All, a global one";
}

TEST_F(EventsWindow, DeletingAskesWithSixOrSevenReferencesAndRenumbers) {
    for (int i = 0; i < 4; ++i) make(2);
    // Events 2 to 7 wait for event 1; then event 8 too.
    const auto refer = [&](std::size_t from) {
        editor::fields::set_event_at(event(from).conditions.happened_yes, 0, 1);
    };
    for (std::size_t i = 2; i <= 7; ++i) refer(i);
    select(1);
    press(DELETE);
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
    const std::string six = std::get<ed::modal::Confirm>(*screen->modal).question;
    EXPECT_EQ(six.rfind("Event 1 is still used by ", 0), 0u) << six;
    EXPECT_EQ(six.find(" more."), std::string::npos) << six;
    screen->modal = ed::modal::Events{};
    refer(8);
    press(DELETE);
    const std::string seven = std::get<ed::modal::Confirm>(*screen->modal).question;
    EXPECT_NE(seven.find(" and 1 more. Delete it and clear those references?"), std::string::npos)
        << seven;
    // Yes deletes by the command: event 8 is now 7 and names nothing.
    event(8).title = "Last";
    run();
    press({360 + 560 - 20 - 120 - 130 + 60, 300 + 200 - 14 - 20});
    ASSERT_TRUE(is_open());
    ASSERT_EQ(screen->doc.scenario.events.size(), 7u);
    EXPECT_EQ(event(7).title, "Last");
    EXPECT_EQ(event(7).conditions.happened_yes, 0u);
    EXPECT_FALSE(state().selected.has_value() && *state().selected > 7);
}

TEST_F(EventsWindow, TheWheelStopsAtTheLastPageAndAnUndoDropsTheSelection) {
    run({LIST_X + 100, LIST_Y + 50});
    wheel_notches = -1.0f;
    run({LIST_X + 100, LIST_Y + 50});
    EXPECT_EQ(state().list_scroll, 0u) << "fewer events than rows";
    auto& events = screen->doc.scenario.events;
    events.resize(30, events.front());
    wheel_notches = -1.0f;
    run({LIST_X + 100, LIST_Y + 50});
    EXPECT_EQ(state().list_scroll, 3u);
    wheel_notches = -5.0f;
    run({LIST_X + 100, LIST_Y + 50});
    EXPECT_EQ(state().list_scroll, 8u) << "30 events, 22 rows";
    // A made event undone leaves its selection past the end.
    events.resize(4);
    press(NEW);
    EXPECT_EQ(state().selected, std::optional<std::uint16_t>(5));
    ASSERT_TRUE(screen->doc.undo());
    run();
    EXPECT_FALSE(state().selected);
    EXPECT_TRUE(drew("Pick an event from the list, or make a new one."));
}

}  // namespace
