/*
 * Makes small changes to a map without issues and compares the whole list that validate returns,
 * turned into text by display. A Case holds the change, the expected lines and whether names and
 * an art palette are passed; run gives it a fresh map, so cases cannot affect each other. Since
 * whole lists are compared, an extra issue or another order also fails: errors come first, then
 * warnings, both in the order found. Maps without errors go through the self-check too, so the
 * cases with warnings alone show that such maps still survive writing and reading.
 */
#include "editor/validate/validate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/defaults.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "editor/validate/checker.h"
#include "ka/gfx.h"
#include "runtime/i18n.h"

namespace {

namespace v = editor::validate;
namespace pal = editor::palette;
namespace f = editor::fields;
using ka::kam::Scenario;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// A 12 × 12 map that has no issue.
Scenario clean_map() {
    // The sides are equal, so the warning about maps that are not square stays away, and the hero
    // starts land in the middle, at (6, 6). Valid cells are 0-11 each way, which is why 12 is the
    // first bad coordinate in the cases below.
    return editor::defaults::new_scenario({12, 12, 5});
}

// x and y name the bottom right cell: the body stretches left and up from there. A 2 x 2 town at
// (3, 3) covers columns 2-3 and rows 2-3.
ka::kam::Building town_at(const Scenario& s, std::uint16_t x, std::uint16_t y,
                          std::uint8_t kind = 1, std::uint8_t w = 2, std::uint8_t h = 2) {
    return editor::defaults::new_building(s.header, x, y, kind, 1, 0, w, h);
}

// An army with a leader, so that it has something to fight with.
ka::kam::Army army_at(const Scenario& s, std::size_t number, std::uint16_t x, std::uint16_t y) {
    // One byte holds the id, so a number above 255 wraps: 256 is stored as 0.
    ka::kam::Army a = editor::defaults::new_army(s.header, static_cast<std::uint8_t>(number), x, y);
    a.leader = 1;
    return a;
}

ka::kam::Point lantern(std::size_t number) {
    ka::kam::Point p;
    f::id(p) = static_cast<std::uint8_t>(number);
    p.kind = ka::kam::LANTERN;
    p.x = 3;
    p.y = 3;
    return p;
}

ka::kam::Event plain_event() {
    ka::kam::Event e;
    e.kind = 1;
    e.title = "event";
    return e;
}

// Units 1 and 2, item 1, spell 1.
const pal::Names& names() {
    // The three lists are units, artefacts and spells, in this order. Id 0 is in none of them, yet
    // it passes in the cases below, where it stands for an empty slot.
    static const pal::Names n{{{"Peasant", 1}, {"Archer", 2}}, {{"Sword", 1}}, {{"Heal", 1}}};
    return n;
}

// An art palette with object class 9 sprite 1 and the 2 × 2 picture 0 of type 1.
const pal::Palette& art() {
    static const pal::Palette p = [] {
        ka::gfx::ObjectSprites sprites;
        ka::gfx::ObjectSprite o;
        o.first_code = 9;
        o.second_code = 1;
        sprites.sprites.push_back(o);
        ka::gfx::ObjectSprite b;
        b.kind = 1;
        b.first_code = 1;
        b.extra = {2, 0, 0, 0, 2, 0, 0, 0};
        sprites.sprites.push_back(b);
        return pal::Palette::from_sprites(sprites);
    }();
    return p;
}

// One line joins place, severity and text, so comparing lines checks the three together.
Lines shown(const std::vector<v::Issue>& issues) {
    Lines out;
    for (const v::Issue& i : issues) out.push_back(v::display(i));
    return out;
}

// change edits the clean map in place. Without names the tests of unit, artefact and spell ids are
// left out, and without a palette those of pictures; both are off unless a case asks for them. The
// palette is only pointed to, so it must outlive the run, as the static one in art() does.
struct Case {
    const char* what;
    std::function<void(Scenario&)> change;
    Lines want;
    bool with_names = false;
    const pal::Palette* palette = nullptr;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Scenario s = clean_map();
        c.change(s);
        EXPECT_EQ(shown(v::validate(s, c.with_names ? &names() : nullptr, c.palette)), c.want)
            << c.what;
    }
}

