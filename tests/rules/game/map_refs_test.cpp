/*
 * Checks which unit and item ids a map or a running game names although the content does not have
 * them. Map cases write a tiny scenario to its stored bytes, patch single bytes at fixed offsets
 * and read the result back, so the offsets themselves are under test. Game cases instead edit one
 * part of a small game built from known ids. Both paths end in two id lists, ascending and without
 * repeats, that are compared with the expected ones.
 */
#include "rules/game/map_refs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "../helpers.h"
#include "rules/game/game.h"

namespace {

using ka::kam::Bytes;
using ka::kam::Scenario;
using rules::content::Content;
using rules::map_refs::collect;
using rules::map_refs::Unknown;
using rules::map_refs::unknown;
using rules::map_refs::unknown_in_game;
using rules_test::content_of;

// The content knows unit kinds 1 to 3 and items 1 and 2.
Content known() {
    return content_of({rules_test::unit(1), rules_test::unit(2), rules_test::unit(3)},
                      {rules_test::item(1), rules_test::item(2)});
}

enum class Where { Header, Building, Army, Event };

// One byte of the map as stored: its record and its position in the record.
struct Patch {
    Where where;
    std::size_t at;
    std::uint8_t value;
};

// Reads the low byte first: 2C 01 00 00 gives 300. The caller must make sure that four bytes are
// there from `at` on.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    // The top byte is widened first: as a plain int, a value of 128 or more shifted by 24 would
    // run into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A one-cell map with one building, one army and one event, whose stored
// bytes are then patched and read back by the map reader.
Scenario map_with(const std::vector<Patch>& patches) {
    Scenario s;
    s.header.width = 1;
    s.header.height = 1;
    s.terrain = {5};
    s.buildings.resize(1);
    s.armies.resize(1);
    s.events.resize(1);
    Bytes payload = s.to_payload().value();
    // Section lengths: terrain, objects, buildings, armies, points, events.
    std::size_t length[6];
    // The lengths stand one after another as 4-byte numbers from byte 28, so the sixth is at 28 +
    // 4 * 5 = 48.
    for (std::size_t i = 0; i < 6; ++i) length[i] = u32_at(payload, 28 + 4 * i);
    // The sections follow the first 303 bytes in the order of their lengths. With 10, 20 and 400
    // for the first three, the building starts at 333 and the army at 733.
    const std::size_t building = 303 + length[0] + length[1];
    const std::size_t army = building + length[2];
    // Points lie between armies and events, so their length counts here even though no case
    // patches them.
    const std::size_t event = army + length[3] + length[4];
    for (const Patch& p : patches) {
        std::size_t base = 0;
        switch (p.where) {
            case Where::Header:
                base = 0;
                break;
            case Where::Building:
                base = building;
                break;
            case Where::Army:
                base = army;
                break;
            case Where::Event:
                base = event;
                break;
        }
        // at() throws on an offset past the end, so a wrong one fails the test instead of writing
        // to foreign memory.
        payload.at(base + p.at) = p.value;
    }
    auto read = Scenario::parse_payload(payload);
    // ASSERT_TRUE needs a void function, so a failed read is recorded here and an empty Scenario
    // lets the caller finish its case.
    EXPECT_TRUE(read) << "the patched map does not read";
    return read ? *read : Scenario{};
}

using U = std::vector<std::uint32_t>;

// Position and value both decide whether a byte names an id. In the army record 28 and 43 name
// units while 45 does not. A leader of 254, removals of 254 and 255, and 200 or 201 at event byte
// 82 name no unit, yet their neighbours 253 and 199 do.
TEST(MapRefs, BytesOfTheMapRecords) {
    const Content c = known();
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        U units;
        U items;
    };
    // Goods take two bytes each, low byte first: 0x2C at 136 and 0x01 at 137 give 0x012C = 300.
    // The sixth value starts at 136 + 2 * 5 = 146, so the 7 there is reported and the 9 at 148 is
    // not. The last case uses 99, unknown both as unit and as item, so a field read one byte off
    // would show up in a list.
    const Case cases[] = {
        {"nothing named", {}, {}, {}},
        {"known ids only",
         {{Where::Army, 26, 1}, {Where::Army, 28, 2}, {Where::Army, 50, 1}, {Where::Event, 37, 3}},
         {},
         {}},
        {"army leader", {{Where::Army, 26, 40}}, {40}, {}},
        {"army leader ship marker", {{Where::Army, 26, 254}}, {}, {}},
        {"army troops",
         {{Where::Army, 28, 50}, {Where::Army, 43, 51}, {Where::Army, 45, 9}},
         {50, 51},
         {}},
        {"army troop without a kind", {{Where::Army, 32, 7}, {Where::Army, 33, 7}}, {}, {}},
        {"army items",
         {{Where::Army, 50, 9}, {Where::Army, 51, 3}, {Where::Army, 52, 9}},
         {},
         {3, 9}},
        {"class troops",
         {{Where::Header, 79, 60},
          {Where::Header, 94, 61},
          {Where::Header, 129, 62},
          {Where::Header, 179, 63},
          {Where::Header, 196, 1}},
         {60, 61, 62, 63},
         {}},
        {"class items",
         {{Where::Header, 101, 10},
          {Where::Header, 103, 11},
          {Where::Header, 151, 12},
          {Where::Header, 153, 13},
          {Where::Header, 201, 14},
          {Where::Header, 203, 15}},
         {},
         {10, 11, 12, 13, 14, 15}},
        {"named characters",
         {{Where::Header, 238, 2},
          {Where::Header, 239, 80},
          {Where::Header, 240, 2},
          {Where::Header, 241, 81}},
         {80},
         {}},
        {"recruits",
         {{Where::Building, 264, 70},
          {Where::Building, 265, 90},
          {Where::Building, 266, 91},
          {Where::Building, 279, 71}},
         {70, 71},
         {}},
        {"garrison",
         {{Where::Building, 314, 72},
          {Where::Building, 329, 73},
          {Where::Building, 320, 0},
          {Where::Building, 321, 5}},
         {72, 73},
         {}},
        {"goods as 16-bit ids, the first six values only",
         {{Where::Building, 136, 0x2C},
          {Where::Building, 137, 0x01},
          {Where::Building, 146, 7},
          {Where::Building, 148, 9},
          {Where::Building, 262, 11}},
         {},
         {7, 300}},
        {"event units",
         {{Where::Event, 37, 20},
          {Where::Event, 39, 21},
          {Where::Event, 97, 22},
          {Where::Event, 100, 23},
          {Where::Event, 137, 24}},
         {20, 21, 22, 23, 24},
         {}},
        {"event removals",
         {{Where::Event, 105, 254},
          {Where::Event, 106, 255},
          {Where::Event, 107, 253},
          {Where::Event, 108, 30}},
         {30, 253},
         {}},
        {"event picture byte 200", {{Where::Event, 82, 200}}, {}, {}},
        {"event picture byte 201", {{Where::Event, 82, 201}}, {}, {}},
        {"event picture byte 199", {{Where::Event, 82, 199}}, {199}, {}},
        {"event items",
         {{Where::Event, 47, 40},
          {Where::Event, 49, 41},
          {Where::Event, 113, 42},
          {Where::Event, 120, 43}},
         {},
         {40, 41, 42, 43}},
        {"bytes around the fields count for nothing",
         {{Where::Army, 25, 99},
          {Where::Army, 27, 99},
          {Where::Army, 46, 99},
          {Where::Army, 53, 99},
          {Where::Event, 36, 99},
          {Where::Event, 40, 99},
          {Where::Event, 46, 99},
          {Where::Event, 50, 99},
          {Where::Event, 96, 99},
          {Where::Event, 112, 99},
          {Where::Event, 121, 99},
          {Where::Building, 135, 99},
          {Where::Building, 282, 99},
          {Where::Header, 78, 99},
          {Where::Header, 204, 99}},
         {},
         {}},
    };
    for (const auto& t : cases) {
        const Unknown u = unknown(map_with(t.patches), c);
        EXPECT_EQ(u.units, t.units) << t.what;
        EXPECT_EQ(u.items, t.items) << t.what;
    }
}

