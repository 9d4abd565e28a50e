/*
 * Checks that editor commands change a map exactly as expected and that undo and redo restore it
 * exactly. A large table runs single commands: each case prepares a base map, makes a command from
 * it, applies it, and compares the whole scenario with a separately built expectation. Further
 * tests cover edits merged under a key, groups, saving, and the small functions that work on
 * single records. The last test applies long random sequences, walks the history back and forth,
 * then saves the map and opens it again. Whole maps are compared throughout, so an unwanted change
 * elsewhere in the map shows up too.
 */
#include "editor/command.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/defaults.h"
#include "editor/doc.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "rules/content/content.h"
#include "support/support.h"

namespace {

namespace d = editor::doc;
namespace c = editor::command;
namespace e = editor::doc::edit_error;
namespace f = editor::fields;
using d::EditorDoc;
using ka::kam::Scenario;

// A 20 × 20 map: buildings 1 at (5, 5) and 2 at (8, 8), armies 1 to 3 at
// (1, 1) to (3, 3), army 2 living in building 2, points 1 and 2 with serials 4
// and 9, and events 1 to 3.
Scenario base_map() {
    // The ground is filled with surface 5. The case that paints 5 over it relies on this to change
    // nothing.
    Scenario s = editor::defaults::new_scenario({20, 20, 5});
    s.buildings.push_back(editor::defaults::new_building(s.header, 5, 5, 1, 1, 0, 1, 1));
    s.buildings.push_back(editor::defaults::new_building(s.header, 8, 8, 3, 3, 0, 2, 2));
    for (std::uint8_t i = 1; i <= 3; ++i) {
        s.armies.push_back(editor::defaults::new_army(s.header, i, i, i));
    }
    // Ids count from 1 and vectors from 0: armies[1] is army 2, and its home names buildings[1].
    // Cases that delete buildings use this link to check the renumbering.
    s.armies[1].home = 2;
    for (std::uint8_t i = 1; i <= 2; ++i) {
        ka::kam::Point p;
        f::id(p) = i;
        p.x = 10;
        p.y = i;
        p.kind = ka::kam::EVENT_POINT;
        // The serials leave gaps on purpose of the checks: the next one must be 10, which differs
        // from the next id, 3.
        p.unknown_6 = i == 1 ? 4 : 9;
        s.points.push_back(p);
    }
    for (int i = 1; i <= 3; ++i) {
        ka::kam::Event ev;
        ev.kind = 1;
        ev.title = "event " + std::to_string(i);
        s.events.push_back(ev);
    }
    return s;
}

// A document as if opened from a file: clean, with an empty history.
EditorDoc opened(Scenario s) {
    // The tiny map only supplies a document to fill; its scenario is replaced at once.
    EditorDoc doc = EditorDoc::new_map({1, 1, 0});
    doc.scenario = std::move(s);
    // An empty history stands at stamp 0, so the document counts as saved. The first edit gets
    // stamp 1 and makes it dirty.
    doc.saved_stamp = 0;
    doc.origin = d::origin::File{"map.KAm"};
    return doc;
}

std::uint8_t& cell(Scenario& s, std::uint32_t x, std::uint32_t y) {
    // Rows lie one after another: on a map 20 wide, (3, 4) is index 3 + 4 * 20 = 83. There is no
    // range check, so callers must stay on the map.
    return s.terrain[x + y * s.header.width];
}

template <class T>
std::unique_ptr<T> own(T value) {
    // The value came in as a copy, so changing or moving the command's record does not reach the
    // map it was read from.
    return std::make_unique<T>(std::move(value));
}

ka::kam::Object object(std::uint16_t x, std::uint16_t y, std::uint8_t cls, std::uint8_t sprite) {
    // The record stores the sprite before the class, while the parameters here have the class
    // first: object(2, 2, 9, 1) is class 9, sprite 1.
    return {x, y, sprite, cls};
}

using Change = std::function<void(Scenario&)>;

// One row of the table. With `refused` set, the command must fail with that error and `want` is
// ignored. Without it the command must succeed, and an empty `want` means that it reports no
// change and leaves no undo step.
struct CommandCase {
    const char* name;
    Change prepare;                                   // from the base map
    std::function<c::Command(const Scenario&)> make;  // the command, made from the prepared map
    std::optional<d::EditError> refused;
    Change want;  // the prepared map into the expected one; none: unchanged
    // The id given to a newly made record; it stays empty for commands that create nothing.
    std::optional<std::uint32_t> created;
};

// The cases of every command kind, each checked for the whole map, both
// histories, the stamps, `dirty` and `revision`, and undone and redone.
TEST(ApplyMerging, EveryKind) {
    // An empty function, which tests as false. As `prepare` it leaves the base map alone, and as
    // `want` it expects no change.
    const Change none;
    // Each row starts from a fresh base map, so the rows are independent and their order does not
    // matter.
    const CommandCase cases[] = {
        // Terrain.
        {"brush 0", none, [](auto&) { return c::PaintTerrain{3, 3, 0, 2}; }, {},
         [](Scenario& s) { cell(s, 3, 3) = 2; }},
        {"brush 1", none, [](auto&) { return c::PaintTerrain{3, 3, 1, 2}; }, {},
         [](Scenario& s) { cell(s, 3, 3) = 2; }},
        {"brush 2 reaches right and down", none, [](auto&) { return c::PaintTerrain{3, 3, 2, 2}; },
         {},
         [](Scenario& s) {
             // An even brush has no middle cell: size 2 at (3, 3) covers 3 to 4 both ways.
             for (std::uint32_t y : {3, 4})
                 for (std::uint32_t x : {3, 4}) cell(s, x, y) = 2;
         }},
        {"brush 3 is centred", none, [](auto&) { return c::PaintTerrain{3, 3, 3, 2}; }, {},
         [](Scenario& s) {
             // Size 3 at (3, 3) reaches one cell to each side, so it covers 2 to 4 both ways.
             for (std::uint32_t y = 2; y <= 4; ++y)
                 for (std::uint32_t x = 2; x <= 4; ++x) cell(s, x, y) = 2;
         }},
        {"surface 20 is 15", none, [](auto&) { return c::PaintTerrain{0, 0, 1, 20}; }, {},
         [](Scenario& s) { cell(s, 0, 0) = 15; }},
        {"painting off the map", none, [](auto&) { return c::PaintTerrain{-5, -5, 3, 2}; }, {},
         none},
        {"painting the same surface", none, [](auto&) { return c::PaintTerrain{4, 4, 3, 5}; }, {},
         none},
        {"a brush partly off the map", none, [](auto&) { return c::PaintTerrain{0, 19, 3, 2}; },
         {},
         [](Scenario& s) {
             // The brush would cover x from -1 to 1 and y from 18 to 20. Only the four cells on
             // the map are painted; the others are left out without an error.
             for (std::uint32_t x : {0, 1}) cell(s, x, 18) = cell(s, x, 19) = 2;
         }},
        {"fill outside", none, [](auto&) { return c::FillTerrain{20, 0, 2}; },
         d::EditError{e::OutsideMap{20, 0}}, {}},
        {"fill a walled region",
         [](Scenario& s) {
             // The wall runs over the full height, so columns 0 and 1 are cut off from the rest.
             for (std::uint32_t y = 0; y < 20; ++y) cell(s, 2, y) = 9;
         },
         [](auto&) { return c::FillTerrain{0, 7, 1}; }, {},
         [](Scenario& s) {
             // Starting at (0, 7), the fill takes the 40 cells left of the wall. The wall keeps
             // its 9 and the far side its 5.
             for (std::uint32_t y = 0; y < 20; ++y) cell(s, 0, y) = cell(s, 1, y) = 1;
         }},
        {"rectangle", none, [](auto&) { return c::TerrainRectangle{2, 2, 0, 5, 7}; }, {},
         [](Scenario& s) {
             // The corners (2, 2) and (0, 5) come with x in falling order, so the command has to
             // sort them: x from 0 to 2 and y from 2 to 5.
             for (std::uint32_t y = 2; y <= 5; ++y)
                 for (std::uint32_t x = 0; x <= 2; ++x) cell(s, x, y) = 7;
         }},
        {"rectangle off the map", none,
         [](auto&) { return c::TerrainRectangle{-1, 30, -4, 40, 7}; }, {}, none},

        // Objects.
        {"objects off the map", none, [](auto&) { return c::PlaceObjects{-5, -5, 3, 9, 1}; },
         d::EditError{e::OutsideMap{-5, -5}}, {}},
        {"objects in row order",
         [](Scenario& s) { s.objects = {object(0, 0, 9, 1), object(9, 9, 9, 1)}; },
         [](auto&) { return c::PlaceObjects{2, 2, 2, 9, 1}; }, {},
         [](Scenario& s) {
             // Objects are ordered by row, then by column. The four new ones therefore go in as
             // (2, 2), (3, 2), (2, 3), (3, 3), between the two that were there.
             s.objects = {object(0, 0, 9, 1), object(2, 2, 9, 1), object(3, 2, 9, 1),
                          object(2, 3, 9, 1), object(3, 3, 9, 1), object(9, 9, 9, 1)};
         }},
        {"the same object twice", [](Scenario& s) { s.objects = {object(2, 2, 9, 1)}; },
         [](auto&) { return c::PlaceObjects{2, 2, 1, 9, 1}; }, {}, none},
        {"another sprite after the first",
         [](Scenario& s) { s.objects = {object(2, 2, 9, 1), object(1, 3, 9, 1)}; },
         [](auto&) { return c::PlaceObjects{2, 2, 1, 9, 2}; }, {},
         [](Scenario& s) {
             // An object on the same cell goes behind the one already there, but still ahead of
             // the next row.
             s.objects = {object(2, 2, 9, 1), object(2, 2, 9, 2), object(1, 3, 9, 1)};
         }},
        {"an unsorted list", [](Scenario& s) { s.objects = {object(5, 5, 9, 1), object(0, 0, 9, 1)}; },
         [](auto&) { return c::PlaceObjects{1, 1, 1, 9, 1}; }, {},
         [](Scenario& s) {
             // The list is not sorted anew. The object goes in before the first one that belongs
             // after it, here (5, 5), and the old ones keep their order.
             s.objects = {object(1, 1, 9, 1), object(5, 5, 9, 1), object(0, 0, 9, 1)};
         }},
        {"erase massifs only",
         [](Scenario& s) {
             // Size 3 at (1, 1) covers 0 to 2 both ways. Classes 3 and 8 are erased and class 9
             // stays. The object at (7, 7) stays because it is out of reach, whatever its class.
             s.objects = {object(1, 1, 3, 10), object(1, 1, 9, 1), object(2, 2, 8, 0),
                          object(7, 7, 1, 1)};
         },
         [](auto&) { return c::EraseObjects{1, 1, 3, c::EraseFilter::Massifs}; }, {},
         [](Scenario& s) { s.objects = {object(1, 1, 9, 1), object(7, 7, 1, 1)}; }},
        {"erase vegetation only",
         [](Scenario& s) { s.objects = {object(1, 1, 3, 10), object(1, 1, 9, 1)}; },
         [](auto&) { return c::EraseObjects{1, 1, 1, c::EraseFilter::Vegetation}; }, {},
         [](Scenario& s) { s.objects = {object(1, 1, 3, 10)}; }},
        {"erase partly off the map",
         [](Scenario& s) { s.objects = {object(0, 0, 9, 1), object(2, 0, 9, 1)}; },
         [](auto&) { return c::EraseObjects{-1, 0, 3, c::EraseFilter::Everything}; }, {},
         [](Scenario& s) { s.objects = {object(2, 0, 9, 1)}; }},
        {"nothing to erase", none,
         [](auto&) { return c::EraseObjects{1, 1, 9, c::EraseFilter::Everything}; }, {}, none},

        // Buildings.
        {"place a building", none, [](auto&) { return c::PlaceBuilding{12, 12, 3, 2, 1, 1, 0}; },
         {},
         [](Scenario& s) {
             // The arguments change places: the command has 3, 2 right after the position, while
             // new_building takes them last.
             s.buildings.push_back(editor::defaults::new_building(s.header, 12, 12, 1, 1, 0, 3, 2));
         },
         3},
        {"the 256th building",
         [](Scenario& s) { s.buildings.resize(255, s.buildings[0]); },
         [](auto&) { return c::PlaceBuilding{12, 12, 1, 1, 1, 1, 0}; },
         d::EditError{e::NoRoom{d::ROOM_BUILDINGS}}, {}},
        {"a building over the top", none,
         [](auto&) { return c::PlaceBuilding{2, 1, 3, 2, 1, 1, 0}; },
         d::EditError{e::BuildingOutsideMap{}}, {}},
        {"a building off the map", none,
         [](auto&) { return c::PlaceBuilding{20, 1, 1, 1, 1, 1, 0}; },
         d::EditError{e::OutsideMap{20, 1}}, {}},
        {"move a building", none, [](auto&) { return c::MoveBuilding{2, 1, 1}; }, {},
         [](Scenario& s) { s.buildings[1].x = s.buildings[1].y = 1; }},
        {"move a building over the left edge", none, [](auto&) { return c::MoveBuilding{2, 0, 9}; },
         d::EditError{e::BuildingOutsideMap{}}, {}},
        {"move building 0", none, [](auto&) { return c::MoveBuilding{0, 1, 1}; },
         d::EditError{e::NoBuilding{0}}, {}},
        {"delete a building", none, [](auto&) { return c::DeleteBuilding{1}; }, {},
         [](Scenario& s) {
             // Building 2 moves up and becomes building 1. A building's id is just its place in
             // the list, so no id inside the record needs changing.
             s.buildings.erase(s.buildings.begin());
             // Army 2 lived in building 2, so its home must follow that building to the new id.
             s.armies[1].home = 1;
         }},
        {"delete building 3", none, [](auto&) { return c::DeleteBuilding{3}; },
         d::EditError{e::NoBuilding{3}}, {}},
        {"edit a building", none,
         [](const Scenario& s) {
             // A copy of the whole record: an edit command replaces the record, so the fields that
             // should stay must be carried along.
             auto b = s.buildings[0];
             b.name = "Gorn";
             return c::EditBuilding{own(b), 1};
         },
         {}, [](Scenario& s) { s.buildings[0].name = "Gorn"; }},

        // Armies.
        {"place an army", none, [](auto&) { return c::PlaceArmy{7, 0}; }, {},
         [](Scenario& s) { s.armies.push_back(editor::defaults::new_army(s.header, 4, 7, 0)); },
         4},
        {"the 256th army", [](Scenario& s) { s.armies.resize(255, s.armies[0]); },
         [](auto&) { return c::PlaceArmy{7, 0}; }, d::EditError{e::NoRoom{d::ROOM_ARMIES}}, {}},
        {"an army off the map", none, [](auto&) { return c::PlaceArmy{3, 20}; },
         d::EditError{e::OutsideMap{3, 20}}, {}},
        {"move an army", none, [](auto&) { return c::MoveArmy{0, 19, 3}; }, {},
         [](Scenario& s) {
             s.armies[2].x = 0;
             s.armies[2].y = 19;
         }},
        {"move an army off the map", none, [](auto&) { return c::MoveArmy{20, 0, 3}; },
         d::EditError{e::OutsideMap{20, 0}}, {}},
        {"move army 4", none, [](auto&) { return c::MoveArmy{1, 1, 4}; },
         d::EditError{e::NoArmy{4}}, {}},
        {"delete an army",
         [](Scenario& s) { s.buildings[0].owner = 3; },
         [](auto&) { return c::DeleteArmy{1}; }, {},
         [](Scenario& s) {
             // Armies 2 and 3 become 1 and 2. Unlike buildings they store their own id, so the ids
             // inside the records must be renumbered too.
             s.armies.erase(s.armies.begin());
             f::id(s.armies[0]) = 1;
             f::id(s.armies[1]) = 2;
             // The owner was army 3, which is now army 2. Without this step the building would
             // name an army that no longer exists.
             s.buildings[0].owner = 2;
         }},
        {"edit army 3 as 4", none,
         [](const Scenario& s) {
             auto a = s.armies[2];
             // The record now says 4 while the command addresses army 3. An edit may not change
             // the id, so the whole edit is refused.
             f::id(a) = 4;
             return c::EditArmy{own(a), 3};
         },
         d::EditError{e::IdFixed{}}, {}},
        {"edit an army", none,
         [](const Scenario& s) {
             auto a = s.armies[2];
             a.gold = 700;
             return c::EditArmy{own(a), 3};
         },
         {}, [](Scenario& s) { s.armies[2].gold = 700; }},

        // Points.
        {"place a lantern", none, [](auto&) { return c::PlacePoint{4, 9, true}; }, {},
         [](Scenario& s) {
             ka::kam::Point p;
             p.x = 4;
             p.y = 9;
             f::id(p) = 3;
             p.kind = ka::kam::LANTERN;
             // Only the lantern gets a radius and the active mark; the plain event points in the
             // next cases keep the defaults.
             p.radius = 5;
             p.active = 1;
             // One more than the largest serial on the map: the points have 4 and 9, so this one
             // gets 10.
             p.unknown_6 = 10;
             s.points.push_back(p);
         },
         3},
        {"the serial stays at 65535", [](Scenario& s) { s.points[0].unknown_6 = 65535; },
         [](auto&) { return c::PlacePoint{4, 9, false}; }, {},
         [](Scenario& s) {
             ka::kam::Point p;
             p.x = 4;
             p.y = 9;
             f::id(p) = 3;
             p.kind = ka::kam::EVENT_POINT;
             // The largest serial is on the first point, not the last one, so the whole list has
             // to be searched. Adding 1 would wrap a 16-bit number to 0, so the serial stays at
             // its limit.
             p.unknown_6 = 65535;
             s.points.push_back(p);
         },
         3},
        {"the first point's serial", [](Scenario& s) { s.points.clear(); },
         [](auto&) { return c::PlacePoint{0, 0, false}; }, {},
         [](Scenario& s) {
             ka::kam::Point p;
             // The list was emptied, so both the id and the serial begin again at 1. The position
             // is (0, 0), which the new point has by default.
             f::id(p) = 1;
             p.kind = ka::kam::EVENT_POINT;
             p.unknown_6 = 1;
             s.points.push_back(p);
         },
         1},
        {"the 256th point", [](Scenario& s) { s.points.resize(255, s.points[0]); },
         [](auto&) { return c::PlacePoint{1, 1, false}; }, d::EditError{e::NoRoom{d::ROOM_POINTS}},
         {}},
        {"a point off the map", none, [](auto&) { return c::PlacePoint{1, 25, false}; },
         d::EditError{e::OutsideMap{1, 25}}, {}},
        {"move a point", none, [](auto&) { return c::MovePoint{6, 6, 1}; }, {},
         [](Scenario& s) { s.points[0].x = s.points[0].y = 6; }},
        {"delete a point", none, [](auto&) { return c::DeletePoint{1}; }, {},
         [](Scenario& s) {
             s.points.erase(s.points.begin());
             // Points store their own id as well, so the one that moves up is renumbered from 2 to
             // 1.
             f::id(s.points[0]) = 1;
         }},
        {"edit point 1 as 2", none,
         [](const Scenario& s) { return c::EditPoint{own(s.points[1]), 1}; },
         d::EditError{e::IdFixed{}}, {}},
        {"delete point 3", none, [](auto&) { return c::DeletePoint{3}; },
         d::EditError{e::NoPoint{3}}, {}},

        // Settings and named characters.
        {"resize through the settings", none,
         [](const Scenario& s) {
             auto settings = d::settings_of(s);
             // The map is 20 wide. Another width would no longer fit the terrain list, so settings
             // with a changed size are refused.
             settings.header.width = 30;
             return c::EditSettings{own(settings)};
         },
         d::EditError{e::SizeFixed{}}, {}},
        {"edit the settings", none,
         [](const Scenario& s) {
             auto settings = d::settings_of(s);
             settings.title = "Gorn";
             settings.header.victory_event = 2;
             return c::EditSettings{own(settings)};
         },
         {},
         [](Scenario& s) {
             // The title lies in the scenario itself and the victory event in its header; one
             // settings command has to write both.
             s.title = "Gorn";
             s.header.victory_event = 2;
         }},
        {"add a named character", none, [](auto&) { return c::AddNamedCharacter{"Gorn", 7}; }, {},
         [](Scenario& s) {
             s.named_characters.push_back({"Gorn", 7});
             // The header repeats the unit of each named character in a slot with the same index,
             // so adding one must fill both places.
             s.header.named_slots[0] = 7;
         },
         1},
        {"the 33rd named character",
         [](Scenario& s) { s.named_characters.resize(32, {"x", 1}); },
         [](auto&) { return c::AddNamedCharacter{"Gorn", 7}; },
         d::EditError{e::NoRoom{d::ROOM_NAMED}}, {}},
        {"remove a missing named character", none,
         [](auto&) { return c::RemoveNamedCharacter{1}; }, d::EditError{e::NoNamedCharacter{1}},
         {}},
        {"remove a named character",
         [](Scenario& s) {
             // The setup fills the three places that belong together: the list, the header slots
             // and an army that refers to the second entry, counting from 1.
             s.named_characters = {{"a", 1}, {"b", 2}};
             s.header.named_slots[0] = 1;
             s.header.named_slots[1] = 2;
             s.armies[0].named = 2;
         },
         [](auto&) { return c::RemoveNamedCharacter{1}; }, {},
         [](Scenario& s) {
             s.named_characters = {{"b", 2}};
             s.header.named_slots[0] = 2;
             // The slots close up like the list does, and the one set free at the end is cleared.
             s.header.named_slots[1] = 0;
             // "b" was the second character and is now the first, so the army's reference drops
             // from 2 to 1.
             s.armies[0].named = 1;
         }},

        // Events.
        {"a new event", none, [](auto&) { return c::NewEvent{3}; }, {},
         [](Scenario& s) { s.events.push_back(editor::events::new_event(s, 3)); }, 4},
        {"the 5001st event", [](Scenario& s) { s.events.resize(5000); },
         [](auto&) { return c::NewEvent{1}; }, d::EditError{e::NoRoom{d::ROOM_EVENTS}}, {}},
        {"duplicate an event",
         [](Scenario& s) {
             // Gives the event contents that differ from the defaults, so a copy that loses its
             // picture or message would be noticed.
             s.events[1].picture = ka::kam::Bytes{1, 0, 1, 0, 0x12, 0x34};
             s.events[1].message = "hello";
         },
         [](auto&) { return c::DuplicateEvent{2}; }, {},
         [](Scenario& s) { s.events.push_back(s.events[1]); }, 4},
        {"duplicate at 5000", [](Scenario& s) { s.events.resize(5000); },
         [](auto&) { return c::DuplicateEvent{1}; }, d::EditError{e::NoRoom{d::ROOM_EVENTS}}, {}},
        {"duplicate event 0", none, [](auto&) { return c::DuplicateEvent{0}; },
         d::EditError{e::NoEvent{0}}, {}},
        {"delete an event", [](Scenario& s) { s.events[2].results.chained_event = 3; },
         [](auto&) { return c::DeleteEvent{2}; }, {},
         [](Scenario& s) {
             // Event 3 takes the place of the deleted event 2.
             s.events.erase(s.events.begin() + 1);
             // Event 3 was chained to itself. Both its place and its own reference drop by one, so
             // it still points to itself.
             s.events[1].results.chained_event = 2;
         }},
        {"edit an event reads its flags", none,
         [](const Scenario& s) {
             auto ev = s.events[0];
             // Only the title is changed here; the copied record still has the old flag script
             // when it goes into the command.
             ev.title = "Wolves%+wolf";
             return c::EditEvent{own(ev), 1};
         },
         {},
         [](Scenario& s) {
             s.events[0].title = "Wolves%+wolf";
             // The flags are worked out again from the title when the edit is applied, so the
             // stale script in the command's record must not end up in the map.
             s.events[0].flag_script = ka::kam::FlagScript::from_title("Wolves%+wolf");
         }},
        {"edit event 4", none, [](const Scenario& s) { return c::EditEvent{own(s.events[0]), 4}; },
         d::EditError{e::NoEvent{4}}, {}},

        // Local events.
        {"attach to an army", none,
         [](auto&) { return c::AttachEvent{d::placed::Army{1}, 1}; },
         d::EditError{e::NoLocalEvents{}}, {}},
        {"attach a missing event", none,
         [](auto&) { return c::AttachEvent{d::placed::Building{1}, 9}; },
         d::EditError{e::NoEvent{9}}, {}},
        {"attach to a missing building", none,
         [](auto&) { return c::AttachEvent{d::placed::Building{7}, 1}; },
         d::EditError{e::NoBuilding{7}}, {}},
        {"attach to a building", none,
         [](auto&) { return c::AttachEvent{d::placed::Building{2}, 3}; }, {},
         [](Scenario& s) {
             // The first free slot takes the id, and the count goes from 0 to 1.
             s.buildings[1].local_events[0] = 3;
             s.buildings[1].local_event_count = 1;
         }},
        {"attach twice",
         [](Scenario& s) {
             // The event is already listed, so attaching it again succeeds without a second entry
             // and without an undo step.
             s.buildings[1].local_events[0] = 3;
             s.buildings[1].local_event_count = 1;
         },
         [](auto&) { return c::AttachEvent{d::placed::Building{2}, 3}; }, {}, none},
        {"a sixth event on a point",
         [](Scenario& s) {
             // Makes event 6 exist, so that the refusal can only come from the full list.
             s.events.resize(6);
             // A point has ten slots, yet five attached events already count as full.
             s.points[0].events = {1, 2, 3, 4, 5};
             s.points[0].event_count = 5;
         },
         [](auto&) { return c::AttachEvent{d::placed::Point{1}, 6}; },
         d::EditError{e::NoRoom{d::ROOM_LIST}}, {}},
        {"detach an event listed twice",
         [](Scenario& s) {
             // The list is 2, 1, 2 with a count of 3. Detaching 2 has to remove both entries, not
             // just the first.
             s.buildings[0].local_events[0] = 2;
             s.buildings[0].local_events[1] = 1;
             s.buildings[0].local_events[2] = 2;
             s.buildings[0].local_event_count = 3;
         },
         [](auto&) { return c::DetachEvent{d::placed::Building{1}, 2}; }, {},
         [](Scenario& s) {
             // What is left moves to the front and the slots set free are cleared: 1, 0, 0 with a
             // count of 1.
             s.buildings[0].local_events[0] = 1;
             s.buildings[0].local_events[1] = 0;
             s.buildings[0].local_events[2] = 0;
             s.buildings[0].local_event_count = 1;
         }},
        {"detach a missing event id", none,
         [](auto&) { return c::DetachEvent{d::placed::Point{2}, 77}; }, {}, none},
        {"detach from a missing point", none,
         [](auto&) { return c::DetachEvent{d::placed::Point{3}, 1}; }, d::EditError{e::NoPoint{3}},
         {}},
        // The game reads all ten slots of a point: a slot past the count goes too.
        {"detach from a point's unused slots",
         [](Scenario& s) {
             // The count of 2 covers only the slots 0 and 1. Slot 7 also has event 2 and slot 9
             // has event 3, both past the count.
             s.points[0].events = {2, 1, 0, 0, 0, 0, 0, 2, 0, 3};
             s.points[0].event_count = 2;
         },
         [](auto&) { return c::DetachEvent{d::placed::Point{1}, 2}; }, {},
         [](Scenario& s) {
             // Event 1 moves to the front, and the 2 in slot 7 is cleared in place. The 3 in slot
             // 9 stays where it is, since slots past the count do not close up.
             s.points[0].events = {1, 0, 0, 0, 0, 0, 0, 0, 0, 3};
             s.points[0].event_count = 1;
         }},
    };

    for (const CommandCase& k : cases) {
        // Adds the case's name to a failure message, as the checks below are shared by the whole
        // table.
        SCOPED_TRACE(k.name);
        // Kept unchanged as the reference for refusals and for undo; the document works on a copy.
        Scenario start = base_map();
        if (k.prepare) k.prepare(start);
        EditorDoc doc = opened(start);
        // Made from the prepared map, so record edits begin with the values that `prepare` has
        // set.
        c::Command command = k.make(doc.scenario);
        // The label and the kinds must be read here, because the command is moved away when it is
        // applied.
        const std::string label(c::label(command));
        const std::uint8_t touched = c::touched(command);
        const auto got = doc.apply_merging(std::move(command), std::nullopt);

        if (k.refused) {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), *k.refused);
            // A refusal must leave no half-finished change, so the whole map is compared and not
            // just the part the command aims at.
            EXPECT_EQ(doc.scenario, start);
            EXPECT_TRUE(doc.undo_list.empty());
            EXPECT_EQ(doc.revision, 0u);
            EXPECT_FALSE(doc.dirty());
            continue;
        }
        ASSERT_TRUE(got) << d::display(got.error());
        // The expectation starts from the prepared map, so a `want` function only has to state the
        // differences.
        Scenario want = start;
        if (k.want) k.want(want);
        EXPECT_EQ(doc.scenario, want);
        // Checked before the unchanged cases leave the loop, so they must report no created id
        // either.
        EXPECT_EQ(got->created, k.created);
        EXPECT_TRUE(doc.redo_list.empty());
        // Success without a change must not mark the document as dirty or add a step that would
        // undo nothing.
        if (!k.want) {
            EXPECT_FALSE(got->changed);
            EXPECT_TRUE(doc.undo_list.empty());
            EXPECT_EQ(doc.revision, 0u);
            EXPECT_FALSE(doc.dirty());
            continue;
        }
        EXPECT_TRUE(got->changed);
        ASSERT_EQ(doc.undo_list.size(), 1u);
        const d::Entry& entry = doc.undo_list[0];
        EXPECT_EQ(entry.label, label);
        EXPECT_EQ(entry.stamp, 1u);
        EXPECT_EQ(entry.merge_key, std::nullopt);
        // Each captured list must be of a kind the command announces. The reverse is not required:
        // a command may announce a kind that this step did not need.
        for (const d::Snap& s : entry.snaps) EXPECT_NE(touched & d::kind_bit(s), 0);
        EXPECT_EQ(doc.revision, 1u);
        EXPECT_TRUE(doc.dirty());

        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.scenario, start);
        // Undo leads back to stamp 0, the saved one, so the document is clean again.
        EXPECT_FALSE(doc.dirty());
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.scenario, want);
        // The edit, the undo and the redo each count as one change. The revision only goes up,
        // even when an earlier map comes back.
        EXPECT_EQ(doc.revision, 3u);
        // Redo brings back the step with its old stamp. With a new one, returning to a saved state
        // would still look dirty.
        EXPECT_EQ(doc.undo_list[0].stamp, 1u);
        EXPECT_TRUE(doc.dirty());
    }
}