TEST(Validate, CleanMapHasNoIssue) {
    EXPECT_EQ(shown(v::validate(clean_map(), &names(), &art())), Lines{});
}

TEST(Validate, MapAndTerrain) {
    run({
        {"a 0-wide map",
         [](Scenario& s) {
             // The middle of 0 x 12 is (0, 6), and with no columns no start can be inside, so one
             // bad size brings four errors. In the next case 0 x 0 is square, so the shape warning
             // is missing there.
             s = editor::defaults::new_scenario({0, 12, 5});
         },
         {"Map (error): map size 0x12: each side must be 1-800",
          "Knight start (error): the start (0, 6) is outside the map",
          "Archmage start (error): the start (0, 6) is outside the map",
          "Ranger start (error): the start (0, 6) is outside the map",
          "Map (warning): the map is not square; every shipped map is"}},
        {"no cells at all",
         [](Scenario& s) {
             s = editor::defaults::new_scenario({0, 0, 5});
         },
         {"Map (error): map size 0x0: each side must be 1-800",
          "Knight start (error): the start (0, 0) is outside the map",
          "Archmage start (error): the start (0, 0) is outside the map",
          "Ranger start (error): the start (0, 0) is outside the map"}},
        {"too wide",
         [](Scenario& s) {
             // The terrain is resized with the width, to 801 * 12 = 9612 cells, or the cell count
             // would be reported as well. The starts stay at (6, 6), inside the wider map.
             s.header.width = 801;
             s.terrain.resize(801 * 12);
         },
         {"Map (error): map size 801x12: each side must be 1-800",
          "Map (warning): the map is not square; every shipped map is"}},
        {"a cell short",
         [](Scenario& s) { s.terrain.pop_back(); },
         {"Map (error): the terrain has 143 cells, the size needs 144"}},
        {"not square",
         [](Scenario& s) {
             s = editor::defaults::new_scenario({12, 10, 5});
         },
         {"Map (warning): the map is not square; every shipped map is"}},
        {"several bad terrain codes",
         [](Scenario& s) {
             // Codes 0-15 are valid. Three cells are wrong, but only the first in cell order,
             // index 5 with code 16, is named, so a damaged terrain gives one issue and not one
             // per cell.
             s.terrain[5] = 16;
             s.terrain[7] = 200;
             s.terrain[143] = 255;
         },
         {"Map (error): terrain code 16 is not one of the 16 surfaces"}},
    });
}

TEST(Validate, Objects) {
    // Returns a change that adds o. The object is captured by value because run calls the change
    // later, when put has returned and its parameter is gone.
    const auto put = [](ka::kam::Object o) { return [o](Scenario& s) { s.objects.push_back(o); }; };
    run({
        {"outside", put({12, 3, 1, 9}), {"Object 1 (error): object at (12, 3) is outside the map"}},
        {"below", put({0, 12, 1, 9}), {"Object 1 (error): object at (0, 12) is outside the map"}},
        {"a picture the art lacks",
         put({2, 2, 2, 9}),
         {"Object 1 (error): the game has no picture for object class 9 sprite 2"},
         false,
         &art()},
        {"a picture the art has", put({2, 2, 1, 9}), {}, false, &art()},
        {"no picture test without art", put({2, 2, 2, 9}), {}, false, nullptr},
    });
    Scenario s = clean_map();
    s.objects.push_back({2, 2, 200, 200});
    // Class 200 sprite 200 is accepted with the fallback palette: the picture test applies to a
    // palette made from sprites, as art() is, and passing some palette is not enough to turn it
    // on.
    const pal::Palette fallback = pal::Palette::fallback();
    EXPECT_EQ(shown(v::validate(s, nullptr, &fallback)), Lines{});
}

