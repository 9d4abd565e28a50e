// The checks of the event records, through `validate`.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/defaults.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "editor/validate/event_fields.h"
#include "editor/validate/validate.h"

namespace {

namespace v = editor::validate;
namespace pal = editor::palette;
namespace f = editor::fields;
using editor::fields::u16;
using ka::kam::Event;
using ka::kam::Scenario;
using Lines = std::vector<std::string>;

// The default type 1 lies in the accepted range 1-4, so an event made here raises no issue until a
// test changes it.
Event quiet_event(std::uint8_t kind = 1) {
    Event e;
    e.kind = kind;
    e.title = "event";
    return e;
}

// A 12 × 12 map with three events, a building, an army, a point and a named
// character, none with an issue.
Scenario event_map() {
    // The numbers 1 for building, army, point and named character are valid and 2 is the first
    // that is not; many cases below rely on this.
    Scenario s = editor::defaults::new_scenario({12, 12, 5});
    // Event 2 has type 3, a quest, so that an event completing it passes while one completing
    // event 1 or 3 does not.
    s.events = {quiet_event(), quiet_event(3), quiet_event()};
    s.buildings.push_back(editor::defaults::new_building(s.header, 3, 3, 1, 1, 0, 2, 2));
    s.armies.push_back(editor::defaults::new_army(s.header, 1, 8, 8));
    s.armies[0].leader = 1;
    ka::kam::Point p;
    f::id(p) = 1;
    p.kind = ka::kam::LANTERN;
    s.points.push_back(p);
    s.named_characters = {{"Ivan", 1}};
    return s;
}

// Units 1 and 2, item 1, spell 1.
const pal::Names& event_names() {
    // Static, because validate is given a pointer to it and the reference returned here must
    // outlive the call.
    static const pal::Names n{{{"Peasant", 1}, {"Archer", 2}}, {{"Sword", 1}}, {{"Heal", 1}}};
    return n;
}

// Opcode `code` with its three settings.
void opcode(Event& e, std::uint8_t code, std::int16_t a, std::int16_t b, std::int16_t c) {
    // Only with no_meeting set is patrol_delta read as an opcode. The settings then borrow other
    // result fields: for the edit and check opcodes 1 to 5, `a` is the offset to the target event
    // and `b` the field's byte offset.
    e.results.no_meeting = 1;
    e.results.patrol_delta = code;
    e.results.experience = a;
    e.results.gold = b;
    e.results.mana = c;
}

// A second edit in the conditions: its count, target shift and field.
void second(Event& e, std::int16_t shift, std::int16_t field) {
    // The count of 2 is what makes the validator look at the other two values, and it does so only
    // for opcodes up to 5.
    e.conditions.squad_count = 2;
    e.conditions.gold = shift;
    e.conditions.level = field;
}

ka::kam::Bytes picture(std::uint16_t w, std::uint16_t h, std::size_t len) {
    ka::kam::Bytes b(len, 0);
    // Width and height are written low byte first, so 200 gives the bytes 200 and 0. The length is
    // passed separately to let a test make data that does not fit its header; below four bytes
    // there is no room for the header and the bytes stay 0.
    if (len >= 4) {
        b[0] = static_cast<std::uint8_t>(w);
        b[1] = static_cast<std::uint8_t>(w >> 8);
        b[2] = static_cast<std::uint8_t>(h);
        b[3] = static_cast<std::uint8_t>(h >> 8);
    }
    return b;
}

// `change` edits a fresh event_map, and `want` lists the complete output in order. Without
// with_names the validator gets a null pointer and skips the tests against the unit, artefact and
// spell lists.
struct EventCase {
    const char* what;
    std::function<void(Scenario&)> change;
    Lines want;
    bool with_names = false;
};

void check_events(const std::vector<EventCase>& cases) {
    for (const EventCase& c : cases) {
        // Built anew for each case, so no case sees the edits of another.
        Scenario s = event_map();
        c.change(s);
        Lines got;
        for (const auto& issue : v::validate(s, c.with_names ? &event_names() : nullptr)) {
            got.push_back(v::display(issue));
        }
        // Whole lists are compared, so an extra, missing or misplaced issue fails as well as a
        // wrong text.
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(EventChecks, CleanEventsHaveNoIssue) {
    // The other cases depend on this one: if the unchanged map had an issue, it would turn up in
    // all of their results.
    check_events({{"as made", [](Scenario&) {}, {}, true}});
}

TEST(EventChecks, KindsReferencesAndOwners) {
    check_events({
        {"kind and archetype",
         [](Scenario& s) {
             s.events[0].kind = 0;
             s.events[1].kind = 5;
             s.events[2].archetype = 4;
             // The highest archetype allowed, next to the 4 above that is refused.
             s.events[1].archetype = 3;
         },
         {"Event 1 (error): type 0 is not one of 1-4 (global, local, quest, rumour)",
          "Event 2 (error): type 5 is not one of 1-4 (global, local, quest, rumour)",
          "Event 3 (error): hero archetype 4 is not one of 0-3"}},
        {"buildings: 0 and the count pass, one past fails",
         [](Scenario& s) {
             // 0 means no building, 1 is the only one on the map and 2 is one past it.
             s.events[0].conditions.buildings = {0, 1, 2};
         },
         {"Event 1 (error): a building condition refers to building 2, which does not exist"}},
        {"every army field",
         [](Scenario& s) {
             // Each field gets a number of its own, so the number in a message tells which field
             // was read. They rise in the order in which the validator reports them.
             auto& c = s.events[0].conditions;
             f::set_army_at(c.defeated_armies, 1, 2);
             f::set_army_at(c.beaten_armies, 0, 3);
             c.meet_army = 4;
             c.army_active = 5;
             c.army_inactive = 6;
             c.army_at_home = 7;
             auto& r = s.events[0].results;
             // Army 1 exists, so this slot adds no line.
             f::set_army_at(r.activate_armies, 0, 1);
             f::set_army_at(r.activate_armies, 1, 8);
             r.deactivate_army = 9;
             r.show_army = 10;
             r.start_battle_with = 11;
             r.removed_units_to_army = 12;
             r.units_from_army = 13;
             // Reported in words of its own, since the field counts as an army only while the
             // event is not an opcode.
             r.patrol_army = 14;
         },
         {"Event 1 (error): a condition refers to army 2, which does not exist",
          "Event 1 (error): a condition refers to army 3, which does not exist",
          "Event 1 (error): a condition refers to army 4, which does not exist",
          "Event 1 (error): a condition refers to army 5, which does not exist",
          "Event 1 (error): a condition refers to army 6, which does not exist",
          "Event 1 (error): a condition refers to army 7, which does not exist",
          "Event 1 (error): a result refers to army 8, which does not exist",
          "Event 1 (error): a result refers to army 9, which does not exist",
          "Event 1 (error): a result refers to army 10, which does not exist",
          "Event 1 (error): a result refers to army 11, which does not exist",
          "Event 1 (error): a result refers to army 12, which does not exist",
          "Event 1 (error): a result refers to army 13, which does not exist",
          "Event 1 (error): the patrol change refers to army 14, which does not exist"}},
        {"every event field",
         [](Scenario& s) {
             auto& c = s.events[2].conditions;
             f::set_event_at(c.happened_yes, 1, 4);
             f::set_event_at(c.happened_no, 0, 5);
             f::set_event_at(c.not_happened, 1, 6);
             // Event 3 naming itself is a valid reference, as the test is only whether the number
             // exists.
             f::set_event_at(c.not_happened, 0, 3);
             auto& r = s.events[2].results;
             r.relative_event = 7;
             r.chained_event = 8;
         },
         {"Event 3 (error): a condition or result refers to event 4, which does not exist",
          "Event 3 (error): a condition or result refers to event 5, which does not exist",
          "Event 3 (error): a condition or result refers to event 6, which does not exist",
          "Event 3 (error): a condition or result refers to event 7, which does not exist",
          "Event 3 (error): a condition or result refers to event 8, which does not exist"}},
        {"quests: 0 is not tested, past the list only the reference",
         [](Scenario& s) {
             // Events 2 and 3 complete events 3 and 4, which exist with type 1 and so are no
             // quests. Event 4 completes event 2, a real quest, and passes. Event 5 names event 6
             // of 5: only the missing reference is reported, as there is no record whose type
             // could be tested.
             s.events[0].results.completes_quest = 0;
             s.events[1].results.completes_quest = 3;
             s.events[2].results.completes_quest = 4;
             s.events.push_back(quiet_event());
             s.events[3].results.completes_quest = 2;
             s.events.push_back(quiet_event());
             s.events[4].results.completes_quest = 6;
         },
         {"Event 2 (error): completes event 3, which is not a quest",
          "Event 3 (error): completes event 4, which is not a quest",
          "Event 5 (error): a condition or result refers to event 6, which does not exist"}},
        {"lanterns past the points",
         [](Scenario& s) {
             // Point 1 exists and passes. 300 does not fit a byte and must be reported in full.
             f::set_lantern(s.events[0].results, 0, 1);
             f::set_lantern(s.events[0].results, 3, 300);
         },
         {"Event 1 (error): lights point 300, which does not exist"}},
        {"named characters",
         [](Scenario& s) {
             // Character 1 exists and 0 is an empty slot, so only the 2 in this list is reported.
             s.events[0].conditions.units_named = {1, 2, 0};
             s.events[0].results.units_add_named[3] = 3;
             s.events[0].results.units_remove_named[0] = 4;
         },
         {"Event 1 (error): named squads: named character 2 does not exist",
          "Event 1 (error): units added: named character 3 does not exist",
          "Event 1 (error): units removed: named character 4 does not exist"}},
        {"owner codes",
         [](Scenario& s) {
             auto& c = s.events[1].conditions;
             // 6 is the last valid code and 7 the first invalid one. 255 has no special meaning in
             // these fields and is refused too.
             c.buildings_owner = {6, 7, 0};
             c.units_owner[2] = 8;
             c.artifacts_owner[0] = 255;
         },
         {"Event 2 (error): owner code 7 is not one of 0-6",
          "Event 2 (error): owner code 8 is not one of 0-6",
          "Event 2 (error): owner code 255 is not one of 0-6"}},
    });
}

TEST(EventChecks, UnitsArtefactsSpellsAndPicture) {
    check_events({
        {"units; 254 and 255 remove, and are no units",
         [](Scenario& s) {
             auto& e = s.events[0];
             // Units 1 and 2 are in the list, and 0 is an empty slot.
             e.conditions.units = {1, 3, 0};
             e.results.units_add[1] = 4;
             // 254 and 255 are exempt from the list test only as removal codes. 5 is an ordinary
             // number and is reported, while 2 is a known unit.
             e.results.units_remove = {254, 255, 5, 2};
             e.results.new_hero_class = 6;
         },
         {"Event 1 (error): the event: unit 3 is not in the game's unit list",
          "Event 1 (error): the event: unit 4 is not in the game's unit list",
          "Event 1 (error): the event: unit 5 is not in the game's unit list",
          "Event 1 (error): the event: unit 6 is not in the game's unit list"},
         true},
        {"pictures 200 and 201 are pictures, 7 a unit",
         [](Scenario& s) {
             s.events[0].results.picture = 200;
             s.events[1].results.picture = 201;
             // Apart from the values for own pictures, a picture number is taken as a unit and
             // tested against the unit list.
             s.events[2].results.picture = 7;
         },
         {"Event 3 (error): the picture: unit 7 is not in the game's unit list"},
         true},
        {"artefacts and spells",
         [](Scenario& s) {
             auto& e = s.events[0];
             e.conditions.artifacts[2] = 2;
             // Artefact 1 is the one the list knows, so this line adds no issue.
             e.results.artifacts_add[0] = 1;
             e.results.artifacts_add[3] = 3;
             e.results.artifacts_remove[1] = 4;
             e.results.spells_learned[2] = 2;
             e.results.cast_spell = 3;
         },
         {"Event 1 (error): the event: artefact 2 is not in the game's artefact list",
          "Event 1 (error): the event: artefact 3 is not in the game's artefact list",
          "Event 1 (error): the event: artefact 4 is not in the game's artefact list",
          "Event 1 (error): the event: spell 2 is not in the game's spell list",
          "Event 1 (error): the event: spell 3 is not in the game's spell list"},
         true},
        {"no list test without names",
         [](Scenario& s) {
             // These values fail in the cases above. Here validate gets no names and has nothing
             // to test them against, so they pass.
             s.events[0].results.units_add[1] = 4;
             s.events[0].results.picture = 7;
             s.events[0].results.cast_spell = 3;
         },
         {}},
    });
}

TEST(EventChecks, TitlesQuestionsPicturesAndTexts) {
    // In the first title, "Wolves%x=a b%", the first % starts the script. Up to the = comes the
    // action "x", which has neither + nor -, and the rest, "a b%", is the name. The second %
    // therefore gives two problems, one for the title and one for the name.
    check_events({
        {"flag script problems in order",
         [](Scenario& s) { s.events[1].title = "Wolves%x=a b%"; },
         {"Event 2 (error): flag script: the title has more than one %",
          "Event 2 (error): flag script: the flag action \"x\" must start with + (set) or - "
          "(clear)",
          "Event 2 (error): flag script: the flag name \"a b%\" contains % or ="}},
        {"a question of spaces",
         [](Scenario& s) {
             s.events[0].conditions.confirm_question = 1;
             // Spaces and tabs count as no text, so event 1 is warned about. Event 2 has a
             // message, and that is enough without a question.
             s.events[0].question = "   ";
             s.events[0].message = " \t ";
             s.events[1].conditions.confirm_question = 1;
             s.events[1].message = "Do you?";
         },
         {"Event 1 (warning): asks a question but has neither a question nor a message text"}},
        {"own pictures of 4, 3, 70000 and 65535 bytes",
         [](Scenario& s) {
             // The expected length is 4 header bytes plus 2 bytes per pixel, so a 0 × 0 picture of
             // 4 bytes fits. Three bytes cannot even hold the header.
             s.events[0].picture = picture(0, 0, 4);
             s.events[1].picture = picture(0, 0, 3);
             // Too large and also mismatched (200 × 200 needs 80004 bytes), but only the size
             // error is given. It comes first although events 2 and 4 have issues too, because
             // errors are listed before warnings.
             s.events[2].picture = picture(200, 200, 70000);
             s.events.push_back(quiet_event());
             // 65535 bytes is still within the limit, so only the mismatch is reported: a 1 × 1
             // picture needs 6 bytes.
             s.events[3].picture = picture(1, 1, 65535);
             s.events.push_back(quiet_event());
             // A match: 4 + 2 × 3 × 2 is 16.
             s.events[4].picture = picture(2, 3, 16);
         },
         {"Event 3 (error): the event picture is larger than 65535 bytes",
          "Event 2 (warning): the event picture's size does not match its data",
          "Event 4 (warning): the event picture's size does not match its data"}},
        {"texts",
         [](Scenario& s) {
             // Windows-1251 has the Cyrillic letters but not the check mark, so the warning names
             // only that character.
             s.events[0].title = "Волки ✓";
             // The length is given because a string built from the bare literal would stop at the
             // NUL and lose what is being tested.
             s.events[0].question = std::string("?\0", 2);
             s.events[0].message = "日本";
         },
         {"Event 1 (error): the question contains a NUL character",
          "Event 1 (warning): the title has characters Windows-1251 cannot store (✓); they are "
          "saved as '?'",
          "Event 1 (warning): the message has characters Windows-1251 cannot store (日本); they "
          "are saved as '?'"}},
    });
}

TEST(EventChecks, HearthOpcodes) {
    check_events({
        {"an opcode's patrol army is its own",
         [](Scenario& s) {
             // Only army 1 exists, so a patrol army of 9 would be an error if the event were not
             // an opcode. Field offset 85 is valid and offset 0 targets the event itself.
             opcode(s.events[0], 5, 0, 85, 0);
             s.events[0].results.patrol_army = 9;
         },
         {}},
        {"patrol changes 0 and 21 are no opcodes",
         [](Scenario& s) {
             // Just outside the opcode range on both sides. The settings are then plain numbers,
             // so the offset of -100 raises nothing, and patrol_army is tested as an army again.
             opcode(s.events[0], 0, -100, 3, 0);
             s.events[0].results.patrol_army = 9;
             opcode(s.events[1], 21, -100, 3, 0);
             s.events[1].results.patrol_army = 10;
         },
         {"Event 1 (error): the patrol change refers to army 9, which does not exist",
          "Event 2 (error): the patrol change refers to army 10, which does not exist"}},
        {"target offsets one past either end",
         [](Scenario& s) {
             // The map has three events. Event 1 with -1 points at 0 and event 3 with +1 at 4,
             // both missing, while event 2 with +1 reaches event 3 and passes. The field offsets
             // 85, 0 and 149 are all valid, so only targets are reported.
             opcode(s.events[0], 1, -1, 85, 5);
             opcode(s.events[1], 2, 1, 0, 5);
             opcode(s.events[2], 1, 1, 149, 5);
         },
         {"Event 1 (warning): opcode 1 (Edit an event: add): Target event (+ down, - up) = -1 "
          "names nothing on this map",
          "Event 3 (warning): opcode 1 (Edit an event: add): Target event (+ down, - up) = 1 "
          "names nothing on this map"}},
        {"fields that are none",
         [](Scenario& s) {
             // 3 lies between fields, 150 is one past the last field at 149, and -85 must not be
             // taken for 85.
             opcode(s.events[0], 3, 0, 3, 0);
             opcode(s.events[1], 4, 0, 150, 0);
             opcode(s.events[2], 5, 0, -85, 0);
         },
         {"Event 1 (warning): opcode 3 (Check an event: field at most): Field (byte offset) = 3 "
          "names nothing on this map",
          "Event 2 (warning): opcode 4 (Check an event: field equal): Field (byte offset) = 150 "
          "names nothing on this map",
          "Event 3 (warning): opcode 5 (Check an event: field at least): Field (byte offset) = "
          "-85 names nothing on this map"}},
        {"holders, armies, named characters and units",
         [](Scenario& s) {
             opcode(s.events[0], 6, -2, 0, 0);   // building 2 of 1
             opcode(s.events[1], 9, 2, 0, 0);    // army 2 of 1
             opcode(s.events[2], 10, -1, 0, 0);  // building 1: passes
             s.events.push_back(quiet_event());
             opcode(s.events[3], 8, -1, 9, 0);  // the player is 0, not -1
             s.events.push_back(quiet_event());
             opcode(s.events[4], 12, 0, 0, 0);  // named character 0
             s.events.push_back(quiet_event());
             opcode(s.events[5], 7, 1, 0, 9);  // unit 9 is no unit of the list
             s.events.push_back(quiet_event());
             opcode(s.events[6], 7, 0, 0, 0);  // unit 0
             s.events.push_back(quiet_event());
             // Passes although 12 would be no valid army, character or unit here: this setting is
             // not a reference, so it is not tested.
             opcode(s.events[7], 17, 1, 12, 0);  // army 1, a plain number
         },
         {"Event 1 (warning): opcode 6 (Equip a unit): Army (0 = player, -N = building N) = -2 "
          "names nothing on this map",
          "Event 2 (warning): opcode 9 (Change faction): Army (0 = player, -N = building N) = 2 "
          "names nothing on this map",
          "Event 4 (warning): opcode 8 (Set an army's speed): Army (0 = player) = -1 names "
          "nothing on this map",
          "Event 5 (warning): opcode 12 (Place a named character): Named character = 0 names "
          "nothing on this map",
          "Event 6 (warning): opcode 7 (Replace a unit): New unit = 9 names nothing on this map",
          "Event 7 (warning): opcode 7 (Replace a unit): New unit = 0 names nothing on this map"},
         true},
        {"units without names need only be above 0",
         [](Scenario& s) {
             // Unit 9 is not in event_names, but no names are passed in this case, so any number
             // above 0 is accepted.
             opcode(s.events[0], 7, 0, 0, 9);
             opcode(s.events[1], 7, 0, 0, -1);
         },
         {"Event 2 (warning): opcode 7 (Replace a unit): New unit = -1 names nothing on this map"}},
        {"second edits",
         [](Scenario& s) {
             // The first settings are all valid, so the issues come from the second ones. Event 3
             // with +1 points at the missing event 4. Event 1 with -5 points before the list, and
             // 7 is no field, so both are reported. Event 2 with -1 reaches event 1 at field 0 and
             // passes.
             opcode(s.events[2], 1, 0, 85, 1);
             second(s.events[2], 1, 85);
             opcode(s.events[0], 2, 0, 85, 1);
             second(s.events[0], -5, 7);
             opcode(s.events[1], 4, 1, 85, 1);
             second(s.events[1], -1, 0);
         },
         {"Event 1 (warning): opcode 2: the second setting's target event (-5) does not exist",
          "Event 1 (warning): opcode 2: the second setting's field 7 is not a field",
          "Event 3 (warning): opcode 1: the second setting's target event (+1) does not exist"}},
        {"no second edit past opcode 5",
         [](Scenario& s) {
             // The same kind of values that fail for an edit opcode are ordinary conditions under
             // opcode 13 and are not tested.
             opcode(s.events[0], 13, 0, 0, 1);
             second(s.events[0], 9, 7);
         },
         {}},
    });
}

TEST(EventChecks, PastTheLimits) {
    Scenario s = event_map();
    // One event over the limit. The limit gives a single issue for the map and does not stop the
    // checks, so the fault in event 5001 is still found.
    s.events.resize(5001, quiet_event());
    s.events[5000].kind = 0;
    Lines got;
    for (const auto& issue : v::validate(s)) got.push_back(v::display(issue));
    EXPECT_EQ(got, (Lines{"Map (error): 5001 events; the original editor holds at most 5000",
                          "Event 5001 (error): type 0 is not one of 1-4 (global, local, quest, "
                          "rumour)"}));

    s.events.resize(65536, quiet_event());
    // Indexes 65533 to 65535 are events 65534 to 65536. The last number does not fit 16 bits and
    // is shown as 65535, hence the same line twice at the end, instead of wrapping round to 0.
    for (std::size_t i = 65533; i < 65536; ++i) s.events[i].archetype = 9;
    got.clear();
    for (const auto& issue : v::validate(s)) got.push_back(v::display(issue));
    EXPECT_EQ(got, (Lines{"Map (error): 65536 events; the original editor holds at most 5000",
                          "Event 5001 (error): type 0 is not one of 1-4 (global, local, quest, "
                          "rumour)",
                          "Event 65534 (error): hero archetype 9 is not one of 0-3",
                          "Event 65535 (error): hero archetype 9 is not one of 0-3",
                          "Event 65535 (error): hero archetype 9 is not one of 0-3"}));
}

TEST(EventFields, TheNinetyOffsets) {
    // The first and last entries fix the range 0 to 149, which is why the opcode cases above
    // accept 149 and refuse 150.
    EXPECT_EQ(v::EVENT_FIELDS.front().offset, 0);
    EXPECT_EQ(v::EVENT_FIELDS.front().label, "Group");
    EXPECT_EQ(v::EVENT_FIELDS.back().offset, 149);
    EXPECT_EQ(v::EVENT_FIELDS.back().label, "Repeat after yes");
    EXPECT_TRUE(std::is_sorted(v::EVENT_FIELDS.begin(), v::EVENT_FIELDS.end(),
                               [](const auto& a, const auto& b) { return a.offset <= b.offset; }));
    // A group of four has only its first offset; generate_battle_army (9) and
    // the picture length have none.
    for (const int in : {85, 89, 93, 97, 128, 121, 122}) EXPECT_TRUE(v::is_event_field(in)) << in;
    // 85, 89, 93 and 97 are starts of neighbouring groups, four bytes apart.
    for (const int out : {-1, 3, 9, 94, 129, 150, 171, 256 + 85}) {
        // 94 lies inside the group that starts at 93. 256 + 85 would become 85 if cut down to a
        // byte, so the offset must be compared at full width.
        EXPECT_FALSE(v::is_event_field(out)) << out;
    }
}

}  // namespace