// Sets the gold of army 1. The rest of the record is copied from the map passed in, so pass the
// current one, or the edit would bring back old values in other fields.
c::Command gold(const Scenario& s, std::uint16_t value) {
    auto a = s.armies[0];
    a.gold = value;
    return c::EditArmy{own(a), 1};
}

TEST(ApplyMerging, OneKeyMergesIntoOneStep) {
    EditorDoc doc = opened(base_map());
    const Scenario start = doc.scenario;
    // Like typing 123 into a field: three edits in a row under one key.
    for (std::uint16_t v : {1, 12, 123}) {
        ASSERT_EQ(doc.apply_merging(gold(doc.scenario, v), "a1:gold"), (d::Applied{true, {}}));
    }
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].merge_key, "a1:gold");
    EXPECT_EQ(doc.undo_list[0].label, "Edit army");
    // Each merge renews the stamp; revision counts every change.
    EXPECT_EQ(doc.undo_list[0].stamp, 3u);
    // The three edits used the stamps 1, 2 and 3, though only one step is left in the list.
    EXPECT_EQ(doc.next_stamp, 4u);
    EXPECT_EQ(doc.revision, 3u);

    // An edit that changes nothing touches nothing.
    EXPECT_EQ(doc.apply_merging(gold(doc.scenario, 123), "a1:gold"), (d::Applied{false, {}}));
    EXPECT_EQ(doc.revision, 3u);
    EXPECT_EQ(doc.undo_list[0].stamp, 3u);

    // One undo gives back the value from before the first edit.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
    // The key is dropped on undo, so a step that is redone later cannot take in new edits.
    EXPECT_EQ(doc.redo_list[0].merge_key, std::nullopt);
    // After an undo the same key starts a new step.
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 5), "a1:gold"));
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 6), "a1:gold"));
    EXPECT_EQ(doc.undo_list.size(), 1u);
    EXPECT_TRUE(doc.redo_list.empty());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
}