TEST(Validate, ScenarioSettings) {
    // The suffix s in the first case keeps the text beyond the NUL, which a plain literal would
    // cut off. The NUL error then replaces the encoding warning, though 日本 could not be stored
    // either. The second case has six characters that cannot be stored and lists the first five,
    // without 文. In the third each character passes alone, so the list in brackets is empty, but
    // the warning still comes: the text is tested as a whole too.
    run({
        {"a NUL and nothing more",
         [](Scenario& s) { s.title = "New\0日本"s; },
         {"Scenario settings (error): the title contains a NUL character"}},
        {"six characters Windows-1251 lacks",
         [](Scenario& s) { s.description = "a日b本c語d中eé文f"; },
         {"Scenario settings (warning): the description has characters Windows-1251 cannot "
          "store (日本語中é); they are saved as '?'"}},
        {"every character survives alone, the text does not",
         [](Scenario& s) { s.campaign_name = "ДЂ"; },
         {"Scenario settings (warning): the campaign name has characters Windows-1251 cannot "
          "store (); they are saved as '?'"}},
        {"Russian is stored", [](Scenario& s) { s.title = "Две реки ёЁ №"; }, {}},
        {"next map without .KAm",
         [](Scenario& s) { s.next_map = "Next.map"; },
         {"Scenario settings (warning): the next map \"Next.map\" should be a .KAm file name"}},
        {"next map of three bytes",
         [](Scenario& s) { s.next_map = "KAm"; },
         {"Scenario settings (warning): the next map \"KAm\" should be a .KAm file name"}},
        {"next map in another letter case", [](Scenario& s) { s.next_map = "next.kAM"; }, {}},
        {"victory and defeat: 0, the count and one past it",
         [](Scenario& s) {
             s.events.push_back(plain_event());
             s.header.victory_event = 1;
             s.header.defeat_event = 2;
         },
         {"Scenario settings (error): the defeat event refers to event 2, which does not exist"}},
        {"relations, one issue per row",
         [](Scenario& s) {
             // Row 1 has two values out of range and gives one issue; row 3 gives the second, with
             // the same text since the message names no row.
             s.header.attitudes[1] = {4, -4, 0, 0};
             s.header.attitudes[3][0] = -4;
         },
         {"Scenario settings (error): the faction relations must lie between -3 and 3",
          "Scenario settings (error): the faction relations must lie between -3 and 3"}},
        {"scenario kind",
         [](Scenario& s) { s.header.scenario_kind = 3; },
         {"Scenario settings (error): scenario kind 3 is not one of 0-2"}},
        {"33 named characters, each checked",
         [](Scenario& s) {
             // The count error does not end the check: entry 33, past the limit, is still tested
             // for its unit and its name. Entry 2 has unit 0, which means none and brings no
             // issue.
             s.named_characters.assign(33, {"Ivan", 1});
             s.named_characters[1].unit_kind = 0;
             s.named_characters[32] = {std::string("a\0", 2), 9};
         },
         {"Scenario settings (error): 33 named characters; at most 32 fit",
          "Scenario settings (error): named character 33: unit 9 is not in the game's unit list",
          "Scenario settings (error): the name of named character 33 contains a NUL character"},
         true},
    });
}

