/*
 * Checks the lists offered to a player: units found by name, items filtered by type and sorted by
 * price, goods within a budget, and the records written for packs and goods. Each test builds a
 * small content set and passes in ids, some of them unknown to it. An unknown id is left out,
 * priced at 0 or given an empty name, depending on the list.
 */
#include "rules/listings.h"

#include <gtest/gtest.h>

#include <vector>

#include "helpers.h"
#include "record/record.h"

namespace {

using ka::data::ArtefactType;
using ka::data::Nature;
using rules::content::Content;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::listings::PickerEntry;
using rules::listings::SlotGroup;
using rules_test::content_of;
using search::Range;

// The hit points are a parameter because the unit list leaves out kinds that have none.
ka::data::UnitDef kind(std::uint32_t id, std::string name, std::int32_t hits) {
    auto u = rules_test::unit(id, std::move(name));
    u.hits = hits;
    return u;
}

ka::data::ArtefactDef priced(std::uint32_t id, std::int32_t cost,
                             ArtefactType type = ArtefactType::Ring) {
    auto a = rules_test::item(id, "Item " + std::to_string(id));
    a.cost = cost;
    a.artefact_type = type;
    return a;
}

// Kinds with 0 or fewer hits never appear, even when the query names them. The kind given twice is
// listed twice, in its original place.
TEST(UnitList, MatchesNamesAndKeepsTheListOrder) {
    const Content c =
        content_of({kind(4, "Ёжик", 10), kind(2, "Dead", 0), kind(3, "Ghost", -1),
                    kind(5, "Stone Elf", 12), kind(6, "еловый страж", 30), kind(4, "Ёжик", 10)});
    struct Case {
        const char* query;
        std::vector<PickerEntry> entries;
    };
    // Ranges count bytes, so two Cyrillic letters give 0 to 4. Case is ignored and Е finds Ё.
    // Every word of the query must match, in any order, but only the hit of its first word is
    // reported: "elf stone" marks 6 to 9. A blank query lists everything without a hit.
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

// Group 0 and the unknown 7 keep what can be worn.
TEST(SlotGroup, KeepsTypes) {
    using T = ArtefactType;
    const T all[] = {T::BlowWeapon, T::ShotWeapon, T::Staff,  T::Armor,  T::Helm,
                     T::Shield,     T::Ring,       T::Amulet, T::Potion, T::Item};
    struct Case {
        std::uint8_t group;
        std::vector<T> kept;
    };
    // The last two entries, Potion and Item, are cut off by the 8, so they must stay at the end of
    // the array.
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
            EXPECT_EQ(SlotGroup{c.group}.keeps(t), kept) << int(c.group);
        }
    }
    EXPECT_EQ(SlotGroup{4}.label(), "Shields");
    EXPECT_EQ(rules::listings::price_label(0), "Price: any");
    EXPECT_EQ(rules::listings::price_label(1), "Price ↑");
    EXPECT_EQ(rules::listings::price_label(5), "Price ↓");
}

// Mode 0 keeps the given order, 1 sorts upwards, and 2 and the unknown 3 sort downwards.
TEST(SortByPrice, StableInBothDirections) {
    // A, B, C, D cost 50, -5, 50, 20; E is not in the content.
    const Content c = content_of({}, {priced(1, 50), priced(2, -5), priced(3, 50), priced(4, 20)});
    // Item 2 at -5 and the unknown 9 both price at 0, so they keep their order in both directions.
    // Taken as -5, item 2 would come after 9 on the way down.
    const std::vector<PickerEntry> listed = {{1, {}}, {2, Range{0, 1}}, {3, {}}, {4, {}}, {9, {}}};
    struct Case {
        std::uint8_t sort;
        std::vector<std::uint32_t> ids;
    };
    for (const Case& t : {Case{0, {1, 2, 3, 4, 9}}, Case{1, {2, 9, 4, 1, 3}},
                          Case{2, {1, 3, 4, 2, 9}}, Case{3, {1, 3, 4, 2, 9}}}) {
        // Sorting works in place, so each case needs a fresh copy.
        auto entries = listed;
        rules::listings::sort_by_price(c, entries, t.sort);
        std::vector<std::uint32_t> ids;
        for (const auto& e : entries) ids.push_back(e.id);
        EXPECT_EQ(ids, t.ids) << int(t.sort);
        // The name hits travel with their entries.
        for (const auto& e : entries) EXPECT_EQ(e.name_hit.has_value(), e.id == 2);
    }
}

// Here a negative cost counts by its size, not as 0 as in the price sort: -30 fits a budget of 30.
// The costs come back in the order of the goods, repeats included, and the unknown 77 is dropped.
TEST(Affordable, AbsoluteCostsWithinTheBudget) {
    const Content c = content_of(
        {}, {priced(1, -30), priced(2, 30), priced(3, 31), priced(4, 0), priced(5, INT32_MIN)});
    const std::vector<ItemId> goods = {ItemId(1), ItemId(2), ItemId(3), ItemId(77),
                                       ItemId(4), ItemId(5), ItemId(2)};
    EXPECT_EQ(rules::listings::affordable(c, goods, 30),
              (std::vector<std::int32_t>{30, 30, 0, 30}));
    // A negative budget affords nothing, not even the item that costs 0.
    EXPECT_TRUE(rules::listings::affordable(c, goods, -1).empty());
    // The size of INT32_MIN is one more than INT32_MAX, so item 5 stays out even here and five
    // goods remain.
    EXPECT_EQ(rules::listings::affordable(c, goods, INT32_MAX).size(), 5u);
}

TEST(RecruitNature, KnownKindsOnly) {
    auto undead = kind(7, "Skeleton", 10);
    undead.nature = Nature::Undead;
    const Content c = content_of({undead, kind(8, "Peasant", 5)});
    EXPECT_TRUE(rules::listings::recruit_has_nature(c, UnitId(7), Nature::Undead));
    EXPECT_FALSE(rules::listings::recruit_has_nature(c, UnitId(7), Nature::Normal));
    EXPECT_TRUE(rules::listings::recruit_has_nature(c, UnitId(8), Nature::Normal));
    // An unknown kind has no nature, so even Normal is false.
    EXPECT_FALSE(rules::listings::recruit_has_nature(c, UnitId(9), Nature::Normal));
}

// The slot numbers the filled cells and not the pack index: item 42 lies in cell 2 but gets slot
// 1. An unknown item keeps its record with an empty name.
TEST(HarnessRecords, PackAndGoods) {
    const Content c = content_of({}, {priced(1, 10), priced(2, 20)});
    const std::vector<std::optional<ItemId>> cells = {ItemId(1), std::nullopt, ItemId(42),
                                                      ItemId(2)};
    EXPECT_EQ(record::to_text(rules::listings::pack_records(c, cells)),
              R"([{"id":1,"name":"Item 1","slot":0},{"id":42,"name":"","slot":1},)"
              R"({"id":2,"name":"Item 2","slot":2}])");
    const std::vector<ItemId> offered = {ItemId(2), ItemId(42)};
    // The price comes from the callback, not from the content: item 2 costs 20 there but is listed
    // at -2.
    const auto goods = rules::listings::goods_records(
        c, offered, [](ItemId id) { return -static_cast<std::int32_t>(id.value); });
    EXPECT_EQ(record::to_text(goods), R"([{"id":2,"name":"Item 2","price":-2,"slot":0},)"
                                      R"({"id":42,"name":"","price":-42,"slot":1}])");
    EXPECT_TRUE(rules::listings::pack_records(c, {}).empty());
}

}  // namespace