TEST(ApplyMerging, MergingNeedsTheSameKeyAndNothingToRedo) {
    EditorDoc doc = opened(base_map());
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 1), "a1:gold"));
    // The trailing space makes this another key: keys are compared exactly.
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 2), "a1:gold "));
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 3), std::nullopt));
    // Two edits without a key stay separate; a missing key does not match another missing key.
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 4), std::nullopt));
    EXPECT_EQ(doc.undo_list.size(), 4u);
    // Three of the four steps are undone, which leaves the first one on top and three to redo.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    // The top step has the key, but there is something to redo.
    ASSERT_EQ(doc.undo_list.back().merge_key, "a1:gold");
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 9), "a1:gold"));
    // The first step and the new one. Merging here would have changed a step that the redo list
    // still builds on.
    EXPECT_EQ(doc.undo_list.size(), 2u);
    EXPECT_TRUE(doc.redo_list.empty());
    // A key never merges into an empty history.
    EditorDoc fresh = opened(base_map());
    ASSERT_TRUE(fresh.apply_merging(gold(fresh.scenario, 1), "a1:gold"));
    EXPECT_EQ(fresh.undo_list.size(), 1u);
}

TEST(ApplyMerging, AMergeAddsOnlyTheListsTheStepLacks) {
    EditorDoc doc = opened(base_map());
    const Scenario start = doc.scenario;
    auto b = doc.scenario.buildings[1];
    b.name = "Gorn";
    ASSERT_TRUE(doc.apply_merging(c::EditBuilding{own(b), 2}, "k"));
    // Another kind of command on purpose: the shared key decides about merging, not the type.
    // Deleting building 2 also takes away the home of army 2.
    ASSERT_TRUE(doc.apply_merging(c::DeleteBuilding{2}, "k"));
    ASSERT_EQ(doc.undo_list.size(), 1u);
    std::vector<std::uint8_t> kinds;
    for (const d::Snap& s : doc.undo_list[0].snaps) kinds.push_back(d::kind_bit(s));
    // Buildings from before the edit; armies, whose home changed, added.
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{c::BUILDINGS, c::ARMIES}));
    // Brings back the old name too. Had the merge captured the buildings a second time, undo would
    // stop at "Gorn".
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
}