TEST(Validate, HeroStarts) {
    run({
        {"outside",
         [](Scenario& s) { s.header.classes[2].start_x = 12; },
         {"Ranger start (error): the start (12, 6) is outside the map"}},
        {"start building 1 of none",
         [](Scenario& s) { s.header.classes[0].start_building = 1; },
         {"Knight start (error): the start building refers to building 1, which does not exist"}},
        {"troops, artefacts and spells",
         [](Scenario& s) {
             // Known and unknown ids are mixed: unit 2 and spell 1 exist; unit 9, artefact 5 and
             // spell 7 do not. The bad ones sit beyond the first slot, so the check must go
             // through the slots, skipping those that hold 0.
             auto& c = s.header.classes[1];
             c.troops[0].kind = 2;
             c.troops[3].kind = 9;
             c.artefacts[2] = 5;
             c.spells[5] = 7;
             c.spells[0] = 1;
         },
         {"Archmage start (error): starting troops: unit 9 is not in the game's unit list",
          "Archmage start (error): starting artefacts: artefact 5 is not in the game's artefact "
          "list",
          "Archmage start (error): starting spells: spell 7 is not in the game's spell list"},
         true},
        {"the same without names",
         [](Scenario& s) {
             s.header.classes[1].troops[3].kind = 9;
             s.header.classes[1].spells[5] = 7;
         },
         {}},
        {"gold and mana past 16 bits",
         [](Scenario& s) {
             // 32767 is the largest signed 16-bit value, so 32768 is the first to fail. Gold and
             // mana are both too high for the knight, yet they share one issue; the archmage's
             // 32767 passes.
             s.header.classes[0].gold = 32768;
             s.header.classes[0].mana = 40000;
             s.header.classes[1].gold = 32767;
         },
         {"Knight start (error): gold and mana must be at most 32767 (the game reads 16 bits)"}},
    });
}

