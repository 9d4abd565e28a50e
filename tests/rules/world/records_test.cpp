// The world's saved records: key orders, defaults, legacy forms and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/world/profile.h"
#include "rules/world/respawn.h"
#include "rules/world/world.h"
#include "world_helpers.h"

namespace {

using rules::content::ItemId;
using rules::content::UnitId;
using rules::formation::Row;
using namespace rules::world;
using world_test::read_back;
using world_test::read_error;
using world_test::top_keys;

// Gives the fields values that differ from the defaults listed in the next test, so a key lost in
// writing or reading shows up as an inequality. The item cells use both ends of the list, 0 and 5.
Troop full_troop() {
    Troop t;
    t.unit = UnitId(8);
    t.level = 3;
    t.slot = {Row::Back, 2};
    t.hurt = 4;
    t.xp = 17;
    t.worn[0] = ItemId(5);
    t.worn[5] = ItemId(300);
    t.died_at = 1'000'000;
    t.kept_death = 7;
    t.unpaid = true;
    t.last_paid = 622'210'080;
    t.kind = rules::content::WageKind::Mercenary;
    t.spells[2] = rules::units::SpellSlot{4, 99};
    t.drain = -5;
    t.carry = 0.25f;
    t.named = 3;
    t.personal = 1;
    return t;
}

// Pins the exact text of a nearly default troop. Empty optionals and empty cells are written as
// null, not left out, and whole floats keep their decimal part, as in 0.0.
TEST(WorldTroop, WritesItsKeysInOrder) {
    Troop t;
    t.unit = UnitId(4);
    EXPECT_EQ(record::to_text(t),
              R"({"unit":4,"level":1,"slot":{"row":"Front","col":0},"hurt":0,"xp":0,)"
              R"("worn":[null,null,null,null,null,null],"died_at":null,"kept_death":null,)"
              R"("unpaid":false,"last_paid":0,"kind":"Recruit","spells":[null,null,null,null],)"
              R"("drain":0,"carry":0.0,"named":0,"personal":0})");
    // Comparing with a second, freshly built troop checks every field that takes part in equality.
    EXPECT_EQ(read_back(full_troop()), full_troop());
}

// A short worn list fills the cells from the front, and the cells after it stay empty.
TEST(WorldTroop, ReadsDefaultsAndShortCellLists) {
    auto t = record::from_text<Troop>(
        R"({"unit":8,"level":0,"slot":{"row":"Back","col":1},"worn":[5,null,9]})");
    ASSERT_TRUE(t) << record::message(t.error());
    // A written level of 0 is kept; it is not replaced by the 1 that a new Troop starts with.
    EXPECT_EQ(t->level, 0);
    EXPECT_EQ(t->kind, rules::content::WageKind::Recruit);
    EXPECT_EQ(t->worn[0], ItemId(5));
    EXPECT_EQ(t->worn[2], ItemId(9));
    EXPECT_FALSE(t->worn[3] || t->worn[4] || t->worn[5]);
    EXPECT_FALSE(t->died_at);
}

// Each refused text breaks one rule, and only a part of the message is compared, so the rest of
// the wording may change.
TEST(WorldTroop, RefusesBadRecords) {
    const std::string slot = R"("slot":{"row":"Front","col":0})";
    struct Case {
        std::string text;
        std::string error_part;
    };
    // The two lists follow different rules. Worn may be shorter than six cells but not longer,
    // while spells must have its four entries, so three are refused. Unit, level and slot have no
    // default, and a repeated key is an error even when both values agree.
    const std::vector<Case> cases = {
        {R"({"level":1,)" + slot + "}", "missing field `unit`"},
        {R"({"unit":1,)" + slot + "}", "missing field `level`"},
        {R"({"unit":1,"level":1})", "missing field `slot`"},
        {R"({"unit":1,"level":1,)" + slot + R"(,"worn":[1,2,3,4,5,6,7]})",
         "at most six item cells"},
        {R"({"unit":1,"level":1,)" + slot + R"(,"spells":[null,null,null]})", "invalid length"},
        {R"({"unit":1,"unit":1,"level":1,)" + slot + "}", "duplicate field `unit`"},
        {R"("troop")", "struct Troop"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(read_error<Troop>(c.text).find(c.error_part), std::string::npos)
            << c.text << " gave " << read_error<Troop>(c.text);
    }
}

// An owner without a number may be written as a bare name or as an object holding null. Army needs
// its number, which must fit 0 to 255, and an object may name only one owner.
TEST(WorldOwner, ReadsItsForms) {
    struct Case {
        const char* text;
        std::optional<Owner> owner;
    };
    const std::vector<Case> cases = {
        {R"("Player")", Owner{PlayerOwner{}}},
        {R"({"Player":null})", Owner{PlayerOwner{}}},
        {R"("Neutral")", Owner{NeutralOwner{}}},
        {R"({"Neutral":null})", Owner{NeutralOwner{}}},
        {R"({"Army":7})", Owner{ArmyOwner{7}}},
        {R"({"Army":255})", Owner{ArmyOwner{255}}},
        {R"("Army")", std::nullopt},
        {R"({"Army":256})", std::nullopt},
        {R"("Nobody")", std::nullopt},
        {R"({"Army":1,"Player":null})", std::nullopt},
    };
    // Whether the text was accepted is compared first; the values are compared only when both
    // sides have one, so a refused text is never dereferenced.
    for (const Case& c : cases) {
        const auto r = record::from_text<Owner>(c.text);
        EXPECT_EQ(r.has_value(), c.owner.has_value()) << c.text;
        if (r && c.owner) {
            EXPECT_EQ(*r, *c.owner) << c.text;
        }
    }
    // Only the short form is written for Player, although the object form is read as well.
    EXPECT_EQ(record::to_text(Owner{ArmyOwner{9}}), R"({"Army":9})");
    EXPECT_EQ(record::to_text(Owner{PlayerOwner{}}), R"("Player")");
}

// Keeps two kinds of name apart: to_string gives the name used in records, label and label_en the
// text shown to a player. The two can differ, as with Entrance and "Dungeon entrance".
TEST(WorldLocationKind, NamesAndLabels) {
    EXPECT_EQ(to_string(LocationKind::Entrance), "Entrance");
    EXPECT_EQ(label_en(LocationKind::Entrance), "Dungeon entrance");
    EXPECT_EQ(label_en(LocationKind::Camp), "Bandit camp");
    EXPECT_EQ(label_en(LocationKind::WoodenBridge), "Wooden bridge");
    {
        // The override lasts until the end of this block. The check after the block sees the
        // English label again.
        rules_test::LangOverride ru(i18n::Lang::Ru);
        EXPECT_EQ(label(LocationKind::Entrance), "Вход в подземелье");
        EXPECT_EQ(label(LocationKind::Camp), "Лагерь лиходеев");
        // Every kind has a Russian label.
        for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(LocationKind::Camp); ++k) {
            // The loop counts up to Camp, so it covers the whole enum only while Camp has the
            // highest value and the values have no gaps. A kind added after Camp needs a new bound
            // here.
            const auto kind = static_cast<LocationKind>(k);
            EXPECT_NE(label(kind), label_en(kind)) << label_en(kind);
        }
    }
    EXPECT_EQ(label(LocationKind::Camp), "Bandit camp");
    // A shown label is not accepted as a record name, so labels can be reworded without touching
    // saves.
    EXPECT_NE(read_error<LocationKind>(R"("Dungeon entrance")").find("unknown variant"),
              std::string::npos);
    EXPECT_EQ(record::from_text<LocationKind>(R"({"Camp":null})").value(), LocationKind::Camp);
}

// A town with nearly all its written fields filled. The name is left out on purpose of the
// comparison: it is not among the written keys, so a name set here would be lost in the round
// trip.
Location full_location() {
    Location l;
    l.id = 5;
    l.kind = LocationKind::Town;
    l.tile = {3, 4};
    l.anchor = {4, 5};
    l.size = {2, 2};
    l.picture = {1, 7};
    l.owner = ArmyOwner{12};
    l.faction = 3;
    l.attitude = -2;
    // Stored as unsigned bytes and written that way: 254 stays 254 in the text, while the signed
    // attitude is written as -2.
    l.relations = {254, 1, 0, 3};
    l.gold_income = 20;
    l.gold_max = 100;
    l.mana_income = 2;
    l.mana_max = 9;
    l.tribute_gold = 7;
    l.tribute_mana = 1;
    l.garrison = {full_troop()};
    l.garrison_defence = 15;
    l.strengths_bare = true;
    // One recruit has a stock of 3 and the other none set, which covers both forms of the
    // optional. The last value stays 0 because Recruit does not write it, and another number would
    // not survive the round trip.
    l.recruits = {Recruit{UnitId(4), 3, 5, 2, 0}, Recruit{UnitId(5), std::nullopt, 0, 0, 0}};
    l.recruit_all_types = true;
    Shop shop;
    // Empty places lie at the start, in the middle and at the end, so a reader that drops or trims
    // them changes the list and fails the comparison.
    shop.places = {std::nullopt, Good{ItemId(5), true}, std::nullopt, Good{ItemId(6), false},
                   std::nullopt};
    shop.random = 3;
    shop.price = {10, 500};
    shop.timer = 1441;
    l.shop = shop;
    l.treasure_gold = 50;
    l.treasure = {ItemId(9), ItemId(1)};
    l.loot_rolls = 2;
    l.spells = {1, 4};
    l.events = {3, 65535};
    l.linked = 2;
    l.cleared = true;
    return l;
}

// The whole key list is compared, so adding, removing or moving a field in the written record
// means changing this list too.
TEST(WorldLocation, WritesItsKeysInOrderAndReadsBack) {
    const Location l = full_location();
    const std::string text = record::to_text(l);
    EXPECT_EQ(top_keys(text), (std::vector<std::string>{"id",
                                                        "kind",
                                                        "tile",
                                                        "anchor",
                                                        "size",
                                                        "picture",
                                                        "owner",
                                                        "faction",
                                                        "attitude",
                                                        "relations",
                                                        "gold_income",
                                                        "gold_max",
                                                        "mana_income",
                                                        "mana_max",
                                                        "tribute_gold",
                                                        "tribute_mana",
                                                        "garrison",
                                                        "garrison_defence",
                                                        "strengths_bare",
                                                        "stationed",
                                                        "recruits",
                                                        "recruit_all_types",
                                                        "shop",
                                                        "treasure_gold",
                                                        "treasure",
                                                        "loot_rolls",
                                                        "spells",
                                                        "events",
                                                        "linked",
                                                        "cleared"}));
    EXPECT_NE(text.find(R"("attitude":-2,"relations":[254,1,0,3])"), std::string::npos) << text;
    EXPECT_EQ(read_back(l), l);
}

// Makes an older save by cutting keys out of a current one, then checks what the reader puts in
// their place.
TEST(WorldLocation, ReadsTheDefaultsOfOlderSaves) {
    Location l = full_location();
    // Emptied first so that both keys are written as a plain null, which the fixed strings below
    // can match.
    l.shop.reset();
    l.linked.reset();
    std::string text = record::to_text(l);
    for (const char* key : {R"("relations":[254,1,0,3],)", R"("strengths_bare":true,)",
                            R"("shop":null,)", R"(,"linked":null)"}) {
        // The fragments must match the written text exactly. Each takes one comma with it, before
        // or after, so the remaining text still parses. The assertion stops the test before erase
        // could be called with npos.
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        text.erase(at, std::string_view(key).size());
    }
    auto r = record::from_text<Location>(text);
    ASSERT_TRUE(r) << record::message(r.error());
    // Missing relations become the special unset value, which a reader can tell apart from
    // relations that were saved.
    EXPECT_EQ(r->relations, UNSET_RELATIONS);
    EXPECT_FALSE(r->strengths_bare);
    EXPECT_FALSE(r->shop);
    EXPECT_FALSE(r->linked);
    // Not every key may be missing: kind is required even where the id is present.
    EXPECT_NE(read_error<Location>(R"({"id":1})").find("missing field `kind`"), std::string::npos);
    EXPECT_NE(read_error<Location>("7").find("struct Location"), std::string::npos);
}

// The name is cut at the first '#', then spaces are trimmed from its end. "Old mill  #quest note"
// becomes "Old mill  " and then "Old mill". Leading spaces stay, and a tab at the end stops the
// trimming, so the space before it stays too. Locations and armies follow the same rule.
TEST(WorldLocation, ShownName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Old mill  #quest note", "Old mill"}, {"  Old mill", "  Old mill"}, {"#hidden", ""},
        {"Old mill \t", "Old mill \t"},        {"Ford   ", "Ford"},          {"", ""},
    };
    for (const auto& [name, shown] : cases) {
        Location l;
        l.name = name;
        EXPECT_EQ(l.shown_name(), shown) << '"' << name << '"';
        Army a;
        a.name = name;
        EXPECT_EQ(a.shown_name(), shown) << '"' << name << '"';
    }
}