TEST(ApplyMerging, AMergeAfterASaveIsDirty) {
    testing_support::TempDir dir;
    EditorDoc doc = opened(base_map());
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 1), "a1:gold"));
    ASSERT_TRUE(doc.save_to(dir / "m.KAm", nullptr, {}));
    EXPECT_FALSE(doc.dirty());
    // There is still just one step, but the merge gave it a new stamp that differs from the saved
    // one. Counting steps alone would call the document clean.
    ASSERT_TRUE(doc.apply_merging(gold(doc.scenario, 2), "a1:gold"));
    EXPECT_EQ(doc.undo_list.size(), 1u);
    EXPECT_TRUE(doc.dirty());
}

TEST(ApplyMerging, AGroupCapturesEachListOnce) {
    EditorDoc doc = opened(base_map());
    const Scenario start = doc.scenario;
    doc.begin_group("Paint terrain");
    // Inside a group the key has no effect; the finished step has none, as checked below.
    ASSERT_EQ(doc.apply_merging(c::PaintTerrain{1, 1, 1, 2}, "ignored"), (d::Applied{true, {}}));
    ASSERT_EQ(doc.apply_merging(c::PaintTerrain{2, 1, 1, 2}, std::nullopt), (d::Applied{true, {}}));
    // A refused stamp inside the group changes nothing.
    ASSERT_FALSE(doc.apply_merging(c::PlaceObjects{-9, -9, 1, 9, 1}, std::nullopt));
    // Finds nothing to erase, but makes the group capture the objects before the command runs.
    ASSERT_TRUE(doc.apply_merging(c::EraseObjects{1, 1, 1, c::EraseFilter::Everything}, {}));
    // Terrain and objects, one each, though the terrain was painted twice. The first capture is
    // the one that undo needs.
    EXPECT_EQ(doc.group->snaps.size(), 2u);
    EXPECT_EQ(doc.revision, 3u);
    // The group's changes are in the map already, but they become an undo step only when the group
    // ends.
    EXPECT_TRUE(doc.undo_list.empty());
    doc.end_group();
    // Only the terrain changed.
    ASSERT_EQ(doc.undo_list.size(), 1u);
    // The objects were captured but are the same as before, so ending the group drops them from
    // the step.
    ASSERT_EQ(doc.undo_list[0].snaps.size(), 1u);
    EXPECT_EQ(d::kind_bit(doc.undo_list[0].snaps[0]), c::TERRAIN);
    EXPECT_EQ(doc.undo_list[0].merge_key, std::nullopt);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
}

