/*
 * Small Content values are built in memory here and passed to the rules::listings functions, whose
 * results are compared with expected lists, so order and duplicates count as well as membership.
 * kind and priced make the units and artefacts, and some tests change further fields before
 * content_of takes them in. Several tests walk a table of cases against one shared Content; the
 * harness record tests compare JSON text, and the squad tests alter finished units before the
 * call. Ids that the Content lacks are deliberate inputs: some functions tolerate them and others
 * panic.
 */
#include "rules/world/listings.h"

#include <gtest/gtest.h>

#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/content/units.h"
#include "rules/world/world.h"

namespace {

using ka::data::ArtefactType;
using ka::data::Nature;
using rules::content::Content;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::listings::PickerEntry;
using rules::listings::SlotGroup;
using rules::world::LocationKind;
using rules_test::content_of;
using search::Range;

// Overrides just the hits of the helper's unit, because unit_list decides by hits whether a kind
// is listed at all.
ka::data::UnitDef kind(std::uint32_t id, std::string name, std::int32_t hits) {
    auto u = rules_test::unit(id, std::move(name));
    u.hits = hits;
    return u;
}

// The name is derived from the id, so id 2 becomes "Item 2"; the JSON expected in the record tests
// depends on that form.
ka::data::ArtefactDef priced(std::uint32_t id, std::int32_t cost,
                             ArtefactType type = ArtefactType::Ring,
                             std::optional<ka::data::MagicSchool> magic = std::nullopt) {
    auto a = rules_test::item(id, "Item " + std::to_string(id));
    a.cost = cost;
    a.artefact_type = type;
    a.magic = magic;
    return a;
}

// Unwraps the ids so that expected lists can be plain numbers. Order and repeats survive, which
// the market tests rely on.
std::vector<std::uint32_t> values(const std::vector<ItemId>& ids) {
    std::vector<std::uint32_t> out;
    for (ItemId id : ids) out.push_back(id.value);
    return out;
}

// Kinds 2 and 3, with hits 0 and -1, are never listed, not even for the query "dead" that matches
// a name exactly. Id 4 stands in the content twice and is listed twice, so the list does not merge
// duplicates.
TEST(UnitList, MatchesNamesAndKeepsTheListOrder) {
    const Content c =
        content_of({kind(4, "Ёжик", 10), kind(2, "Dead", 0), kind(3, "Ghost", -1),
                    kind(5, "Stone Elf", 12), kind(6, "еловый страж", 30), kind(4, "Ёжик", 10)});
    struct Case {
        const char* query;
        std::vector<PickerEntry> entries;
    };
    // Ranges count UTF-8 bytes, with the end excluded: "еж" finds "Ёж", two letters of two bytes,
    // as 0 to 4. Matching ignores case and treats ё as е. All words of a query must occur, in any
    // order, and the hit belongs to the first word typed: "stone elf" marks 0 to 5, "elf stone"
    // marks 6 to 9. A blank query lists the living kinds without a hit.
    const Case cases[] = {
        {"", {{4, {}}, {5, {}}, {6, {}}, {4, {}}}},
        {"  \t ", {{4, {}}, {5, {}}, {6, {}}, {4, {}}}},
        {"еж", {{4, Range{0, 4}}, {4, Range{0, 4}}}},
        {"ЕЛ", {{6, Range{0, 4}}}},
        {"elf", {{5, Range{6, 9}}}},
        {"stone elf", {{5, Range{0, 5}}}},
        {"elf stone", {{5, Range{6, 9}}}},
        {"elf troll", {}},
        {"dead", {}},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(rules::listings::unit_list(c, t.query), t.entries) << t.query;
    }
}

// Groups 0 and 7 both keep whatever can be worn, groups 1 to 6 narrow that down, and no group here
// keeps Potion or Item.
TEST(SlotGroup, KeepsTypes) {
    using T = ArtefactType;
    const T all[] = {T::BlowWeapon, T::ShotWeapon, T::Staff,  T::Armor,  T::Helm,
                     T::Shield,     T::Ring,       T::Amulet, T::Potion, T::Item};
    struct Case {
        std::uint8_t group;
        std::vector<T> kept;
    };
    // Takes the first eight entries of the array above, so Potion and Item must stay at its end; a
    // new wearable type has to go before them and the 8 has to grow.
    const std::vector<T> wearable(all, all + 8);
    const Case cases[] = {
        {0, wearable},    {1, {T::BlowWeapon, T::ShotWeapon, T::Staff}},
        {2, {T::Armor}},  {3, {T::Helm}},
        {4, {T::Shield}}, {5, {T::Ring}},
        {6, {T::Amulet}}, {7, wearable},
    };
    for (const auto& c : cases) {
        for (T t : all) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), t) != c.kept.end();
            // Tests refusals as well as matches, since each group meets all ten types. The group
            // is cast to int because a uint8_t would print as a character.
            EXPECT_EQ(SlotGroup{c.group}.keeps(t), kept) << int(c.group);
        }
    }
    EXPECT_EQ(SlotGroup{4}.label(), "Shields");
    EXPECT_EQ(rules::listings::price_label(0), "Price: any");
    EXPECT_EQ(rules::listings::price_label(1), "Price ↑");
    EXPECT_EQ(rules::listings::price_label(5), "Price ↓");
}