// Whether a location hires depends on its kind, on having recruits at all, and on the nature of
// the units offered.
TEST(WorldLocation, Hiring) {
    using ka::data::Nature;
    auto people = rules_test::unit(4);
    people.nature = Nature::People;
    auto normal = rules_test::unit(5);
    normal.nature = Nature::Normal;
    auto undead = rules_test::unit(6);
    undead.nature = Nature::Undead;
    const auto content = rules_test::content_of({people, normal, undead});
    struct Case {
        LocationKind kind;
        std::vector<std::uint32_t> units;
        bool all_types;
        bool hires;
    };
    // Units 4 and 5 are accepted, but one undead unit (6) is enough to refuse the whole tavern
    // unless recruit_all_types is set. That flag does not help an empty list or a village. A unit
    // that cannot be looked up, such as 77, also refuses.
    const std::vector<Case> cases = {
        {LocationKind::Tavern, {4, 5}, false, true},
        {LocationKind::Tavern, {4, 5, 6}, false, false},
        {LocationKind::Tavern, {4, 5, 6}, true, true},
        {LocationKind::Tavern, {4, 77}, false, false},  // a unit the content lacks
        {LocationKind::Tavern, {}, true, false},
        {LocationKind::Village, {4}, true, false},
        {LocationKind::Shipyard, {4}, false, false},
        {LocationKind::Camp, {4}, false, false},
        {LocationKind::Castle, {4}, false, true},
    };
    for (const Case& c : cases) {
        Location l;
        l.kind = c.kind;
        l.recruit_all_types = c.all_types;
        for (std::uint32_t u : c.units) l.recruits.push_back(Recruit{UnitId(u), 1, 1, 0, 0});
        EXPECT_EQ(l.hires(content), c.hires) << to_string(c.kind) << " " << c.units.size();
    }
}

