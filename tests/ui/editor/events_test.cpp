// The event editor pane and the events window by scripted frames on a real
// document: the pane's scroll per event and tab, the start date's ranges and
// kept minutes, the relative start, the duration note, the merge keys of a
// checkbox, a typed run and a name; the window's limits at 5000 events, a
// new event under a filter, the questions of six and seven references, a
// deletion renumbering every later event, the id column, the wheel and a
// selection gone after an undo; the further tabs' rows, attach and detach,
// the Hearth opcodes' arguments and the picture import's refusals.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "screen_fixture.h"
#include "support/support.h"
#include "ui/core/frame_state.h"
#include "ui/editor/events.h"
#include "ui/editor/screen.h"
#include "ui/text/text_probe.h"

namespace {

namespace c = editor::command;
namespace ed = ui::editor;
namespace ev = ui::editor::events;

using editor_test::builtin;

// At 1280 × 800: the list from (60, 134), 330 wide, 22 rows of 24; New,
// Duplicate and Delete at y 720; the pane from (404, 70), its form from y
// 136 with labels 230 wide.
constexpr float LIST_X = 60.0f;
constexpr float LIST_Y = 134.0f;
// Click points, not corners: y 735 is 15 below the buttons' top edge, so a click lands well
// inside.
constexpr gfx::Vec2 NEW{110, 735};
constexpr gfx::Vec2 DUPLICATE{225, 735};
constexpr gfx::Vec2 DELETE{335, 735};
// The buttons stand 66.8 apart from x 60, and the point aims 30 past the left edge: k = 3 gives x
// 290.4, the button that sets the filter to kind 3.
gfx::Vec2 kind_button(int k) {
    return {60.0f + 66.8f * static_cast<float>(k) + 30.0f, 83.0f};
}

// Every test starts with events 1 to 4, all of kind 1, and the Events window open. The helpers run
// whole screen frames with a scripted pointer, wheel and typing, then read back either the
// document or the texts the last frames drew.
class EventsWindow : public editor_test::ScreenTest {
  protected:
    // The events are made by commands, so the undo list already has entries when a test begins;
    // tests compare against a size they noted instead of a fixed count.
    void SetUp() override {
        ScreenTest::SetUp();
        screen->user_maps.reset();
        for (int i = 0; i < 4; ++i) make(1);
        screen->modal = ed::modal::Events{};
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on with an event too few.
    void make(std::uint8_t kind) {
        ASSERT_TRUE(screen->doc.apply_merging(c::NewEvent{kind}, std::nullopt));
    }
    std::function<void()> rows() {
        return [this] { screen->frame(nullptr); };
    }
    // The default pointer is off the screen, so nothing is hovered. Pass a point when the wheel or
    // the typing has to reach a control.
    void run(gfx::Vec2 at = {-100, -100}) { frame(rows(), at); }
    void press(gfx::Vec2 at) { click(rows(), at); }
    // Finds the first drawn text equal to the label and turns its baseline into the row's top, 17
    // higher. It reads what was already drawn, so a frame must have run since the last change. A
    // missing label fails the test and returns a place far off the screen, where the following
    // click hits nothing.
    float row_of(std::string_view label) const {
        for (const auto& d : seam_.drawn)
            if (d.text == label) return d.y - 17.0f;
        ADD_FAILURE() << "no row " << label;
        return -1000.0f;
    }
    // 60 pixels into the column right of the 230 wide labels, x 694, and 12 below the row's top.
    gfx::Vec2 control_of(std::string_view label) const {
        return {404.0f + 230.0f + 60.0f, row_of(label) + 12.0f};
    }
    // The frame comes first because the row's position is looked up among drawn texts, and an
    // earlier edit may have moved the row.
    void type_at_row(std::string_view label, const std::u32string& text) {
        run();
        type_into(rows(), control_of(label), text);
    }
    // Sets the selection without clicking the list, so it also reaches events scrolled out of
    // view. The frame lets the window react to the change before the test looks.
    void select(std::uint16_t id) {
        screen->events_state.selected = id;
        run();
    }
    // Ids count from 1 and the vector from 0, so id 0 must not be passed. The reference goes stale
    // once events are added or removed.
    ka::kam::Event& event(std::size_t id) { return screen->doc.scenario.events[id - 1]; }
    ev::EventsState& state() { return screen->events_state; }
    bool is_open() const {
        return screen->modal && std::holds_alternative<ed::modal::Events>(*screen->modal);
    }
};

TEST_F(EventsWindow, ThePaneScrollIsPerEventAndTabAndStaysInTheContent) {
    select(2);
    // Far more notches than the content needs, so the scroll stops at its limit and the test
    // learns that limit without knowing the content's height.
    wheel_notches = -100.0f;
    run({800, 400});
    const float most = state().pane_scroll;
    EXPECT_GT(most, 0.0f);
    // Ten more notches must change nothing, which shows that the first value was the limit and not
    // just a long way down.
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
    // Six tabs share the pane's 814 pixels, about 135.7 each; one width plus 60 is x 599.7, inside
    // the second tab, whose index is 1.
    press({404 + 814.0f / 6 + 60, 70 + 30 + 13});
    EXPECT_EQ(state().tab, 1u);
    EXPECT_EQ(state().pane_scroll, 0.0f) << "another tab";
}

TEST_F(EventsWindow, TheStartDateKeepsItsMinutesAndEndsAtYear2999) {
    // Start times are in minutes. These 37 are less than an hour, so no edit of year, month, day
    // or hour may touch them: hour 5 gives 5 * 60 + 37 = 337.
    event(2).start_time = 37;
    select(2);
    type_at_row("Hour", U"5");
    EXPECT_EQ(event(2).start_time, 5u * 60 + 37);
    // 9999 is cut to 2999. A month is 30 days (43200 minutes) and a year 12 months (518400).
    // Months are typed from 1 and days from 0, so month 12 adds 11 months and day 29 adds 29 days.
    type_at_row("Start: year", U"9999");
    type_at_row("Month", U"12");
    type_at_row("Day (0-29)", U"29");
    type_at_row("Hour", U"23");
    EXPECT_EQ(event(2).start_time, 2999u * 518400 + 11 * 43200 + 29 * 1440 + 23 * 60 + 37);
    // The lowest entry of each field brings every part back to zero and leaves the 37 minutes
    // alone.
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
    // In the second case the map's own start is the relative marker, so copying it leaves the
    // event relative: the box has no real date to give and the date rows stay hidden.
    for (const Case& k : {Case{7200, 7200}, Case{ev::RELATIVE_START, ev::RELATIVE_START}}) {
        screen->doc.scenario.header.clock_start = k.map_start;
        event(1).start_time = ev::RELATIVE_START;
        select(1);
        EXPECT_FALSE(drew("Start: year"));
        // x 410 is 6 pixels inside the pane's left edge, on the check box in front of the label.
        press({410, row_of("Relative time only (another event sets its start)") + 12});
        EXPECT_EQ(event(1).start_time, k.stored) << k.map_start;
        run();
        EXPECT_EQ(drew("Start: year"), k.stored != ev::RELATIVE_START) << k.map_start;
    }
}

TEST_F(EventsWindow, TheDurationNoteNamesTheStoredMinutesAsHours) {
    event(1).duration = 0;
    // 90 minutes is no whole number of hours, so a note that converted to hours could not be
    // mistaken for one that repeats the stored number. Event 1, with 0, gets no note.
    event(2).duration = 90;
    select(1);
    EXPECT_TRUE(texts_starting("As the game reads it").empty());
    select(2);
    EXPECT_EQ(texts_starting("As the game reads it"),
              "As the game reads it: 90 hours (it takes the stored minutes as hours).");
    // The field itself does convert: 2 is stored as 2 * 60 = 120. The odd 30 minutes of the old 90
    // are dropped, unlike the minutes of a start date.
    type_at_row("Open for (hours)", U"2");
    EXPECT_EQ(event(2).duration, 120);
}

TEST_F(EventsWindow, MergeKeysOfACheckboxATypedRunAndAName) {
    event(3).once = 1;
    event(3).start_time = 7;
    select(3);
    const std::size_t steps = screen->doc.undo_list.size();
    // The box says the opposite of the stored flag: ticking "many times" turns once from 1 to 0.
    press({410, row_of("Can happen many times") + 12});
    EXPECT_EQ(event(3).once, 0);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:many");
    const std::uint32_t start = 7;
    // Each entry replaces the one before, so the hour ends as 3 and the start as 3 * 60 + 7 = 187.
    for (const char32_t* digits : {U"1", U"2", U"3"}) type_at_row("Hour", digits);
    EXPECT_EQ(event(3).start_time, start + 3 * 60);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:hour");
    // One step for the check box and one for all three entries, which share the key "e3:hour".
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 2);
    ASSERT_TRUE(screen->doc.undo());
    EXPECT_EQ(event(3).start_time, start) << "the typed run is one step";
    // The name field beside the title.
    event(3).title = "Wolves%+seen";
    run();
    // The first click puts the caret in the name field and the next frame types. The field edits
    // only the part before the percent sign, so the "!" lands after "Wolves" and the flag stays
    // behind it.
    click(rows(), {900, 82});
    typing = U"!";
    run({900, 82});
    EXPECT_EQ(event(3).title, "Wolves!%+seen");
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:title");
}

TEST_F(EventsWindow, AtFiveThousandOnlyDeleteActs) {
    auto& events = screen->doc.scenario.events;
    events.resize(5000, events.front());
    // Beyond the last page, which starts at 4978 (5000 less 22 rows); the last event must still be
    // drawn.
    state().list_scroll = 5000;
    select(5000);
    // Ids are padded to four characters, so 5000 has no blanks before it while event 3 is drawn as
    // "   3 G".
    EXPECT_FALSE(texts_starting("5000 G").empty()) << "the id fills its column";
    press(NEW);
    press(DUPLICATE);
    EXPECT_EQ(events.size(), 5000u);
    // Nothing refers to this event, so it goes at once with no question. The selection stays at
    // 5000 until the next frame finds only 4999 events and drops it.
    press(DELETE);
    EXPECT_EQ(events.size(), 4999u);
    run();
    EXPECT_TRUE(is_open());
    EXPECT_FALSE(state().selected) << "past the end";
}

TEST_F(EventsWindow, NewTakesTheKindFilterAndShowsTheMadeEvent) {
    press(kind_button(3));
    EXPECT_EQ(state().kind_filter, std::optional<std::uint8_t>(3));
    // A search that matches no event would hide the new one, so New has to clear both the search
    // and the kind filter after using the kind.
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
    // Adds events 5 to 8, enough for seven references to event 1 besides itself.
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
    // Six references are all named in the question; only the seventh is summed up as "and 1 more".
    EXPECT_EQ(six.find(" more."), std::string::npos) << six;
    // Puts the window back without answering the question, so nothing is deleted between the two
    // counts.
    screen->modal = ed::modal::Events{};
    refer(8);
    press(DELETE);
    const std::string seven = std::get<ed::modal::Confirm>(*screen->modal).question;
    EXPECT_NE(seven.find(" and 1 more. Delete it and clear those references?"), std::string::npos)
        << seven;
    // The window shows the question to its last word, in Russian too.
    for (const bool ru : {false, true}) {
        // The language override outlives the test unless it is cleared, hence the reset after the
        // loop.
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        screen->modal = ed::modal::Events{};
        press(DELETE);
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::text_probe::LOG.slot().clear();
        run();
        // The question may be drawn in several pieces, so any piece ending in the last word will
        // do. Its presence shows that the tail of the text was not cut off.
        bool last_word = false;
        std::string all;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            last_word = last_word || d.text.ends_with(ru ? "ссылки?" : "references?");
            all += d.text + "\n";
        }
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        EXPECT_TRUE(last_word) << ru << "\n" << all;
    }
    i18n::OVERRIDE.slot() = std::nullopt;
    screen->modal = ed::modal::Events{};
    press(DELETE);
    // Yes deletes by the command: event 8 is now 7 and names nothing.
    event(8).title = "Last";
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::text_probe::LOG.slot().clear();
    run();
    // The button is found by its drawn caption. A text's y is its baseline, so half the ascent is
    // taken off to reach the middle of the letters.
    std::optional<gfx::Vec2> yes;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == "Yes") yes = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::text_probe::LOG.slot().clear();
    ASSERT_TRUE(yes);
    press(*yes);
    ASSERT_TRUE(is_open());
    ASSERT_EQ(screen->doc.scenario.events.size(), 7u);
    EXPECT_EQ(event(7).title, "Last");
    // The reference is cleared and not left at 1, which after the renumbering would name the
    // former event 2.
    EXPECT_EQ(event(7).conditions.happened_yes, (std::array<std::uint16_t, 2>{}));
    EXPECT_FALSE(state().selected.has_value() && *state().selected > 7);
}

