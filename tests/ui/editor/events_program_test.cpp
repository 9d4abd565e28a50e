// The events window in the program on the offscreen driver, from --editor
// past its notice: a fixture map opened by its typed path, then the
// toolbar's Events with events in every group, the Quest filter, a search,
// the first tab of a busy event (also in Russian) and the question of an
// event seven places use; the further tabs of the busy event, its places,
// a picture imported into it, and a Hearth opcode with its second edit
// (also in Russian); each compared with a reviewed picture. A number typed
// into one event and left by picking another in the list, kept, saved and
// undone in one step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "../text/drawn_beside.h"
#include "editor/defaults.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor_program.h"
#include "gfx/image.h"
#include "ka/kam.h"

namespace {

namespace ed = ui::editor;
using editor_program::EditorProgram;
using town_program::click;

// Twelve events over the six groups and four kinds; event 3 busy and
// events 5 to 11 waiting for event 1.
ka::kam::Scenario fixture_map() {
    ka::kam::Scenario s = editor::defaults::new_scenario({60, 40, 6});
    const char* const titles[] = {"The bridge falls", "Wolves at the ford", "A letter from home",
                                  "Merchants arrive", "The old well",       "Bandit camp",
                                  "Harvest feast",    "Storm at sea",       "The lost child",
                                  "Temple bells",     "Winter comes",       "The last ride"};
    for (std::size_t i = 0; i < 12; ++i) {
        ka::kam::Event e = editor::events::new_event(s, static_cast<std::uint8_t>(1 + i % 4));
        e.title = titles[i];
        e.group_colour = static_cast<std::uint8_t>(i % 6);
        if (i >= 4 && i <= 10) editor::fields::set_event_at(e.conditions.happened_yes, 0, 1);
        s.events.push_back(std::move(e));
    }
    ka::kam::Event& busy = s.events[2];
    busy.title = "A letter from home%+read=/burnt";
    busy.duration = 90;
    busy.repeat = 2 * 1440;
    busy.start_time = 3 * 518400 + 2 * 43200 + 14 * 1440 + 8 * 60 + 15;
    busy.archetype = 2;
    busy.conditions.happened_no_check = 1;
    editor::fields::set_event_at(busy.conditions.happened_no, 0, 2);
    busy.conditions.confirm_question = 1;
    busy.question = "Will you read the letter?";
    busy.conditions.stats_check = 1;
    busy.conditions.level = 5;
    busy.conditions.gold = -1000;
    busy.conditions.buildings_check = 1;
    busy.conditions.buildings = {1, 2, 0};
    busy.conditions.buildings_owner = {1, 6, 3};
    busy.conditions.beaten_check = 1;
    busy.message = "Dear son, the harvest was good this year.";
    busy.results.chained_event = 4;
    busy.results.gold = 250;
    busy.results.experience = -40;
    busy.results.delay_hours = 6;
    busy.results.picture = 201;
    // Two buildings, both holding event 3.
    for (std::uint16_t i = 0; i < 2; ++i) {
        ka::kam::Building b;
        b.name = i == 0 ? "Old mill" : "Ford tower";
        b.x = static_cast<std::uint16_t>(10 + 6 * i);
        b.y = 10;
        b.size_x = 2;
        b.size_y = 2;
        b.kind = 2;
        b.local_events[0] = 3;
        b.local_event_count = 1;
        s.buildings.push_back(b);
    }
    // Event 4 runs "Edit an event: set" on the event after it, with a second edit.
    ka::kam::Event& hearth = s.events[3];
    hearth.results.no_meeting = 1;
    hearth.results.patrol_delta = 2;
    hearth.results.experience = 1;
    hearth.results.gold = 141;
    hearth.results.mana = 1;
    editor::events::set_second_edit(hearth, editor::events::EditRecord{1, 2, 85, 100});
    return s;
}

class EventsProgram : public EditorProgram {
  protected:
    // The fixture map opened by typing its path into the Open window.
    void open_map(std::string_view language) {
        open(1280, 800, language);
        close_notice();
        const auto path = window.dir / "fixture.KAm";
        const auto payload = fixture_map().to_payload();
        ASSERT_TRUE(payload);
        testing_support::write_file(path, std::string(payload->begin(), payload->end()));
        press(i18n::tr_ctx("button", "Open"));
        // "Or a file:" of the 720 × 700 window at (280, 50).
        click(*task, {280 + 110 + 200, 50 + 700 - 110 + 12});
        std::u32string typed;
        for (char ch : path.string()) typed.push_back(static_cast<unsigned char>(ch));
        type(typed);
        press(i18n::tr_ctx("button", "Open file"));
        ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
        press(i18n::tr_ctx("button", "Yes"));
        ASSERT_EQ(screen->doc.scenario.events.size(), 12u);
        press(i18n::tr_ctx("button", "Events"));
        ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Events>(*screen->modal));
    }
    void pick_row(std::string_view start) {
        ASSERT_TRUE(task->frame());
        const auto at = drawn_starting(start);
        ASSERT_TRUE(at) << start;
        click(*task, *at);
    }
};