// Compares two look-ups: location_covering reports whatever footprint holds a tile, while
// location_at passes over bridges.
TEST(WorldLocation, TileLookUpsAndBridges) {
    World w = World::empty("t",
                           rules::map::TileMap::from_codes(rules::map::Grid::Square, 20, 20,
                                                           std::vector<std::uint8_t>(400, 6), {}),
                           0);
    Location house;
    house.kind = LocationKind::Town;
    // The anchor is the last column and row of the footprint, so a 3 x 3 town at (10, 10) covers 8
    // to 10 both ways. The bridge at (8, 8) therefore shares the town's corner tile.
    house.anchor = {10, 10};
    house.size = {3, 3};
    Location bridge;
    bridge.kind = LocationKind::StoneBridge;
    bridge.anchor = {8, 8};
    w.locations = {house, bridge};
    EXPECT_FALSE(w.location_covering({9, 9})) << "nothing before the footprints are laid";
    w.place_buildings();
    // The bridge holds the shared tile. The next check shows that location_at does not fall back
    // to the town beneath it.
    EXPECT_EQ(w.location_covering({8, 8}), 1u);
    EXPECT_EQ(w.location_at({8, 8}), std::nullopt);
    EXPECT_EQ(w.location_at({9, 9}), 0u);
    // One step past the anchor is already outside the town, and a tile off the map gives nullopt
    // like any empty one.
    EXPECT_EQ(w.location_at({11, 11}), std::nullopt);
    EXPECT_EQ(w.location_at({-1, 5}), std::nullopt);
}

