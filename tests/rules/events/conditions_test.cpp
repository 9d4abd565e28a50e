/*
 * Checks when a map event may fire. eligible gives the reason an event is held back by the firing
 * guard, its time window, the once mark, a chain or the class; check tests the event's own
 * conditions against the world and returns a label with a kind, blocked or waiting. The last tests
 * cover the lists of events for one pass, for a building's hall and for armies to meet. Tests edit
 * plain global events, build an engine and pair it with a FakeWorld, which also logs calls. Event
 * numbers start at 1 but the vectors at 0, so saved.state[0] belongs to event 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rules/events/engine.h"
#include "rules/events/fake_world.h"

namespace rules::events::conditions_test {
namespace {

using testing::engine_of;
using testing::FakeWorld;
using testing::global_event;

// eligible returns nullopt when nothing stands in the way. That becomes an empty string here, so
// "" means eligible in the tests below.
std::string reason(const EventEngine& e, std::uint16_t n, FakeWorld& w) {
    return e.eligible(n, w).value_or("");
}

TEST(EventConditions, FiringGuard) {
    struct Case {
        std::uint16_t duration;
        std::optional<std::uint64_t> last;
        std::uint64_t now;
        bool guarded;
    };
    // Without a duration the guard lasts up to and including the 60th minute after the last
    // firing: last 100 guards 160 but not 161. A missing last counts as minute 0. With a duration
    // only a clock earlier than the last firing is guarded, so 99 is and 100 is not.
    const Case cases[] = {
        {0, std::nullopt, 0, true}, {0, std::nullopt, 60, true}, {0, std::nullopt, 61, false},
        {0, 100, 160, true},        {0, 100, 161, false},        {2, 100, 99, true},
        {2, 100, 100, false},
    };
    for (const Case& c : cases) {
        ka::kam::Event ev = global_event();
        ev.duration = c.duration;
        EventEngine e = engine_of({ev});
        e.saved.state[0].last_fired = c.last;
        // Marks the event as fired even in the rows where the minute of the last firing is
        // missing.
        e.saved.state[0].times = 1;
        FakeWorld w;
        w.clock = c.now;
        // Only the guard is compared, because past it the event may still be held back for another
        // reason, such as a closed window.
        EXPECT_EQ(reason(e, 1, w) == "firing guard", c.guarded) << c.now << " " << reason(e, 1, w);
    }
}

TEST(EventConditions, TimingWindow) {
    ka::kam::Event ev = global_event();
    // The duration counts hours, so 3 makes the window 180 minutes long, both ends included. The
    // offset from the start is taken modulo 2880: 700 + 4320 - 600 = 4420 leaves 1540, closed, and
    // 700 + 5760 - 600 = 5860 leaves 100, open.
    ev.repeat = 2880;
    ev.duration = 3;
    ev.start_time = 600;
    const EventEngine every_other_day = engine_of({ev});
    FakeWorld w;
    // Open on days 0, 2, 4... after the start, from minute 600 to 780.
    for (const auto& [now, open] :
         std::vector<std::pair<std::uint64_t, bool>>{{599, false},
                                                     {600, true},
                                                     {780, true},
                                                     {781, false},
                                                     {600 + 1440, false},
                                                     {600 + 2880, true},
                                                     {780 + 2880, true},
                                                     {781 + 2880, false},
                                                     {700 + 4320, false},
                                                     {700 + 5760, true}}) {
        w.clock = now;
        EXPECT_EQ(every_other_day.is_due(1, w), open) << now;
    }
    w.clock = 599;
    EXPECT_EQ(reason(every_other_day, 1, w), "window closed (start 600, now 599)");

    // A negative start time opens at 0 and is reported as written.
    ev = global_event();
    // As a signed 32-bit number this is -16. Minute 30 is within the hour counted from 0 and
    // minute 200 is not, while the reason prints the unsigned value.
    ev.start_time = 0xFFFFFFF0;
    ev.duration = 1;
    EventEngine e = engine_of({ev});
    w.clock = 30;
    EXPECT_EQ(reason(e, 1, w), "");
    w.clock = 200;
    EXPECT_EQ(reason(e, 1, w), "window closed (start 4294967280, now 200)");
    // A saved start replaces the event's own: 150 + 60 = 210 is the last open minute, so 200
    // passes and 211 does not.
    e.saved.state[0].start = 150;  // set by a relative event
    EXPECT_EQ(reason(e, 1, w), "");
    w.clock = 211;
    EXPECT_EQ(reason(e, 1, w), "window closed (start 150, now 211)");

    // Without repeat or duration: open until it fires.
    e = engine_of({global_event()});
    w.clock = 100000;
    EXPECT_EQ(reason(e, 1, w), "");
    // One firing closes a window that has neither repeat nor duration. The clock of 100000 is far
    // past the firing guard, so the window is the reason found. Only the first 13 characters, the
    // words themselves, are compared.
    e.saved.state[0].times = 1;
    EXPECT_EQ(reason(e, 1, w).substr(0, 13), "window closed");
}

TEST(EventConditions, OnceChainAndClass) {
    ka::kam::Event once = global_event();
    once.once = 1;
    // A duration keeps the window from closing at the first firing, so the once mark is what holds
    // the event back.
    once.duration = 100;
    ka::kam::Event chained = global_event();
    chained.subordinate = 1;
    ka::kam::Event knights = global_event();
    knights.archetype = 2;
    EventEngine e = engine_of({once, chained, knights});
    FakeWorld w;
    EXPECT_EQ(reason(e, 1, w), "");
    e.saved.state[0].times = 1;
    EXPECT_EQ(reason(e, 1, w), "done (once, fired)");
    // The event has not fired and no condition is set on it: being subordinate is enough to refuse
    // it.
    EXPECT_EQ(reason(e, 2, w), "done: fires only through a chain");
    EXPECT_EQ(reason(e, 3, w), "class");
    w.archetype = 2;
    EXPECT_EQ(reason(e, 3, w), "");
}

// One condition row: an event set up by `edit` against a world set up by
// `world`, with the result of `check` for event 2 (event 1 is a plain
// event the row may refer to).
struct Row {
    std::string name;
    std::function<void(ka::kam::Event&)> edit;
    // Runs after the engine is built, so it can change saved state and event records as well as
    // the world.
    std::function<void(FakeWorld&, EventEngine&)> world;
    std::string label;  // "" when it holds
    // Compared only when a label is expected. Waiting is the default, so a row that expects a
    // block has to say so.
    CheckKind kind = CheckKind::Waiting;
};

TEST(EventConditions, CheckRows) {
    using E = ka::kam::Event;
    using W = FakeWorld;
    using G = EventEngine;
    const auto none = [](W&, G&) {};
    const Row rows[] = {
        {"defeated",
         [](E& e) {
             // A zero in such a list is an empty slot. Only army 3 is asked for, as the next row
             // shows by defeating it alone.
             e.conditions.defeated_check = 1;
             e.conditions.defeated_armies = {0, 3};
         },
         none, "defeated by the player", CheckKind::Blocked},
        {"defeated, done",
         [](E& e) {
             e.conditions.defeated_check = 1;
             e.conditions.defeated_armies = {0, 3};
         },
         [](W& w, G&) { w.defeated = {3}; }, ""},
        {"yes: never fired",
         [](E& e) {
             e.conditions.happened_yes_check = 1;
             e.conditions.happened_yes = {1, 0};
         },
         none, "happened with Yes", CheckKind::Blocked},
        {"yes: fired",
         [](E& e) {
             // A firing with no recorded answer counts as Yes; the next row records No and fails.
             e.conditions.happened_yes_check = 1;
             e.conditions.happened_yes = {1, 0};
         },
         [](W&, G& g) { g.saved.state[0].times = 1; }, ""},
        {"yes: answered no",
         [](E& e) {
             e.conditions.happened_yes_check = 1;
             e.conditions.happened_yes = {1, 0};
         },
         [](W&, G& g) {
             g.saved.state[0].times = 1;
             g.saved.state[0].answer = Answer::No;
         },
         "happened with Yes", CheckKind::Blocked},
        {"yes: second number past the events",
         [](E& e) {
             // Event 9 does not exist and cannot have happened with Yes. Every number listed has
             // to, so the firing of event 1 is not enough.
             e.conditions.happened_yes_check = 1;
             e.conditions.happened_yes = {1, 9};
         },
         [](W&, G& g) { g.saved.state[0].times = 1; }, "happened with Yes", CheckKind::Blocked},
        {"no: never fired",
         [](E& e) {
             e.conditions.happened_no_check = 1;
             e.conditions.happened_no = {0, 1};
         },
         none, "happened with No", CheckKind::Blocked},
        {"no: answer byte edited to 4",
         [](E& e) {
             // The answer is set through the raw record, at offset 162 of event 1. The value 4
             // satisfies the No condition although this row sets no firing count.
             e.conditions.happened_no_check = 1;
             e.conditions.happened_no = {0, 1};
         },
         [](W&, G& g) { g.write_record_byte(1, 162, 4); }, ""},
        {"not happened",
         [](E& e) {
             // One listed event that has fired is enough to fail. Event 9, which does not exist,
             // counts as not happened, so the next row holds.
             e.conditions.not_happened_check = 1;
             e.conditions.not_happened = {1, 9};
         },
         [](W&, G& g) { g.saved.state[0].times = 2; }, "not happened", CheckKind::Blocked},
        {"not happened, holds",
         [](E& e) {
             e.conditions.not_happened_check = 1;
             e.conditions.not_happened = {1, 9};
         },
         none, ""},
        {"army active", [](E& e) { e.conditions.army_active = 4; }, none, "army active",
         CheckKind::Blocked},
        {"army inactive", [](E& e) { e.conditions.army_inactive = 4; },
         [](W& w, G&) { w.inactive = {4}; }, ""},
        {"beaten",
         [](E& e) {
             // Army 5 is beaten and army 4 is not: all the armies listed have to be.
             e.conditions.beaten_check = 1;
             e.conditions.beaten_armies = {5, 4};
         },
         [](W& w, G&) { w.beaten = {5}; }, "beaten by anyone", CheckKind::Blocked},
        {"meet army", [](E& e) { e.conditions.meet_army = 4; }, none, "meet army",
         CheckKind::Blocked},
        {"hero at 1 HP", [](E& e) { e.results.hero_one_hp = 1; }, none, "hero at 1 HP"},
        {"hero at 1 HP, holds", [](E& e) { e.results.hero_one_hp = 1; }, [](W& w, G&) { w.hp = 1; },
         ""},
        {"army at home", [](E& e) { e.conditions.army_at_home = 6; },
         [](W& w, G&) { w.away = {6}; }, "army at home"},
        {"level at most 3",
         [](E& e) {
             e.conditions.stats_check = 1;
             // A negative figure is an upper limit and a positive one a lower limit: -3 rejects
             // level 4, and in the next row 100 rejects 99 gold.
             e.conditions.level = -3;
         },
         [](W& w, G&) { w.level = 4; }, "level"},
        {"gold at least 100",
         [](E& e) {
             e.conditions.stats_check = 1;
             e.conditions.gold = 100;
         },
         [](W& w, G&) { w.gold_held = 99; }, "gold / mana"},
        {"squad of at most 1",
         [](E& e) {
             e.conditions.stats_check = 1;
             e.conditions.squad_count = -1;
         },
         [](W& w, G&) { w.squad.push_back({.kind = 2, .hp = 1}); }, "squad count / army strength"},
        {"stats skipped with an opcode and a squad count",
         [](E& e) {
             // The gold figure goes untested: a patrol_delta together with a squad count turns the
             // whole stats check off.
             e.conditions.stats_check = 1;
             e.conditions.gold = 100;
             e.conditions.squad_count = 1;
             e.results.patrol_delta = 3;
         },
         none, ""},
        {"strength",
         [](E& e) {
             e.conditions.stats_check = 1;
             e.conditions.army_strength = 500;
         },
         [](W& w, G&) { w.strength = 499; }, "squad count / army strength"},
        {"army at the cell",
         [](E& e) {
             // With no_meeting set, patrol_delta is read as an opcode. Opcode 19 looks for an army
             // at a cell in place of the stats test, so 7 and -5 are not limits on strength and
             // gold here.
             e.conditions.stats_check = 1;
             e.results.no_meeting = 1;
             e.results.patrol_delta = 19;
             e.conditions.army_strength = 7;
             e.conditions.gold = -5;
         },
         [](W& w, G&) { w.army_there = false; }, "army at the cell"},
        {"army at the cell under the variant rules: gold instead",
         [](E& e) {
             // The variant rules leave opcode 19 out, so the same fields are ordinary stats again
             // and gold 5 is a lower limit, which the hero does not reach.
             e.conditions.stats_check = 1;
             e.results.no_meeting = 1;
             e.results.patrol_delta = 19;
             e.conditions.army_strength = 7;
             e.conditions.gold = 5;
         },
         [](W& w, G&) {
             w.army_there = false;
             w.variant_rules = true;
         },
         "gold / mana"},
        {"opcode 14",
         [](E& e) {
             // With nothing for experience to refer to, the opcode fails and the event waits; the
             // test is not skipped.
             e.results.no_meeting = 1;
             e.results.patrol_delta = 14;
             e.results.experience = 300;  // no reference
         },
         none, "opcode 14"},
        {"compare below -56",
         [](E& e) {
             // Opcode 3 holds when the chosen byte is below the value. A negative experience picks
             // an event by number, gold is the offset in its record and mana the value. Bytes are
             // signed: 200 is -56, so 0xC0, which is -64, lies below it, and 0xD0 in the next row,
             // which is -48, does not.
             e.results.no_meeting = 1;
             e.results.patrol_delta = 3;
             e.results.experience = -1;  // event 1
             e.results.gold = 0;         // group_colour
             e.results.mana = 200;
         },
         [](W&, G& g) { g.events[0].group_colour = 0xC0; }, ""},
        {"compare below -56, fails",
         [](E& e) {
             e.results.no_meeting = 1;
             e.results.patrol_delta = 3;
             e.results.experience = -1;
             e.results.gold = 0;
             e.results.mana = 200;
         },
         [](W&, G& g) { g.events[0].group_colour = 0xD0; }, "opcode compare"},
        {"second compare: times above 1",
         [](E& e) {
             // The second compare takes its operands from the condition fields: gold -1 picks
             // event 1, level 160 is the offset of its firing count and holiness_mana the value 1.
             // One firing is not above 1, so it fails.
             e.results.no_meeting = 1;
             e.results.patrol_delta = 1;
             e.results.experience = 300;
             e.conditions.squad_count = 5;
             e.conditions.gold = -1;
             e.conditions.level = 160;
             e.conditions.holiness_mana = 1;
         },
         [](W&, G& g) { g.saved.state[0].times = 1; }, "opcode compare"},
        {"compare past the last event",
         [](E& e) {
             // Experience 0 starts from event 2 itself, and offset 171 is one whole record further
             // on, where there is no event. A compare that lands there does not hold the event
             // back.
             e.results.no_meeting = 1;
             e.results.patrol_delta = 4;
             e.results.experience = 0;
             e.results.gold = 171;
             e.results.mana = 9;
         },
         none, ""},
        {"compare before the first event",
         [](E& e) {
             // From event 1 an offset of -1 points into the record before it. There is none, and
             // the compare passes here too.
             e.results.no_meeting = 1;
             e.results.patrol_delta = 4;
             e.results.experience = -1;
             e.results.gold = -1;
             e.results.mana = 9;
         },
         none, ""},
        {"buildings: owned by the player",
         [](E& e) {
             // Only building 4 has to be the player's. The 0 is an empty slot although its owner
             // is 1, and building 9, absent from the world, does not fail with owner 0.
             e.conditions.buildings_check = 1;
             e.conditions.buildings = {4, 0, 9};
             e.conditions.buildings_owner = {1, 1, 0};
         },
         [](W& w, G&) {
             w.buildings[4] = {true, 3};
         },
         ""},
        {"buildings: no such building",
         [](E& e) {
             // A building that is not in the world cannot satisfy owner 1. The failure is a
             // waiting one, not a block.
             e.conditions.buildings_check = 1;
             e.conditions.buildings = {4};
             e.conditions.buildings_owner = {1};
         },
         none, "buildings"},
        {"buildings: colour",
         [](E& e) {
             // The owner code of a colour is one above the faction number: 3 matches the faction 2
             // of building 4, while 6 needs faction 5 and building 5 has 4.
             e.conditions.buildings_check = 1;
             e.conditions.buildings = {4, 5};
             e.conditions.buildings_owner = {3, 6};
         },
         [](W& w, G&) {
             w.buildings[4] = {false, 2};
             w.buildings[5] = {true, 4};
         },
         "buildings"},
        {"flag test", [](E& e) { e.flag_script = ka::kam::FlagScript::from_title("T%+A=Gate"); },
         [](W&, G& g) { g.saved.flags = "Gatekeeper\xA0"; }, ""},
        {"flag test fails",
         [](E& e) { e.flag_script = ka::kam::FlagScript::from_title("T%+A=/Gate"); },
         [](W&, G& g) { g.saved.flags = "Gatekeeper\xA0"; }, "flag test"},
    };
    for (const Row& row : rows) {
        ka::kam::Event ev = global_event();
        row.edit(ev);
        // The plain event goes first, so the edited one is number 2 and a reference to event 1
        // finds a real neighbour.
        EventEngine e = engine_of({global_event(), ev});
        FakeWorld w;
        row.world(w, e);
        const CheckResult r = e.check(2, w, false, 0);
        EXPECT_EQ(r.holds, row.label.empty()) << row.name;
        if (!row.label.empty()) {
            EXPECT_EQ(r.label, row.label) << row.name;
            EXPECT_EQ(r.kind, row.kind) << row.name;
        }
    }
}

// Byte addresses run across records of 171 bytes, so an address before the first event has to
// round down: -1 is record -1, byte 170. The language's own / and % round towards zero and would
// give 0 and -1.
TEST(EventConditions, FloorDivisionOfRecordAddresses) {
    for (const auto& [a, q, r] : std::vector<std::array<std::int32_t, 3>>{{0, 0, 0},
                                                                          {170, 0, 170},
                                                                          {171, 1, 0},
                                                                          {-1, -1, 170},
                                                                          {-171, -1, 0},
                                                                          {-172, -2, 170}}) {
        EXPECT_EQ(floor_div(a, 171), q) << a;
        EXPECT_EQ(floor_mod(a, 171), r) << a;
    }
}

TEST(EventConditions, OpcodeFourteenReadsItsSlot) {
    ka::kam::Event ev = global_event();
    ev.results.no_meeting = 1;
    ev.results.patrol_delta = 14;
    ev.results.experience = -2;  // building 2
    ev.results.gold = 200;
    // Zeros are empty slots: the world is asked for spells 3 and 7 only, as the logged call shows.
    ev.results.spells_learned = {3, 0, 7, 0};
    const EventEngine e = engine_of({ev});
    for (const bool variant : {false, true}) {
        FakeWorld w;
        // The two rule sets read gold differently. The plain rules pass 200 on, while the variant
        // rules take it as a signed byte, 200 - 256 = -56.
        w.variant_rules = variant;
        w.spells_known = false;
        EXPECT_EQ(e.check(1, w, false, 0).label, "opcode 14");
        EXPECT_EQ(w.calls({"has_spells"}),
                  (std::vector<std::string>{variant ? "has_spells 131074 true -56 3,7,"
                                                    : "has_spells 131074 true 200 3,7,"}));
    }
}

TEST(EventConditions, VariantRulesSkipOpcodesSixteenToTwentyOne) {
    // Opcode 21 tests the named units instead of `units_check`.
    ka::kam::Event ev = global_event();
    ev.results.no_meeting = 1;
    ev.results.patrol_delta = 21;
    ev.conditions.units_check = 1;
    ev.conditions.units = {8};
    ev.conditions.units_named = {5};
    ev.conditions.units_owner = {1};
    const EventEngine e = engine_of({ev});
    FakeWorld w;
    w.squad.push_back({.kind = 9, .hp = 1, .named = 5});  // kind − 1 is 8
    EXPECT_TRUE(e.check(1, w, false, 0).holds);
    // Now kind - 1 is 7, which is not the 8 asked for.
    w.squad.back().kind = 8;
    EXPECT_EQ(e.check(1, w, false, 0).label, "named units");
    w.variant_rules = true;  // the named-squads test: named 5 is claimed
    EXPECT_TRUE(e.check(1, w, false, 0).holds);
    // A unit without hit points cannot be claimed, whatever its name number.
    w.squad.back().hp = 0;
    EXPECT_EQ(e.check(1, w, false, 0).label, "named units");
}

TEST(EventConditions, NamedSquadClaims) {
    // Builds an engine with a single event whose three slots each pair a unit kind with an owner
    // code. Claims last for one check, so each expectation starts with all units free.
    auto units = [](std::array<std::uint8_t, 3> kinds, std::array<std::uint8_t, 3> owners) {
        ka::kam::Event ev = global_event();
        ev.conditions.units_check = 1;
        ev.conditions.units = kinds;
        ev.conditions.units_owner = owners;
        return engine_of({ev});
    };
    FakeWorld w;
    // A unit claimed by one slot is gone for the later slots of the same check, so the order of
    // the slots matters.
    w.squad = {{.kind = 1, .hp = 5}, {.kind = 7, .hp = 5}};
    EXPECT_TRUE(units({7, 0, 0}, {1, 0, 0}).check(1, w, false, 0).holds);
    // Two squads asking the player for kind 7 need two units.
    EXPECT_FALSE(units({7, 7, 0}, {1, 1, 0}).check(1, w, false, 0).holds);
    w.squad.push_back({.kind = 7, .hp = 5});
    EXPECT_TRUE(units({7, 7, 0}, {1, 1, 0}).check(1, w, false, 0).holds);
    // Not the player: fails while an unclaimed living one is in the squad.
    EXPECT_FALSE(units({7, 0, 0}, {6, 0, 0}).check(1, w, false, 0).holds);
    // The first two slots claim both units of kind 7, so none is left for the third slot, which
    // forbids one.
    EXPECT_TRUE(units({7, 7, 7}, {1, 1, 6}).check(1, w, false, 0).holds);
    // Owner 0 fails as well while the player has such a unit.
    EXPECT_FALSE(units({7, 0, 0}, {0, 0, 0}).check(1, w, false, 0).holds);
    // Unit code 255: a unit a map event added.
    EXPECT_FALSE(units({255, 0, 0}, {1, 0, 0}).check(1, w, false, 0).holds);
    // Code 255 looks for the added mark, not for a kind: the same unit of kind 7 now satisfies it.
    w.squad[2].added = 1;
    EXPECT_TRUE(units({255, 0, 0}, {1, 0, 0}).check(1, w, false, 0).holds);

    // A colour: one claim in each of its two armies; a later squad asking
    // for the same kind then needs a third unit.
    w.factions[2] = {{{.kind = 4}}, {{.kind = 4}}};
    // Owner 3 is faction 2. One slot takes a unit of kind 4 from each of the two armies, so a
    // second slot finds none until the third unit is added.
    EXPECT_TRUE(units({4, 0, 0}, {3, 0, 0}).check(1, w, false, 0).holds);
    EXPECT_FALSE(units({4, 4, 0}, {3, 3, 0}).check(1, w, false, 0).holds);
    w.factions[2][1].push_back({.kind = 4});
    EXPECT_TRUE(units({4, 4, 0}, {3, 3, 0}).check(1, w, false, 0).holds);
    EXPECT_EQ(w.calls({"faction_units"}).back(), "faction_units 2");
}

TEST(EventConditions, ArtefactsAreConsumed) {
    auto items = [](std::array<std::uint8_t, 3> ids, std::array<std::uint8_t, 3> owners) {
        ka::kam::Event ev = global_event();
        ev.conditions.artifacts_check = 1;
        ev.conditions.artifacts = ids;
        ev.conditions.artifacts_owner = owners;
        return engine_of({ev});
    };
    FakeWorld w;
    // Pack and worn items both count, and an item that satisfies one slot is used up for the next.
    // One copy of 9 therefore cannot serve two slots, but a second copy among the worn items can.
    w.items.pack = {9};
    EXPECT_TRUE(items({9, 0, 0}, {1, 0, 0}).check(1, w, false, 0).holds);
    EXPECT_FALSE(items({9, 9, 0}, {1, 1, 0}).check(1, w, false, 0).holds);
    w.items.worn = {9};
    EXPECT_TRUE(items({9, 9, 0}, {1, 1, 0}).check(1, w, false, 0).holds);
    // Owner 0 fails while the player carries the item.
    EXPECT_FALSE(items({9, 0, 0}, {0, 0, 0}).check(1, w, false, 0).holds);
    // The player's own then falls back on faction 0.
    w.faction_items[0] = {9};
    // Three slots use up three copies: the one in the pack, the worn one and that of faction 0.
    EXPECT_TRUE(items({9, 9, 9}, {1, 1, 1}).check(1, w, false, 0).holds);
    // Owner 6 when the player does not carry it: no army is looked at.
    w.log.clear();
    EXPECT_TRUE(items({5, 0, 0}, {6, 0, 0}).check(1, w, false, 0).holds);
    EXPECT_TRUE(w.calls({"faction_worn_items"}).empty());
    // When he does, faction 5 must hold it as well.
    EXPECT_FALSE(items({9, 0, 0}, {6, 0, 0}).check(1, w, false, 0).holds);
    w.faction_items[5] = {9};
    EXPECT_TRUE(items({9, 0, 0}, {6, 0, 0}).check(1, w, false, 0).holds);
    // A colour's list is fetched once per test.
    w.faction_items[2] = {9, 9};
    w.log.clear();
    EXPECT_TRUE(items({9, 9, 0}, {3, 3, 0}).check(1, w, false, 0).holds);
    EXPECT_EQ(w.calls({"faction_worn_items"}), (std::vector<std::string>{"faction_worn_items 2"}));
    // Faction 2 holds two copies, enough for two slots but not for three. The list fetched for the
    // first slot has to be shared by the others, or used copies would come back.
    EXPECT_FALSE(items({9, 9, 9}, {3, 3, 3}).check(1, w, false, 0).holds);
}

TEST(EventConditions, FlagTests) {
    struct Case {
        const char* flags;
        const char* test;
        bool holds;
    };
    // A slash in front or at the end negates the test, so it holds on empty flags, and a test with
    // no text to look for holds too. A text longer than the stored flags is simply not found. With
    // the caret the digit matters: Stage3 passes Stage^3 and Stage2 does not. The last flags use
    // one byte per Cyrillic letter while the test is written as ordinary source text, so both need
    // the same encoding before they are compared.
    const Case cases[] = {
        {"Gatekeeper\xA0", "/Gate", false},
        {"Gatekeeper\xA0", "Gate", true},
        {"", "Gate", false},
        {"", "Gate/", true},
        {"Gatekeeper\xA0", "^", true},
        {"Gatekeeper\xA0", "/", true},
        {"Gatekeeper\xA0", "", true},
        {"Stage3\xA0", "Stage^3", true},
        {"Stage2\xA0", "Stage^3", false},
        {"Key\xA0", "Key and a much longer text", false},
        {"Key\xA0", "/Key and a much longer text", true},
        {"", "no end_tutorial", true},
        {"", "end_tutoria", false},
        {"\xC4\xE2\xE5\xF0\xFC\xA0", "Дверь", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventEngine::flag_test(c.flags, c.test), c.holds) << c.test;
    }
}

// Events 1 and 2 global, 3 a local event, 4 a quest and 5 a rumour of
// building 1, 6 at point 3.
EventEngine town(bool entry) {
    std::vector<ka::kam::Event> events(6, global_event());
    events[2].kind = 2;
    events[3].kind = 3;
    events[4].kind = 4;
    events[5].kind = 2;
    // The lists are out of number order and repeat the global events 1 and 2, which makes order
    // and duplicates visible in the results below.
    EventEngine e = engine_of(events, {{Building{1}, {5, 3, 4, 1}}, {Point{3}, {6, 2}}});
    if (entry) e.entry_buildings.insert(1);
    return e;
}

TEST(EventConditions, CandidatesOfOnePass) {
    using V = std::vector<std::uint16_t>;
    FakeWorld w;
    EventEngine e = town(false);
    EXPECT_EQ(e.candidates(w), (V{1, 2}));
    w.where = Point{3};
    // Global events come first, then the place's own list. Event 2 stands in both and is not
    // filtered out.
    EXPECT_EQ(e.candidates(w), (V{1, 2, 6, 2}));
    w.where = Building{1};
    EXPECT_EQ(e.candidates(w), (V{1, 2}));  // not a fresh visit
    e.saved.fresh_visit = true;
    // A fresh visit to an ordinary building adds only its local event 3; the quest and the rumour
    // are left to the hall.
    EXPECT_EQ(e.candidates(w), (V{1, 2, 3}));
    EventEngine village = town(true);
    village.saved.fresh_visit = true;
    // An entry building adds its whole list in stored order, so event 1 appears a second time.
    EXPECT_EQ(village.candidates(w), (V{1, 2, 5, 3, 4, 1}));
}

TEST(EventConditions, HallEntries) {
    using V = std::vector<std::uint16_t>;
    FakeWorld w;
    EventEngine e = town(false);
    EXPECT_TRUE(e.hall(w).empty());
    w.where = Building{1};
    // The hall offers the rumour and the quest in the order of the building's list and needs no
    // fresh visit.
    EXPECT_EQ(e.hall(w), (V{5, 4}));
    e.events[4].conditions.meet_army = 2;
    // A rumour tied to a meeting is hidden until saved.meeting holds that army's number.
    EXPECT_EQ(e.hall(w), (V{4}));
    e.saved.meeting = 2;
    EXPECT_EQ(e.hall(w), (V{5, 4}));
    e.saved.state[3].times = 1;  // out of its window
    EXPECT_EQ(e.hall(w), (V{5}));
    // An entry building has an empty hall: its quest and rumour are candidates of the pass
    // instead.
    EXPECT_TRUE(town(true).hall(w).empty());
}

TEST(EventConditions, MeetingMarks) {
    std::vector<ka::kam::Event> events(5, global_event());
    events[0].conditions.meet_army = 4;
    events[0].results.hero_one_hp = 1;  // waits
    events[1].conditions.meet_army = 5;
    events[1].conditions.army_active = 9;  // blocked
    events[2].conditions.meet_army = 6;
    events[3].conditions.meet_army = 4;
    events[4].conditions.meet_army = 7;
    events[4].subordinate = 1;  // not eligible
    const EventEngine e = engine_of(events);
    FakeWorld w;
    // No meeting is under way, so the meeting condition itself has to be left out of the test, or
    // no army would be marked. Army 4 is named by events 1 and 4 but listed once. The blocked
    // event of army 5 and the ineligible one of army 7 give no mark.
    EXPECT_EQ(e.meeting_marks(w), (std::vector<std::uint8_t>{4, 6}));
    EXPECT_TRUE(e.meeting_waiting(w, 4));
    EXPECT_FALSE(e.meeting_waiting(w, 5));
    EXPECT_FALSE(e.meeting_waiting(w, 7));
    EXPECT_FALSE(e.meeting_waiting(w, 0));
}

}  // namespace
}  // namespace rules::events::conditions_test