TEST(Validate, Buildings) {
    // Type 13 is a bridge, and bridges take no part in the overlap check. Here and in later cases
    // it lets many buildings share one place without overlap warnings.
    run({
        {"256 buildings",
         [](Scenario& s) { s.buildings.assign(256, town_at(s, 5, 5, 13, 1, 1)); },
         {"Map (error): 256 buildings; at most 255 can be referred to"}},
        {"type 16",
         [](Scenario& s) { s.buildings.push_back(town_at(s, 5, 5, 16)); },
         {"Building 1 (error): building type 16 is not one of 0-15"}},
        {"zero size",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 5, 5));
             s.buildings[0].size_y = 0;
         },
         {"Building 1 (error): the footprint size must be at least 1x1"}},
        {"reaching off the left",
         [](Scenario& s) { s.buildings.push_back(town_at(s, 1, 5, 1, 3, 3)); },
         {"Building 1 (error): the footprint of the Town at (1, 5) reaches outside the map"}},
        {"the roof row off the top",
         [](Scenario& s) { s.buildings.push_back(town_at(s, 5, 1, 2, 3, 2)); },
         {"Building 1 (error): the footprint of the Village at (5, 1) reaches outside the map"}},
        {"the body alone fits at the top",
         [](Scenario& s) { s.buildings.push_back(town_at(s, 5, 1, 2, 2, 2)); },
         {}},
        {"off the right and bottom",
         [](Scenario& s) {
             // Column 12 and row 12 are one past the last cell. Going the other way, as in the
             // cases above, three columns ending at 1 begin at -1, and a 3 x 2 village ending at
             // row 1 has its body on rows 0-1 and its roof row at -1.
             s.buildings.push_back(town_at(s, 12, 5));
             s.buildings.push_back(town_at(s, 3, 12));
         },
         {"Building 1 (error): the footprint of the Town at (12, 5) reaches outside the map",
          "Building 2 (error): the footprint of the Town at (3, 12) reaches outside the map"}},
        {"overlaps: the first earlier one, on the later building",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings.push_back(town_at(s, 6, 3));
             // This town covers columns 3-5 and rows 3-4. It meets building 1 at (3, 3) and
             // building 2 at (5, 3), but a single warning is given, naming the first, and it goes
             // to the later building of the pair.
             s.buildings.push_back(town_at(s, 5, 4, 1, 3, 2));
         },
         {"Building 3 (warning): overlaps building 1"}},
        {"the roof row overlaps too",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 5, 3));
             // Building 1 covers rows 2-3 and this body rows 4-5, so the bodies do not touch; the
             // roof row, row 3, is what overlaps.
             s.buildings.push_back(town_at(s, 5, 5, 2, 3, 2));
         },
         {"Building 2 (warning): overlaps building 1"}},
        {"bridges neither give nor receive",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 5, 5, 13));
             s.buildings.push_back(town_at(s, 5, 5));
             s.buildings.push_back(town_at(s, 5, 5, 14));
         },
         {}},
        {"a picture the art lacks and a size that differs",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings.push_back(town_at(s, 8, 3));
             // art() has variant 0 of type 1 alone, at 2 x 2. A missing picture is an error, a
             // different size only a warning.
             s.buildings[1].variant = 5;
             s.buildings.push_back(town_at(s, 8, 8, 1, 3, 2));
         },
         {"Building 2 (error): the game has no picture 5 of type 1",
          "Building 3 (warning): footprint 3x2 differs from its picture's 2x2"},
         false,
         &art()},
        {"local events: the count and the used entries",
         [](Scenario& s) {
             s.events.push_back(plain_event());
             s.buildings.push_back(town_at(s, 3, 3));
             auto& b = s.buildings[0];
             // The count is over the limit by one, so reading stops at the last entry that fits,
             // index 63, which is still checked. Entries left at zero are skipped.
             b.local_event_count = 65;
             b.local_events[0] = 1;
             b.local_events[5] = 2;
             b.local_events[63] = 3;
         },
         {"Building 1 (error): 65 local events; at most 64 fit",
          "Building 1 (error): a local event refers to event 2, which does not exist",
          "Building 1 (error): a local event refers to event 3, which does not exist"}},
        {"entries past the count are not read",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings[0].local_event_count = 1;
             s.buildings[0].local_events[1] = 9;
         },
         {}},
        {"owners: 0 and 255 are none",
         [](Scenario& s) {
             s.armies.push_back(army_at(s, 1, 9, 9));
             // With one army, owner 1 exists and owner 2 does not. 255 has to be taken as none, or
             // building 2 would be reported as well.
             for (const std::uint8_t owner : {0, 255, 1, 2}) {
                 s.buildings.push_back(town_at(s, 5, 5, 13));
                 s.buildings.back().owner = owner;
             }
         },
         {"Building 4 (error): the owner refers to army 2, which does not exist"}},
        {"links",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings.push_back(town_at(s, 8, 3));
             s.buildings[0].linked = 2;
             s.buildings[1].linked = 2;
             s.buildings.push_back(town_at(s, 8, 8));
             s.buildings[2].linked = 4;
         },
         {"Building 3 (error): the linked building refers to building 4, which does not exist",
          "Building 2 (warning): is linked to itself"}},
        {"faction and attitudes",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings[0].faction = 0;
             s.buildings.push_back(town_at(s, 8, 3));
             s.buildings[1].faction = 5;
             s.buildings[1].rel[3] = 4;
         },
         {"Building 1 (error): faction 0 is not one of 1-4 (player, ally, neighbour, enemy)",
          "Building 2 (error): faction 5 is not one of 1-4 (player, ally, neighbour, enemy)",
          "Building 2 (error): attitudes must lie between -3 and 3"}},
        {"garrison, barracks, goods and spells",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             auto& b = s.buildings[0];
             b.gar[5].kind = 9;
             // The numbers are unit, starting count and limit. Unit 9 is unknown and its 5 is also
             // above 3, so this one entry gives both an error and a warning, while the 4 of 4
             // below is within the limit.
             b.barracks[0] = {9, 5, 3};
             b.barracks[1] = {0, 5, 3};  // empty: not checked
             b.barracks[2] = {2, 4, 4};
             b.barracks[3] = {1, 2, 1};
             b.items[63] = 7;
             b.items[0] = 1;
             b.spells[2] = 3;
         },
         {"Building 1 (error): garrison: unit 9 is not in the game's unit list",
          "Building 1 (error): barracks: unit 9 is not in the game's unit list",
          "Building 1 (error): goods: artefact 7 is not in the game's artefact list",
          "Building 1 (error): spells for sale: spell 3 is not in the game's spell list",
          "Building 1 (warning): barracks start with 5 units but hold at most 3",
          "Building 1 (warning): barracks start with 2 units but hold at most 1"},
         true},
        {"prices of random goods, ruins aside",
         [](Scenario& s) {
             for (const std::uint8_t kind : {6, 12, 6}) {
                 s.buildings.push_back(town_at(s, 5, 5, 13));
                 // No longer bridges but types 6, 12 and 6, the three now overlap like other
                 // buildings, hence the two overlap warnings. The lowest price is above the
                 // highest in each, but type 12 is exempt and building 3 gets random = 0 below, so
                 // one price warning remains.
                 s.buildings.back().kind = kind;
                 s.buildings.back().random = 1;
                 s.buildings.back().price_min = 10;
                 s.buildings.back().price_max = 5;
             }
             s.buildings[2].random = 0;
         },
         {"Building 1 (warning): the lowest price 10 is above the highest 5",
          "Building 2 (warning): overlaps building 1",
          "Building 3 (warning): overlaps building 1"}},
        {"texts",
         [](Scenario& s) {
             s.buildings.push_back(town_at(s, 3, 3));
             s.buildings[0].name = "€";
             s.buildings[0].owner_name = std::string(1, '\0');
             s.buildings[0].description = "✓";
         },
         {"Building 1 (error): the owner name contains a NUL character",
          "Building 1 (warning): the description has characters Windows-1251 cannot store (✓); "
          "they are saved as '?'"}},
    });
}