// Older shops saved a stock list and a list of fixed items instead of places. These cases pin how
// the two are merged into places.
TEST(WorldShop, LegacyForms) {
    // A failed read is reported and the test carries on with an empty Shop. EXPECT is needed
    // because the ASSERT macros cannot be used in a function that returns a value.
    const auto shop = [](std::string_view text) {
        auto r = record::from_text<Shop>(text);
        EXPECT_TRUE(r) << text << ": " << (r ? "" : record::message(r.error()));
        return r ? *r : Shop{};
    };
    // Each entry in fixed marks one matching good, in stock order. With one 5 in fixed, the first
    // 5 becomes fixed and the second does not. The three goods are then padded with empty places
    // to 12, and a missing timer becomes 1.
    const Shop a = shop(R"({"stock":[5,7,5],"fixed":[5],"random":2,"price":[1,9]})");
    ASSERT_EQ(a.places.size(), 12u);
    EXPECT_EQ(a.places[0], (Good{ItemId(5), true}));
    EXPECT_EQ(a.places[1], (Good{ItemId(7), false}));
    EXPECT_EQ(a.places[2], (Good{ItemId(5), false}));
    for (std::size_t i = 3; i < 12; ++i) EXPECT_FALSE(a.places[i]) << i;
    EXPECT_EQ(a.timer, 1u);

    // Twelve is a minimum and not a limit: fifteen goods give fifteen places and none is dropped.
    const Shop b = shop(
        R"({"stock":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"random":0,"price":[0,0],"timer":9})");
    EXPECT_EQ(b.places.size(), 15u);
    EXPECT_TRUE(std::all_of(b.places.begin(), b.places.end(), [](const auto& p) { return p; }));
    EXPECT_EQ(b.timer, 9u);

    // When places is present the old keys are ignored, and the list keeps its own length of two
    // without padding.
    const Shop c = shop(
        R"({"places":[null,{"item":3,"fixed":false}],"stock":[5],"fixed":[5],"random":1,"price":[0,1]})");
    EXPECT_EQ(c.places, (std::vector<std::optional<Good>>{std::nullopt, Good{ItemId(3), false}}));

    EXPECT_NE(read_error<Shop>(R"({"stock":[1],"price":[0,1]})").find("missing field `random`"),
              std::string::npos);
    EXPECT_NE(read_error<Shop>(R"({"stock":[1],"random":1})").find("missing field `price`"),
              std::string::npos);
    // The error names ShopSave, the form that is read, and not Shop.
    EXPECT_NE(read_error<Shop>("[]").find("struct ShopSave"), std::string::npos);
    // The legacy keys are never written.
    EXPECT_EQ(record::to_text(a).find("stock"), std::string::npos);
}