// With no item in the content even ids 1 and 2 are unknown; an empty table must not be taken to
// mean that there is nothing to check.
TEST(MapRefs, EmptyItemTableReportsEveryItem) {
    const Content c = content_of({rules_test::unit(1)});
    // Item 1 stands in both the army and the event and must come out once. Building byte 138 is
    // the low byte of the second goods value, giving 5.
    const Unknown u = unknown(map_with({{Where::Army, 50, 1},
                                        {Where::Army, 51, 2},
                                        {Where::Event, 113, 1},
                                        {Where::Building, 138, 5}}),
                              c);
    EXPECT_EQ(u.items, (U{1, 2, 5}));
    EXPECT_TRUE(u.units.empty());
}

TEST(MapRefs, CollectFiltersSortsAndDropsRepeats) {
    const Content c = known();
    // 0 stands for no id and is dropped, 3 and 1 are known and the second 12 is a repeat, which
    // leaves 12 and 40.
    const U units = {0, 12, 3, 40, 12, 0, 1};
    // 70000 does not fit in 16 bits, so ids must not be narrowed on the way.
    const U items = {9, 3, 9, 0, 2, 70000};
    const Unknown u = collect(units, items, c);
    EXPECT_EQ(u.units, (U{12, 40}));
    EXPECT_EQ(u.items, (U{3, 9, 70000}));
    EXPECT_EQ(collect({}, {}, c), Unknown{});
}

TEST(MapRefs, TextForms) {
    struct Case {
        Unknown u;
        const char* en;
        const char* ru;
    };
    // Units come before items, and a part without ids is left out. With both lists empty the word
    // for items still appears, followed by a space and no number.
    const Case cases[] = {
        {{{}, {3, 9}}, "items 3, 9", "предметы 3, 9"},
        {{{12, 40}, {}}, "units 12, 40", "отряды 12, 40"},
        {{{12}, {7}}, "units 12; items 7", "отряды 12; предметы 7"},
        {{{}, {}}, "items ", "предметы "},
    };
    for (const auto& t : cases) {
        {
            // The inner block ends the English override before the Russian one is made, so the two
            // do not overlap.
            rules_test::LangOverride en(i18n::Lang::En);
            EXPECT_EQ(t.u.text(), t.en);
        }
        rules_test::LangOverride ru(i18n::Lang::Ru);
        EXPECT_EQ(t.u.text(), t.ru);
    }
}