// Sort 0 keeps the listed order, 1 is ascending, and 2 and 3 are both descending. Items 1 and 3
// tie at 50 and stay in that order both ways. Item 2 at -5 and the unknown 9 also keep their order
// both ways, at the cheap end, so a negative cost and a missing item rank as equal.
TEST(SortByPrice, StableInBothDirections) {
    // A, B, C, D cost 50, -5, 50, 20; E is not in the content.
    const Content c = content_of({}, {priced(1, 50), priced(2, -5), priced(3, 50), priced(4, 20)});
    const std::vector<PickerEntry> listed = {{1, {}}, {2, Range{0, 1}}, {3, {}}, {4, {}}, {9, {}}};
    struct Case {
        std::uint8_t sort;
        std::vector<std::uint32_t> ids;
    };
    for (const Case& t : {Case{0, {1, 2, 3, 4, 9}}, Case{1, {2, 9, 4, 1, 3}},
                          Case{2, {1, 3, 4, 2, 9}}, Case{3, {1, 3, 4, 2, 9}}}) {
        // sort_by_price works in place, so each case needs a fresh copy; otherwise the stable
        // order would depend on the case before.
        auto entries = listed;
        rules::listings::sort_by_price(c, entries, t.sort);
        std::vector<std::uint32_t> ids;
        for (const auto& e : entries) ids.push_back(e.id);
        EXPECT_EQ(ids, t.ids) << int(t.sort);
        // The name hits travel with their entries.
        for (const auto& e : entries) EXPECT_EQ(e.name_hit.has_value(), e.id == 2);
    }
}