TEST_F(EventsWindow, TheGroupFilterAndTheSearchNarrowTheList) {
    // Events 1 and 3 get colour 1, events 2 and 4 colour 0, so the group filter leaves two and the
    // search for "wolves" one of them. The search is in lower case and the title is not.
    for (std::size_t i = 1; i <= 4; ++i) event(i).group_colour = static_cast<std::uint8_t>(i % 2);
    event(3).title = "Wolves at the ford";
    run();
    EXPECT_TRUE(drew("4 of 4 events"));
    pick("events:group", 1);
    run();
    EXPECT_EQ(state().group_filter, std::optional<std::uint8_t>(1));
    run();
    EXPECT_TRUE(drew("2 of 4 events"));
    state().search = "wolves";
    run();
    EXPECT_TRUE(drew("1 of 4 events"));
    EXPECT_FALSE(texts_starting("   3 G  Wolves at the ford").empty());
    // -1 is the pick's entry for no group filter, since 0 is a group of its own.
    pick("events:group", -1);
    run();
    EXPECT_FALSE(state().group_filter);
}

TEST_F(EventsWindow, TheWheelStopsAtTheLastPageAndAnUndoDropsTheSelection) {
    run({LIST_X + 100, LIST_Y + 50});
    wheel_notches = -1.0f;
    run({LIST_X + 100, LIST_Y + 50});
    EXPECT_EQ(state().list_scroll, 0u) << "fewer events than rows";
    auto& events = screen->doc.scenario.events;
    events.resize(30, events.front());
    // One notch moves three rows. Five more would lead from 3 to 18, but the last full page starts
    // at 30 - 22 = 8.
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
    // The undo takes event 5 away while it is still selected; the next frame has to notice and
    // show the hint instead of the pane.
    ASSERT_TRUE(screen->doc.undo());
    run();
    EXPECT_FALSE(state().selected);
    EXPECT_TRUE(drew("Pick an event from the list, or make a new one."));
}

