// The events window in the program on the offscreen driver, from --editor
// past its notice: a fixture map opened by its typed path, then the
// toolbar's Events with events in every group, the Quest filter, a search,
// the first tab of a busy event (also in Russian) and the question of an
// event seven places use; the further tabs of the busy event, its places,
// a picture imported into it, and a Hearth opcode with its second edit
// (also in Russian); each compared with a reviewed picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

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

}  // namespace