// An item must suit the kind of place and also lie in the cost band. With 0 to 1000, Town drops
// Death magic and potions, Church keeps amulets and potions without Death magic, and Market drops
// potions and the amulets at 150 while keeping the one at 149. Castle, Palace and Tavern refuse
// just the Item type and the negative cost.
TEST(MarketBand, KindsTypesSchoolsAndBands) {
    using T = ArtefactType;
    constexpr auto DEATH = ka::data::MagicSchool::Death;
    const Content c = content_of(
        {}, {priced(1, 100, T::Ring), priced(2, 100, T::Ring, DEATH), priced(3, 150, T::Amulet),
             priced(4, 149, T::Amulet), priced(5, 50, T::BlowWeapon), priced(6, 20, T::Potion),
             priced(7, 30, T::Item), priced(8, -10, T::Armor), priced(9, 40, T::Potion, DEATH),
             priced(10, 150, T::Amulet, DEATH), priced(11, 0, T::Shield),
             priced(12, 60, T::Staff, ka::data::MagicSchool::Life), priced(13, 70, T::Helm)});
    // Not in id order, and with one id twice: the pool order is kept.
    const std::vector<ItemId> pool = {ItemId(5),  ItemId(1),  ItemId(2),  ItemId(3), ItemId(4),
                                      ItemId(6),  ItemId(7),  ItemId(8),  ItemId(9), ItemId(10),
                                      ItemId(11), ItemId(12), ItemId(13), ItemId(1)};
    constexpr std::int32_t LOW = INT32_MIN;
    constexpr std::int32_t HIGH = INT32_MAX;
    struct Case {
        LocationKind kind;
        std::int32_t lowest, highest;
        std::vector<std::uint32_t> kept;
    };
    // Two filters explain the empty rows: Market from 20 to 30 covers items 6 and 7 by cost, but
    // one is a potion and the other a plain Item. A band whose lowest exceeds its highest, such as
    // 200 to 100, yields nothing and is no error.
    const Case cases[] = {
        {LocationKind::Town, 0, 1000, {5, 1, 3, 4, 11, 12, 13, 1}},
        {LocationKind::Market, 0, 1000, {5, 1, 2, 4, 11, 12, 13, 1}},
        {LocationKind::Church, 0, 1000, {3, 4, 6}},
        {LocationKind::Castle, 0, 1000, {5, 1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 1}},
        {LocationKind::Palace, 0, 1000, {5, 1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 1}},
        {LocationKind::Tavern, LOW, HIGH, {5, 1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 1}},
        // A negative cost passes no band, not even one reaching below 0.
        {LocationKind::Castle, -100, -1, {}},
        {LocationKind::Village, -10, -10, {}},
        // Both ends of the band are included.
        {LocationKind::Castle, 100, 150, {1, 2, 3, 4, 10, 1}},
        {LocationKind::Castle, 101, 149, {4}},
        {LocationKind::Castle, 0, 0, {11}},
        {LocationKind::Town, 150, 150, {3}},
        {LocationKind::Market, 150, 150, {}},
        {LocationKind::Church, 150, 150, {3}},
        {LocationKind::Market, 20, 30, {}},
        {LocationKind::Castle, 200, 100, {}},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(values(rules::listings::market_band(c, pool, t.kind, t.lowest, t.highest)),
                  t.kept)
            << rules::world::to_string(t.kind) << " " << t.lowest << ".." << t.highest;
    }
    EXPECT_TRUE(rules::listings::market_band(c, {}, LocationKind::Town, LOW, HIGH).empty());
    // One unknown id is enough to panic, even beside a known one. Callers must therefore pass a
    // pool that the content fully covers, unlike for affordable, which skips such ids.
    const std::vector<ItemId> unknown = {ItemId(1), ItemId(99)};
    EXPECT_TRUE(rules_test::panic_of([&] {
                    rules::listings::market_band(c, unknown, LocationKind::Town, LOW, HIGH);
                }).has_value());
}

// The result holds absolute costs in the order of the goods, not ids. With budget 30, item 1 at
// -30 gives 30, item 3 at 31 is too dear, the unknown 77 is skipped and item 4 gives 0.
TEST(Affordable, AbsoluteCostsWithinTheBudget) {
    const Content c = content_of(
        {}, {priced(1, -30), priced(2, 30), priced(3, 31), priced(4, 0), priced(5, INT32_MIN)});
    const std::vector<ItemId> goods = {ItemId(1), ItemId(2), ItemId(3), ItemId(77),
                                       ItemId(4), ItemId(5), ItemId(2)};
    EXPECT_EQ(rules::listings::affordable(c, goods, 30),
              (std::vector<std::int32_t>{30, 30, 0, 30}));
    // Even a cost of 0 is above a budget of -1.
    EXPECT_TRUE(rules::listings::affordable(c, goods, -1).empty());
    // Five of the seven goods remain: 77 is unknown, and the absolute value of INT32_MIN is one
    // more than INT32_MAX, so no budget of this type can cover it.
    EXPECT_EQ(rules::listings::affordable(c, goods, INT32_MAX).size(), 5u);
}