TEST(ApplyMerging, KindsAndLabels) {
    // The commands are default-made and have no real record, so the label may depend only on the
    // type.
    EXPECT_EQ(c::label(c::EditSettings{}), "Edit scenario settings");
    EXPECT_EQ(c::label(c::DetachEvent{}), "Detach event");
    // Deleting an event renumbers the later ones, so the lists that refer to events by id are
    // touched along with the events.
    EXPECT_EQ(c::touched(c::DeleteEvent{}), c::BUILDINGS | c::POINTS | c::EVENTS | c::SETTINGS);
    // Armies have no local events and this command would be refused. The other two results show
    // that the kind depends on the holder.
    EXPECT_EQ(c::touched(c::AttachEvent{d::placed::Army{1}, 1}), c::EVENTS);
    EXPECT_EQ(c::touched(c::DetachEvent{d::placed::Point{1}, 1}), c::POINTS);
    EXPECT_EQ(c::touched(c::AttachEvent{d::placed::Building{1}, 1}), c::BUILDINGS);
}

// --- Record functions --------------------------------------------------------------

TEST(Records, LocalEventSlots) {
    std::array<std::uint16_t, 5> slots{4, 7, 0, 0, 0};
    std::uint8_t count = 2;
    // The count of 9 is larger than the array, so the result is cut to the five slots that exist.
    EXPECT_EQ(editor::records::used_events(slots, 9).size(), 5u);
    // 0 marks an empty slot, so it cannot be added as an event.
    EXPECT_FALSE(editor::records::add_event(slots, count, 0));
    // Event 7 is already in the list.
    EXPECT_FALSE(editor::records::add_event(slots, count, 7));
    EXPECT_TRUE(editor::records::add_event(slots, count, 9));
    EXPECT_EQ(slots, (std::array<std::uint16_t, 5>{4, 7, 9, 0, 0}));
    EXPECT_EQ(count, 3);
    // The last argument is a position from 0, not an event id. With three entries used, position 3
    // is just past the end.
    EXPECT_FALSE(editor::records::remove_event(slots, count, 3));
    // Removes the 4 at the front; 7 and 9 move down and the last used slot is cleared.
    EXPECT_TRUE(editor::records::remove_event(slots, count, 0));
    EXPECT_EQ(slots, (std::array<std::uint16_t, 5>{7, 9, 0, 0, 0}));
    EXPECT_EQ(count, 2);
    // A count past the slots counts as all of them.
    slots = {1, 2, 3, 4, 5};
    count = 200;
    // The count of 200 is read as 5, so the list is full.
    EXPECT_FALSE(editor::records::add_event(slots, count, 6));
    EXPECT_TRUE(editor::records::remove_event(slots, count, 4));
    EXPECT_EQ(slots, (std::array<std::uint16_t, 5>{1, 2, 3, 4, 0}));
    // Taken from the corrected count: 5 - 1 = 4, not 199.
    EXPECT_EQ(count, 4);
}

