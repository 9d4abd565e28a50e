/*
 * Checks the pack, a row of cells that may be empty, and the order in which its items are shown.
 * The first tests change a pack through add and set and compare the whole cell list, then write it
 * out and read it back. The rest concern the view: a group picks the items, a sort mode orders
 * them, and names are compared through alphabet keys. The view returns pairs of cell index and
 * item id and leaves the pack's own order alone.
 */
#include "rules/items/pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/items/pack_order.h"

namespace {

using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using rules::content::Content;
using rules::content::ItemId;
using rules::pack::Cell;
using rules::pack::Pack;
using rules::pack_order::alphabet_key;
using rules::pack_order::ItemGroup;
using rules::pack_order::pack_view_order;

// Short names for an empty and a filled cell keep the tables below readable as pictures of a pack.
constexpr Cell E = std::nullopt;
Cell I(std::uint32_t id) {
    return ItemId(id);
}

// Takes the cells as they are, so a pack built here may end in empty cells, which set would trim.
Pack pack(std::vector<Cell> cells) {
    return Pack{std::move(cells)};
}

// A new item goes into the first empty cell, and only a pack without gaps grows. In the last row
// the item lands in cell 0 although cell 1 is free too.
TEST(Pack, Add) {
    struct Case {
        std::vector<Cell> before;
        std::vector<Cell> after;
    };
    const Case cases[] = {
        {{}, {I(9)}},
        {{I(1), E, I(2)}, {I(1), I(9), I(2)}},
        {{I(1), I(2)}, {I(1), I(2), I(9)}},
        {{E, E, I(2)}, {I(9), E, I(2)}},
    };
    for (const auto& c : cases) {
        Pack p = pack(c.before);
        EXPECT_TRUE(p.add(ItemId(9)));
        EXPECT_EQ(p.cells, c.after);
    }
}

// set returns what the cell held before. Writing an item past the end fills the gap with empty
// cells, while clearing past the end changes nothing.
TEST(Pack, SetGrowsAndTrims) {
    struct Case {
        std::vector<Cell> before;
        std::size_t index;
        Cell cell;
        Cell old;
        std::vector<Cell> after;
    };
    // Clearing the last item also removes the empty cells before it: {1, empty, 2} with cell 2
    // cleared becomes {1}. Empty cells in front of an item stay, because the other items must keep
    // their indexes.
    const Case cases[] = {
        {{I(1), I(2), I(3)}, 5, E, E, {I(1), I(2), I(3)}},
        {{I(1), I(2), I(3)}, 5, I(9), E, {I(1), I(2), I(3), E, E, I(9)}},
        {{I(1), E, I(2)}, 2, E, I(2), {I(1)}},
        {{I(1), E, I(2)}, 0, E, I(1), {E, E, I(2)}},
        {{I(1)}, 0, E, I(1), {}},
        {{I(1), E, I(2)}, 1, I(7), E, {I(1), I(7), I(2)}},
        {{I(1), E, I(2)}, 2, I(7), I(2), {I(1), E, I(7)}},
        {{}, 0, E, E, {}},
    };
    for (const auto& c : cases) {
        Pack p = pack(c.before);
        EXPECT_EQ(p.set(c.index, c.cell), c.old);
        EXPECT_EQ(p.cells, c.after);
    }
}

TEST(Pack, IndexingAnEmptyCellIsAFault) {
    const Pack p = pack({I(4), E, I(5)});
    EXPECT_EQ(p[0], ItemId(4));
    EXPECT_EQ(p[2], ItemId(5));
    // Reading an empty cell by index is a panic with its own message, distinct from the one for an
    // index past the end. Callers must check the cell first.
    EXPECT_EQ(rules_test::panic_of([&] { (void)p[1]; }), "an empty pack cell");
    EXPECT_EQ(rules_test::panic_of([&] { (void)p[3]; }),
              "index out of bounds: the len is 3 but the index is 3");
}

// A pack is saved as a plain list with null for an empty cell, so positions survive.
TEST(Pack, SavedForm) {
    EXPECT_EQ(record::to_text(pack({I(4), E, I(70000)})), "[4,null,70000]");
    EXPECT_EQ(record::to_text(Pack{}), "[]");
    // Reading keeps a trailing null, unlike set, so a saved pack comes back cell for cell.
    EXPECT_EQ(record::from_text<Pack>("[4,null,70000,null]").value(), pack({I(4), E, I(70000), E}));
    // Ids must fit 32 unsigned bits: -1 is too low and 4294967296 is one above the largest. Both
    // are refused rather than wrapped.
    EXPECT_FALSE(record::from_text<Pack>("[-1]"));
    EXPECT_FALSE(record::from_text<Pack>("[4294967296]"));
    EXPECT_FALSE(record::from_text<Pack>("{}"));
    EXPECT_EQ(record::to_value(pack({I(1), E})), record::parse("[1,null]").value());
}

// A key holds one pair per letter: the lower-case letter and a flag that is true for Ё, which is
// stored as Е. Equal letters are then told apart by the flag.
TEST(AlphabetKey, YoSortsRightAfterYe) {
    using K = rules::pack_order::Key;
    EXPECT_EQ(alphabet_key("ЁжA"), (K{{U'е', true}, {U'ж', false}, {U'a', false}}));
    // Lowering this single capital gives two characters, so a key can be longer than the name.
    EXPECT_EQ(alphabet_key("\u0130x"), (K{{U'i', false}, {U'\u0307', false}, {U'x', false}}));
    EXPECT_TRUE(alphabet_key("Еж") < alphabet_key("Ель"));
    // The flag decides at the first letter, before Л and Ж are compared. A word in Ё thus follows
    // the words in Е whatever comes next.
    EXPECT_TRUE(alphabet_key("Ель") < alphabet_key("Ёж"));
    EXPECT_TRUE(alphabet_key("ёж") < alphabet_key("жук"));
    // Latin letters have lower code points than Cyrillic ones, which puts Latin names first.
    EXPECT_TRUE(alphabet_key("Z9") < alphabet_key("а"));
    // Case is ignored and the shorter name is a prefix of the longer, so it comes first.
    EXPECT_TRUE(alphabet_key("ab") < alphabet_key("ABC"));
    EXPECT_EQ(alphabet_key("Sword"), alphabet_key("sWORD"));
}

// Group 0 and numbers above 8 hold every type, so an unknown group shows the full pack instead of
// nothing.
TEST(ItemGroup, Holds) {
    using T = ArtefactType;
    const T all[] = {T::BlowWeapon, T::ShotWeapon, T::Staff,  T::Armor,  T::Helm,
                     T::Shield,     T::Ring,       T::Amulet, T::Potion, T::Item};
    struct Case {
        std::uint8_t group;
        std::vector<T> held;
    };
    // The pair of pointers copies the whole array; the 10 must follow its length if a type is
    // added.
    const Case cases[] = {
        {0, {all, all + 10}},   {1, {T::BlowWeapon, T::ShotWeapon, T::Staff}},
        {2, {T::Armor}},        {3, {T::Helm}},
        {4, {T::Shield}},       {5, {T::Ring}},
        {6, {T::Amulet}},       {7, {T::Potion}},
        {8, {T::Item}},         {9, {all, all + 10}},
        {255, {all, all + 10}},
    };
    for (const auto& c : cases) {
        for (T t : all) {
            const bool expected = std::find(c.held.begin(), c.held.end(), t) != c.held.end();
            EXPECT_EQ(ItemGroup{c.group}.holds(t), expected)
                << int(c.group) << " " << static_cast<int>(t);
        }
    }
    EXPECT_EQ(ItemGroup{8}.label(), "Other");
    EXPECT_EQ(ItemGroup{0}.label(), "All");
}

ArtefactDef item(std::uint32_t id, std::string name, std::int32_t cost,
                 ArtefactType type = ArtefactType::Ring) {
    ArtefactDef d;
    d.global_index = id;
    d.name = std::move(name);
    d.cost = cost;
    d.artefact_type = type;
    return d;
}

// Names and prices are chosen to clash: Ель appears twice in different case, two items cost 50 and
// one cost is negative.
Content shop() {
    return Content(
        {},
        {item(1, "Ёж", 50), item(2, "Ель", -5), item(3, "Еж", 50), item(4, "ель", 20),
         item(5, "Axe", 7, ArtefactType::BlowWeapon), item(6, "Tonic", 1, ArtefactType::Potion)},
        {}, {}, true, 6);
}

// Picks the ids out of the pairs, so the tables can leave the cell indexes aside.
std::vector<std::uint32_t> ids(const std::vector<std::pair<std::size_t, ItemId>>& order) {
    std::vector<std::uint32_t> out;
    for (const auto& [cell, id] : order) out.push_back(id.value);
    return out;
}

std::vector<std::size_t> cells_of(const std::vector<std::pair<std::size_t, ItemId>>& order) {
    std::vector<std::size_t> out;
    for (const auto& [cell, id] : order) out.push_back(cell);
    return out;
}

// Empty cells 1 and 5 are skipped. Ties keep the cell order in both directions, so the reversed
// modes are not a simple reversal of the list.
TEST(PackViewOrder, SortModes) {
    const Content c = shop();
    const std::vector<Cell> cells = {I(1), E, I(2), I(3), I(4), E, I(5), I(6)};
    struct Case {
        std::uint8_t group;
        std::uint8_t sort;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 5, 6}},
        {0, 1, {5, 6, 3, 2, 4, 1}},  // Latin first; Еж, Ель (twice, cell order), Ёж
        {0, 7, {5, 6, 3, 2, 4, 1}},  // modes above 4 sort by name
        {0, 2, {1, 2, 4, 3, 6, 5}},  // reversed, equal names still in cell order
        {0, 3, {1, 3, 4, 5, 6, 2}},  // 50, 50, 20, 7, 1, then -5 as 0
        {0, 4, {2, 6, 5, 4, 1, 3}},
        {5, 0, {1, 2, 3, 4}},
        {1, 1, {5}},
        {7, 3, {6}},
        {8, 0, {}},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ids(pack_view_order(cells, c, ItemGroup{t.group}, t.sort)), t.ids)
            << int(t.group) << "/" << int(t.sort);
    }
    // The indexes belong to the original pack, not to the view: the Tonic is second by price but
    // still reports cell 7.
    EXPECT_EQ(cells_of(pack_view_order(cells, c, ItemGroup{0}, 4)),
              (std::vector<std::size_t>{2, 7, 6, 4, 0, 3}));
}