TEST_F(EventsProgram, TheListItsFiltersATabAndAQuestion) {
    open_map("en");
    shot("events_list", 1280, 800);
    EXPECT_TRUE(drawn("12 of 12 events"));
    press("Quest");
    EXPECT_TRUE(drawn("3 of 12 events"));
    shot("events_quest", 1280, 800);
    press("All");
    // The search field beside "Find".
    click(*task, {60 + 174 + 70, 102 + 12});
    type(U"the");
    EXPECT_EQ(screen->events_state.search, "the");
    shot("events_search", 1280, 800);
    click(*task, {60 + 174 + 70, 102 + 12});
    select_all();
    key(gfx::Key::Backspace);
    EXPECT_TRUE(screen->events_state.search.empty());
    pick_row("   3 Q");
    EXPECT_EQ(screen->events_state.selected, std::optional<std::uint16_t>(3));
    shot("events_tab0", 1280, 800);
    pick_row("   1 G");
    press(i18n::tr_ctx("event button", "Delete"));
    ASSERT_TRUE(screen->modal && std::holds_alternative<ed::modal::Confirm>(*screen->modal));
    shot("events_delete_question", 1280, 800);
    press(i18n::tr_ctx("button", "Cancel"));
    EXPECT_EQ(screen->status, "Cancelled.");
    EXPECT_EQ(screen->doc.scenario.events.size(), 12u);
}

TEST_F(EventsProgram, TheFirstTabInRussian) {
    open_map("ru");
    pick_row("   3 ");
    EXPECT_EQ(screen->events_state.selected, std::optional<std::uint16_t>(3));
    shot("events_tab0_ru", 1280, 800);
}

TEST_F(EventsProgram, TheFurtherTabsAndAnImportedPicture) {
    open_map("en");
    pick_row("   3 Q");
    press("Event and heroes");
    shot("events_heroes", 1280, 800);
    press("Result 1");
    shot("events_result_1", 1280, 800);
    press("Places");
    EXPECT_TRUE(drawn("#1 Old mill"));
    EXPECT_TRUE(drawn("#2 Ford tower"));
    shot("events_places", 1280, 800);
    // A picture imported from a typed path, then Result 2 at its end.
    gfx::Image image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 0)};
    for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
        image.bytes[i] = static_cast<std::uint8_t>(i % 256);
        image.bytes[i + 1] = 120;
        image.bytes[i + 2] = 60;
        image.bytes[i + 3] = 255;
    }
    const auto png = gfx::encode_png(image);
    ASSERT_TRUE(png);
    const auto picture = window.dir / "letter.png";
    testing_support::write_file(picture, std::string(png->begin(), png->end()));
    press("Result 2");
    screen->events_state.pic_path = picture.string();
    screen->events_state.pane_scroll = 100000.0f;
    ASSERT_TRUE(task->frame());
    press("Import picture");
    ASSERT_TRUE(screen->doc.scenario.events[2].picture);
    EXPECT_EQ(screen->doc.scenario.events[2].picture->size(), 32772u);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "picture_file");
    shot("events_result_2", 1280, 800);
    pick_row("   4 R");
    press("Hearth");
    EXPECT_TRUE(drawn("Second setting"));
    shot("events_hearth", 1280, 800);
}

TEST_F(EventsProgram, TheHearthTabInRussian) {
    open_map("ru");
    pick_row("   4 ");
    press(i18n::tr("Hearth"));
    shot("events_hearth_ru", 1280, 800);
}

