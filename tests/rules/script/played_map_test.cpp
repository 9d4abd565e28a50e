// One scenario played end to end through the map-event glue: the start
// step, a building's message, a question, a quest taken and completed, a
// meeting at noon, the victory and the campaign's carry-over; then the
// recorded replies replayed on a fresh game from the same seed.
#include "rules/day/step.h"
#include "rules/game/routes.h"
#include "rules/recording/actions.h"
#include "rules/recording/apply_events.h"
#include "rules/recording/record.h"
#include "rules/recording/tape.h"
#include "rules/script/campaign.h"
#include "rules/script/journal_rows.h"
#include "rules/script/run.h"
#include "rules/script/script_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace rules::script {
namespace {

namespace act = recording::actions;
namespace hook = recording::hook;
using game::Event;
using game::Game;
using EventList = std::vector<Event>;

constexpr std::uint8_t TAVERN_KIND = 5;
constexpr std::uint16_t START = 1, WELCOME = 2, ASK = 3, RING = 4, FOUND = 5, MEET = 6, WIN = 7;
constexpr std::uint32_t NEVER = 10'000'000;  // a start no run reaches: fired only when forced

ka::kam::Event event(std::uint8_t kind, std::string title, std::string message) {
    ka::kam::Event e = script_test::global_event(std::move(message));
    e.kind = kind;
    e.title = std::move(title);
    return e;
}

ka::kam::Scenario played_map() {
    auto s = script_test::start_map();
    auto tavern = world_test::building(TAVERN_KIND, 9, 6);
    tavern.local_events[0] = WELCOME;
    tavern.local_events[1] = RING;
    tavern.local_event_count = 2;
    s.buildings = {tavern};
    ka::kam::Point point;
    point.x = 12;
    point.y = 6;
    point.kind = 1;
    point.events[0] = FOUND;
    point.event_count = 1;
    s.points = {point};
    auto army = world_test::army(1, 15, 15);
    army.troops[0] = {8, 0, 2};
    s.armies = {army};

    auto ask = event(1, "Rest", "You rest.");
    ask.start_time = NEVER;
    ask.conditions.confirm_question = 1;
    ask.question = "Rest a while?";
    auto ring = event(3, "The ring", "Find the ring, #HERONAME.");
    auto found = event(2, "Found", "The ring is yours.");
    found.results.completes_quest = RING;
    auto meet = event(1, "Greeting", "Well met.");
    meet.conditions.meet_army = 1;
    auto win = event(1, "", "");
    win.start_time = NEVER;
    s.events = {event(1, "Start", "The road begins."),
                event(2, "Tavern", "Welcome, #HERONAME."),
                ask,
                ring,
                found,
                meet,
                win};
    s.header.victory_event = WIN;
    s.next_map = "Second.KAm";
    return s;
}

bool holds(const EventList& events, const events::EventOutcome& outcome) {
    return std::find(events.begin(), events.end(), Event{outcome}) != events.end();
}

// One step of the played script: a reply of the player (recorded, and
// replayed from the tape) or the rules' own work (done again in a replay).
struct Step {
    bool input;
    std::function<EventList(Game&)> run;
};

EventList walk_to(Game& g, map::Tile cell) {
    EventList seen;
    for (int i = 0; i < 400 && !g.path.empty(); ++i) {
        EventList more = game::tick_within(g, 1.0f, [] { return true; });
        seen.insert(seen.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
    (void)cell;
    return seen;
}

TEST(PlayedMap, RepliesRecordedOnceReplayToTheSameGame) {
    hook::HOOK.slot() = hook::Hook{};
    const ka::kam::Scenario map = played_map();
    std::vector<EventList> live_out;
    std::vector<recording::stream::Entry> entries;
    std::size_t first_reply = 0;  // the entries before it come from building the game
    Game live;
    std::vector<Step> steps;
    const auto input = [&](auto f) { steps.push_back({true, f}); };
    const auto rules = [&](auto f) { steps.push_back({false, f}); };
    const auto destination = [](map::Tile t) {
        return [t](Game& g) {
            game::set_destination(g, t);
            return EventList{};
        };
    };

    input([](Game& g) { return drain_events(g); });  // the start step's message
    input([](Game& g) { return event_window_closed(g); });
    input(destination({9, 6}));
    rules([](Game& g) { return walk_to(g, {9, 6}); });  // into the tavern
    input([](Game& g) { return event_window_closed(g); });
    input([](Game& g) { return force_event(g, ASK); });
    input([](Game& g) { return answer_question(g, false); });
    input([](Game& g) { return force_event(g, ASK); });
    input([](Game& g) { return answer_question(g, true); });
    input([](Game& g) { return event_window_closed(g); });
    input([](Game& g) { return take_hall_entry(g, RING).value_or(EventList{}); });
    input([](Game& g) { return event_window_closed(g); });
    input(destination({12, 6}));
    rules([](Game& g) { return walk_to(g, {12, 6}); });  // onto the point
    input([](Game& g) { return event_window_closed(g); });
    rules([](Game& g) {
        g.clock.minutes = (g.start_day + 1) * 1440.0 + 800.0;  // past the next noon
        EventList out;
        meet_as(g, Event{game::Encounter{0}}, out, false);
        return out;
    });
    input([](Game& g) { return event_window_closed(g); });
    rules([](Game& g) {
        EventList out;
        meet_as(g, Event{game::Met{0}}, out, false);
        return out;
    });
    input([](Game& g) { return drain_events(g); });  // nothing waits: not recorded
    input([](Game& g) { return force_event(g, WIN); });

    std::vector<journal::Row> quests_before, done_before;
    std::optional<std::uint64_t> owed_noon;
    {
        rules_test::TapeLog tape;
        live = game::from_scenario(script_test::builtin(), map, 0).value();
        live.hero_name = "Ada";
        first_reply = tape.entries().size();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i == 12) {
                quests_before = journal::journal_rows(live, journal::EntryKind::Quest);
                done_before = journal::journal_rows(live, journal::EntryKind::Completed);
            }
            if (i == 16) owed_noon = live.noon_due;
            live_out.push_back(steps[i].run(live));
        }
        entries = tape.entries();
    }

    // The start step waits for the screens.
    EXPECT_TRUE(holds(live_out[0], events::Fired{START, true}));
    // Walking in fires the tavern's message, in the chronicle and the journal.
    EXPECT_TRUE(holds(live_out[3], events::Fired{WELCOME, true}));
    const auto messages = journal::journal_rows(live, journal::EntryKind::Message);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "The road begins.");
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const journal::Row& r) { return r.text == "Welcome, Ada."; }));
    // No, then yes.
    EXPECT_EQ(live_out[5], (EventList{Event{events::Question{ASK}}}));
    EXPECT_TRUE(holds(live_out[6], events::Declined{ASK}));
    EXPECT_TRUE(holds(live_out[8], events::Fired{ASK, true}));
    // The quest moves from the quest rows to the completed rows.
    EXPECT_TRUE(holds(live_out[11], events::QuestAdded{RING}));
    ASSERT_EQ(quests_before.size(), 1u);
    EXPECT_EQ(quests_before[0].title, "The ring");
    EXPECT_EQ(quests_before[0].text, "Find the ring, #HERONAME.");  // quest rows fill nothing
    ASSERT_EQ(journal::journal_rows(live, journal::EntryKind::Completed).size(),
              done_before.size() + 1);
    EXPECT_EQ(journal::journal_rows(live, journal::EntryKind::Completed)[0].title, "The ring");
    EXPECT_TRUE(journal::journal_rows(live, journal::EntryKind::Quest).empty());
    EXPECT_TRUE(holds(live_out[14], events::QuestCompleted{RING, FOUND}));
    // The meeting at noon shows a message: the noon report waits for the
    // plain meeting after it.
    EXPECT_TRUE(holds(live_out[15], events::Fired{MEET, true}));
    EXPECT_EQ(owed_noon, live.start_day + 1);
    EXPECT_EQ(live_out[17].back(), Event{game::Met{0}});
    EXPECT_FALSE(live.noon_due.has_value());
    EXPECT_EQ(live.noon_from, live.start_day + 2);
    EXPECT_TRUE(live_out[18].empty());
    EXPECT_TRUE(holds(live_out[19], events::Victory{WIN}));
    EXPECT_EQ((*live.script)->saved.ended, events::EventOutcome(events::Victory{WIN}));

    // Each reply once, the empty drain not at all.
    std::vector<act::PlayerAction> recorded;
    for (std::size_t i = first_reply; i < entries.size(); ++i)
        if (const auto* a = std::get_if<recording::stream::Action>(&entries[i].item))
            recorded.push_back(a->action);
    const std::vector<act::PlayerAction> want{
        act::DrainEvents{},       act::EventWindowClosed{},  act::SetDestination{9, 6},
        act::EventWindowClosed{}, act::ForceEvent{ASK},      act::AnswerQuestion{false},
        act::ForceEvent{ASK},     act::AnswerQuestion{true}, act::EventWindowClosed{},
        act::TakeHallEntry{RING}, act::EventWindowClosed{},  act::SetDestination{12, 6},
        act::EventWindowClosed{}, act::EventWindowClosed{},  act::ForceEvent{WIN}};
    EXPECT_EQ(recorded, want);

    // The replay: a fresh game from the recorded seed, the replies from the tape.
    hook::HOOK.slot() = hook::Hook{};
    hook::HOOK.slot().playback = hook::Playback::from_entries(entries);
    Game replay = game::from_scenario(script_test::builtin(), map, 0).value();
    replay.hero_name = "Ada";
    std::size_t next = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].input) {
            steps[i].run(replay);
        } else if (i != 18) {  // the empty drain left no entry
            ASSERT_LT(next, recorded.size());
            act::apply_game_events(replay, recorded[next++]);
        }
    }
    EXPECT_EQ(next, recorded.size());
    std::string a, b;
    game::serialize(live, a);
    game::serialize(replay, b);
    EXPECT_EQ(a, b);
    hook::HOOK.slot() = hook::Hook{};

    // The campaign goes on, and restarts give the same carry-over.
    const auto record = next_map(live);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->name, "Second.KAm");
    auto second = script_test::start_map();
    second.title = "Second map";
    const Game next_game = from_campaign(script_test::builtin(), second, *record).value();
    const Game once = restart(next_game, script_test::builtin(), second).value();
    const Game twice = restart(once, script_test::builtin(), second).value();
    for (const Game* g : {&once, &twice}) {
        EXPECT_EQ(g->carried, next_game.carried);
        EXPECT_EQ(g->squad, next_game.squad);
        EXPECT_EQ(g->gold, next_game.gold);
        EXPECT_EQ(g->journal, next_game.journal);
        EXPECT_EQ(g->hero_name, "Ada");
    }
    hook::HOOK.slot() = hook::Hook{};
}

}  // namespace
}  // namespace rules::script