TEST(Validate, Armies) {
    run({
        {"ids, place, model",
         [](Scenario& s) {
             for (std::size_t i = 1; i <= 3; ++i) s.armies.push_back(army_at(s, i, 2, 2));
             // Army 1 is reported by its position in the list, not by the id 3 it stores. Models 0
             // and 13 lie just outside 1-12 at either end.
             f::id(s.armies[0]) = 3;
             s.armies[1].x = 12;
             s.armies[2].model = 0;
             s.armies.push_back(army_at(s, 4, 2, 12));
             s.armies[3].model = 13;
         },
         {"Army 1 (error): stores id 3; armies must be numbered in order",
          "Army 2 (error): (12, 2) is outside the map",
          "Army 3 (error): map model 0 is not one of 1-12",
          "Army 4 (error): (2, 12) is outside the map",
          "Army 4 (error): map model 13 is not one of 1-12"}},
        {"home and named character",
         [](Scenario& s) {
             s.named_characters = {{"Ivan", 0}};
             s.buildings.push_back(town_at(s, 3, 3));
             s.armies.push_back(army_at(s, 1, 8, 8));
             // One building and one named character exist, so each army has one good reference and
             // one to number 2, which fails.
             s.armies[0].home = 2;
             s.armies[0].named = 1;
             s.armies.push_back(army_at(s, 2, 8, 8));
             s.armies[1].home = 1;
             s.armies[1].named = 2;
         },
         {"Army 1 (error): the home building refers to building 2, which does not exist",
          "Army 2 (error): named character 2 does not exist"}},
        {"units, artefacts and spell",
         [](Scenario& s) {
             s.armies.push_back(army_at(s, 1, 8, 8));
             auto& a = s.armies[0];
             a.leader = 9;
             a.troops[4].kind = 3;
             a.artefacts[1] = 2;
             a.spell = 4;
         },
         {"Army 1 (error): the leader: unit 9 is not in the game's unit list",
          "Army 1 (error): troops: unit 3 is not in the game's unit list",
          "Army 1 (error): carried artefacts: artefact 2 is not in the game's artefact list",
          "Army 1 (error): the spell on the army: spell 4 is not in the game's spell list"},
         true},
        {"nothing to fight with; a count alone is something",
         [](Scenario& s) {
             s.armies.push_back(army_at(s, 1, 8, 8));
             s.armies[0].leader = 0;
             s.armies.push_back(army_at(s, 2, 8, 8));
             s.armies[1].leader = 0;
             // The unit kind is not set here; a count of 1 is enough for the army to pass as
             // having troops.
             s.armies[1].troops[5].count = 1;
         },
         {"Army 1 (warning): has neither a leader nor troops"}},
        {"faction, attitudes, target model, texts",
         [](Scenario& s) {
             s.armies.push_back(army_at(s, 1, 8, 8));
             auto& a = s.armies[0];
             a.faction = 0;
             a.rel[0] = -4;
             a.target = 5;
             a.leader_name = "日";
             a.name = std::string("\0", 1);
         },
         {"Army 1 (error): faction 0 is not one of 1-4 (player, ally, neighbour, enemy)",
          "Army 1 (error): attitudes must lie between -3 and 3",
          "Army 1 (error): target model 5 is not one of 0-4",
          "Army 1 (error): the name contains a NUL character",
          "Army 1 (warning): the leader name has characters Windows-1251 cannot store (日); they "
          "are saved as '?'"}},
    });
}

