// The events window in the program on the offscreen driver, from --editor
// past its notice: a fixture map opened by its typed path, then the
// toolbar's Events with events in every group, the Quest filter, a search,
// the first tab of a busy event (also in Russian) and the question of an
// event seven places use; each compared with a reviewed picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "editor/defaults.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor_program.h"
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
    busy.conditions.gold = editor::fields::u16(-1000);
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

}  // namespace