// A game with one place (with a market) and one army in each list, each
// holding one troop of a known kind.
rules::game::Game game_fixture() {
    using namespace rules;
    game::Game g;
    world::Troop troop;
    troop.unit = content::UnitId(1);
    world::Army army;
    army.troops = {troop};
    world::Location place;
    // The goods case writes through shop->places, which needs shop to hold a value.
    place.shop.emplace();
    g.world.locations = {place};
    // The three lists get their own copies of the army, so a case that edits one leaves known ids
    // in the other two.
    g.world.armies = {army};
    g.world.inactive = {army};
    g.world.respawns = {ai::Respawn{0, army}};
    g.squad.resize(1);
    g.squad[0].def = content::UnitId(1);
    return g;
}

TEST(MapRefs, IdsOfAGame) {
    using namespace rules;
    using content::ItemId;
    using content::UnitId;
    using G = game::Game;
    const Content c = known();
    struct Case {
        const char* what;
        std::function<void(G&)> put;
        U units;
        U items;
    };
    // The return type must be spelled as a reference: plain auto would return a copy and the
    // cases' edits would be lost.
    const auto place = [](G& g) -> world::Location& { return g.world.locations[0]; };
    const Case cases[] = {
        {"nothing unknown",
         [](G& g) {
             g.pack.cells = {ItemId(1), std::nullopt, ItemId(2)};
         },
         {},
         {}},
        {"squad unit",
         [](G& g) {
             g.squad[0].def = UnitId(40);
             g.squad[0].items[3] = ItemId(9);
             // Potion 1 is known and stays out. The result is sorted, so 8 comes before 9 although
             // item 9 was set first.
             g.squad[0].potions = {ItemId(8), ItemId(1)};
         },
         {40},
         {8, 9}},
        {"pack",
         [](G& g) {
             // The unknown item comes after an empty cell, so a scan that stopped at the first gap
             // would miss it.
             g.pack.cells = {std::nullopt, ItemId(7)};
         },
         {},
         {7}},
        {"held item", [](G& g) { g.held_item = 6; }, {}, {6}},
        {"stationed unit",
         [&](G& g) {
             world::Stationed s;
             s.unit.def = UnitId(41);
             s.unit.items[0] = ItemId(10);
             s.unit.potions = {ItemId(18)};
             place(g).stationed = {s};
         },
         {41},
         {10, 18}},
        {"garrison",
         [&](G& g) {
             world::Troop t;
             t.unit = UnitId(42);
             t.worn[5] = ItemId(11);
             place(g).garrison = {t};
         },
         {42},
         {11}},
        {"recruits",
         [&](G& g) {
             place(g).recruits = {world::Recruit{UnitId(43)}, world::Recruit{UnitId(2)}};
         },
         {43},
         {}},
        {"treasure and goods",
         [&](G& g) {
             place(g).treasure = {ItemId(12)};
             place(g).shop->places = {std::nullopt, world::Good{ItemId(13)}};
         },
         {},
         {12, 13}},
        {"army troops, their worn items and the army's items",
         [](G& g) {
             g.world.armies[0].troops[0].unit = UnitId(44);
             g.world.armies[0].troops[0].worn[0] = ItemId(15);
             g.world.armies[0].items = {14};
         },
         {44},
         {14, 15}},
        {"inactive army",
         [](G& g) {
             g.world.inactive[0].troops[0].worn[2] = ItemId(19);
             g.world.inactive[0].items = {16};
             // The copy is taken after item 19 is set, so both troops wear it and it must be
             // reported once. Unit 45 then goes to the second troop alone, which shows that the
             // walk goes past the first.
             g.world.inactive[0].troops.push_back(g.world.inactive[0].troops[0]);
             g.world.inactive[0].troops[1].unit = UnitId(45);
         },
         {45},
         {16, 19}},
        {"respawning army",
         [](G& g) {
             g.world.respawns[0].army.troops[0].unit = UnitId(46);
             g.world.respawns[0].army.troops[0].worn[1] = ItemId(20);
             g.world.respawns[0].army.items = {17};
         },
         {46},
         {17, 20}},
        {"gang template",
         [](G& g) {
             // The gang holds its troops directly and not inside an army, so walking the army
             // lists does not reach them.
             world::Troop t;
             t.unit = UnitId(47);
             t.worn[0] = ItemId(21);
             g.world.gang = {t};
         },
         {47},
         {21}},
    };
    for (const Case& t : cases) {
        G g = game_fixture();
        t.put(g);
        const Unknown u = unknown_in_game(g, c);
        EXPECT_EQ(u.units, t.units) << t.what;
        EXPECT_EQ(u.items, t.items) << t.what;
    }
}

}  // namespace