// The number shown stops at 255, so the last 45 errors all stand on Army 255, after the one about
// the count. The armies share the cell (2, 2), which is no issue in itself.
TEST(Validate, ThreeHundredArmiesStopAtId255) {
    Scenario s = clean_map();
    for (std::size_t i = 1; i <= 300; ++i) s.armies.push_back(army_at(s, i, 2, 2));
    Lines want = {"Map (error): 300 armies; at most 255 fit"};
    // From the 256th on the stored byte cannot hold the army's number.
    for (std::size_t i = 256; i <= 300; ++i) {
        want.push_back("Army 255 (error): stores id " + std::to_string(i % 256) +
                       "; armies must be numbered in order");
    }
    EXPECT_EQ(shown(v::validate(s)), want);
}

TEST(Validate, Points) {
    run({
        {"256 points",
         [](Scenario& s) {
             // Point 256 stores 0 in its one-byte id, which gives the second error, shown at the
             // last number a point can have, 255.
             for (std::size_t i = 1; i <= 256; ++i) s.points.push_back(lantern(i));
         },
         {"Map (error): 256 points; at most 255 fit",
          "Point 255 (error): stores id 0; points must be numbered in order"}},
        {"id, place, model, radius",
         [](Scenario& s) {
             for (std::size_t i = 1; i <= 3; ++i) s.points.push_back(lantern(i));
             f::id(s.points[0]) = 0;
             s.points[1].y = 12;
             s.points[1].kind = 7;
             s.points[2].kind = ka::kam::EVENT_POINT;
             s.points[2].radius = 25;
             s.points[0].radius = 24;
         },
         {"Point 1 (error): stores id 0; points must be numbered in order",
          "Point 2 (error): (3, 12) is outside the map",
          "Point 2 (error): model 7 is neither 8 (lantern) nor 9 (event point)",
          "Point 3 (warning): radius 25 is above the original's 24"}},
        {"twelve events: all ten slots are still checked",
         [](Scenario& s) {
             s.events.push_back(plain_event());
             s.points.push_back(lantern(1));
             auto& p = s.points[0];
             // 12 is beyond the ten slots, so reading stops after index 9. Reference 4 there is
             // still found; the empty slots between are skipped.
             p.event_count = 12;
             p.events[0] = 1;
             p.events[1] = 2;
             p.events[9] = 4;
         },
         {"Point 1 (error): 12 events; at most 10 fit",
          "Point 1 (error): an attached event refers to event 2, which does not exist",
          "Point 1 (error): an attached event refers to event 4, which does not exist"}},
    });
}