// A number typed into event 2 and left unconfirmed by a click on event 1
// in the list; the relative delay with event 1 picked as its start.
struct TypedCase {
    const char* name;
    const char* label;
    std::u32string typed;
    std::int64_t value;
    bool relative;
    std::int64_t (*stored)(const ka::kam::EventResults&);
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedNumber : public EditorProgram, public ::testing::WithParamInterface<TypedCase> {
  protected:
    // The text drawn on the row of a label, right of it: a pick's choice or
    // the number between its field's buttons.
    std::optional<ui::text_probe::Drawn> beside_drawn(std::string_view label) const {
        return ui_test::drawn_beside(label);
    }
    std::string beside(std::string_view label) const {
        const auto d = beside_drawn(label);
        return d ? d->text : std::string();
    }
    // A click on the text drawn on a label's row.
    void click_beside(std::string_view label) {
        ASSERT_TRUE(task->frame());
        const auto d = beside_drawn(label);
        ASSERT_TRUE(d) << label;
        click(*task, {d->x + d->width / 2, d->y - d->ascent / 2});
    }
    void pick_row(std::string_view start) {
        ASSERT_TRUE(task->frame());
        const auto at = drawn_starting(start);
        ASSERT_TRUE(at) << start;
        click(*task, *at);
        ASSERT_TRUE(task->frame());
    }
};

TEST_P(TypedNumber, IsKeptWhenAnotherEventIsPicked) {
    const TypedCase& c = GetParam();
    open(1280, 800, "en");
    close_notice();
    press(i18n::tr_ctx("button", "Events"));
    // The list's "New" at (60, 720) of the 1180 × 740 window (the toolbar's is drawn first).
    click(*task, {60 + 50, 720 + 15});
    click(*task, {60 + 50, 720 + 15});
    ASSERT_EQ(screen->events_state.selected, std::optional<std::uint16_t>(2));
    press("Result 1");
    const std::string first = "#1 New global event (Global)";
    if (c.relative) {
        click_beside("Relative event");
        press(first);
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(beside("Relative event"), first);
    }
    const ka::kam::Event other = screen->doc.scenario.events[0];
    const std::size_t steps = screen->doc.undo_list.size();

    ASSERT_TRUE(task->frame());
    ASSERT_EQ(beside(c.label), "0");
    click_beside(c.label);
    gfx::input_mut().chars = c.typed;
    ASSERT_TRUE(task->frame());
    gfx::input_mut().chars.clear();
    ASSERT_TRUE(task->frame());
    ASSERT_EQ(beside(c.label), std::to_string(c.value));
    pick_row("   1 G");
    EXPECT_TRUE(drawn("Event 1"));
    EXPECT_EQ(beside(c.label), "0");
    pick_row("   2 G");
    EXPECT_TRUE(drawn("Event 2"));
    EXPECT_EQ(beside(c.label), std::to_string(c.value));
    if (c.relative) {
        EXPECT_EQ(beside("Relative event"), first);
    }
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 1);

    press(i18n::tr_ctx("button", "Close"));
    press(i18n::tr_ctx("button", "Save as"));
    // The name field of the 620 × 260 window at (330, 270).
    click(*task, {330 + 140 + 100, 270 + 76 + 12});
    type(U"Typed");
    const auto saved = ka::kam::Scenario::load(window.dir / "maps" / "Typed.KAm");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->events.size(), 2u);
    EXPECT_EQ(saved->events[0], other);
    EXPECT_EQ(c.stored(saved->events[1].results), c.value);
    if (c.relative) {
        EXPECT_EQ(saved->events[1].results.relative_event, 1u);
    }

    // One undo takes the number back, and only it.
    press(i18n::tr_ctx("button", "Undo"));
    press(i18n::tr_ctx("button", "Events"));
    pick_row("   2 G");
    EXPECT_EQ(beside(c.label), "0");
    if (c.relative) {
        EXPECT_EQ(beside("Relative event"), first);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EventsProgram, TypedNumber,
    ::testing::Values(TypedCase{"Gold", "Gold", U"5", 5, false,
                                [](const ka::kam::EventResults& r) -> std::int64_t {
                                    return r.gold;
                                }},
                      TypedCase{"RelativeDelay", "... starts in (hours)", U"2", 2, true,
                                [](const ka::kam::EventResults& r) -> std::int64_t {
                                    return r.relative_delay_hours;
                                }}),
    [](const ::testing::TestParamInfo<TypedCase>& p) { return std::string(p.param.name); });

}  // namespace