// An unknown kind such as 9 answers false for a nature instead of panicking. Kind 8 relies on the
// helper's unit having the Normal nature.
TEST(RecruitNature, KnownKindsOnly) {
    auto undead = kind(7, "Skeleton", 10);
    undead.nature = Nature::Undead;
    const Content c = content_of({undead, kind(8, "Peasant", 5)});
    EXPECT_TRUE(rules::listings::recruit_has_nature(c, UnitId(7), Nature::Undead));
    EXPECT_FALSE(rules::listings::recruit_has_nature(c, UnitId(7), Nature::Normal));
    EXPECT_TRUE(rules::listings::recruit_has_nature(c, UnitId(8), Nature::Normal));
    EXPECT_FALSE(rules::listings::recruit_has_nature(c, UnitId(9), Nature::Normal));
}

// Slots number the filled cells, not the positions: item 42 lies in cell 2 but gets slot 1,
// because the empty cell before it is skipped. An id that the content lacks still gets its record.
TEST(HarnessRecords, PackAndGoods) {
    const Content c = content_of({}, {priced(1, 10), priced(2, 20)});
    const std::vector<std::optional<ItemId>> cells = {ItemId(1), std::nullopt, ItemId(42),
                                                      ItemId(2)};
    EXPECT_EQ(record::to_text(rules::listings::pack_records(c, cells)),
              R"([{"id":1,"name":"Item 1","slot":0},{"id":42,"name":"","slot":1},)"
              R"({"id":2,"name":"Item 2","slot":2}])");
    const std::vector<ItemId> offered = {ItemId(2), ItemId(42)};
    // The price comes from the caller's function and is written unchanged, negative or not; item 2
    // shows -2 although its own cost is 20.
    const auto goods = rules::listings::goods_records(
        c, offered, [](ItemId id) { return -static_cast<std::int32_t>(id.value); });
    EXPECT_EQ(record::to_text(goods), R"([{"id":2,"name":"Item 2","price":-2,"slot":0},)"
                                      R"({"id":42,"name":"","price":-42,"slot":1}])");
    EXPECT_TRUE(rules::listings::pack_records(c, {}).empty());
}

// Just a stock of exactly 0 removes a recruit; no stock value and -1 both leave it listed. The
// price is the kind's cost raised to at least 0, so -3 becomes 0. Unlike in the pack records, the
// slot is the recruit's own and not a running number.
TEST(HarnessRecords, RecruitsWithStockLeft) {
    auto cheap = kind(7, "Ополченец", 5);
    cheap.cost = 40;
    auto owed = kind(8, "Debtor", 5);
    owed.cost = -3;
    auto free = kind(9, "Volunteer", 5);
    const Content c = content_of({cheap, owed, free});
    auto recruit = [](std::uint32_t unit, std::optional<std::int32_t> stock, std::uint8_t slot) {
        rules::world::Recruit r;
        r.unit = UnitId(unit);
        r.stock = stock;
        r.max = 5;
        r.slot = slot;
        return r;
    };
    const std::vector<rules::world::Recruit> recruits = {recruit(7, 3, 2), recruit(9, 0, 0),
                                                         recruit(8, std::nullopt, 5),
                                                         recruit(9, -1, 1), recruit(7, 1, 3)};
    EXPECT_EQ(record::to_text(rules::listings::recruit_records(c, recruits)),
              R"([{"name":"Ополченец","price":40,"slot":2,"type":7},)"
              R"({"name":"Debtor","price":0,"slot":5,"type":8},)"
              R"({"name":"Volunteer","price":0,"slot":1,"type":9},)"
              R"({"name":"Ополченец","price":40,"slot":3,"type":7}])");
    EXPECT_TRUE(rules::listings::recruit_records(c, {}).empty());
    // A recruit whose kind the content lacks is a caller's fault, even with
    // no stock left it is not looked at.
    const std::vector<rules::world::Recruit> unknown = {recruit(42, 1, 0)};
    EXPECT_TRUE(
        rules_test::panic_of([&] { rules::listings::recruit_records(c, unknown); }).has_value());
    const std::vector<rules::world::Recruit> sold_out = {recruit(42, 0, 0)};
    EXPECT_TRUE(rules::listings::recruit_records(c, sold_out).empty());
}