// --- The further tabs ------------------------------------------------------------

enum TabIndex : std::uint32_t { HEROES = 1, RESULT_1, RESULT_2, PLACES, HEARTH };

class EventTabs : public EventsWindow {
  protected:
    // The tab is set before select() draws, so the first frame already shows it. Call this before
    // setting a scroll, because a change of event or tab puts the scroll back to 0.
    void on_tab(std::uint16_t id, std::uint32_t tab) {
        state().tab = tab;
        select(id);
    }
    // The pane scrolled to its end, drawn again.
    void to_the_end() {
        // Any value beyond the content will do, as drawing cuts it to the limit. The second frame
        // then draws the rows at the corrected place.
        state().pane_scroll = 100000.0f;
        run();
        run();
    }
    // A point just inside the first text that matches exactly, or nothing if it was not drawn, so
    // check the result before using it.
    std::optional<gfx::Vec2> at(std::string_view text) const {
        for (const auto& d : seam_.drawn)
            if (d.text == text) return gfx::Vec2{d.x + 5.0f, d.y - 5.0f};
        return std::nullopt;
    }
};

TEST_F(EventTabs, ABuildingRowKeepsItsOwnerAndTheBoxOnlyItsFlag) {
    auto& c = event(2).conditions;
    c.buildings_owner[0] = 4;
    on_tab(2, HEROES);
    EXPECT_TRUE(drew("(any)")) << "building 0 still shows its owner pick";
    // The copy is compared as a whole event with one field changed, so a click that also touched
    // the owners or the buildings would fail here.
    const auto before = event(2);
    press({410, row_of("These buildings belong to") + 12});
    EXPECT_EQ(c.buildings_check, 1);
    auto expected = before;
    expected.conditions.buildings_check = 1;
    EXPECT_EQ(event(2), expected);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e2:bld_c");
}