TEST(Records, GoodsInBothFields) {
    ka::kam::Building b;
    editor::records::set_goods(b, 5, 300);
    editor::records::set_goods(b, 6, 9);
    EXPECT_EQ(b.items[5], 300);
    // This field keeps only the low byte, 300 - 256 = 44, while `items` has the full number.
    EXPECT_EQ(b.goods_slots[5], 44);
    // Kind 6 is not written to `items`, unlike kind 5 above.
    EXPECT_EQ(b.items[6], 0);
}

TEST(Records, ArmyStrengthIn64Bits) {
    const auto content = rules::content::Content::builtin();
    const rules::content::UnitId unit(1);
    ka::kam::Army a;
    a.leader = 1;
    // Stored as the level minus one, so this leader counts at level 3.
    a.leader_level_minus_one = 2;
    a.troops[0] = {1, 0, 255};
    a.troops[3] = {250, 0, 255};  // no such unit
    // The leader once at level 3 plus 255 troops at level 1. The troop entry with the unknown unit
    // adds nothing.
    const std::int64_t want = content.tactical_cost(unit, 3) + content.tactical_cost(unit, 1) * 255;
    EXPECT_EQ(editor::records::army_strength(a, content), want);
    EXPECT_EQ(editor::records::army_strength(ka::kam::Army{}, content), 0);
}