// The number given to take and peek counts the goods and skips empty places, so it is not an index
// into places.
TEST(WorldShop, TakingAndDrawnGoods) {
    const ItemId A(1), B(2), C(3), D(4);
    Shop s;
    s.places = {std::nullopt, Good{A}, std::nullopt, Good{B}};
    Shop unchanged = s;
    // There are two goods, numbered 0 and 1, so 2 finds nothing and must leave the shop as it was.
    EXPECT_EQ(s.take(2), std::nullopt);
    EXPECT_EQ(s, unchanged);
    // Good 0 is A, in place 1. Taking it empties that place without moving the others, and B,
    // still in place 3, becomes good 0.
    EXPECT_EQ(s.take(0), A);
    EXPECT_EQ(s.places, (std::vector<std::optional<Good>>{std::nullopt, std::nullopt, std::nullopt,
                                                          Good{B}}));
    EXPECT_EQ(s.take(0), B);
    EXPECT_EQ(s.take(0), std::nullopt);

    Shop t;
    t.places = {Good{A, true}, std::nullopt, Good{B}, Good{C, true}, Good{D}};
    // Fixed goods are left out of the result but still counted. A is 0, B is 1, C is 2 and D is 3,
    // so B and D keep numbers that can be passed straight to peek and take.
    EXPECT_EQ(t.drawn_goods(), (std::vector<std::pair<std::size_t, ItemId>>{{1, B}, {3, D}}));
    EXPECT_EQ(t.peek(3), (Good{D, false}));
    EXPECT_EQ(t.take(3), D);

    Shop u;
    u.places = {std::nullopt, Good{A}, std::nullopt, std::nullopt};
    u.random = 4;
    EXPECT_EQ(read_back(u), u) << "empty places in the middle and at the end stay";
}

// A null stock and a missing one read the same, but progress has no default and must be present.
TEST(WorldRecruit, StockMayBeUnlimited) {
    const auto a = record::from_text<Recruit>(R"({"unit":4,"stock":null,"max":0,"progress":0})");
    const auto b = record::from_text<Recruit>(R"({"unit":4,"max":0,"progress":3})");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->stock);
    EXPECT_FALSE(b->stock);
    EXPECT_EQ(b->progress, 3);
    EXPECT_NE(read_error<Recruit>(R"({"unit":4,"stock":1,"max":0})").find("`progress`"),
              std::string::npos);
    // The last value, 5, has no key in the text, so it is lost when a recruit is saved.
    EXPECT_EQ(record::to_text(Recruit{UnitId(4), 2, 3, 1, 5}),
              R"({"unit":4,"stock":2,"max":3,"progress":1})");
    EXPECT_NE(read_error<Stationed>("{}").find("missing field `unit`"), std::string::npos);
}

// Holds only values that are saved. The name, walk, effects, named and stepped are left at their
// defaults, which lets the next test use a fresh copy as the expected result.
Army full_army() {
    Army a;
    a.id = 12;
    a.uid = 12;
    a.model = 4;
    a.figure = 6;
    // The second number is about 7 * 0.8660254, which fits the row of the post, {3, 7}.
    a.pos = {3.5f, 6.0621777f};
    a.home = 1;
    a.post = {3, 7};
    a.box_centre = TilePair{4, 4};
    a.patrols = true;
    a.patrol_radius = 3;
    a.troops = {full_troop(), Troop{}};
    a.faction = 4;
    a.attitude = -3;
    a.gold = -20;
    a.items = {1, 15};
    a.speed = 5;
    a.budget = 12.5f;
    a.path = {{4, 7}, {5, 7}};
    a.chasing = true;
    a.ignore_until = 1440.5;
    a.talk = 2;
    a.rest_until = 2000;
    a.ship = 2;
    a.ship_marker = true;
    a.ai = rules::ai::AiProfile::package_army(5, {1, 2, 3, 255});
    // The key 257 does not fit in one byte, so narrowing the keys on the way to text or back would
    // be noticed.
    a.mind.scores = {{3, -4}, {257, 9}};
    a.mind.clean = {0, 3};
    a.mind.goal = rules::ai::ArmyGoal{rules::ai::Follow{rules::ai::HeroTarget{}}, 1, true};
    return a;
}

TEST(WorldArmy, WritesItsKeysInOrderAndReadsBack) {
    // These five settings have no key in the written record. Reading back must therefore give the
    // plain full_army, without them.
    Army a = full_army();
    a.named = 4;
    a.effects = {rules::magic::ActiveSpell{3, false, 100}};
    a.name = "Raiders";
    a.walk.points = {{1.0f, 2.0f}};
    a.stepped = true;
    const std::string text = record::to_text(a);
    EXPECT_EQ(
        top_keys(text),
        (std::vector<std::string>{
            "id",         "uid",     "model",         "figure", "pos",     "home",         "post",
            "box_centre", "patrols", "patrol_radius", "troops", "faction", "attitude",     "gold",
            "items",      "speed",   "budget",        "path",   "chasing", "ignore_until", "talk",
            "rest_until", "ship",    "ship_marker",   "ai",     "mind"}));
    const Army back = read_back(a);
    EXPECT_EQ(back, full_army()) << "texts, walk, named and effects come back empty";
}