TEST_F(EventTabs, TheQuestPickKeepsAStoredNonQuestAndTheSetPartWarns) {
    make(3);  // event 5, a quest
    // Event 2 is global, not a quest, yet the pick has to go on showing it, or the stored value
    // would be hidden from the user.
    event(1).results.completes_quest = 2;
    on_tab(1, RESULT_1);
    EXPECT_TRUE(drew(editor::events::event_label(screen->doc.scenario, 2) + " (Global)"));
    struct Case {
        const char* title;
        bool warns;
    };
    // Only a part after the percent sign that starts with neither + nor - brings the warning; a
    // title without such a part does not.
    for (const Case& k : {Case{"Flags%seen", true}, Case{"Flags%+seen", false},
                          Case{"Flags%-seen=x", false}, Case{"Flags", false}}) {
        event(1).title = k.title;
        to_the_end();
        run();
        EXPECT_EQ(drew("Start the flag with + or -, or it is not saved (as in the original)."),
                  k.warns)
            << k.title;
    }
}

TEST_F(EventTabs, OwnPicturesPortraitsAndTheHearthNoteOverThePatrol) {
    screen->names.units = {{"Wolf", 150}, {"Dragon", 250}};
    struct Case {
        std::optional<ka::kam::Bytes> picture;
        const char* note;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "No own picture."},
        {ka::kam::Bytes{0, 0, 0, 0}, "Own picture: 0 x 0 (shown instead of the standard one)."},
        {ka::kam::Bytes{1, 0, 1}, "Own picture: stored, but its size does not match its data."},
    };
    for (const Case& k : cases) {
        event(2).picture = k.picture;
        on_tab(2, RESULT_2);
        to_the_end();
        EXPECT_TRUE(drew(k.note)) << k.note;
    }
    // Portraits of units below 200 only.
    state().pane_scroll = 0.0f;
    // 150 is below the limit of 200 and has its portrait named; 250 has a unit name too but must
    // show none.
    for (const auto& [picture, shown] : {std::pair{150, true}, std::pair{250, false}}) {
        event(2).results.picture = static_cast<std::uint8_t>(picture);
        to_the_end();
        EXPECT_EQ(drew("Portrait: Wolf (150)") || drew("Portrait: Dragon (250)"), shown) << picture;
    }
    state().pane_scroll = 0.0f;
    // The same 7 has two meanings: with no_meeting set it selects a Hearth opcode and the patrol
    // row gives way to a note; with no_meeting at 0 it is a patrol change again.
    event(2).results.patrol_delta = 7;
    event(2).results.no_meeting = 1;
    run();
    run();
    EXPECT_FALSE(drew("Change the patrol of"));
    EXPECT_TRUE(
        drew("Patrol change: this event's patrol value selects a Hearth opcode (see Hearth)."));
    event(2).results.no_meeting = 0;
    run();
    EXPECT_TRUE(drew("Change the patrol of"));
}