// Negative costs count as 0, so item 2 at -5 is below item 6 at 1 and equal to an item the content
// lacks.
TEST(PackViewOrder, PriceCompare) {
    const Content c = shop();
    using rules::pack_order::price_cmp;
    EXPECT_EQ(price_cmp(c, ItemId(1), ItemId(3)), std::strong_ordering::equal);
    EXPECT_EQ(price_cmp(c, ItemId(2), ItemId(6)), std::strong_ordering::less);
    // Items the content lacks price at 0.
    EXPECT_EQ(price_cmp(c, ItemId(99), ItemId(2)), std::strong_ordering::equal);
    EXPECT_EQ(price_cmp(c, ItemId(4), ItemId(99)), std::strong_ordering::greater);
}

// Menu and button have different texts for one mode. Mode 9 gets the name label, in step with the
// sorting of unknown modes.
TEST(PackViewOrder, Labels) {
    using rules::pack_order::sort_button_label;
    using rules::pack_order::sort_menu_label;
    EXPECT_EQ(sort_menu_label(1), "By name A–Z");
    EXPECT_EQ(sort_button_label(1), "A–Z");
    EXPECT_EQ(sort_menu_label(2), "By name Z–A");
    EXPECT_EQ(sort_button_label(2), "Z–A");
    EXPECT_EQ(sort_menu_label(0), "As found");
    EXPECT_EQ(sort_button_label(3), "Price ↓");
    EXPECT_EQ(sort_menu_label(4), "Price ↑");
    EXPECT_EQ(sort_menu_label(9), "By name A–Z");
}

}  // namespace
