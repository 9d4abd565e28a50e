/*
 * Checks how a unit is created, how its hit points follow a changed maximum and worn items, and
 * the exact JSON form in which it is saved. The first tests build small content sets and look at
 * the unit after each call. The JSON tests centre on one filled-in unit and a fixed text that must
 * match it, and a helper derives altered texts by swapping or dropping one key. Error messages are
 * compared word for word, so rewording one in the reader breaks these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/content/units.h"

namespace {

using ka::data::ArtefactType;
using ka::data::Stat;
using rules::content::Content;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::content::WageKind;
using rules::formation::Row;
using rules::formation::Slot;
using rules::units::SpellSlot;
using rules::units::Unit;
using rules_test::content_of;

ka::data::UnitDef kind(std::uint32_t id, std::int32_t hits) {
    auto u = rules_test::unit(id, "Kind " + std::to_string(id));
    u.hits = hits;
    u.attack_blow = 5;
    u.cost_multipler = 100;
    return u;
}

ka::data::ArtefactDef wearable(std::uint32_t id, ArtefactType type, std::int32_t flat_hits = 0) {
    auto a = rules_test::item(id, "Item " + std::to_string(id));
    a.artefact_type = type;
    if (flat_hits != 0) a.flat_changes[Stat::Hits] = flat_hits;
    return a;
}

// A kind with 0 hits still gives a living unit: hit points start at 1 or more, so 0 and 1 both
// give 1, while 2 and 35 are taken as they are.
TEST(Unit, MakeGivesALevelOneUnitAtFullBaseHits) {
    const Content c = content_of({kind(1, 0), kind(2, 1), kind(3, 2), kind(4, 35)});
    struct Case {
        std::uint32_t kind;
        std::int32_t hp;
    };
    for (const Case t : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 35}}) {
        const Unit u = Unit::make(c, UnitId(t.kind), Row::Back, 3);
        EXPECT_EQ(u.hp, t.hp) << t.kind;
        EXPECT_EQ(u.level, 1);
        EXPECT_EQ(u.xp, 0);
        EXPECT_EQ(u.slot, (Slot{Row::Back, 3}));
        EXPECT_EQ(u.wage_kind, WageKind::Recruit);
        EXPECT_EQ(u.items, (std::array<std::optional<ItemId>, 6>{}));
        EXPECT_EQ(u.spells, (std::array<std::optional<SpellSlot>, 4>{}));
        EXPECT_FALSE(u.died_at);
        EXPECT_EQ(u.carry, 0.0f);
    }
    EXPECT_EQ(Unit::make(c, UnitId(4), Row::Front, 0).name(c), "Kind 4");
}

// follow_max scales hit points by the new maximum over the old one and keeps the fraction in
// carry. From 30 to 20, 10 becomes 6.67, stored as hp 6 and carry 0.67. Back at 30 that gives 10
// again, where 6 alone would give only 9, so repeated changes do not wear a unit down.
TEST(Unit, FollowMax) {
    // Kinds by their maximum: the test moves a unit between them.
    const Content c =
        content_of({kind(1, 1), kind(20, 20), kind(30, 30), kind(40, 40), kind(50, 50)});
    struct Case {
        std::uint32_t to_kind;
        std::int32_t old_max;
        std::int32_t hp;
        float carry;
        std::int32_t hp_after;
        float carry_after;
    };
    // The cast comes before the subtraction, so the fraction has the coarser rounding of a float
    // near 6.67. A plain 2/3 could differ by more than the few units in the last place that
    // EXPECT_FLOAT_EQ allows.
    const float two_thirds = static_cast<float>(20.0 * 10.0 / 30.0) - 6.0f;
    // Several cases leave plain scaling: the dead keep their hit points, a unit at or above the
    // old maximum gets exactly the new one, a living unit never drops below 1, and an old maximum
    // of 0 gives full health. The carry ends at 0 in each of them.
    const Case cases[] = {
        {50, 40, 20, 0.0f, 25, 0.0f},      {20, 30, 10, 0.0f, 6, two_thirds},
        {30, 20, 6, two_thirds, 10, 0.0f},  // the carry counts again
        {1, 100, 1, 0.0f, 1, 0.0f},         // 0.01 keeps one hit point
        {20, 40, 40, 0.5f, 20, 0.0f},       // at full health: the new maximum exactly
        {50, 40, 45, 0.5f, 50, 0.0f},       // above the old maximum too
        {40, 50, 0, 0.5f, 0, 0.0f},         // dead units keep their hit points
        {40, 50, -3, 0.5f, -3, 0.0f},      {20, 40, 39, 0.0f, 19, 0.5f},
        {50, 0, 1, 0.0f, 50, 0.0f},  // an old maximum of 0
    };
    for (const auto& t : cases) {
        // The unit already has its new kind when follow_max runs. The old maximum is passed in
        // because it can no longer be worked out from the unit.
        Unit u = Unit::make(c, UnitId(t.to_kind), Row::Front, 0);
        u.hp = t.hp;
        u.carry = t.carry;
        u.follow_max(c, t.old_max);
        EXPECT_EQ(u.hp, t.hp_after) << t.old_max << " -> " << t.to_kind << " at " << t.hp;
        EXPECT_FLOAT_EQ(u.carry, t.carry_after) << t.old_max << " -> " << t.to_kind;
    }
    EXPECT_NEAR(two_thirds, 0.6667f, 1e-4f);
}

TEST(Unit, HealFullAndMaxHpCountWornItems) {
    const Content c = content_of({kind(1, 30)}, {wearable(5, ArtefactType::Armor, 12)});
    Unit u = Unit::make(c, UnitId(1), Row::Front, 0);
    u.items[2] = ItemId(5);
    u.hp = 3;
    u.carry = 0.25f;
    EXPECT_EQ(u.max_hp(c), 42);
    u.heal_full(c);
    EXPECT_EQ(u.hp, 42);
    // heal_full leaves the fraction alone, unlike follow_max, which clears it at full health.
    EXPECT_EQ(u.carry, 0.25f);
}

// An accepted item goes into the first free cell, and hit points are rescaled to the new maximum:
// 15 of 30 becomes 20 of 40 with the armour, then 25 of 50 with the shield.
TEST(Unit, WearItemReplacesAndGainOfChangesNothing) {
    auto shield = wearable(6, ArtefactType::Shield, 10);
    const Content c = content_of({kind(1, 30)}, {wearable(5, ArtefactType::Armor, 10), shield,
                                                 wearable(7, ArtefactType::Potion)});
    Unit u = Unit::make(c, UnitId(1), Row::Front, 0);
    u.hp = 15;
    const Unit before = u;
    // gain_of judges the item without putting it on. For a potion, which wear_item refuses too,
    // and for an id the content lacks it returns no value, which is different from a gain of 0.
    const auto gain = u.gain_of(c, ItemId(5), 0);
    ASSERT_TRUE(gain);
    EXPECT_GT(*gain, 0);
    EXPECT_EQ(u, before);
    EXPECT_FALSE(u.gain_of(c, ItemId(7), 0));
    EXPECT_FALSE(u.gain_of(c, ItemId(99), 0));

    u.wear_item(c, ItemId(5));
    EXPECT_EQ(u.items[0], ItemId(5));
    EXPECT_EQ(u.hp, 20);  // 15 of 30 becomes 20 of 40
    // An armour the unit already wears is refused; nothing changes.
    u.wear_item(c, ItemId(5));
    // Cell 1 is the next free one, so a second armour or a potion accepted by mistake would turn
    // up here.
    EXPECT_EQ(u.items[1], std::nullopt);
    u.wear_item(c, ItemId(7));
    EXPECT_EQ(u.items[1], std::nullopt);
    u.wear_item(c, ItemId(6));
    EXPECT_EQ(u.items[1], ItemId(6));
    EXPECT_EQ(u.hp, 25);
}

// The values lie away from zero and empty, so a field lost in writing or reading shows as a
// difference. Some also test a range: last_paid needs more than 32 bits, item 4000000000 does not
// fit a signed 32-bit integer, and hp and drain are negative.
Unit full_unit() {
    Unit u;
    u.battle_disabled = true;
    u.potions_drunk = 3;
    u.def = UnitId(12);
    u.level = 4;
    u.xp = 17;
    u.hp = -2;
    u.slot = Slot{Row::Reserve, 2};
    u.unpaid = true;
    u.last_paid = 5000000000ull;
    u.wage_kind = WageKind::Mercenary;
    u.died_at = 77;
    u.items = {ItemId(1), std::nullopt, ItemId(4000000000u), std::nullopt, std::nullopt, ItemId(6)};
    u.potions = {ItemId(9), ItemId(9)};
    u.named = 5;
    u.from_event = true;
    u.personal = 2;
    u.seen = 123;
    u.spells = {std::nullopt, SpellSlot{3, 99}, std::nullopt, std::nullopt};
    u.drain = -4;
    u.carry = 0.25f;
    u.sign_off = true;
    return u;
}

// A fixed text catches what a round trip alone would miss, namely writer and reader changing
// together. Empty cells are written as null, which keeps the later items in their positions.
constexpr std::string_view FULL_TEXT =
    R"({"battle_disabled":true,"potions_drunk":3,"def":12,"level":4,"xp":17,"hp":-2,)"
    R"("slot":{"row":"Reserve","col":2},"unpaid":true,"last_paid":5000000000,)"
    R"("wage_kind":"Mercenary","died_at":77,"items":[1,null,4000000000,null,null,6],)"
    R"("potions":[9,9],"named":5,"from_event":true,"personal":2,"seen":123,)"
    R"("spells":[null,{"spell":3,"until":99},null,null],"drain":-4,"carry":0.25,)"
    R"("sign_off":true})";

TEST(UnitJson, WrittenFormAndRoundTrip) {
    const Unit u = full_unit();
    EXPECT_EQ(record::to_text(u), FULL_TEXT);
    EXPECT_EQ(record::from_text<Unit>(FULL_TEXT).value(), u);
    // The array form holds the same 21 values in order.
    const std::string array =
        R"([true,3,12,4,17,-2,{"row":"Reserve","col":2},true,5000000000,"Mercenary",77,)"
        R"([1,null,4000000000,null,null,6],[9,9],5,true,2,123,[null,{"spell":3,"until":99},)"
        R"(null,null],-4,0.25,true])";
    EXPECT_EQ(record::from_text<Unit>(array).value(), u);
    // The value tree sorts the keys.
    const record::Value tree = record::to_value(u);
    ASSERT_NE(tree.as_object(), nullptr);
    EXPECT_EQ(tree.as_object()->front().key, "battle_disabled");
    EXPECT_EQ(tree.as_object()->back().key, "xp");
    EXPECT_EQ(record::from_value<Unit>(tree).value(), u);
}

// JSON has no form for NaN or infinity, so 0.0 is written instead. Writing null would not do: the
// reader refuses null for carry, and the whole unit would fail to load.
TEST(UnitJson, NonFiniteCarryIsNeverWritten) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Unit u = full_unit();
        u.carry = bad;
        const std::string text = record::to_text(u);
        EXPECT_NE(text.find(R"("carry":0.0,)"), std::string::npos) << text;
        const auto back = record::from_text<Unit>(text);
        ASSERT_TRUE(back) << record::message(back.error());
        EXPECT_EQ(back->carry, 0.0f);
    }
}

// The full text with one key's value replaced, or the key removed for an
// empty value (keys sorted: the reader takes any order).
std::string with(std::string_view key, std::string_view value) {
    auto v = record::parse(FULL_TEXT).value();
    record::Value::Object members;
    for (const auto& m : *v.as_object()) {
        if (m.key != key) members.push_back(m);
    }
    if (!value.empty()) members.push_back({std::string(key), record::parse(value).value()});
    // The text ends with the object's closing brace, and tests that add another key rely on this
    // by inserting just before the last character.
    return record::to_text(record::Value(std::move(members)));
}

TEST(UnitJson, MissingKeysTakeTheirDefaults) {
    const Unit full = full_unit();
    const Unit plain;
    struct Case {
        const char* key;
        void (*check)(const Unit&, const Unit&);
    };
    const Case cases[] = {
        {"battle_disabled",
         [](const Unit& u, const Unit& p) { EXPECT_EQ(u.battle_disabled, p.battle_disabled); }},
        {"potions_drunk",
         [](const Unit& u, const Unit& p) { EXPECT_EQ(u.potions_drunk, p.potions_drunk); }},
        {"last_paid", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.last_paid, p.last_paid); }},
        {"died_at", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.died_at, p.died_at); }},
        {"personal", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.personal, p.personal); }},
        {"seen", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.seen, p.seen); }},
        {"spells", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.spells, p.spells); }},
        {"drain", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.drain, p.drain); }},
        {"carry", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.carry, p.carry); }},
        {"sign_off", [](const Unit& u, const Unit& p) { EXPECT_EQ(u.sign_off, p.sign_off); }},
    };
    for (const auto& c : cases) {
        const auto u = record::from_text<Unit>(with(c.key, ""));
        ASSERT_TRUE(u) << c.key << ": " << record::message(u.error());
        c.check(*u, plain);
        // The absent field has been checked by now. Copying the ten optional fields from the full
        // unit leaves the eleven required ones to decide the comparison.
        Unit rest = *u;
        // Everything else is read as written.
        rest.battle_disabled = full.battle_disabled;
        rest.potions_drunk = full.potions_drunk;
        rest.last_paid = full.last_paid;
        rest.died_at = full.died_at;
        rest.personal = full.personal;
        rest.seen = full.seen;
        rest.spells = full.spells;
        rest.drain = full.drain;
        rest.carry = full.carry;
        rest.sign_off = full.sign_off;
        EXPECT_EQ(rest, full) << c.key;
    }
}

TEST(UnitJson, RequiredKeysInOrder) {
    const char* required[] = {"def",       "level", "xp",      "hp",    "slot",      "unpaid",
                              "wage_kind", "items", "potions", "named", "from_event"};
    for (const char* key : required) {
        const auto u = record::from_text<Unit>(with(key, ""));
        ASSERT_FALSE(u) << key;
        EXPECT_EQ(u.error().text, std::string("missing field `") + key + "`");
    }
    // The first absent key in that order is the one reported.
    const auto u = record::from_text<Unit>(R"({"named":1,"hp":1})");
    ASSERT_FALSE(u);
    // Other required keys, such as level and xp, are absent too. The order of the unit's fields
    // decides which one is named, not the order of keys in the text.
    EXPECT_EQ(u.error().text, "missing field `def`");
}

// A boolean or a signed 64-bit integer is accepted, where 0 is false and any other number,
// negative ones too, is true. One past the largest such integer is refused, and so are 1.0,
// strings, null, arrays and objects.
TEST(UnitJson, SignOffFormsAndTheOlderName) {
    struct Case {
        std::string text;
        std::optional<bool> value;  // none: refused
    };
    const std::string saved = "data did not match any variant of untagged enum Saved";
    const Case cases[] = {
        {with("sign_off", "false"), false},
        {with("sign_off", "0"), false},
        {with("sign_off", "1"), true},
        {with("sign_off", "-7"), true},
        {with("sign_off", "9223372036854775807"), true},
        {with("sign_off", "-9223372036854775808"), true},
        {with("sign_off", "9223372036854775808"), std::nullopt},
        {with("sign_off", "\"yes\""), std::nullopt},
        {with("sign_off", "1.0"), std::nullopt},
        {with("sign_off", "null"), std::nullopt},
        {with("sign_off", "[]"), std::nullopt},
        {with("sign_off", "{}"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto u = record::from_text<Unit>(c.text);
        if (c.value) {
            ASSERT_TRUE(u) << c.text << ": " << record::message(u.error());
            EXPECT_EQ(u->sign_off, *c.value) << c.text;
        } else {
            ASSERT_FALSE(u) << c.text;
            EXPECT_EQ(u.error().text, saved) << c.text;
        }
    }
    std::string older = with("sign_off", "");
    older.insert(older.size() - 1, R"(,"sign_off_level":3)");
    EXPECT_TRUE(record::from_text<Unit>(older).value().sign_off);
    older = with("sign_off", "");
    older.insert(older.size() - 1, R"(,"sign_off_level":0)");
    EXPECT_FALSE(record::from_text<Unit>(older).value().sign_off);
    // The older name is the same key: giving both is a repeat.
    std::string both = with("sign_off", "true");
    both.insert(both.size() - 1, R"(,"sign_off_level":true)");
    const auto u = record::from_text<Unit>(both);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error().text, "duplicate field `sign_off`");
    // Never written under the older name.
    EXPECT_EQ(record::to_text(full_unit()).find("sign_off_level"), std::string::npos);
}

TEST(UnitJson, ReaderErrors) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Items may have fewer than six cells but not more, while spells need exactly four. The length
    // reported for a short array is the index of the first required value not found: [] gives 2,
    // because battle_disabled and potions_drunk have defaults and def comes third, and 14 values
    // stop at index 14, from_event.
    const Case cases[] = {
        {with("items", "[1,2,3,4,5,6,7]"), "invalid length 7, expected at most six item cells"},
        {with("spells", "[null,null,null]"), "invalid length 3, expected an array of length 4"},
        {with("def", "-1"), "invalid value: integer `-1`, expected u32"},
        {with("potions_drunk", "256"), "invalid value: integer `256`, expected u8"},
        {with("wage_kind", "\"Hero\""),
         "unknown variant `Hero`, expected one of `Leader`, `Recruit`, `Mercenary`, `Event`"},
        {with("carry", "null"), "invalid type: null, expected f32"},
        {with("xp", "1.5"), "invalid type: floating point `1.5`, expected i32"},
        {R"([true,3,12,4,17,-2,{"row":"Reserve","col":2},true,5000000000,"Mercenary",77,)"
         R"([1],[9],5])",
         "invalid length 14, expected struct Unit with 21 elements"},
        {"[]", "invalid length 2, expected struct Unit with 21 elements"},
        {"7", "invalid type: integer `7`, expected struct Unit"},
    };
    for (const auto& c : cases) {
        const auto u = record::from_text<Unit>(c.text);
        ASSERT_FALSE(u) << c.text;
        EXPECT_EQ(u.error().text, c.error) << c.text;
    }
    // A repeated key.
    std::string twice = with("hp", "3");
    // The helper drops the old member before adding the new one and so makes no repeats; the
    // second hp has to be inserted into the text.
    twice.insert(twice.size() - 1, R"(,"hp":4)");
    EXPECT_EQ(record::from_text<Unit>(twice).error().text, "duplicate field `hp`");
}

// The array form goes by position, so values can only be left off at the end. The 15th,
// from_event, is the last required one, and the six after it have defaults.
TEST(UnitJson, ShortFormsReadTheirDefaults) {
    // The first 15 values are enough for the array form; the rest default.
    const auto u = record::from_text<Unit>(
        R"([false,0,12,1,0,5,{"row":"Front","col":0},false,0,"Leader",null,[3],[],0,false])");
    ASSERT_TRUE(u) << record::message(u.error());
    EXPECT_EQ(u->items, (std::array<std::optional<ItemId>, 6>{ItemId(3)}));
    EXPECT_EQ(u->spells, (std::array<std::optional<SpellSlot>, 4>{}));
    EXPECT_EQ(u->carry, 0.0f);
    // Three cells fill the first three and leave the rest empty.
    const auto three = record::from_text<Unit>(with("items", "[null,8,9]"));
    ASSERT_TRUE(three);
    // Cells go by position: the leading null leaves cell 0 empty, and 8 and 9 land in cells 1 and
    // 2.
    EXPECT_EQ(three->items,
              (std::array<std::optional<ItemId>, 6>{std::nullopt, ItemId(8), ItemId(9)}));
}

}  // namespace