// Checks both sides of reading an old army: which keys may be missing and what replaces them, and
// which old keys are still understood.
TEST(WorldArmy, ReadsOlderSaves) {
    Army a = full_army();
    std::string text = record::to_text(a);
    // Without the keys that may be missing, and with the legacy ones.
    auto r = record::from_text<Army>(
        R"({"id":3,"uid":3,"model":0,"pos":[1,2],"post":[1,3],"patrols":false,"patrol_radius":0,)"
        R"("troops":[],"faction":2,"attitude":1,"gold":0,"items":[],"path":[],"chasing":false,)"
        R"("ignore_until":0,"rest_until":0,"named":5,"effects":[{"spell":2,"leader":true,"until":null}]})");
    ASSERT_TRUE(r) << record::message(r.error());
    // The missing figure gets its own unset value, since 0 is a valid figure.
    EXPECT_EQ(r->figure, UNSET_FIGURE);
    EXPECT_EQ(r->speed, 0u);
    EXPECT_FALSE(r->home || r->box_centre);
    EXPECT_EQ(r->ai, rules::ai::AiProfile{});
    EXPECT_EQ(r->ai.garrison_level, -1);
    EXPECT_EQ(r->mind, rules::ai::AiMind{});
    // The old named and effects keys are read into the army but not written again, so loading and
    // saving once removes them from the record.
    EXPECT_EQ(r->named, 5);
    EXPECT_EQ(r->effects, (std::vector<rules::magic::ActiveSpell>{{2, true, std::nullopt}}));
    const std::string again = record::to_text(*r);
    EXPECT_EQ(again.find("named"), std::string::npos);
    EXPECT_EQ(again.find("effects"), std::string::npos);

    for (const char* key :
         {"id", "uid", "model", "pos", "post", "patrols", "patrol_radius", "troops", "faction",
          "attitude", "gold", "items", "path", "chasing", "ignore_until", "rest_until"}) {
        // Parsed again for each key, because the erase below changes the value and each pass must
        // lack just one key.
        record::Value v = record::parse(text).value();
        // The accessor gives a const pointer; the cast is sound because v itself is not const.
        auto* obj = const_cast<record::Value::Object*>(v.as_object());
        // Each listed key must be one that to_text writes, as erase needs an element that was
        // found.
        obj->erase(
            std::find_if(obj->begin(), obj->end(), [&](const auto& m) { return m.key == key; }));
        const auto e = record::from_value<Army>(v);
        ASSERT_FALSE(e) << key;
        // The whole message is compared here, so the error must name exactly the key that was
        // removed.
        EXPECT_EQ(e.error().text, std::string("missing field `") + key + "`");
    }
    EXPECT_NE(read_error<Army>("null").find("struct Army"), std::string::npos);
}

// JSON has no form for NaN or infinity, so such numbers must be replaced on the way through the
// text or the save could not be read again.
TEST(WorldArmy, NonFiniteNumbersStayReadable) {
    Army a = full_army();
    a.pos = {std::nanf(""), std::numeric_limits<float>::infinity()};
    a.budget = std::nanf("");
    a.ignore_until = std::numeric_limits<double>::infinity();
    a.troops[0].carry = -std::numeric_limits<float>::infinity();
    const auto back = record::from_text<Army>(record::to_text(a));
    ASSERT_TRUE(back) << record::message(back.error());
    // NaN becomes 0, and an infinity becomes the largest finite number of its sign. The limit
    // follows the field's type: float for pos and carry, double for ignore_until.
    EXPECT_EQ(back->pos.first, 0.0f);
    EXPECT_EQ(back->pos.second, std::numeric_limits<float>::max());
    EXPECT_EQ(back->budget, 0.0f);
    EXPECT_EQ(back->ignore_until, std::numeric_limits<double>::max());
    // The most negative float is lowest(); min() would be the smallest positive normal one.
    EXPECT_EQ(back->troops[0].carry, std::numeric_limits<float>::lowest());
}

// Rows of a square map are 0.6875 apart, so a height of 3 * 0.6875 = 2.0625 belongs to row 3, not
// row 2. A NaN position falls back to tile (0, 0).
TEST(WorldArmy, TileOfItsPosition) {
    using rules::map::Grid;
    const auto square =
        rules::map::TileMap::from_codes(Grid::Square, 4, 4, std::vector<std::uint8_t>(16, 6), {});
    Army a;
    a.pos = {std::nanf(""), std::nanf("")};
    EXPECT_EQ(a.tile(square), (rules::map::Tile{0, 0}));
    a.pos = {2.0f, 3 * 0.6875f};
    EXPECT_EQ(a.tile(square), (rules::map::Tile{2, 3}));
}

TEST(WorldWalk, RoundTripAndRequiredKeys) {
    Walk w;
    w.points = {{0.5f, 0.8660254f}, {1.5f, 0.8660254f}};
    w.minutes = {4.5f};
    w.banked = 4.5f;
    EXPECT_EQ(read_back(w), w);
    // An empty walk must still state banked, which has no default.
    EXPECT_NE(read_error<Walk>(R"({"points":[],"minutes":[]})").find("missing field `banked`"),
              std::string::npos);
    EXPECT_NE(read_error<Walk>("1").find("struct Walk"), std::string::npos);
}

