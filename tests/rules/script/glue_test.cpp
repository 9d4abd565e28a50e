// The map-event glue: outcomes as game events with their chronicle and
// journal entries, the recorded replies of the event windows, the hall and
// meetings.
#include "rules/script/run.h"

#include "rules/day/slice.h"
#include "rules/game/action.h"
#include "rules/game/settings.h"
#include "rules/recording/tape.h"
#include "rules/script/labels.h"
#include "rules/script/script_fixture.h"
#include "rules/triggers/runner.h"

#include <gtest/gtest.h>

namespace rules::script {
namespace {

namespace act = recording::actions;
using game::Event;
using script_test::game_of;
using script_test::game_with;
using script_test::global_event;
using script_test::start_map;
using Actions = std::vector<act::PlayerAction>;
using Events = std::vector<Event>;

constexpr std::uint8_t TAVERN = 5;

// Wraps an outcome as the game event that the glue hands out, to keep the expected lists short.
Event script(events::EventOutcome o) {
    return Event{std::move(o)};
}

TEST(ScriptGlue, DrainingRecordsOnlyWhenSomethingWaits) {
    game::Game g = game_with({});
    // The log collects the player actions recorded from here on; the empty drain must leave it
    // empty, and the second drain adds one action.
    rules_test::TapeLog tape;
    EXPECT_TRUE(drain_events(g).empty());
    EXPECT_TRUE(tape.actions().empty());
    g.pending = {Event{game::Arrived{2}}};
    EXPECT_EQ(drain_events(g), (Events{Event{game::Arrived{2}}}));
    EXPECT_TRUE(g.pending.empty());
    EXPECT_EQ(tape.actions(), (Actions{act::DrainEvents{}}));
}

TEST(ScriptGlue, EncountersFoldIntoOneWithTheCurrentFoe) {
    game::Game g = game_with({});
    const auto raised = [&] {
        // Refilled on every call, because script_events empties the list.
        g.effect_events = {Event{game::Encounter{3}}, Event{game::Arrived{1}},
                           Event{game::Encounter{4}}};
        return script_events(g, std::vector<events::EventOutcome>{events::Declined{1}});
    };
    g.foe = game::Army{2};
    // The script's outcomes come first, then the other effects, then a single encounter. It names
    // army 2, the current foe, and not army 3 or 4 from the raised ones.
    EXPECT_EQ(raised(), (Events{script(events::Declined{1}), Event{game::Arrived{1}},
                                Event{game::Encounter{2}}}));
    EXPECT_TRUE(g.effect_events.empty());
    g.foe.reset();
    // With no foe set, both encounters are dropped.
    EXPECT_EQ(raised(), (Events{script(events::Declined{1}), Event{game::Arrived{1}}}));
}

TEST(ScriptGlue, OutcomesWriteTheChronicleAndTheJournal) {
    auto message = [](std::uint8_t kind, std::string text) {
        ka::kam::Event e = global_event(std::move(text));
        e.kind = kind;
        e.title = " T" + std::to_string(kind) + " ";
        return e;
    };
    // Events are numbered from 1 in list order, which is not the order of their kinds: event 2 has
    // kind 4, a rumour, and event 4 has kind 2 and a blank text.
    game::Game g = game_with(
        {message(1, "Hello"), message(4, "They say"), message(3, "Quest"), message(2, "  \r ")});
    g.clock.minutes = 90;
    // The chapter may already hold entries from the start of the game, so only the later ones are
    // compared.
    const std::size_t before = g.chronicle.chapters.back().entries.size();
    using namespace events;
    // The outcomes reach the two books differently. The chronicle notes each event fired with
    // true, the question, and the quest once when taken and once when done. The journal leaves out
    // the quest event's own message and the blank one, and takes the quest from QuestAdded. Fired
    // with false writes to neither.
    script_events(
        g, std::vector<EventOutcome>{Fired{1, true}, Fired{2, true}, Fired{3, true}, Fired{4, true},
                                     Fired{1, false}, Question{2}, QuestAdded{3},
                                     QuestCompleted{3, 1}, QuestCompleted{3, 2}});
    std::vector<std::pair<journal::EntryKind, std::uint16_t>> journal;
    for (const auto& e : g.journal.entries) {
        EXPECT_EQ(e.minutes, 90u);
        journal.emplace_back(e.kind, e.event);
    }
    using K = journal::EntryKind;
    // No entry for a quest event's message or a blank text; one completion.
    EXPECT_EQ(journal, (std::vector<std::pair<K, std::uint16_t>>{
                           {K::Message, 1}, {K::Rumour, 2}, {K::Quest, 3}, {K::Completed, 3}}));
    // The title was " T1 "; its outer blanks are gone.
    EXPECT_EQ(g.journal.entries[0].title, "T1");
    EXPECT_EQ(g.journal.entries[0].text, "Hello");

    const auto& entries = g.chronicle.chapters.back().entries;
    std::vector<chronicle::EntryKind> kinds;
    for (std::size_t i = before; i < entries.size(); ++i) kinds.push_back(entries[i].kind);
    const std::vector<chronicle::EntryKind> want{chronicle::Text{std::uint16_t{1}, {}},
                                                 chronicle::Text{std::uint16_t{2}, {}},
                                                 chronicle::Text{std::uint16_t{3}, {}},
                                                 chronicle::Text{std::uint16_t{4}, {}},
                                                 chronicle::Text{std::uint16_t{2}, {}},
                                                 chronicle::QuestTaken{3},
                                                 chronicle::QuestDone{3}};
    EXPECT_EQ(kinds, want);
}

TEST(ScriptGlue, TheFirstFiredEventMakesArmiesForgetTheHero) {
    game::Game g = game_with({});
    world::Army gang;
    gang.uid = 0;
    // Both armies start with the same set, so the difference after the firing comes from their
    // uids alone.
    gang.mind.clean = {0, 5};
    world::Army other;
    other.uid = 9;
    other.mind.clean = {0, 5};
    g.world.armies = {gang, other};
    g.hero_strength_bd = 77;  // stale: the hero holds no building
    // A declined question is not a firing: the sets and the stale strength stay as they are.
    script_events(g, std::vector<events::EventOutcome>{events::Declined{1}});
    EXPECT_EQ(g.world.armies[0].mind.clean.size(), 2u);
    EXPECT_EQ(g.hero_strength_bd, 77);
    // Firing counts here even with its second field false. The army with uid 0 loses its whole
    // set, the one with uid 9 loses only the entry 0 and keeps 5, and the hero's strength is
    // worked out anew as 0.
    script_events(g, std::vector<events::EventOutcome>{events::Fired{1, false}});
    EXPECT_TRUE(g.world.armies[0].mind.clean.empty());
    EXPECT_EQ(g.world.armies[1].mind.clean, (std::set<std::uint32_t>{5}));
    EXPECT_EQ(g.hero_strength_bd, 0);
}

TEST(ScriptGlue, StepsNeedALivingSquadAndClearTheScanRequest) {
    game::Game g = game_with({global_event("Hi")});
    // With the whole squad dead the step is skipped, and the event is not used up: it fires once
    // the hero has hit points again.
    for (auto& u : g.squad) u.hp = 0;
    EXPECT_TRUE(run_script(g).empty());
    EXPECT_EQ((*g.script)->times_fired(1), 0u);
    g.squad[0].hp = 5;
    g.scan_on_close = true;
    EXPECT_EQ(run_script(g), (Events{script(events::Fired{1, true})}));
    EXPECT_TRUE(g.scan_on_close);        // something fired
    // A step in which nothing fires uses up the scan request, whereas the firing before it left
    // the request standing.
    EXPECT_TRUE(run_script(g).empty());  // the window is still open
    EXPECT_FALSE(g.scan_on_close);
    g.scan_on_close = true;
    g.script.reset();
    // The request is cleared even in a game that has no map events.
    EXPECT_TRUE(run_script(g).empty());
    EXPECT_FALSE(g.scan_on_close);
}

// A tavern at (10, 10) holding the hero, with a question event and a quest
// offered in its hall.
game::Game hall_game() {
    auto s = start_map();
    auto tavern = world_test::building(TAVERN, 10, 10);
    // These cells hold event numbers, which start at 1: the question is event 1 and the offer
    // event 2. Only the first local_event_count cells are filled here.
    tavern.local_events[0] = 1;
    tavern.local_events[1] = 2;
    tavern.local_event_count = 2;
    s.buildings = {tavern};
    ka::kam::Event ask = global_event("Fine.");
    ask.kind = 2;
    ask.conditions.confirm_question = 1;
    ask.question = "Drink?";
    ka::kam::Event offer = global_event("Find the ring.");
    offer.kind = 3;
    s.events = {ask, offer};
    game::Game g = game_of(s);
    // The location is the index of the building, so 0 means the tavern and not an absent place.
    g.location = 0;
    return g;
}

TEST(ScriptGlue, HallEntriesWaitForTheQuestion) {
    game::Game g = hall_game();
    EXPECT_EQ(hall_here(g), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(hall_entries(g), (std::vector<std::pair<bool, std::uint16_t>>{{true, 2}}));
    rules_test::TapeLog tape;
    EXPECT_EQ(run_script(g), (Events{script(events::Question{1})}));
    // A copy of the engine while the question is open, to prove that a refused entry changes
    // nothing in it.
    const events::EventEngine engine = **g.script;
    // Entry 2 is on offer, but the open question blocks it with the same error as entry 7, which
    // was never there.
    EXPECT_EQ(take_hall_entry(g, 2), base::err(town::ServiceError::NotHere));
    EXPECT_EQ(**g.script, engine);
    EXPECT_EQ(take_hall_entry(g, 7), base::err(town::ServiceError::NotHere));  // never offered
    // Refused calls are recorded as well, while the script step that asked the question is not.
    EXPECT_EQ(tape.actions(), (Actions{act::TakeHallEntry{2}, act::TakeHallEntry{7}}));

    g.clock.minutes += 30;
    EXPECT_EQ(answer_question(g, false), (Events{script(events::Declined{1})}));
    // This refers into the entry list, so it is read before the next call, which may add entries.
    const auto& last = g.chronicle.chapters.back().entries.back();
    // The answer is part of the entry: false for the refusal, where an unanswered question has no
    // value.
    EXPECT_EQ(last.kind, (chronicle::EntryKind{chronicle::Text{std::uint16_t{1}, false}}));
    const auto taken = take_hall_entry(g, 2);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, (Events{script(events::Fired{2, true})}));
    // Taking the entry only fires its event; the quest is added when the window is closed, and
    // that is when it enters the journal.
    EXPECT_EQ(event_window_closed(g), (Events{script(events::QuestAdded{2})}));
    EXPECT_EQ((*g.script)->saved.journal, (std::vector<std::uint16_t>{2}));
    ASSERT_FALSE(g.journal.entries.empty());
    EXPECT_EQ(g.journal.entries.back().kind, journal::EntryKind::Quest);
    EXPECT_EQ(g.journal.entries.back().text, "Find the ring.");
}

TEST(ScriptGlue, AnUnshownWindowIsClosedOnlyWhenNothingElseWaits) {
    game::Game g = game_with({global_event("Hi")});
    run_script(g);
    // The open window is known by its event number.
    ASSERT_EQ((*g.script)->saved.window, 1);
    rules_test::TapeLog tape;
    // Passing true keeps the window open, and so does a pending event when false is passed. Only
    // false with an empty queue closes it.
    EXPECT_TRUE(release_unshown_window(g, true).empty());
    g.pending = {Event{game::Arrived{0}}};
    EXPECT_TRUE(release_unshown_window(g, false).empty());
    EXPECT_EQ((*g.script)->saved.window, 1);
    g.pending.clear();
    release_unshown_window(g, false);
    EXPECT_FALSE((*g.script)->saved.window.has_value());
    EXPECT_EQ((*g.script)->times_fired(1), 1u);
    // The nested close is not recorded again.
    EXPECT_EQ(tape.actions(),
              (Actions{act::ReleaseUnshownWindow{true}, act::ReleaseUnshownWindow{false},
                       act::ReleaseUnshownWindow{false}}));
}

TEST(ScriptGlue, RepliesInsideOtherScopesAreNotRecordedAgain) {
    game::Game g = game_with({global_event("Hi")});
    rules_test::TapeLog tape;
    {
        // The outer action stands for everything done within it, so neither the forced event nor
        // the closing of its window gets an entry of its own, though both take effect.
        game::ActionScope outer(g, act::LookAround{});
        force_event(g, 1);
        recording::hook::EngineScope engine;
        event_window_closed(g);
    }
    EXPECT_EQ((*g.script)->times_fired(1), 1u);
    EXPECT_EQ(tape.actions(), (Actions{act::LookAround{}}));
    tape.clear();
    // Outside any scope the call is recorded even when the number names no event. The only event
    // is 1, so 0 and 2 do nothing.
    EXPECT_TRUE(force_event(g, 0).empty());
    EXPECT_TRUE(force_event(g, 2).empty());  // no such event
    EXPECT_EQ(tape.actions(), (Actions{act::ForceEvent{0}, act::ForceEvent{2}}));
}

TEST(ScriptGlue, AnswersEndAWorldPauseEvenInsideOtherScopes) {
    ka::kam::Event ask = global_event("Fine.");
    ask.conditions.confirm_question = 1;
    ask.question = "Rest?";
    // Both replies are tried, closing the window and answering the question, each on a new game.
    for (const bool window : {false, true}) {
        game::Game g = game_with({ask});
        // Takes the events that the slice hands out; they are not checked.
        Events none;
        game::begin_slice(g, game::MODE_WORLD, 30, none);
        ASSERT_TRUE(g.pause.has_value());
        // Suppresses recording during the replies, but must not keep them from ending the pause.
        recording::hook::EngineScope engine;
        force_event(g, 1);  // inside the scope: the pause goes on
        EXPECT_TRUE(g.pause.has_value());
        if (window) {
            event_window_closed(g);
        } else {
            answer_question(g, true);
        }
        EXPECT_FALSE(g.pause.has_value()) << window;
    }
}

TEST(ScriptGlue, WindowClosedStepsOnlyWhenAsked) {
    game::Game g = game_with({global_event("Hi")});
    // The event is ready to fire, yet closing a window does not step the script until
    // scan_on_close is set.
    EXPECT_TRUE(window_closed(g).empty());
    g.scan_on_close = true;
    EXPECT_EQ(window_closed(g), (Events{script(events::Fired{1, true})}));
}

// Army 4 (index 0) stands by; event 1 greets it with a message.
game::Game meeting_game() {
    ka::kam::Event meet = global_event("Well met.");
    // The condition is matched against the army's id, 4, and not against its index 0 or its uid
    // 40.
    meet.conditions.meet_army = 4;
    game::Game g = game_with({meet});
    world::Army a;
    a.id = 4;
    a.uid = 40;
    // A negative attitude makes the army hostile; the noon test sets it to 0 later to see the
    // fight disappear.
    a.attitude = -1;
    a.troops = {world::Troop{content::UnitId(8)}};
    // A path to lose, so that the meeting can be seen to stop the army.
    a.path = {{1, 1}};
    g.world.armies = {a};
    return g;
}

TEST(ScriptGlue, AMeetingAtNoonDefersTheReportUntilAPlainOne) {
    game::Game g = meeting_game();
    // Noon of the day after the start: a day has 1440 minutes and noon is 720 into it, so a start
    // day of 0 gives minute 2160.
    g.clock.minutes = (g.start_day + 1) * 1440.0 + 720.0;
    g.foe = game::Army{0};
    Events out;
    // True means that the contact was taken over by the meeting. The fight is called off and the
    // noon report is put off, remembered by its day in noon_due.
    EXPECT_TRUE(meet_as(g, Event{game::Encounter{0}}, out, true));
    EXPECT_EQ(g.noon_due, g.start_day + 1);
    EXPECT_FALSE(g.foe.has_value());  // the fight is not forced
    EXPECT_EQ(g.world.armies[0].talk, -500);
    EXPECT_TRUE(g.world.armies[0].path.empty());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], script(events::Fired{1, true}));
    EXPECT_EQ(g.met_armies, (std::set<std::uint8_t>{4}));
    EXPECT_EQ((*g.script)->saved.last_met, 4);
    EXPECT_EQ(last_met_leader(g), content::UnitId(8));
    // While the greeting's window is open the script would not step on.
    event_window_closed(g);