TEST_F(EventTabs, PlacesAttachAndDetachAtOnceWithoutAKey) {
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(screen->doc.apply_merging(
            c::PlaceBuilding{std::uint16_t(10 + 3 * i), 10, 1, 1, 2, 2, 0}, std::nullopt));
    ASSERT_TRUE(screen->doc.apply_merging(c::AttachEvent{editor::doc::placed::Building{1}, 2},
                                          std::nullopt));
    on_tab(2, PLACES);
    EXPECT_TRUE(drew("Detach"));
    // The attach list leaves out building 1, which holds the event.
    pick("e2:attach_b", 1);
    run();
    EXPECT_EQ(editor::events::places_of(screen->doc.scenario, 2).buildings,
              std::vector<std::uint16_t>{1});
    // Building 2 is still free, so this pick attaches, while the earlier pick of building 1
    // changed nothing.
    pick("e2:attach_b", 2);
    run();
    EXPECT_EQ(editor::events::places_of(screen->doc.scenario, 2).buildings,
              (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, std::nullopt);
    run();
    ASSERT_TRUE(at("Detach"));
    // The first "Detach" drawn belongs to building 1, so building 2 is the one left.
    press(*at("Detach"));
    EXPECT_EQ(editor::events::places_of(screen->doc.scenario, 2).buildings,
              std::vector<std::uint16_t>{2});
    // A point holding five events is offered and refused by the command.
    ASSERT_TRUE(screen->doc.apply_merging(c::PlacePoint{5, 5, false}, std::nullopt));
    for (int i = 0; i < 4; ++i) make(1);
    // Events 3 to 7 fill the point's five places, so event 2 would be a sixth.
    for (std::uint16_t e = 3; e <= 7; ++e)
        ASSERT_TRUE(screen->doc.apply_merging(c::AttachEvent{editor::doc::placed::Point{1}, e},
                                              std::nullopt));
    run();
    pick("e2:attach_p", 1);
    run();
    EXPECT_EQ(screen->status.value_or("").rfind("Refused: ", 0), 0u) << *screen->status;
    EXPECT_TRUE(editor::events::places_of(screen->doc.scenario, 2).points.empty());
}

TEST_F(EventTabs, HearthArgumentsByKindAndTheOpcodePick) {
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(screen->doc.apply_merging(
            c::PlaceBuilding{std::uint16_t(10 + 3 * i), 10, 1, 1, 2, 2, 0}, std::nullopt));
    make(1);  // event 5
    const auto& s = screen->doc.scenario;
    // Taken after make(1), since adding an event can move the others and leave this reference
    // dangling.
    auto& r = event(3).results;
    struct Case {
        std::uint8_t opcode;
        std::int16_t first;
        std::optional<std::string> note;
    };
    // Opcode 1 counts from the event itself: for event 3, 2 means event 5, and -5 gives -2, which
    // is no event and shows the label of 0. Opcode 9 reads 0 as the player's army and -2 as
    // building 2. Opcode 8 gets no note for the same numbers.
    const std::vector<Case> cases = {
        {1, -5, "= " + editor::events::event_label(s, 0)},
        {1, 2, "= " + editor::events::event_label(s, 5)},
        {9, 0, "= the player's army"},
        {9, -2, "= " + ui::editor::events::holder_label(s, -2)},
        {8, 0, std::nullopt},
        {8, -2, std::nullopt},
    };
    for (const Case& k : cases) {
        r.no_meeting = 1;
        r.patrol_delta = k.opcode;
        r.experience = k.first;
        on_tab(3, HEARTH);
        const std::string note = texts_starting("= ");
        if (k.note) {
            EXPECT_EQ(note, *k.note) << int(k.opcode) << " " << k.first;
        } else {
            EXPECT_TRUE(note.empty()) << note;
        }
    }
    // The expected notes come from holder_label itself, so its text is checked once on its own.
    EXPECT_NE(ui::editor::events::holder_label(s, -2).find("#2"), std::string::npos);
    // Forget spells: its heading and its "uses" note only.
    r.patrol_delta = 16;
    run();
    EXPECT_TRUE(drew("Forget spells"));
    EXPECT_TRUE(drew("Also uses the spells learned."));
    EXPECT_TRUE(texts_starting("= ").empty());
    EXPECT_FALSE(drew("Second setting"));
    // Out of range reads as none; none keeps no_meeting.
    r.patrol_delta = 21;
    run();
    EXPECT_FALSE(drew("Forget spells"));
    r.patrol_delta = 4;
    run();
    pick("e3:opcode", 0);
    run();
    // Picking none clears only the opcode; no_meeting has a meaning without it and must stay.
    EXPECT_EQ(r.patrol_delta, 0);
    EXPECT_EQ(r.no_meeting, 1);
}

TEST_F(EventTabs, ASecondEditStartsFromItsDefaults) {
    auto& r = event(3).results;
    r.no_meeting = 1;
    r.patrol_delta = 2;
    on_tab(3, HEARTH);
    EXPECT_FALSE(editor::events::second_edit(event(3)));
    to_the_end();
    press({410, row_of("Also a second edit (in the conditions)") + 12});
    const auto second = editor::events::second_edit(event(3));
    ASSERT_TRUE(second);
    // A new second edit is not all zeros: two of its four fields start with set values.
    EXPECT_EQ(*second, (editor::events::EditRecord{1, 0, 85, 0}));
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "e3:second");
}

