/*
 * Checks what removing one building, army, point, event or named character does to the rest of a
 * scenario. Records are referred to by 1-based number, so a removal has to clear references to the
 * removed number and lower the larger ones by one. The tests build a scenario with small_map,
 * plant references, copy it to `want`, edit that copy by hand, then run the removal and compare
 * whole scenarios, which also catches changes to fields that should have stayed. The copy must be
 * taken after the references are planted and before the removal runs.
 */
#include "editor/refs.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/defaults.h"
#include "editor/fields.h"

namespace {

namespace f = editor::fields;
using editor::fields::u16;
using ka::kam::Event;
using ka::kam::Scenario;

// Names, titles or positions differ from record to record, so a comparison shows which one was
// erased and not just how many are left. Armies and points also get ids that match their place in
// the list (index 0 has id 1), which the expected results must renumber after an erase.
Scenario small_map(std::size_t buildings, std::size_t armies, std::size_t points,
                   std::size_t events) {
    Scenario s = editor::defaults::new_scenario({12, 10, 5});
    for (std::size_t i = 0; i < buildings; ++i) {
        s.buildings.push_back(editor::defaults::new_building(
            s.header, static_cast<std::uint16_t>(i + 1), 3, 1, 1, 0, 1, 1));
        s.buildings.back().name = "building " + std::to_string(i + 1);
    }
    for (std::size_t i = 0; i < armies; ++i) {
        s.armies.push_back(editor::defaults::new_army(s.header, static_cast<std::uint8_t>(i + 1),
                                                      static_cast<std::uint16_t>(i), 8));
        s.armies.back().name = "army " + std::to_string(i + 1);
    }
    for (std::size_t i = 0; i < points; ++i) {
        ka::kam::Point p;
        f::id(p) = static_cast<std::uint8_t>(i + 1);
        p.x = static_cast<std::uint16_t>(i);
        s.points.push_back(p);
    }
    for (std::size_t i = 0; i < events; ++i) {
        Event e;
        e.kind = 1;
        e.title = "event " + std::to_string(i + 1);
        s.events.push_back(e);
    }
    return s;
}

// Every army field of an event that a removal follows, set to `v`.
void set_army_fields(Event& e, std::uint8_t v) {
    // The same value goes into both slots of each pair and into the single fields, so one call
    // covers clearing (2 to 0), lowering (3 to 2) or leaving alone (1) when army 2 is removed.
    // patrol_army can be among them because these events do not set no_meeting and so are not
    // opcodes.
    auto& r = e.results;
    auto& c = e.conditions;
    f::set_army_at(r.activate_armies, 0, v);
    f::set_army_at(r.activate_armies, 1, v);
    r.patrol_army = v;
    r.deactivate_army = v;
    r.removed_units_to_army = v;
    r.units_from_army = v;
    r.show_army = v;
    r.start_battle_with = v;
    f::set_army_at(c.defeated_armies, 0, v);
    f::set_army_at(c.defeated_armies, 1, v);
    f::set_army_at(c.beaten_armies, 0, v);
    f::set_army_at(c.beaten_armies, 1, v);
    c.army_inactive = v;
    c.meet_army = v;
    c.army_active = v;
    c.army_at_home = v;
}

// Every event link field that a removal follows, set to `v`.
void set_event_fields(Event& e, std::uint16_t v) {
    // These fields hold absolute event numbers. The relative offsets of edit opcodes follow
    // another rule and are set by make_edit.
    auto& c = e.conditions;
    for (std::size_t i = 0; i < 2; ++i) {
        f::set_event_at(c.happened_yes, i, v);
        f::set_event_at(c.not_happened, i, v);
        f::set_event_at(c.happened_no, i, v);
    }
    e.results.relative_event = v;
    e.results.completes_quest = v;
    e.results.chained_event = v;
}

// Event `e` as a Hearth edit (opcode 1) with the given offset, and a second
// edit with `second` when that is set.
void make_edit(Event& e, std::int16_t offset, std::optional<std::int16_t> second = {}) {
    // no_meeting is what turns patrol_delta from a patrol change into an opcode number; without it
    // the offset in experience would be plain experience.
    e.results.no_meeting = 1;
    e.results.patrol_delta = 1;
    e.results.experience = offset;
    if (second) {
        // A squad_count of exactly 2 marks the second edit, and its offset then sits in gold. With
        // another count, gold is an ordinary condition and must not be adjusted.
        e.conditions.squad_count = 2;
        e.conditions.gold = *second;
    }
}

// --- Armies -------------------------------------------------------------------

TEST(RemoveArmy, SecondOfThree) {
    Scenario s = small_map(2, 3, 0, 4);
    // Two decoys: a building number and a named character number that happen to equal the removed
    // army's number. Neither is changed in `want`, so a removal that mixed up the kinds of
    // reference would fail.
    s.armies[2].home = 2;
    s.armies[0].named = 2;
    // The pair {2, 3} becomes {0, 2}: a cleared slot stays where it is and the second slot does
    // not move into it.
    f::set_army_at(s.events[0].results.activate_armies, 0, 2);
    f::set_army_at(s.events[0].results.activate_armies, 1, 3);
    set_army_fields(s.events[1], 3);
    set_army_fields(s.events[2], 2);
    set_army_fields(s.events[3], 1);

    Scenario want = s;
    want.armies.erase(want.armies.begin() + 1);
    // The third army now stands at index 1, and its stored id has to follow its new place.
    f::id(want.armies[1]) = 2;
    f::set_army_at(want.events[0].results.activate_armies, 0, 0);
    f::set_army_at(want.events[0].results.activate_armies, 1, 2);
    set_army_fields(want.events[1], 2);
    set_army_fields(want.events[2], 0);

    ASSERT_TRUE(editor::refs::remove_army(s, 2));
    EXPECT_EQ(s, want);
}

TEST(RemoveArmy, OwnersKeepNone) {
    Scenario s = small_map(4, 3, 0, 0);
    // An owner naming the removed army becomes 255, not 0, while the 0 and the 255 already there
    // are left as they are. Owner 3 drops to 2 like other references.
    s.buildings[0].owner = 1;
    s.buildings[1].owner = 0;
    s.buildings[2].owner = 255;
    s.buildings[3].owner = 3;

    Scenario want = s;
    want.armies.erase(want.armies.begin());
    f::id(want.armies[0]) = 1;
    f::id(want.armies[1]) = 2;
    want.buildings[0].owner = 255;
    want.buildings[3].owner = 2;

    ASSERT_TRUE(editor::refs::remove_army(s, 1));
    EXPECT_EQ(s, want);
}

TEST(RemoveArmy, OpcodeEventsKeepTheirArmyFieldAndArguments) {
    Scenario s = small_map(0, 3, 0, 3);
    // Opcode 7 uses patrol_army as part of its encoding.
    s.events[0].results.no_meeting = 1;
    // With no_meeting set, 7 is an opcode, so nothing in this event may change, even though three
    // of its fields hold the number 3 that a removal of army 2 would lower elsewhere.
    s.events[0].results.patrol_delta = 7;
    s.events[0].results.patrol_army = 3;
    s.events[0].results.experience = 3;  // an argument naming army 3
    s.events[0].conditions.army_strength = 3;
    // A real patrol change of -7 rewrites it.
    s.events[1].results.no_meeting = 1;
    s.events[1].results.patrol_delta = -7;
    s.events[1].results.patrol_army = 3;
    // Without no_meeting, 7 is a patrol change too.
    s.events[2].results.patrol_delta = 7;
    s.events[2].results.patrol_army = 3;

    Scenario want = s;
    want.armies.erase(want.armies.begin() + 1);
    f::id(want.armies[1]) = 2;
    // Only events 2 and 3 follow the removal: -7 is no opcode, and 7 without no_meeting is none
    // either. The first event is left out here because it must come through untouched.
    want.events[1].results.patrol_army = 2;
    want.events[2].results.patrol_army = 2;

    ASSERT_TRUE(editor::refs::remove_army(s, 2));
    EXPECT_EQ(s, want);
}

// --- Buildings ----------------------------------------------------------------

TEST(RemoveBuilding, LastOfFive) {
    Scenario s = small_map(5, 3, 0, 2);
    s.armies[0].home = 5;
    s.armies[1].home = 4;
    s.armies[2].home = 1;
    s.buildings[0].linked = 5;
    s.buildings[1].linked = 3;
    // This link sits in the building that is removed, so it disappears with its record and needs
    // no expected value.
    s.buildings[4].linked = 2;
    s.header.classes[0].start_building = 5;
    s.header.classes[1].start_building = 4;
    s.events[0].conditions.buildings = {5, 4, 1};
    s.events[1].conditions.buildings = {0, 5, 2};
    // Owner codes are not building numbers. They equal the removed number 5 on purpose and have to
    // survive.
    s.events[1].conditions.buildings_owner = {5, 5, 5};

    Scenario want = s;
    // No building stood after the fifth, so nothing is lowered: references to 5 become 0 and the
    // smaller ones keep their value.
    want.buildings.pop_back();
    want.armies[0].home = 0;
    want.buildings[0].linked = 0;
    want.header.classes[0].start_building = 0;
    want.events[0].conditions.buildings = {0, 4, 1};
    want.events[1].conditions.buildings = {0, 0, 2};

    ASSERT_TRUE(editor::refs::remove_building(s, 5));
    EXPECT_EQ(s, want);
}

TEST(RemoveBuilding, LaterNumbersMoveDown) {
    Scenario s = small_map(4, 2, 0, 1);
    s.armies[0].home = 3;
    s.armies[1].home = 4;
    s.buildings[3].linked = 2;
    s.buildings[0].linked = 4;
    s.header.classes[2].start_building = 4;
    s.events[0].conditions.buildings = {2, 3, 4};

    Scenario want = s;
    // Indexes into `want` below are those after the erase: the old building 4 is now at index 2,
    // and its link to the removed building 2 is cleared.
    want.buildings.erase(want.buildings.begin() + 1);
    want.armies[0].home = 2;
    want.armies[1].home = 3;
    want.buildings[2].linked = 0;
    want.buildings[0].linked = 3;
    want.header.classes[2].start_building = 3;
    // With building 2 gone, {2, 3, 4} turns into {0, 2, 3}: the first is cleared in place and the
    // others drop by one.
    want.events[0].conditions.buildings = {0, 2, 3};

    ASSERT_TRUE(editor::refs::remove_building(s, 2));
    EXPECT_EQ(s, want);
}

// --- Points -------------------------------------------------------------------

TEST(RemovePoint, IdsAndLanterns) {
    Scenario s = small_map(0, 0, 3, 1);
    f::set_lantern(s.events[0].results, 0, 1);
    f::set_lantern(s.events[0].results, 1, 2);
    f::set_lantern(s.events[0].results, 2, 3);
    // A lantern number need not name an existing point. 300 is past the three points and past the
    // range of a byte, yet it is still lowered to 299, so the value must be handled at its full
    // width.
    f::set_lantern(s.events[0].results, 3, 300);

    Scenario want = s;
    want.points.erase(want.points.begin() + 1);
    // The third point moves to index 1 and takes id 2, as armies do.
    f::id(want.points[1]) = 2;
    f::set_lantern(want.events[0].results, 1, 0);
    f::set_lantern(want.events[0].results, 2, 2);
    f::set_lantern(want.events[0].results, 3, 299);

    ASSERT_TRUE(editor::refs::remove_point(s, 2));
    EXPECT_EQ(s, want);
}

// --- Events ---------------------------------------------------------------------

TEST(RemoveEvent, LinksAndHeader) {
    Scenario s = small_map(0, 0, 0, 5);
    // With event 3 removed, the links of the first event are cleared, those of the second go from
    // 4 to 3, and those of the fifth stay at 2 because that number lies before the removed one.
    set_event_fields(s.events[0], 3);
    set_event_fields(s.events[1], 4);
    set_event_fields(s.events[4], 2);
    s.header.victory_event = 3;
    s.header.defeat_event = 5;

    Scenario want = s;
    want.events.erase(want.events.begin() + 2);
    set_event_fields(want.events[0], 0);
    set_event_fields(want.events[1], 3);
    // The header links follow the same rule: 3 is cleared and 5 becomes 4.
    want.header.victory_event = 0;
    want.header.defeat_event = 4;

    ASSERT_TRUE(editor::refs::remove_event(s, 3));
    EXPECT_EQ(s, want);
}

TEST(RemoveEvent, HearthOffsetsFollowTheirTargets) {
    // An offset counts from the editing event, so it changes when just one of editor and target
    // moves. Editor 2 with offset 3 targets event 5; once event 4 is gone the target is 4 and the
    // offset 2. Editor 5 with -3 targets 2; the editor becomes 4, so the offset is -2. If both
    // move or neither does, it stays. It also stays when the target is the removed event or lies
    // outside the list.
    const struct {
        const char* what;
        std::uint16_t removed;
        std::size_t editor;  // 1-based
        std::int16_t offset;
        std::int16_t want;
    } cases[] = {
        {"earlier editor, later target", 4, 2, 3, 2},
        {"later editor, earlier target", 4, 5, -3, -2},
        {"both after the removed event", 1, 5, -3, -3},
        {"both before it", 5, 1, 2, 2},
        {"the target is the removed event", 4, 2, 2, 2},
        {"the target is past the list", 4, 2, 9, 9},
        {"the target is before the list", 2, 3, -3, -3},
    };
    for (const auto& c : cases) {
        Scenario s = small_map(0, 0, 0, 5);
        // Both edits get the same offset, so each case tests the first and the second setting
        // together.
        make_edit(s.events[c.editor - 1], c.offset, c.offset);
        Scenario want = s;
        // Must come before the erase, while c.editor - 1 still finds the editing event.
        make_edit(want.events[c.editor - 1], c.want, c.want);
        want.events.erase(want.events.begin() + (c.removed - 1));
        ASSERT_TRUE(editor::refs::remove_event(s, c.removed));
        EXPECT_EQ(s, want) << c.what;
    }
}

TEST(RemoveEvent, OnlyEditOpcodesHaveOffsets) {
    Scenario s = small_map(0, 0, 0, 5);
    // Event 2 would target event 5, past the removed event 4, so as an edit its offset would drop
    // to 2. Opcode 6 is no edit, and the 3 stays in both fields.
    make_edit(s.events[1], 3, 3);
    s.events[1].results.patrol_delta = 6;  // an opcode, but no edit
    make_edit(s.events[2], 2, 2);
    s.events[2].conditions.squad_count = 12;  // a threshold, not a second edit

    Scenario want = s;
    // Event 3 with offset 2 targets event 5, which becomes 4, so the offset is now 1. Its gold
    // keeps the value 2, since a squad_count of 12 does not mark a second edit.
    want.events[2].results.experience = 1;
    want.events.erase(want.events.begin() + 3);

    ASSERT_TRUE(editor::refs::remove_event(s, 4));
    EXPECT_EQ(s, want);
}

TEST(RemoveEvent, BuildingListsCloseUp) {
    Scenario s = small_map(3, 0, 0, 10);
    // The count of 4 covers 3, 7, 3, 9. Both 3s are dropped, 7 and 9 become 6 and 8 and move to
    // the front, the freed slots are zeroed and the count falls to 2.
    s.buildings[0].local_events = {3, 7, 3, 9, 3, 5};
    s.buildings[0].local_event_count = 4;
    s.buildings[1].local_events = {4, 2};
    s.buildings[1].local_event_count = 2;
    // The entry to remove is in the last slot, 63, which is found only if a count of 200 is
    // treated as the full 64 slots.
    s.buildings[2].local_events[63] = 3;
    s.buildings[2].local_events[0] = 8;
    s.buildings[2].local_event_count = 200;  // counts as 64

    Scenario want = s;
    want.events.erase(want.events.begin() + 2);
    // The slots beyond the count are neither searched nor lowered.
    want.buildings[0].local_events = {6, 8, 0, 0, 3, 5};
    want.buildings[0].local_event_count = 2;
    want.buildings[1].local_events = {3, 2};
    want.buildings[2].local_events[63] = 0;
    want.buildings[2].local_events[0] = 7;
    // The stored count is lowered by the one entry removed, 200 to 199, and is not cut down to 64.
    want.buildings[2].local_event_count = 199;

    ASSERT_TRUE(editor::refs::remove_event(s, 3));
    EXPECT_EQ(s, want);
}

TEST(RemoveEvent, PointSlotsBeyondTheCountAreRenumbered) {
    Scenario s = small_map(0, 0, 2, 10);
    // Within the count of 4 the list closes up as for buildings. Beyond it, unlike for buildings,
    // slots are updated in place: the 3 in slot 4 is cleared, 5 becomes 4 and 10 becomes 9.
    s.points[0].events = {3, 7, 3, 9, 3, 5, 0, 0, 0, 10};
    s.points[0].event_count = 4;
    s.points[1].events = {2, 4, 6, 8, 10, 1, 2, 3, 4, 5};
    s.points[1].event_count = 30;  // counts as 10

    Scenario want = s;
    want.events.erase(want.events.begin() + 2);
    want.points[0].events = {6, 8, 0, 0, 0, 4, 0, 0, 0, 9};
    want.points[0].event_count = 2;
    // All ten slots count here, so dropping the 3 in slot 7 pulls 4 and 5 forward as 3 and 4 and
    // leaves a 0 at the end.
    want.points[1].events = {2, 3, 5, 7, 9, 1, 2, 3, 4, 0};
    want.points[1].event_count = 29;

    ASSERT_TRUE(editor::refs::remove_event(s, 3));
    EXPECT_EQ(s, want);
}

// --- Named characters -----------------------------------------------------------

TEST(RemoveNamedCharacter, FirstOfTwo) {
    Scenario s = small_map(0, 2, 0, 1);
    s.named_characters = {{"Gorn", 11}, {"Ilsa", 12}};
    // All 32 slots get distinct values, 11 to 42, although there are only two characters, so the
    // shift is checked over the full array. Each slot takes its successor's value and the last
    // becomes 0.
    for (std::size_t i = 0; i < 32; ++i)
        s.header.named_slots[i] = static_cast<std::uint8_t>(i + 11);
    s.armies[0].named = 1;
    s.armies[1].named = 2;
    s.events[0].results.units_add_named = {2, 1, 0, 2};
    s.events[0].results.units_remove_named = {1, 1, 2, 0};
    s.events[0].conditions.units_named = {2, 0, 1};

    Scenario want = s;
    want.named_characters = {{"Ilsa", 12}};
    for (std::size_t i = 0; i < 31; ++i)
        want.header.named_slots[i] = static_cast<std::uint8_t>(i + 12);
    want.header.named_slots[31] = 0;
    want.armies[0].named = 0;
    want.armies[1].named = 1;
    // Character slots in events are cleared in place: {2, 1, 0, 2} becomes {1, 0, 0, 1}.
    want.events[0].results.units_add_named = {1, 0, 0, 1};
    want.events[0].results.units_remove_named = {0, 0, 1, 0};
    want.events[0].conditions.units_named = {1, 0, 0};

    ASSERT_TRUE(editor::refs::remove_named_character(s, 1));
    EXPECT_EQ(s, want);
}

TEST(RemoveNamedCharacter, LastOfThirtyTwo) {
    Scenario s = small_map(0, 0, 0, 0);
    s.named_characters.resize(32);
    // Equal values make the edge visible: nothing follows the last slot, so it must become 0, and
    // the other 31 keep their 9.
    s.header.named_slots.fill(9);

    Scenario want = s;
    want.named_characters.pop_back();
    want.header.named_slots[31] = 0;

    ASSERT_TRUE(editor::refs::remove_named_character(s, 32));
    EXPECT_EQ(s, want);
}

// --- Numbers that name nothing ------------------------------------------------------

TEST(Remove, NothingOrPastTheEnd) {
    // The references all hold 2. If 0 were taken for a real number they would count as larger and
    // be lowered, and the comparison below would show it.
    const Scenario base = [] {
        Scenario s = small_map(2, 2, 2, 2);
        s.named_characters = {{"Gorn", 11}, {"Ilsa", 12}};
        set_army_fields(s.events[0], 2);
        set_event_fields(s.events[1], 2);
        return s;
    }();
    // The removals take numbers of different widths, so each is wrapped to one signature. The
    // casts lose nothing for the values 0, 2 and 3 used here.
    const std::function<bool(Scenario&, std::uint16_t)> removals[] = {
        [](Scenario& s, std::uint16_t n) { return editor::refs::remove_building(s, n); },
        [](Scenario& s, std::uint16_t n) {
            return editor::refs::remove_army(s, static_cast<std::uint8_t>(n));
        },
        [](Scenario& s, std::uint16_t n) {
            return editor::refs::remove_point(s, static_cast<std::uint8_t>(n));
        },
        [](Scenario& s, std::uint16_t n) { return editor::refs::remove_event(s, n); },
        [](Scenario& s, std::uint16_t n) {
            return editor::refs::remove_named_character(s, static_cast<std::uint8_t>(n));
        },
    };
    for (const auto& remove : removals) {
        // 0 names nothing and 3 is one past the two records of each kind. A refusal must also
        // leave the scenario as it was.
        for (std::uint16_t n : {0, 3}) {
            Scenario s = base;
            EXPECT_FALSE(remove(s, n)) << n;
            EXPECT_EQ(s, base);
        }
        // Shows that the same scenario accepts a valid number, so the refusals above come from the
        // number and not from the data.
        Scenario s = base;
        EXPECT_TRUE(remove(s, 2));
    }
}

}  // namespace