    out.clear();
    // With the last argument false the owed report is settled: noon_due is emptied, noon_from
    // moves on to the following day, and the contact itself comes last in the list.
    EXPECT_TRUE(meet_as(g, Event{game::Met{0}}, out, false));  // pays the report
    EXPECT_FALSE(g.noon_due.has_value());
    EXPECT_EQ(g.noon_from, g.start_day + 2);
    EXPECT_EQ(out.back(), Event{game::Met{0}});

    // Before the next noon a hostile army's contact becomes the fight.
    out.clear();
    // False means that nothing took the contact over: the encounter is passed on and army 0
    // becomes the foe.
    EXPECT_FALSE(meet_as(g, Event{game::Encounter{0}}, out, false));
    EXPECT_EQ(out, (Events{Event{game::Encounter{0}}}));
    EXPECT_EQ(g.foe, (std::optional<game::Foe>{game::Army{0}}));
    g.world.armies[0].attitude = 0;
    out.clear();
    // The army is no longer hostile, so the encounter is swallowed and the foe left by the last
    // contact is cleared.
    EXPECT_FALSE(meet_as(g, Event{game::Encounter{0}}, out, false));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(g.foe.has_value());
}

TEST(ScriptGlue, TheStoryTakesPartInMeetings) {
    // The army met has id 4 both times, so the trigger for army 5 must stay quiet.
    for (const std::uint8_t army : {4, 5}) {
        game::Game g = meeting_game();
        // Without map events only the story can react to the meeting.
        g.script.reset();
        triggers::Story story;
        story.triggers = {triggers::Trigger{
            "greet", triggers::HeroMeetsArmy{army}, {}, {triggers::GiveGold{10}}, false, 100}};
        triggers::attach_story(g, std::make_shared<const triggers::Story>(story));
        const std::int32_t gold = g.gold;
        Events out;
        const bool fired = army == 4;
        EXPECT_EQ(meet_as(g, Event{game::Met{0}}, out, false), fired) << int(army);
        EXPECT_EQ(g.gold, gold + (fired ? 10 : 0));
        // The contact is passed on whether or not the trigger fired, and the army is noted as met
        // in both cases.
        EXPECT_EQ(out, (Events{Event{game::Met{0}}}));
        EXPECT_EQ(g.met_armies, (std::set<std::uint8_t>{4}));
    }
}