// --- Random sequences -----------------------------------------------------------------

class Random {
  public:
    // The seed is fixed by the caller, so a failing run can be repeated with the same build.
    explicit Random(std::uint32_t seed) : rng_(seed) {}
    // Gives 0 to n - 1, so n must be at least 1; between() includes both ends.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <class T>
    T small(int hi) {
        // The upper end is included and must fit into T, as the cast would cut off a larger value.
        return static_cast<T>(between(0, hi));
    }

  private:
    std::mt19937 rng_;
};

// A command of kind k, valid or not, on the map.
c::Command random_command(Random& r, const Scenario& s, int k) {
    // The random map is 30 × 30, so -3 to 33 also gives positions beyond each edge.
    const auto coord = [&] { return r.between(-3, 33); };
    // Unsigned, so these can only miss the map on the far sides, at 30 to 33.
    const auto ucoord = [&] { return static_cast<std::uint16_t>(r.between(0, 33)); };
    // Ids are drawn from 0 to count + 1. Both ends are invalid, so missing records come up even
    // when a list is empty.
    const auto nb = static_cast<int>(s.buildings.size());
    const auto na = static_cast<int>(s.armies.size());
    const auto np = static_cast<int>(s.points.size());
    const auto ne = static_cast<int>(s.events.size());
    const auto holder = [&]() -> d::Placed {
        switch (r.below(3)) {
            case 0:
                return d::placed::Building{static_cast<std::uint16_t>(r.between(0, nb + 1))};
            case 1:
                return d::placed::Army{static_cast<std::uint8_t>(r.between(0, na + 1))};
            default:
                return d::placed::Point{static_cast<std::uint8_t>(r.between(0, np + 1))};
        }
    };
    switch (k) {
        case 0:
            return c::PaintTerrain{coord(), coord(), r.small<std::uint32_t>(5),
                                   r.small<std::uint8_t>(20)};
        case 1:
            return c::FillTerrain{r.small<std::uint32_t>(33), r.small<std::uint32_t>(33),
                                  r.small<std::uint8_t>(15)};
        case 2:
            return c::TerrainRectangle{coord(), coord(), coord(), coord(),
                                       r.small<std::uint8_t>(15)};
        case 3:
            return c::PlaceObjects{coord(), coord(), r.small<std::uint32_t>(4),
                                   r.small<std::uint8_t>(12), r.small<std::uint8_t>(3)};
        case 4:
            // Casts 0 to 2 to one of the three filters.
            return c::EraseObjects{coord(), coord(), r.small<std::uint32_t>(4),
                                   static_cast<c::EraseFilter>(r.below(3))};
        case 5:
            return c::PlaceBuilding{ucoord(),
                                    ucoord(),
                                    r.small<std::uint8_t>(3),
                                    r.small<std::uint8_t>(3),
                                    r.small<std::uint8_t>(15),
                                    r.small<std::uint8_t>(15),
                                    0};
        case 6:
            return c::MoveBuilding{static_cast<std::uint16_t>(r.between(0, nb + 1)), ucoord(),
                                   ucoord()};
        case 7:
            return c::DeleteBuilding{static_cast<std::uint16_t>(r.between(0, nb + 1))};
        case 8: {
            const int id = r.between(0, nb + 1);
            // Only an id within the list may index it. The invalid ids get a default record, so
            // the command can still be made and then be refused.
            ka::kam::Building b = id >= 1 && id <= nb ? s.buildings[id - 1] : ka::kam::Building{};
            b.name = "b" + std::to_string(r.below(100));
            return c::EditBuilding{own(b), static_cast<std::uint16_t>(id)};
        }
        case 9:
            return c::PlaceArmy{ucoord(), ucoord()};
        case 10:
            return c::MoveArmy{ucoord(), ucoord(), static_cast<std::uint8_t>(r.between(0, na + 1))};
        case 11:
            return c::DeleteArmy{static_cast<std::uint8_t>(r.between(0, na + 1))};
        case 12: {
            const int id = r.between(0, na + 1);
            ka::kam::Army a = id >= 1 && id <= na ? s.armies[id - 1] : ka::kam::Army{};
            a.gold = r.small<std::uint16_t>(999);
            // One time in five the record's id does not match, to reach the refusal of a changed
            // id.
            if (r.below(5) == 0) f::id(a) = static_cast<std::uint8_t>(id + 1);
            return c::EditArmy{own(a), static_cast<std::uint8_t>(id)};
        }
        case 13:
            return c::PlacePoint{ucoord(), ucoord(), r.below(2) == 0};
        case 14:
            return c::MovePoint{ucoord(), ucoord(),
                                static_cast<std::uint8_t>(r.between(0, np + 1))};
        case 15:
            return c::DeletePoint{static_cast<std::uint8_t>(r.between(0, np + 1))};
        case 16: {
            const int id = r.between(0, np + 1);
            ka::kam::Point p = id >= 1 && id <= np ? s.points[id - 1] : ka::kam::Point{};
            p.radius = r.small<std::uint8_t>(20);
            return c::EditPoint{own(p), static_cast<std::uint8_t>(id)};
        }
        case 17: {
            auto settings = d::settings_of(s);
            settings.title = "t" + std::to_string(r.below(100));
            // One time in five the height changes, which must be refused because the map size is
            // fixed.
            if (r.below(5) == 0) settings.header.height += 1;
            return c::EditSettings{own(settings)};
        }
        case 18:
            // The units 1 to 5 are the ones listed in UNITS below, which is passed when the map is
            // saved.
            return c::AddNamedCharacter{"n" + std::to_string(r.below(100)),
                                        static_cast<std::uint8_t>(r.between(1, 5))};
        case 19:
            return c::RemoveNamedCharacter{
                static_cast<std::uint8_t>(r.between(0, int(s.named_characters.size()) + 1))};
        case 20:
            return c::NewEvent{static_cast<std::uint8_t>(r.between(1, 4))};
        case 21:
            return c::DuplicateEvent{static_cast<std::uint16_t>(r.between(0, ne + 1))};
        case 22:
            return c::DeleteEvent{static_cast<std::uint16_t>(r.between(0, ne + 1))};
        case 23: {
            const int id = r.between(0, ne + 1);
            ka::kam::Event ev = id >= 1 && id <= ne ? s.events[id - 1] : ka::kam::Event{};
            // Half of the titles contain a flag, so the script worked out from the title takes
            // part in undo, redo and saving.
            ev.title = "e" + std::to_string(r.below(100)) + (r.below(2) ? "%+f" : "");
            return c::EditEvent{own(ev), static_cast<std::uint16_t>(id)};
        }
        case 24:
            return c::AttachEvent{holder(), static_cast<std::uint16_t>(r.between(0, ne + 1))};
        // Takes number 25, the last of the 26 kinds. A new kind needs its own case and larger
        // limits in the test below.
        default:
            return c::DetachEvent{holder(), static_cast<std::uint16_t>(r.between(0, ne + 1))};
    }
}