TEST(Validate, ErrorsFirstInTheOrderFound) {
    // Two errors and two warnings in one map: the errors go first, and within each group the
    // issues keep the order in which they were found, object before army and map before building.
    Scenario s = editor::defaults::new_scenario({12, 10, 5});
    s.objects.push_back({20, 0, 1, 9});
    s.buildings.push_back(town_at(s, 3, 3));
    s.buildings.push_back(town_at(s, 3, 3));
    s.armies.push_back(army_at(s, 1, 2, 2));
    s.armies[0].model = 0;
    const auto issues = v::validate(s);
    EXPECT_EQ(shown(issues), (Lines{"Object 1 (error): object at (20, 0) is outside the map",
                                    "Army 1 (error): map model 0 is not one of 1-12",
                                    "Map (warning): the map is not square; every shipped map is",
                                    "Building 2 (warning): overlaps building 1"}));
    EXPECT_TRUE(v::has_errors(issues));
    EXPECT_FALSE(v::has_errors({issues.begin() + 2, issues.end()}));
    EXPECT_FALSE(v::has_errors({}));
}

TEST(Validate, SelfCheckRunsOnlyWithoutErrors) {
    // Only the reader is replaced, so writing works and a self-check, if it runs, must fail with
    // the message below. Where that message is absent, the self-check was skipped.
    v::Codec broken = v::Codec::standard();
    broken.read = [](std::span<const std::uint8_t>) -> base::Result<Scenario, ka::KaError> {
        return base::err(ka::KaError{ka::KaError::BadMagic{"KAm payload"}});
    };
    const std::string failed = "Map (error): the written map does not read back: " +
                               ka::KaError{ka::KaError::BadMagic{"KAm payload"}}.message();

    Scenario warned = editor::defaults::new_scenario({12, 10, 5});
    // A warning does not keep the self-check from running. Its error is listed before the warning
    // although it is found later.
    EXPECT_EQ(shown(v::validate(warned, nullptr, nullptr, broken)),
              (Lines{failed, "Map (warning): the map is not square; every shipped map is"}));
    EXPECT_EQ(shown(v::validate(clean_map(), nullptr, nullptr, broken)), Lines{failed});

    Scenario faulty = clean_map();
    faulty.header.scenario_kind = 3;
    EXPECT_EQ(shown(v::validate(faulty, nullptr, nullptr, broken)),
              Lines{"Scenario settings (error): scenario kind 3 is not one of 0-2"});
}

TEST(Validate, PlacesShown) {
    // An object place holds an index from 0 and is shown with 1 added; buildings, armies, points
    // and events hold a number from 1 and are shown as they are. A hero start beyond the three
    // known classes gets a general name rather than failing.
    const struct {
        v::Place place;
        std::string want;
    } cases[] = {
        {v::place::Map{}, "Map"},
        {v::place::ScenarioSettings{}, "Scenario settings"},
        {v::place::HeroStart{0}, "Knight start"},
        {v::place::HeroStart{1}, "Archmage start"},
        {v::place::HeroStart{2}, "Ranger start"},
        {v::place::HeroStart{3}, "Hero start"},
        {v::place::Object{0}, "Object 1"},
        {v::place::Building{300}, "Building 300"},
        {v::place::Army{255}, "Army 255"},
        {v::place::Point{4}, "Point 4"},
        {v::place::Event{65535}, "Event 65535"},
    };
    for (const auto& c : cases) EXPECT_EQ(v::display(c.place), c.want);
    EXPECT_EQ(v::display(v::Issue{"m", v::place::Point{2}, v::Severity::Warning}),
              "Point 2 (warning): m");
}

TEST(Validate, RussianMessages) {
    // The override outlives this test, so it has to be cleared again or later tests in the same
    // process would get Russian messages. Both validate and display must run while it is set,
    // since the message and the place are translated.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    Scenario s = clean_map();
    s.armies.push_back(army_at(s, 1, 2, 2));
    s.armies[0].model = 0;
    s.armies[0].home = 3;
    const Lines got = shown(v::validate(s));
    i18n::OVERRIDE.slot() = std::nullopt;
    EXPECT_EQ(got, (Lines{"Армия 1 (ошибка): модель на карте 0 — не одна из 1–12",
                          "Армия 1 (ошибка): родное здание ссылается на здание 3, которого нет"}));
}

}  // namespace