TEST(ScriptGlue, ContactsPassUnchangedWithoutMapEventsOrAnArmyId) {
    game::Game g = meeting_game();
    // The three contacts are collected in one list, so their order is checked too.
    Events out;
    EXPECT_FALSE(meet_as(g, Event{game::Arrived{3}}, out, false));
    // An id of 0 cannot be met by number, so the contact passes through and no army is noted.
    g.world.armies[0].id = 0;  // a gang
    EXPECT_FALSE(meet_as(g, Event{game::Met{0}}, out, false));
    g.world.armies[0].id = 4;
    // Here neither map events nor a story are left, and the hostile encounter passes as it came,
    // with no foe check.
    g.script.reset();
    EXPECT_FALSE(meet_as(g, Event{game::Encounter{0}}, out, false));
    EXPECT_EQ(out,
              (Events{Event{game::Arrived{3}}, Event{game::Met{0}}, Event{game::Encounter{0}}}));
    EXPECT_TRUE(g.met_armies.empty());
    EXPECT_FALSE(last_met_leader(g).has_value());
}

TEST(ScriptGlue, LabelsAndFilledTexts) {
    game::Game g = game_with({});
    // A hero without a name gets a placeholder after the unit's name.
    EXPECT_EQ(squad_label(g, 0), "Knight (no name)");
    g.hero_name = "Ada";
    // Carriage returns are dropped and line feeds kept, and the marker gives way to the hero's
    // name.
    EXPECT_EQ(fill_text(g, "a\r\nb #HERONAME"), "a\nb Ada");
    EXPECT_EQ(fill_text(g, "plain\r"), "plain");
}

}  // namespace
}  // namespace rules::script