// Hurt is the current maximum minus hp, held between 0 and INT32_MAX. With the ring, 20 hp of 30
// gives 10; without it, -5 hp of 20 gives 25 and 25 hp gives 0. INT32_MIN would give a difference
// too large for 32 bits, so it stops at the top.
TEST(SquadTroops, HurtBelowTheCurrentMaximum) {
    auto ring = priced(1, 10);
    ring.flat_changes = {{ka::data::Stat::Hits, 10}};
    const Content c = content_of({kind(3, "Pikeman", 20)}, {ring});
    using rules::formation::Row;
    struct Case {
        std::int32_t hp;
        bool ringed;  // wears the ring: maximum 30 instead of 20
        std::int32_t hurt;
    };
    const Case cases[] = {
        {20, false, 0}, {7, false, 13},
        {0, false, 20}, {-5, false, 25},
        {25, false, 0}, {20, true, 10},
        {0, true, 30},  {31, true, 0},
        {30, true, 0},  {INT32_MIN, false, INT32_MAX},
    };
    for (const auto& t : cases) {
        auto u = rules::units::Unit::make(c, UnitId(3), Row::Back, 2);
        // Set after make, so hp can lie outside the normal range and the ring raises the maximum
        // without healing the unit.
        u.hp = t.hp;
        if (t.ringed) u.items[0] = ItemId(1);
        const auto troops = rules::listings::squad_troops(c, std::span(&u, 1));
        ASSERT_EQ(troops.size(), 1u);
        EXPECT_EQ(troops[0].hurt, t.hurt) << t.hp << " " << t.ringed;
    }
}

// The veteran gets values in many fields that a Troop must not reflect. Comparing whole Troop
// values makes a wrongly carried field show up along with a wrong level or slot.
TEST(SquadTroops, CarriesKindLevelAndSlotOnly) {
    const Content c = content_of({kind(3, "Pikeman", 20), kind(4, "Archer", 12)}, {priced(1, 10)});
    using rules::formation::Row;
    auto veteran = rules::units::Unit::make(c, UnitId(3), Row::Front, 1);
    veteran.level = 4;
    veteran.xp = 250;
    veteran.hp = 0;
    veteran.died_at = 900;
    veteran.battle_disabled = true;
    veteran.unpaid = true;
    veteran.last_paid = 1440;
    veteran.wage_kind = rules::content::WageKind::Mercenary;
    veteran.items[2] = ItemId(1);
    veteran.named = 3;
    veteran.personal = 2;
    veteran.drain = 15;
    veteran.carry = 0.5f;
    veteran.spells[1] = rules::units::SpellSlot{};
    auto archer = rules::units::Unit::make(c, UnitId(4), Row::Back, 0);
    const std::vector<rules::units::Unit> squad = {veteran, archer};

    const auto troops = rules::listings::squad_troops(c, squad);
    ASSERT_EQ(troops.size(), 2u);
    rules::world::Troop first;
    first.unit = UnitId(3);
    first.level = 4;
    first.slot = {Row::Front, 1};
    // At 0 hp the whole maximum is missing. Asking the unit for it keeps the test independent of
    // how level and items enter that maximum.
    first.hurt = veteran.max_hp(c);
    EXPECT_EQ(troops[0], first);
    rules::world::Troop second;
    second.unit = UnitId(4);
    // Level and hurt stay at the Troop defaults, which must therefore match a freshly made unit at
    // full health.
    second.slot = {Row::Back, 0};
    EXPECT_EQ(troops[1], second);
    EXPECT_TRUE(rules::listings::squad_troops(c, {}).empty());
}

}  // namespace