// PNGs and files that are no pictures, through "Import picture".
class PictureImport : public EventTabs {
  protected:
    // The path goes straight into the state, and the pane is scrolled to its end because the
    // button has to be drawn before it can be clicked.
    void import(const std::string& typed) {
        state().pic_path = typed;
        on_tab(2, RESULT_2);
        to_the_end();
        const auto button = at("Import picture");
        ASSERT_TRUE(button);
        press(*button);
    }
    testing_support::TempDir dir;
};

TEST_F(PictureImport, PngsBecomeTheOwnPicture) {
    // One picture far smaller and one larger, not square; both end at the same stored size, so the
    // import scales to a fixed format.
    for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{300u, 200u}}) {
        gfx::Image image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 200)};
        const auto png = gfx::encode_png(image);
        ASSERT_TRUE(png);
        const auto path = dir / ("picture " + std::to_string(w) + ".png");
        testing_support::write_file(path, std::string(png->begin(), png->end()));
        // Without this the second round could pass on the picture left by the first.
        event(2).picture.reset();
        import("  " + path.string() + " ");
        // The path was entered with blanks around it, so this also shows that they are trimmed.
        ASSERT_TRUE(event(2).picture) << w;
        EXPECT_EQ(event(2).picture->size(), 32772u);
        EXPECT_EQ(screen->doc.undo_list.back().merge_key, "picture_file");
    }
}