// Saves a whole world with an entry in each of its lists, then checks the errors by editing a
// minimal record.
TEST(WorldRecord, RoundTripAndErrors) {
    World w;
    w.locations = {full_location()};
    w.armies = {full_army()};
    w.inactive = {Army{}};
    w.gang = {Troop{}};
    w.start = rules::clock::Clock{622'210'080};
    w.relations = {{{3, 2, 1, 254}, {2, 3, 1, 254}, {1, 1, 3, 1}, {254, 254, 1, 3}}};
    w.demo = true;
    w.dropped_units = 4;
    w.next_uid = 300;
    // The largest double checks that an extreme due time keeps all its digits. Its exponent is
    // written without a plus sign.
    w.respawns = {rules::ai::Respawn{std::numeric_limits<double>::max(), full_army()}};
    const std::string text = record::to_text(w);
    EXPECT_EQ(top_keys(text), (std::vector<std::string>{"locations", "armies", "inactive", "gang",
                                                        "start", "relations", "demo",
                                                        "dropped_units", "next_uid", "respawns"}));
    EXPECT_NE(text.find(R"("due":1.7976931348623157e308)"), std::string::npos);
    EXPECT_NE(text.find(R"("relations":[[3,2,1,254],)"), std::string::npos);
    const auto back = record::from_text<World>(text);
    ASSERT_TRUE(back) << record::message(back.error());
    // Writing the read world again must give the same text, which covers every saved key at once.
    EXPECT_EQ(record::to_text(*back), text);
    EXPECT_EQ(back->map.width, 0) << "a read world has no map until restored";

    // The shortest record used here: empty lists, zero relations and no respawns key, which is the
    // one that may be missing in this test.
    const std::string bare =
        R"({"locations":[],"armies":[],"inactive":[],"gang":[],"start":{"minutes":0},)"
        R"("relations":[[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"demo":false,)"
        R"("dropped_units":0,"next_uid":256})";
    const auto no_respawns = record::from_text<World>(bare);
    ASSERT_TRUE(no_respawns) << record::message(no_respawns.error());
    EXPECT_TRUE(no_respawns->respawns.empty());

    struct Case {
        std::string from;
        std::string to;
        std::string error_part;
    };
    // Each case swaps one fragment of the minimal record; an empty replacement removes the key.
    // Relations need four rows, so three are refused, and a cell of 300 does not fit in a byte. A
    // negative next_uid is refused as well.
    const std::vector<Case> cases = {
        {R"("relations":[[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],)", "",
         "missing field `relations`"},
        {R"([[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])", R"([[0,0,0,0],[0,0,0,0],[0,0,0,0]])",
         "invalid length"},
        {R"([[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])",
         R"([[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,300]])", "300"},
        {R"("demo":false,)", "", "missing field `demo`"},
        {R"("locations":[],)", "", "missing field `locations`"},
        {R"("next_uid":256)", R"("next_uid":-1)", "-1"},
    };
    for (const Case& c : cases) {
        std::string t = bare;
        // Each fragment must occur in the minimal record exactly as written, since replace throws
        // when find returns npos.
        t.replace(t.find(c.from), c.from.size(), c.to);
        EXPECT_NE(read_error<World>(t).find(c.error_part), std::string::npos)
            << t << " gave " << read_error<World>(t);
    }
    EXPECT_NE(read_error<World>("[]").find("struct World"), std::string::npos);
}

