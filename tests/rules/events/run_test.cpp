/*
 * Runs events through the engine against a FakeWorld, which logs the calls made to it, and checks
 * both that log and the outcomes returned. tick starts the events that are due, force and take
 * start a given one, and a run that asks a question or opens a window stops until answer or
 * window_closed carries it on. Results come in two groups: with a message, the first is applied as
 * the window opens and the second once it closes. What the engine must remember between calls is
 * in `saved`. The later tests cover chains, halts, extended opcodes, edits made by events, quests
 * and flags.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rules/events/engine.h"
#include "rules/events/fake_world.h"

namespace rules::events::run_test {
namespace {

using testing::engine_of;
using testing::FakeWorld;
using testing::global_event;
using Outcomes = std::vector<EventOutcome>;
using Lines = std::vector<std::string>;

// The calls an event's results make, in the order the engine makes them.
const std::initializer_list<std::string_view> CHANGES = {
    "add_experience", "add_gold",      "add_mana",        "add_unit",        "hero_alone",
    "arrange_joined", "remove_unit",   "give_item",       "take_item",       "learn_spell",
    "apply_spell",    "activate_army", "deactivate_army", "show_army",       "move_army_to_hero",
    "light_lantern",  "shown_by",      "change_patrol",   "set_hero_class",  "start_battle",
    "delay_player",   "equip_unit",    "replace_unit",    "set_army_speed",  "set_faction",
    "set_relation",   "set_spells",    "set_named_unit",  "give_unit_xp",    "forget_spell",
    "set_army_model", "random",        "set_army_target", "teleport_player", "player_items",
    "player_units",
};

TEST(EventRun, AnEventWithoutTextsFiresWithoutAsking) {
    ka::kam::Event ev = global_event();
    // The event wants a question but has no question text, so it fires at once and nothing is left
    // pending.
    ev.conditions.confirm_question = 1;
    ev.results.gold = 50;
    EventEngine e = engine_of({ev});
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}}));
    EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{1, 76, 0}}));
    EXPECT_EQ(w.gold_held, 50);
    EXPECT_EQ(e.times_fired(1), 1u);
    EXPECT_EQ(e.saved.state[0].last_fired, 1000u);  // now + 1, clamped to now as the run ends
}

ka::kam::Event question_event() {
    ka::kam::Event ev = global_event();
    ev.conditions.confirm_question = 1;
    ev.question = "Open the gate?";
    // One result from each group, so that the log shows which group has been applied.
    ev.results.gold = 50;                     // finish
    ev.results.artifacts_add = {9, 0, 0, 0};  // show
    ev.results.repeat_after_yes = 0;
    return ev;
}

TEST(EventRun, AQuestionAnsweredNo) {
    EventEngine e = engine_of({question_event()});
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Question{1}}));
    EXPECT_EQ(e.saved.pending, 1);
    // While an answer is pending, a tick starts nothing, not even the same question again.
    EXPECT_TRUE(e.tick(w).empty());  // waits for the answer
    w.log.clear();
    EXPECT_EQ(e.answer(w, false), (Outcomes{Declined{1}}));
    EXPECT_FALSE(e.saved.pending);
    EXPECT_EQ(e.saved.state[0].answer, Answer::No);
    // A refusal counts as a firing although no result is applied.
    EXPECT_EQ(e.times_fired(1), 1u);
    EXPECT_TRUE(w.calls({"add_gold", "give_item"}).empty());
    EXPECT_TRUE(e.answer(w, true).empty());  // nothing pending
}

TEST(EventRun, AQuestionAnsweredYes) {
    // A message decides whether a window opens after the yes, and so whether the run ends in
    // answer or in window_closed.
    for (const bool message : {true, false}) {
        ka::kam::Event ev = question_event();
        if (message) ev.message = "The gate opens.";
        EventEngine e = engine_of({ev});
        FakeWorld w;
        e.tick(w);
        w.log.clear();
        if (message) {
            // The window opens with the first results; the rest waits for it.
            EXPECT_EQ(e.answer(w, true), (Outcomes{Fired{1, true}}));
            EXPECT_EQ(e.saved.window, 1);
            EXPECT_EQ(w.calls({"give_item", "add_gold"}), (Lines{"give_item 9"}));
            // The firing is counted when the event finishes, so it is still 0 while the window is
            // open.
            EXPECT_EQ(e.times_fired(1), 0u);
            EXPECT_TRUE(e.tick(w).empty());
            EXPECT_TRUE(e.window_closed(w).empty());
            // The log was not cleared since the answer, so it shows the item given first and the
            // gold following on the close, with neither done twice.
            EXPECT_EQ(w.calls({"give_item", "add_gold"}), (Lines{"give_item 9", "add_gold 50"}));
            EXPECT_FALSE(e.saved.window);
        } else {
            EXPECT_EQ(e.answer(w, true), (Outcomes{Fired{1, false}}));
            // With no window to show, the first group is left out after a yes: the gold comes but
            // the item does not.
            EXPECT_EQ(w.calls({"give_item", "add_gold"}), (Lines{"add_gold 50"}));
        }
        EXPECT_EQ(e.times_fired(1), 1u);
        // 76 → 0, then 141, then 76 → 1 in the place of the first.
        EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{1, 76, 1}, {1, 141, 1}}));
        EXPECT_EQ(e.events[0].once, 1);
    }
}

TEST(EventRun, MeetingArmyWithTheQuestionAndTheWindow) {
    ka::kam::Event ev = question_event();
    ev.conditions.meet_army = 4;
    ev.message = "Well met.";
    EventEngine e = engine_of({ev});
    FakeWorld w;
    // The same number as in meet_army, so the event is due. The meeting is then reported after
    // both the question and the window, as each of them needs to know the army.
    e.saved.meeting = 4;
    EXPECT_EQ(e.tick(w), (Outcomes{Question{1}, MeetingArmy{1, 4}}));
    EXPECT_EQ(e.answer(w, true), (Outcomes{Fired{1, true}, MeetingArmy{1, 4}}));
}

// Events 1 to 40, each chaining to the next.
std::vector<ka::kam::Event> chain_of_40() {
    std::vector<ka::kam::Event> events(40, global_event());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Only the first link may start by itself; the rest are subordinate and open through the
        // chain, or each tick would fire them separately.
        events[i].subordinate = i == 0 ? 0 : 1;
        // Index i is event i + 1, so its successor is i + 2. The last event gets 0, which ends the
        // chain.
        events[i].results.chained_event = static_cast<std::uint16_t>(i + 2 <= 40 ? i + 2 : 0);
    }
    return events;
}

TEST(EventRun, ChainsStopAtDepth32) {
    EventEngine e = engine_of(chain_of_40());
    FakeWorld w;
    Outcomes want;
    // Event 1 is at depth 0, so event 33 is at depth 32, the last allowed. Event 34 would be at 33
    // and is reported as cut without firing.
    for (std::uint16_t n = 1; n <= 33; ++n) want.push_back(Fired{n, false});
    want.push_back(ChainCut{34});
    EXPECT_EQ(e.tick(w), want);
    EXPECT_EQ(e.times_fired(33), 1u);
    EXPECT_EQ(e.times_fired(34), 0u);

    // Opened as a queued event (after a spell), the first link is at depth 1.
    auto events = chain_of_40();
    // Now subordinate too, so the chain can start only from the caster, which is added below as
    // event 41.
    events[0].subordinate = 1;
    ka::kam::Event caster = global_event();
    caster.results.cast_spell = 3;
    caster.results.chained_event = 1;
    events.push_back(caster);
    EventEngine q = engine_of(events);
    const Outcomes out = q.tick(w);
    // The caster, then events 1 to 32 at depths 1 to 32, then the cut: 1 + 32 + 1 = 34.
    ASSERT_EQ(out.size(), 34u);
    EXPECT_EQ(out.front(), EventOutcome(Fired{41, false}));
    EXPECT_EQ(out.back(), EventOutcome(ChainCut{33}));
    EXPECT_EQ(q.times_fired(32), 1u);
    EXPECT_EQ(q.times_fired(33), 0u);
}

TEST(EventRun, ResultsCallTheWorldInOrder) {
    ka::kam::Event ev = global_event();
    auto& x = ev.results;
    x.artifacts_add = {9, 0, 0, 0};
    // Item 9 is both given and taken, which works out only if giving comes first. take_item is
    // called for 4 as well, but ItemsLost names just the 9.
    x.artifacts_remove = {9, 0, 4, 0};
    x.units_add = {7, 0, 0, 0};
    // The unit added above is the one removed, so the order matters here too, and UnitsLost
    // reports it.
    x.units_remove = {7, 0, 0, 0};
    x.spells_learned = {2, 0, 0, 0};
    x.experience = -20;
    x.gold = 30;
    x.mana = 40;
    x.activate_armies = {5, 6};
    x.deactivate_army = 8;
    x.patrol_army = 9;
    x.patrol_delta = -2;
    x.show_army = 10;
    // 0x0103 appears in the log as 259, so the whole 16-bit number is used. The zeros between are
    // empty slots and make no call.
    x.light_lanterns = {0x0103, 0, 0, 4};
    // The army that receives the removed unit, the last number of the remove_unit call;
    // move_to_hero below then moves this same army.
    x.removed_units_to_army = 11;
    x.move_to_hero = 1;
    x.new_hero_class = 2;
    x.cast_spell = 12;
    EventEngine e = engine_of({ev});
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}, ItemsLost{1, {9}}, UnitsLost{1, {7}}}));
    EXPECT_EQ(w.calls(CHANGES), (Lines{
                                    "give_item 9",  // given before taken
                                    "player_items",         "take_item 9",
                                    "take_item 4",          "hero_alone",
                                    "add_unit 7 0 false 0",  // added before removed
                                    "arrange_joined true",  "player_units",
                                    "player_units",         "remove_unit 1 false true 11",
                                    "learn_spell 2",        "add_experience -20",
                                    "add_gold 30",          "add_mana 40",
                                    "activate_army 5",      "activate_army 6",
                                    "deactivate_army 8",    "change_patrol 9 -2",
                                    "show_army 10",         "light_lantern 259",
                                    "light_lantern 4",      "shown_by 1",
                                    "move_army_to_hero 11", "set_hero_class 2",
                                    "apply_spell 12",
                                }));
}

// An event with extended opcode `op` and arguments A1 to A3, forced.
Lines opcode_calls(std::int8_t op, std::int16_t a1, std::int16_t a2, std::int16_t a3,
                   bool variant = false, EventEngine* out = nullptr) {
    ka::kam::Event ev = global_event();
    // Turns patrol_delta into an opcode and experience, gold and mana into its three arguments,
    // instead of results of their own.
    ev.results.no_meeting = 1;
    ev.results.patrol_delta = static_cast<std::uint8_t>(op);
    ev.results.experience = a1;
    ev.results.gold = a2;
    ev.results.mana = a3;
    // The zeros stay in place when opcode 11 passes the list on, while opcode 16 skips them.
    ev.results.spells_learned = {4, 0, 6, 0};
    // Opcode 6 packs these four into one number, low byte first: 0x04030201 is 67305985.
    ev.results.artifacts_add = {1, 2, 3, 4};
    EventEngine e = engine_of({ev});
    // Opcode 12 looks up its third argument here from 1 on, so 2 gives 21, and 3, past the end,
    // gives 0.
    e.named_codes = {20, 21};
    FakeWorld w;
    w.variant_rules = variant;
    w.drawn = 0x135;
    // force starts the event directly, so no condition has to be met for the opcode to run.
    e.force(w, 1);
    if (out) *out = e;
    Lines calls;
    for (const auto& line : w.calls(CHANGES)) {
        // Leaves out the calls that ordinary results make around the opcode. For opcode 6 the
        // give_item lines stay in, so that a case expecting none of them proves the items served
        // as arguments and were not handed out.
        if ((op == 6 || line.rfind("give_item", 0) != 0) && line != "hero_alone" &&
            line != "arrange_joined true" && line.rfind("change_patrol", 0) != 0) {
            calls.push_back(line);
        }
    }
    return calls;
}

TEST(EventRun, ArmySpeedOfOpcodeEight) {
    // From 1 to 5 the speed is 6 - a2. From 6 on it is 5 - a2, which passes over 0, so 6 gives -1,
    // and it stops at -100 from 105 on. Zero and negative arguments give 0.
    for (const auto& [a2, speed] : std::vector<std::pair<std::int16_t, int>>{{1, 5},
                                                                             {5, 1},
                                                                             {6, -1},
                                                                             {8, -3},
                                                                             {104, -99},
                                                                             {105, -100},
                                                                             {200, -100},
                                                                             {0, 0},
                                                                             {-3, 0}}) {
        // Army 3 is passed as its reference, 3 * 256 + 1 = 769.
        EXPECT_EQ(opcode_calls(8, 3, a2, 0), (Lines{"set_army_speed 769 " + std::to_string(speed)}))
            << a2;
    }
    // 256 is past the last army number that has a reference, so the world is not called at all.
    EXPECT_TRUE(opcode_calls(8, 256, 1, 0).empty());  // no reference
}

TEST(EventRun, ExtendedOpcodes) {
    struct Case {
        std::int8_t op;
        std::int16_t a1, a2, a3;
        Lines calls;
        bool variant = false;
    };
    // Army arguments are turned into references: -2 becomes 2 * 65536 + 2 = 131074 and 5 becomes 5
    // * 256 + 1 = 1281. Opcode 19 instead passes the plain number 4. A value out of range drops
    // the whole call, as 256 does for opcodes 6 and 7 and 5 for opcode 9, but the slot 300 of
    // opcode 11 is held at 255. Under the variant rules opcodes 16, 18 and 20 do nothing.
    const Case cases[] = {
        {6, -2, 3, 0, {"equip_unit 131074 3 67305985"}},  // give_item is skipped too
        {6, 0, 256, 0, {}},
        {7, 5, 2, 40, {"replace_unit 1281 2 40"}},
        {7, 5, 2, 256, {}},
        {9, 0, 4, 0, {"set_faction 0 4"}},
        {9, 0, 5, 0, {}},
        {10, 1, 3, -2, {"set_relation 257 3 65534"}},
        {10, 1, -1, 0, {}},
        {11, 0, -1, 0, {"set_spells 0 -1 4 0 6 0"}},
        {11, 0, 300, 0, {"set_spells 0 255 4 0 6 0"}},
        {12, 0, 1, 2, {"set_named_unit 0 1 2 21"}},
        {12, 0, 1, 3, {"set_named_unit 0 1 3 0"}},
        {13, 0, 2, -50, {"give_unit_xp 0 2 -50"}},
        {16, 0, 0, 0, {"forget_spell 4", "forget_spell 6"}},
        {16, 0, 0, 0, {}, true},
        {17, 4, 9, 0, {"set_army_model 1025 9"}},
        {17, -4, 9, 0, {}},
        {19, 4, -3, 7, {"set_army_target 4 -3 7"}},
        {19, 0, 1, 1, {}},
        {20, -1, 2, 0, {"teleport_player -1 2"}},
        {20, -1, 2, 0, {}, true},
        {14, 0, 0, 0, {}},
        {22, 0, 0, 0, {}},
        {18, 3, 9, 0, {"random 3 9"}},
        {18, 3, 9, 0, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opcode_calls(c.op, c.a1, c.a2, c.a3, c.variant), c.calls)
            << int{c.op} << " " << c.a1 << " " << c.a2;
    }
    EventEngine e;
    // Opcode 15 calls nothing in the world. It stores its first two arguments in saved.branch, so
    // the test looks at the engine copied out.
    opcode_calls(15, 3, -2, 0, false, &e);
    EXPECT_EQ(e.saved.branch, (std::pair<std::int16_t, std::int16_t>{3, -2}));
    opcode_calls(18, -3, 9, 0, false, &e);
    // The drawn 0x135 is cut to its low byte, 0x35, the character '5'. A counter flag can use it
    // as its digit.
    EXPECT_EQ(e.saved.random_digit, 0x35);
    // Without an opcode the arguments are experience, gold and mana.
    EXPECT_EQ(opcode_calls(0, 1, 2, 3), (Lines{"add_experience 1", "add_gold 2", "add_mana 3"}));
}

TEST(EventRun, EditRecords) {
    struct Case {
        std::int8_t op;
        std::int16_t target, field, value;
        std::function<void(const EventEngine&)> expect;
    };
    // Targets count from the event itself: 0 is this one, 1 the next. Operation 1 adds and 2 sets.
    // Codes run on from one event to the next in steps of 171, so code 171 of target 0 is code 0
    // of the next event, whose colour goes from 7 to 10. Code 165 is no field, and targets 5 and
    // -1 lie outside the two events, so those cases change nothing.
    const Case cases[] = {
        {1, 1, 17, 3,
         [](const EventEngine& e) {
             // The event began with 2 and 3 was added. The edit is recorded under the number of
             // the event changed, 2, with the resulting value and not the amount added.
             EXPECT_EQ(e.events[1].results.patrol_delta, 5);
             EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{2, 17, 5}}));
         }},
        {1, 0, 171, 3, [](const EventEngine& e) { EXPECT_EQ(e.events[1].group_colour, 10); }},
        {2, 1, 12, 0x80,
         [](const EventEngine& e) {
             // Code 12 is the high byte of the two-byte field 11. Setting it to 0x80 turns 0x0003
             // into 0x8003, and the edit list gets the whole field, as the signed -32765.
             EXPECT_EQ(e.events[1].conditions.squad_count, static_cast<std::int16_t>(0x8003));
             EXPECT_EQ(e.saved.edits, (std::vector<Edit>{{2, 11, -32765}}));
         }},
        {-1, 1, 4, 1, [](const EventEngine& e) { EXPECT_EQ(e.events[1].start_time, 0x1FFFFu); }},
        {2, 1, 160, 7,
         [](const EventEngine& e) {
             // Codes from 156 on are run state. They change saved.state, which is saved in its own
             // right, so no edit is recorded.
             EXPECT_EQ(e.times_fired(2), 7u);
             EXPECT_TRUE(e.saved.edits.empty());
         }},
        {2, 1, 162, 1,
         [](const EventEngine& e) { EXPECT_EQ(e.saved.state[1].answer, Answer::No); }},
        {2, 1, 159, 0x80, [](const EventEngine& e) { EXPECT_EQ(e.saved.state[1].last_fired, 0u); }},
        {2, 1, 157, 1,
         [](const EventEngine& e) { EXPECT_EQ(e.saved.state[1].last_fired, 256u + 0x34); }},
        {1, 1, 165, 1, [](const EventEngine& e) { EXPECT_TRUE(e.saved.edits.empty()); }},
        {1, 5, 0, 1, [](const EventEngine& e) { EXPECT_TRUE(e.saved.edits.empty()); }},
        {1, -1, 0, 1, [](const EventEngine& e) { EXPECT_TRUE(e.saved.edits.empty()); }},
    };
    for (const Case& c : cases) {
        ka::kam::Event ev = global_event();
        ev.results.no_meeting = 1;
        ev.results.patrol_delta = static_cast<std::uint8_t>(c.op);
        ev.results.experience = c.target;
        ev.results.gold = c.field;
        ev.results.mana = c.value;
        ka::kam::Event next = global_event();
        // Keeps the target from firing by itself, which would change the very state the cases look
        // at.
        next.subordinate = 1;
        next.group_colour = 7;
        next.results.patrol_delta = 2;
        next.conditions.squad_count = 3;
        // The low two bytes are full, so the case that edits code 4, the third byte, shows 0x1FFFF
        // only if the lower bytes are left alone.
        next.start_time = 0xFFFF;
        EventEngine e = engine_of({ev, next});
        e.saved.state[1].last_fired = 0x1234;
        e.saved.state[1].times = 2;
        FakeWorld w;
        e.force(w, 1);
        c.expect(e);
    }

    // The second record, after the first.
    ka::kam::Event ev = global_event();
    ev.results.no_meeting = 1;
    ev.results.patrol_delta = 2;
    ev.results.experience = 0;
    ev.results.gold = 0;
    ev.results.mana = 4;  // group_colour of this event = 4
    // The conditions hold the second record: operation 1, target 0, field 0, value 3. The first
    // sets the colour to 4 and the second adds 3, giving 7; the other way round it would end as 4.
    ev.conditions.squad_count = 1;
    ev.conditions.gold = 0;
    ev.conditions.level = 0;
    ev.conditions.holiness_mana = 3;  // then + 3
    EventEngine e = engine_of({ev});
    FakeWorld w;
    e.force(w, 1);
    EXPECT_EQ(e.events[0].group_colour, 7);
}

TEST(EventRun, VictoryBeforeDefeat) {
    // Event 1 is both the victory and the defeat event, and only the victory is reported. The run
    // ends there, so event 2 does not fire although it is due as well.
    EventEngine e = engine_of({global_event(), global_event()}, {}, 1, 1);
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}, Victory{1}}));
    EXPECT_EQ(e.saved.ended, EventOutcome(Victory{1}));
    EXPECT_TRUE(e.tick(w).empty());
    // Once ended, even a forced event is refused.
    EXPECT_TRUE(e.force(w, 2).empty());

    EventEngine d = engine_of({global_event()}, {}, 0, 1);
    EXPECT_EQ(d.tick(w), (Outcomes{Fired{1, false}, Defeat{1}}));
}

TEST(EventRun, AClosedWindowAfterTheEndFinishesNothing) {
    ka::kam::Event ev = global_event();
    ev.message = "Farewell.";
    ev.results.gold = 5;
    EventEngine e = engine_of({ev});
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, true}}));
    // Ends the game while the window is still open, so that closing it must clear the window
    // without applying the waiting gold.
    e.saved.ended = Defeat{1};
    EXPECT_TRUE(e.window_closed(w).empty());
    EXPECT_FALSE(e.saved.window);
    EXPECT_TRUE(w.calls({"add_gold"}).empty());
}

TEST(EventRun, LastFiredIsClampedToNow) {
    ka::kam::Event later = global_event();
    // Far beyond the clock, which stands at 1000, so neither event fires and any change to
    // last_fired comes from the clamp.
    later.start_time = 5000;
    EventEngine e = engine_of({later, later});
    e.saved.state[0].last_fired = 4000;
    e.saved.state[1].last_fired = 900;
    FakeWorld w;
    EXPECT_TRUE(e.tick(w).empty());
    // 4000 lies in the future and is pulled back to 1000; 900 is in the past and stays.
    EXPECT_EQ(e.saved.state[0].last_fired, 1000u);
    EXPECT_EQ(e.saved.state[1].last_fired, 900u);
    e.saved.window = 1;  // waiting: nothing is clamped
    e.saved.state[0].last_fired = 4000;
    e.tick(w);
    EXPECT_EQ(e.saved.state[0].last_fired, 4000u);
}

TEST(EventRun, LoopGuardAfter256Passes) {
    // Due again after each firing, because its delay moves the clock.
    ka::kam::Event ev = global_event();
    // Long enough that the event is still in its time after many one-hour delays.
    ev.duration = 65535;
    ev.results.delay_hours = 1;
    // A delay that shows nothing would stop the run after the first firing; a lit lantern lets it
    // go on.
    ev.results.light_lanterns = {1, 0};
    EventEngine e = engine_of({ev});
    FakeWorld w;
    const Outcomes out = e.tick(w);
    // 256 firings and then the guard's own outcome.
    ASSERT_EQ(out.size(), 257u);
    EXPECT_EQ(out.back(), EventOutcome(LoopGuard{}));
    EXPECT_EQ(e.times_fired(1), 256u);
}

TEST(EventRun, HaltsForBattlesAndDelays) {
    // A battle stops the run; the next one goes on.
    ka::kam::Event battle = global_event();
    battle.results.start_battle_with = 5;
    EventEngine e = engine_of({battle, global_event()});
    FakeWorld w;
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}}));
    // The halt lasts for one run and is cleared as that run ends, so the next tick can go on to
    // event 2.
    EXPECT_FALSE(e.battle_halt);
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{2, false}}));

    // A delay with nothing shown stops it too.
    ka::kam::Event delay = global_event();
    delay.results.delay_hours = 2;
    delay.results.chained_event = 2;
    e = engine_of({delay, global_event()});
    // The chained event does not open in this run, since the halt comes first. Event 2 still fires
    // on the next tick because it is not subordinate.
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}}));
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{2, false}}));

    // With a lantern lit, the chained event opens at the next pass.
    delay.results.light_lanterns = {1, 0};
    ka::kam::Event chained = global_event();
    // Subordinate, so its firing in the same tick can come only from the chain.
    chained.subordinate = 1;
    e = engine_of({delay, chained});
    w.log.clear();
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{1, false}, Fired{2, false}}));
    // Two hours are passed on as 120 minutes.
    EXPECT_EQ(w.calls({"delay_player"}), (Lines{"delay_player 120"}));

    // A forced event that starts a battle: its continue step returns at once.
    e = engine_of({battle, global_event()});
    EXPECT_EQ(e.force(w, 1), (Outcomes{Fired{1, false}}));
    EXPECT_FALSE(e.battle_halt);
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{2, false}}));
}

TEST(EventRun, QuestsFromTheHall) {
    std::vector<ka::kam::Event> events(3, global_event());
    events[0].kind = 3;  // a quest
    events[1].kind = 4;  // a rumour that completes it
    events[1].results.completes_quest = 1;
    events[2].kind = 2;
    // All three events belong to building 1. Entering it fires the third by itself, while the
    // quest and the rumour wait until they are taken.
    EventEngine e = engine_of(events, {{Building{1}, {1, 2, 3}}});
    FakeWorld w;
    EXPECT_TRUE(e.take(w, 1).empty());  // not in a building
    w.where = Building{1};
    EXPECT_EQ(e.tick(w), (Outcomes{Fired{3, false}}));  // the local event on entering
    // Event 3 is on the building's list too, but its kind is neither quest nor rumour, so take
    // refuses it.
    EXPECT_TRUE(e.take(w, 3).empty());                  // not a hall entry
    EXPECT_EQ(e.take(w, 1), (Outcomes{Fired{1, false}, QuestAdded{1}}));
    EXPECT_EQ(e.saved.journal, (std::vector<std::uint16_t>{1}));
    // The outcome names the quest first and then the event that completed it. The quest moves from
    // the journal to the completed list.
    EXPECT_EQ(e.take(w, 2), (Outcomes{Fired{2, false}, QuestCompleted{1, 2}}));
    EXPECT_TRUE(e.saved.journal.empty());
    EXPECT_EQ(e.saved.completed, (std::vector<std::uint16_t>{1}));
}

TEST(EventRun, RelativeStartsAndTutorial) {
    ka::kam::Event ev = global_event();
    ev.results.relative_event = 2;
    ev.results.relative_delay_hours = 3;
    // The part after the % is the script: it adds the flag Done and ends the tutorial.
    ev.flag_script = ka::kam::FlagScript::from_title("T%+Done=end_tutorial");
    ka::kam::Event later = global_event();
    // Late enough that event 2 does not fire in this tick, so its new start can be read.
    later.start_time = 100000;
    EventEngine e = engine_of({ev, later});
    FakeWorld w;
    e.tick(w);
    // The clock at 1000 plus 3 * 60 minutes. The new start goes into the run state of event 2.
    EXPECT_EQ(e.saved.state[1].start, 1000u + 180u);
    EXPECT_TRUE(e.saved.tutorial_done);
    EXPECT_EQ(e.saved.flags, "Done\xA0");
}

TEST(EventRun, FlagActions) {
    EventEngine e = engine_of({});
    e.flag_action("+Key");
    // A flag that is already there is not added again.
    e.flag_action("+Key");
    EXPECT_EQ(e.saved.flags, "Key\xA0");
    // The ^ stands for a counter digit: the first action adds the flag with 1, each later one
    // raises it.
    for (int i = 0; i < 3; ++i) e.flag_action("+Stage^");
    EXPECT_EQ(e.saved.flags, "Key\xA0Stage3\xA0");
    e.flag_action("-Stage^");
    EXPECT_EQ(e.saved.flags, "Key\xA0Stage2\xA0");
    e.flag_action("-Stage^");
    // One action takes the counter from 2 to 1, and the other removes the flag instead of leaving
    // a 0.
    e.flag_action("-Stage^");
    EXPECT_EQ(e.saved.flags, "Key\xA0");
    // A waiting random digit is used in place of 1 when the counter is created, and is then used
    // up, so the next counter starts at 1 again.
    e.saved.random_digit = '7';
    e.flag_action("+Stage^");
    EXPECT_EQ(e.saved.flags, "Key\xA0Stage7\xA0");
    EXPECT_FALSE(e.saved.random_digit);
    e.flag_action("+X");  // two bytes: nothing
    // A sign other than + or - does nothing, so Key goes only through the action below.
    e.flag_action("*Key");
    e.flag_action("-Key");
    EXPECT_EQ(e.saved.flags, "Stage7\xA0");
    // The string is stored in the code page, one byte for each letter, and without an 0xA0 at its
    // end.
    e.set_flag_string("Дверь");
    EXPECT_EQ(e.saved.flags, "\xC4\xE2\xE5\xF0\xFC");
    e.set_flag_string("");
    // Removing a flag from an empty string must leave it empty.
    e.flag_action("-Key");
    EXPECT_EQ(e.saved.flags, "");
    // A counter name at the very end of a carried string has no counter byte.
    e.set_flag_string("Stage");
    // The name is found but no byte follows it to count with, so neither action may read or write
    // past the end.
    e.flag_action("+Stage^");
    e.flag_action("-Stage^");
    EXPECT_EQ(e.saved.flags, "Stage");
}

TEST(EventRun, FlagTextsInTheCodePage) {
    EXPECT_EQ(cp1251("Key"), "Key");
    // U+00A0 becomes the byte 0xA0, the same one that ends each flag.
    EXPECT_EQ(cp1251("Дверь\u00A0"), "\xC4\xE2\xE5\xF0\xFC\xA0");
    // The code page has no character at 0x98, yet the byte is kept, so flags that carry it come
    // through.
    EXPECT_EQ(cp1251("\u0098x"), "\x98x");
    EXPECT_EQ(cp1251("a\u65E5b"), "a&#26085;b");  // not in the code page
    EventEngine e = engine_of({});
    // The action's text passes through the same conversion: 0x65E5 is 26085, written out as a
    // decimal reference before the flag is stored.
    e.flag_action("+\u65E5");
    EXPECT_EQ(e.saved.flags, "&#26085;\xA0");
}

}  // namespace
}  // namespace rules::events::run_test