// The units the named characters of the random sequences are made of.
const editor::palette::Names UNITS{{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}, {}, {}};

TEST(ApplyMerging, RandomSequencesUndoAndRedoExactly) {
    testing_support::TempDir dir;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Random r(seed);
        EditorDoc doc = opened(editor::defaults::new_scenario({30, 30, 5}));
        const Scenario start = doc.scenario;
        std::vector<bool> kinds_refused(26, false);
        for (int step = 0; step < 150; ++step) {
            // Four of the 40 values are history and group actions, one each; the other 36 apply a
            // command.
            const int roll = r.below(40);
            if (roll == 0) {
                // The result is ignored, since there may be nothing to undo at this point.
                doc.undo();
            } else if (roll == 1) {
                doc.redo();
            } else if (roll == 2) {
                doc.begin_group("Paint terrain");
            } else if (roll == 3) {
                doc.end_group();
            } else {
                const int k = r.below(26);
                // A full copy before each command, so that a refusal can be checked against the
                // exact map it was given.
                const Scenario before = doc.scenario;
                const std::size_t undos = doc.undo_list.size();
                const std::uint64_t revision = doc.revision;
                const auto got = doc.apply_merging(
                    random_command(r, doc.scenario, k),
                    r.below(3) == 0 ? std::optional<std::string>("k") : std::nullopt);
                if (!got) {
                    // Remembers which kinds failed at least once, for the check after the
                    // sequence.
                    kinds_refused[k] = true;
                    ASSERT_EQ(doc.scenario, before) << "kind " << k;
                    ASSERT_EQ(doc.undo_list.size(), undos);
                    ASSERT_EQ(doc.revision, revision);
                }
            }
        }
        // A group may still be open. Its changes must become a step before the history is walked
        // from end to end.
        doc.end_group();
        // The map with every step the sequence left to redo done again.
        while (doc.redo()) {
        }
        // Undo can reach the start only if no step was dropped, so the sequence must stay below
        // the limit.
        ASSERT_LT(doc.undo_list.size(), d::UNDO_LIMIT);
        // Taken after the redo loop, so it is the map at the far end of the history and the one
        // that must come back later.
        const Scenario end = doc.scenario;
        while (doc.undo()) {
        }
        EXPECT_EQ(doc.scenario, start);
        while (doc.redo()) {
        }
        EXPECT_EQ(doc.scenario, end);
        // Guards the test itself: if nearly each command were valid, the checks on refusals would
        // hardly run.
        EXPECT_GT(std::count(kinds_refused.begin(), kinds_refused.end(), true), 5);

        const auto path = dir / ("seed" + std::to_string(seed) + ".KAm");
        // The document stands at `end` again after the last redo loop, so that is the map written
        // to the file.
        const auto saved = doc.save_to(path, nullptr, UNITS);
        ASSERT_TRUE(saved) << d::display(saved.error());
        auto again = EditorDoc::open(path, std::nullopt);
        ASSERT_TRUE(again);
        // Saving and opening must keep the whole map, including the values that the random
        // commands left behind.
        EXPECT_EQ(again->scenario, end);
    }
}

}  // namespace