// Covers the saved forms of the AI data: the profile, the mind, its goals and a respawn.
TEST(WorldAi, ProfileAndMindForms) {
    using namespace rules::ai;
    const std::string profile =
        R"({"enabled":true,"style":"Rogue","model":1,"aggression":-1,"relations":[255,0,1,2],)"
        R"("respawn_days":3,"respawn_all":false,"extra_income":250,"exp_correction":100,)"
        R"("no_money":false,"ignored":false,"player_only":true,"no_random":false,"no_talk":false,)"
        R"("no_buildings":false})";
    const auto p = record::from_text<AiProfile>(profile);
    ASSERT_TRUE(p) << record::message(p.error());
    // These three keys are missing from the text above. The garrison level then reads as -1, which
    // stays distinct from a saved 0.
    EXPECT_EQ(p->garrison_level, -1);
    EXPECT_EQ(p->hire_bonus_exp, 0);
    EXPECT_FALSE(p->exp_like_player);
    // Relations are held as unsigned bytes but stand for signed values: 255 read as a signed byte
    // is -1.
    EXPECT_EQ(static_cast<std::int8_t>(p->relations[0]), -1);
    EXPECT_EQ(read_back(*p), *p);
    EXPECT_NE(read_error<AiProfile>(R"({"style":"Rogue"})").find("missing field `enabled`"),
              std::string::npos);

    // Every key of a mind may be missing. On writing, an unset goal or pace is left out
    // altogether, unlike a troop's empty fields, which are written as null.
    const auto mind = record::from_text<AiMind>("{}");
    ASSERT_TRUE(mind);
    EXPECT_EQ(*mind, AiMind{});
    const std::string written = record::to_text(*mind);
    EXPECT_EQ(written.find("goal"), std::string::npos);
    EXPECT_EQ(written.find("pace"), std::string::npos);
    EXPECT_NE(written.find(R"("wander":[[0,0],[0,0],[0,0],[0,0]])"), std::string::npos);

    // The outer goal is a record that holds the goal proper beside other keys such as leg, which
    // starts at 0 when missing.
    const auto patrol =
        record::from_text<AiMind>(R"({"goal":{"goal":{"Patrol":[[1,2],[3,4]]}},"pace":3})");
    ASSERT_TRUE(patrol) << record::message(patrol.error());
    ASSERT_TRUE(patrol->goal);
    EXPECT_EQ(patrol->goal->goal, (Goal{Patrol{{{1, 2}, {3, 4}}}}));
    EXPECT_EQ(patrol->goal->leg, 0u);
    EXPECT_NE(record::to_text(*patrol).find(R"("pace":3)"), std::string::npos);
    EXPECT_EQ(read_back(*patrol), *patrol);

    // These must come back character for character. 65535 is the largest building number, and GoTo
    // takes negative coordinates.
    for (const char* goal : {R"({"Follow":"Hero"})", R"({"Attack":{"Army":7}})",
                             R"({"GoToBuilding":65535})", R"({"GoTo":[-1,2]})"}) {
        const auto g = record::from_text<Goal>(goal);
        ASSERT_TRUE(g) << goal;
        EXPECT_EQ(record::to_text(*g), goal);
    }
    // One past each limit is refused: 256 for an army and 65536 for a building. Army and GoTo also
    // fail without their values, whereas Hero needs none.
    for (const char* bad : {R"({"Attack":"Army"})", R"("GoTo")", R"({"Attack":{"Army":256}})",
                            R"({"GoToBuilding":65536})"}) {
        EXPECT_FALSE(record::from_text<Goal>(bad)) << bad;
    }
    EXPECT_NE(read_error<Respawn>(R"({"due":1})").find("missing field `army`"), std::string::npos);
}

// Checks how profiles are made from a map's army record and from the model of a package army.
TEST(WorldAi, ProfilesFromMapsAndStories) {
    using rules::ai::AiProfile;
    using rules::ai::Style;
    struct Case {
        std::uint8_t behaviour, model;
        Style style;
    };
    // Behaviour 7 leaves the style to the model: 5 is Rogue, 4 Feudal, 6 Peasant. Behaviours 2 and
    // 1 set the style themselves, so {2, 5} is Peasant although model 5 alone would give Rogue.
    for (const Case& c : std::vector<Case>{{7, 5, Style::Rogue},
                                           {7, 4, Style::Feudal},
                                           {7, 6, Style::Peasant},
                                           {2, 5, Style::Peasant},
                                           {1, 4, Style::Rogue}}) {
        ka::kam::Army r;
        r.behaviour = c.behaviour;
        r.model = c.model;
        EXPECT_EQ(AiProfile::from_ka(r).style, c.style) << int(c.behaviour) << " " << int(c.model);
    }
    ka::kam::Army r;
    r.target = 9;
    r.aggression = 0xff;
    // Comes out as an extra income of 250, ten times the stored number.
    r.unknown_80 = 25;
    r.rel = {-1, 2, 0, -3};
    r.garrison = 40;
    r.hire_xp = 60000;
    r.no_social = 1;
    const AiProfile p = AiProfile::from_ka(r);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.model, 4u);
    // The byte 0xff is read as signed, giving -1.
    EXPECT_EQ(p.aggression, -1);
    EXPECT_EQ(p.extra_income, 250);
    // Negative relations wrap into unsigned bytes: -1 becomes 255 and -3 becomes 253.
    EXPECT_EQ(p.relations, (std::array<std::uint8_t, 4>{255, 2, 0, 253}));
    EXPECT_EQ(p.garrison_level, 40);
    // 60000 is above the signed 16-bit range, so the bonus must not pass through such a type.
    EXPECT_EQ(p.hire_bonus_exp, 60000);
    EXPECT_TRUE(p.no_talk);
    EXPECT_NE(record::to_text(p).find(R"("relations":[255,2,0,253])"), std::string::npos);

    // A package army takes its style from the model alone and gets a garrison level of 50, not the
    // -1 of a default profile.
    const AiProfile bandits = AiProfile::package_army(5, {1, 2, 3, 4});
    EXPECT_EQ(bandits.style, Style::Rogue);
    EXPECT_EQ(bandits.garrison_level, 50);
    EXPECT_EQ(bandits.exp_correction, 100);
    EXPECT_TRUE(bandits.enabled);
    EXPECT_EQ(bandits.relations, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(AiProfile::package_army(3, {}).style, Style::Feudal);
    EXPECT_EQ(AiProfile::package_army(6, {}).style, Style::Peasant);
}

}  // namespace
