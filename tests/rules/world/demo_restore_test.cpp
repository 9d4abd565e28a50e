// The built-in demo world, and restoring saved worlds against their map.
#include <gtest/gtest.h>

#include <string>

#include "../helpers.h"
#include "record/record.h"
#include "rules/world/world.h"
#include "world_helpers.h"

namespace {

using rules::content::Content;
using rules::content::UnitId;
using rules::map::Tile;
using namespace rules::world;
using rules_test::LangOverride;
using world_test::army;
using world_test::building;
using world_test::scenario;

const Content& standard_content() {
    // Built on the first call and then shared by the tests, so the reference stays valid until the
    // program ends.
    static const Content c = Content::builtin();
    return c;
}

// The parts a save leaves out, as one comparable value.
std::string statics_of(const World& w) {
    // For the covering, regions, sea cells and event infos only the count goes in, so equal
    // strings do not prove equal contents. Tests that need more compare map.codes and covering
    // directly.
    std::string out = w.title + "|" + std::to_string(w.map.width) + "x" +
                      std::to_string(w.map.height) + "|" + std::to_string(w.covering.size()) + "|" +
                      std::to_string(w.regions.size()) + "|" + std::to_string(w.sea_cells.size()) +
                      "|" + std::to_string(w.event_infos.size()) + "|";
    for (const Location& l : w.locations) out += l.name + "/" + l.description + ";";
    // Only the active armies are listed here; the inactive and the respawning ones need checks of
    // their own.
    for (const Army& a : w.armies) out += a.name + "/" + std::to_string(a.speed) + ";";
    for (const auto& n : w.leader_names) out += n + ";";
    return out;
}

TEST(WorldDemo, GoldenFacts) {
    // No language override is set, so the English names below depend on the language in force by
    // default.
    const World w = World::standard(standard_content());
    EXPECT_EQ(w.title, "Demo kingdom");
    EXPECT_TRUE(w.demo);
    EXPECT_EQ(w.map.width, 64);
    EXPECT_EQ(w.map.height, 44);
    EXPECT_EQ(w.map.grid, rules::map::Grid::Hex);
    // The clock tests label this same number as year 1200, month 4, day 0, 8 h.
    EXPECT_EQ(w.start.minutes, 622'210'080.0);
    EXPECT_EQ(w.dropped_units, 0u);
    // This equals the uid of the second army below, 257 + 1, so after building the field holds a
    // number already in use rather than a free one.
    EXPECT_EQ(w.next_uid, 258u);
    EXPECT_TRUE(w.inactive.empty() && w.respawns.empty() && w.points.empty());
    EXPECT_EQ(w.gang.size(), 3u);
    EXPECT_EQ(w.relation(1, 4), -2);

    const std::vector<std::pair<std::string, TilePair>> places = {
        {"Oakford", {6, 7}},       {"Millbrook", {20, 3}},          {"Ashford", {24, 21}},
        {"Saltmarsh", {32, 33}},   {"St. Beor's church", {58, 23}}, {"Greywall", {56, 39}},
        {"Bandit camp", {45, 10}}, {"Bandit lair", {8, 24}}};
    // An assertion and not an expectation, because the loop below indexes the locations by the
    // length of this table.
    ASSERT_EQ(w.locations.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Location& l = w.locations[i];
        EXPECT_EQ(l.name, places[i].first);
        // Ids count from 1 while positions in the list count from 0. Army homes and location_at
        // use the position, so Oakford has id 1 but is found as 0.
        EXPECT_EQ(l.id, i + 1) << l.name;
        EXPECT_EQ(l.anchor, places[i].second) << l.name;
        EXPECT_EQ(l.tile, places[i].second) << l.name;
        EXPECT_EQ(l.relations, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    }
    EXPECT_EQ(w.locations[0].owner, Owner{PlayerOwner{}});
    EXPECT_EQ(w.locations[0].kind, LocationKind::Castle);
    EXPECT_EQ(w.locations[0].recruits.size(), 3u);
    ASSERT_TRUE(w.locations[0].shop);
    EXPECT_EQ(w.locations[0].shop->places.size(), 12u);
    EXPECT_EQ(w.locations[0].shop->random, 6u);
    EXPECT_EQ(w.locations[0].shop->price, (std::pair<std::int32_t, std::int32_t>{0, 250}));
    EXPECT_EQ(w.locations[1].tribute_gold, 10);
    EXPECT_EQ(w.locations[4].spells, (std::vector<std::uint8_t>{1, 2, 4}));
    EXPECT_FALSE(w.locations[4].shop);
    EXPECT_EQ(w.locations[6].treasure_gold, 100);
    EXPECT_EQ(w.locations[7].loot_rolls, 2u);
    EXPECT_EQ(w.locations[7].garrison.size(), 5u);
    EXPECT_EQ(w.locations[7].garrison[0].unit, standard_content().unit_by_key("bandit_chief"));

    EXPECT_EQ(w.location_at({6, 7}), 0u);
    EXPECT_EQ(w.location_at({45, 10}), 6u);

    ASSERT_EQ(w.armies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Army& a = w.armies[i];
        EXPECT_EQ(a.uid, 257u + i);
        EXPECT_EQ(a.id, 0);
        EXPECT_EQ(a.name, "Bandit gang");
        // Homes 6 and 7 are positions in the list: the bandit camp and the bandit lair.
        EXPECT_EQ(a.home, 6u + i);
        EXPECT_EQ(a.troops, w.gang);
    }
    // A gang does not start on its post: the first one stands at 39, 16 while its post is the
    // camp's anchor at 45, 10.
    EXPECT_EQ(w.armies[0].tile(w.map), (Tile{39, 16}));
    EXPECT_EQ(w.armies[1].tile(w.map), (Tile{14, 24}));
    EXPECT_EQ(w.armies[0].post, (TilePair{45, 10}));
}

// The record text covers what a save holds and statics_of what it leaves out. The codes and the
// covering are compared whole because statics_of has no codes and only the size of the covering.
TEST(WorldDemo, BuildsTheSameWorldTwice) {
    const World a = World::standard(standard_content());
    const World b = World::standard(standard_content());
    EXPECT_EQ(record::to_text(a), record::to_text(b));
    EXPECT_EQ(statics_of(a), statics_of(b));
    EXPECT_EQ(a.map.codes, b.map.codes);
    EXPECT_EQ(a.covering, b.covering);
}

TEST(WorldDemo, InRussian) {
    LangOverride ru(i18n::Lang::Ru);
    const World w = World::standard(standard_content());
    EXPECT_EQ(w.title, "Демонстрационное королевство");
    const std::vector<std::string> names = {
        "Дубовый Брод",          "Мельничий Ручей", "Ясеневый Брод",   "Солёная Топь",
        "Церковь святого Беора", "Серая Стена",     "Лагерь лиходеев", "Логово лиходеев"};
    ASSERT_EQ(w.locations.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(w.locations[i].name, names[i]);
    ASSERT_EQ(w.armies.size(), 2u) << "the camps are found by their translated names";
    EXPECT_EQ(w.armies[0].name, "Шайка лиходеев");
}

TEST(WorldDemo, NeedsTheDemoUnits) {
    // This content has a single unit that is none of the demo units. The whole world stops at the
    // first unit it looks up, the spearman, while gang called by itself gets as far as the bandit.
    const auto content = rules_test::content_of({rules_test::unit(1)});
    EXPECT_EQ(rules_test::panic_of([&] { World::standard(content); }),
              "demo unit 'spearman' missing");
    EXPECT_EQ(rules_test::panic_of([&] { gang(content); }), "demo unit 'bandit' missing");
}

// A small map with three buildings and two armies.
ka::kam::Scenario small_map() {
    // The order of the buildings matters: they get the ids 1 to 3 in turn, which the error texts
    // of the refusal test rely on.
    auto s = scenario(12, 12);
    auto castle = building(3, 3, 3);
    // The doubled space is on purpose: the built name is "Keep #5" with one space, and shown_name
    // also drops the number, leaving "Keep".
    castle.name = "Keep  #5";
    // Only the third barracks entry is filled, so the castle's first recruit must carry slot 2 and
    // not its own position 0.
    castle.barracks[2] = {4, 1, 2};
    s.buildings = {castle, building(1, 6, 6), building(2, 9, 9)};
    auto a = army(7, 2, 2);
    a.troops[0] = {8, 0, 2};
    a.name = "Raiders";
    a.leader_name = "Tom";
    // Kept in an unsigned byte, -2 becomes 254. The restore test compares the speed with the built
    // world instead of a fixed number.
    a.speed = static_cast<std::uint8_t>(-2);
    auto b = army(9, 5, 5);
    // The flag sends this army to the world's inactive list, so army 7 is the only one in armies
    // and army 9 is inactive[0].
    b.inactive = 1;
    b.troops[0] = {8, 0, 1};
    s.armies = {a, b};
    return s;
}

World saved_and_read(const World& w) {
    // The world that comes back has only its saved fields. The map, for one, has width 0 until
    // restore_statics is given a freshly built world.
    return record::from_text<World>(record::to_text(w)).value();
}

TEST(WorldRestore, TakesTheStaticsBack) {
    const auto s = small_map();
    const World built = World::from_scenario(s, standard_content());
    World loaded = saved_and_read(built);
    EXPECT_EQ(loaded.map.width, 0);
    // These fields are put into their unset state, so that the checks after the restore are met by
    // values from the map and not by values that came through the save.
    loaded.locations[0].recruits[0].slot = 0;
    loaded.armies[0].speed = 0;
    loaded.armies[0].figure = UNSET_FIGURE;
    loaded.armies[0].ai.enabled = false;
    // The style is changed along with the enabled flag to show that a profile that is not enabled
    // is replaced as a whole, not just switched on again.
    loaded.armies[0].ai.style = rules::ai::Style::Peasant;
    loaded.inactive[0].ai.garrison_level = -1;
    loaded.locations[1].relations = UNSET_RELATIONS;
    loaded.locations[1].attitude = -1;

    // The argument is a new world from the same scenario; it supplies the statics, while built is
    // kept aside as the yardstick.
    ASSERT_TRUE(loaded.restore_statics(World::from_scenario(s, standard_content())));
    EXPECT_EQ(loaded.locations[0].name, "Keep #5");
    EXPECT_EQ(loaded.locations[0].shown_name(), "Keep");
    EXPECT_EQ(loaded.locations[0].recruits[0].slot, 2);
    EXPECT_EQ(loaded.armies[0].name, "Raiders");
    EXPECT_EQ(loaded.armies[0].leader_name, "Tom");
    EXPECT_EQ(loaded.armies[0].speed, built.armies[0].speed);
    EXPECT_EQ(loaded.armies[0].figure, built.armies[0].figure);
    EXPECT_EQ(loaded.armies[0].ai, built.armies[0].ai)
        << "a profile not enabled comes from the map";
    EXPECT_EQ(loaded.inactive[0].ai.garrison_level, built.inactive[0].ai.garrison_level);
    // Only the last three entries come from the map; the first one ends as 255.
    EXPECT_EQ(loaded.locations[1].relations,
              (std::array<std::uint8_t, 4>{255, built.locations[1].relations[1],
                                           built.locations[1].relations[2],
                                           built.locations[1].relations[3]}));
    EXPECT_EQ(statics_of(loaded), statics_of(built));
    EXPECT_EQ(loaded.map.codes, built.map.codes);
    EXPECT_EQ(loaded.covering, built.covering);

    // Restoring again changes nothing.
    const std::string once = record::to_text(loaded);
    const std::string statics = statics_of(loaded);
    ASSERT_TRUE(loaded.restore_statics(World::from_scenario(s, standard_content())));
    EXPECT_EQ(record::to_text(loaded), once);
    EXPECT_EQ(statics_of(loaded), statics);
}

TEST(WorldRestore, GangsAndArmiesMadeInPlay) {
    World loaded = saved_and_read(World::standard(standard_content()));
    for (Army& a : loaded.armies) {
        a.speed = 0;
        a.figure = UNSET_FIGURE;
    }
    // Copied after the loop, so the new army starts with speed 0 and an unset figure. That makes
    // it visible below whether the restore touched it.
    Army free = loaded.armies[0];
    free.id = 230;
    free.name.clear();
    loaded.armies.push_back(free);
    // The respawn entry holds its own copy of the gang, so the restore has to reach into this list
    // as well as into armies.
    loaded.respawns.push_back({5000.0, loaded.armies[0]});
    {
        // Russian is in force only while the fresh world is built and restored from. The names
        // checked after the block are therefore stored text taken from that world, replacing the
        // saved English ones.
        LangOverride ru(i18n::Lang::Ru);
        ASSERT_TRUE(loaded.restore_statics(World::standard(standard_content())));
    }
    EXPECT_EQ(loaded.armies[0].name, "Шайка лиходеев");
    EXPECT_EQ(loaded.armies[0].speed, 6u);
    EXPECT_EQ(loaded.armies[0].figure, FIGURE_ROGUE);
    EXPECT_EQ(loaded.respawns[0].army.name, "Шайка лиходеев");
    EXPECT_EQ(loaded.armies[2].name, "") << "an army made in play stays as saved";
    // Id 230 is accepted and left alone, speed 0 included, although no army of the map has it. The
    // next test shows ids 120 and 199 being refused.
    EXPECT_EQ(loaded.armies[2].speed, 0u);
    EXPECT_EQ(loaded.map.width, 64);
}

TEST(WorldRestore, RefusesSavesOfAnotherMap) {
    const auto s = small_map();
    const World built = World::from_scenario(s, standard_content());
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(World&);
        std::string error;
    };
    // Buildings and armies are named by the id in the save, so the changed id 8 is the one
    // reported. Locations are given by position, so with three buildings 3 is the first value out
    // of range.
    const std::vector<Case> cases = {
        {"a building less", [](World& w) { w.locations.pop_back(); },
         "2 buildings saved, the map has 3"},
        {"another kind", [](World& w) { w.locations[1].kind = LocationKind::Castle; },
         "building 2 does not match the map"},
        {"another id", [](World& w) { w.locations[2].id = 8; },
         "building 8 does not match the map"},
        {"moved", [](World& w) { w.locations[0].anchor.first += 1; },
         "building 1 does not match the map"},
        {"an army the map lacks", [](World& w) { w.inactive[0].id = 120; },
         "army 120 is not on the map"},
        {"an unknown respawning army",
         [](World& w) {
             // The copy is added first and its id changed afterwards, so armies stays valid and
             // only the respawn list can cause the refusal.
             w.respawns.push_back({1.0, w.armies[0]});
             w.respawns.back().army.id = 199;
         },
         "army 199 is not on the map"},
        {"a home past the locations", [](World& w) { w.armies[0].home = 3; },
         "army 7 has its home at location 3, the map has 3 buildings"},
        {"standing past the locations", [](World& w) { w.armies[0].mind.standing = 40; },
         "army 7 stands in location 40, the map has 3 buildings"},
        {"a link past the locations", [](World& w) { w.locations[1].linked = 3; },
         "building 2 links to location 3, the map has 3 buildings"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new load, so one change cannot cause the error of the next.
        World loaded = saved_and_read(built);
        c.change(loaded);
        const auto r = loaded.restore_statics(World::from_scenario(s, standard_content()));
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
    }
    {
        World loaded = saved_and_read(built);
        // The other side of the limit: position 2 is the last of three buildings and is accepted
        // as a home and as a link, and 0 is a valid place to stand.
        loaded.armies[0].home = 2;
        loaded.armies[0].mind.standing = 0;
        loaded.locations[0].linked = 2;
        EXPECT_TRUE(loaded.restore_statics(World::from_scenario(s, standard_content())));
    }
}

}  // namespace