TEST_F(PictureImport, WhatIsNoPictureLeavesTheEvent) {
    testing_support::write_file(dir / "notes.txt", "not a picture");
    std::filesystem::create_directories(dir / "folder.png");
    // Opening a pipe that has no writer blocks a plain read, so the import must turn it down
    // before reading or the test would hang here.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    // A valid signature and header claiming 100000 × 100000.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height, high byte first: 0x000186A0 is 100000. At four bytes a pixel that would be
    // 40 billion bytes, so the size has to be refused before memory is taken for it.
    for (const char b : {'\x00', '\x01', '\x86', '\xa0', '\x00', '\x01', '\x86', '\xa0'})
        huge.push_back(b);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    huge += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    testing_support::write_file(dir / "huge.png", huge);
    // The event starts with a picture of its own, so a failed import that cleared it would show in
    // the comparison.
    event(2).picture = ka::kam::Bytes{0, 0, 0, 0};
    for (const char* name : {"notes.txt", "folder.png", "pipe.png", "huge.png", "missing.png"}) {
        const auto before = event(2);
        const std::string path = (dir / name).string();
        import(path);
        EXPECT_EQ(event(2), before) << name;
        EXPECT_EQ(screen->status, "Cannot read a picture from \"" + path + "\".") << name;
    }
}

}  // namespace
