/*
 * Pins down how a grid shape, given by a three-row flag and a column count, decides which slots
 * exist, where units are placed and how slots are displayed and saved. A few constant shapes are
 * shared, and one helper lists a shape's slots by asking contains, so the checks on capacity, full
 * grids and display build on that membership rule. Small cases have literal expected values, and
 * loops then cover whole shapes.
 */
#include "rules/content/formation.h"

#include "record/record.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules::formation {
namespace {

// Six columns in three rows narrow towards the rear: the front has columns 0 to 5, the back 1 to 4
// and the reserve 2 and 3, so the capacity is 6 + 4 + 2 = 12 and not 18.
constexpr Formation NARROW{true, 6};
constexpr Formation THREE4{true, 4};
constexpr Formation TWO6{false, 6};
constexpr Formation THREE5{true, 5};
constexpr Formation NONE{true, 0};

std::vector<Slot> every_slot(const Formation& f) {
    std::vector<Slot> all;
    for (const Row r : {Row::Front, Row::Back, Row::Reserve}) {
        // The counter is wider than the 8-bit column because a std::uint8_t would wrap from 255 to
        // 0 and the loop would never end.
        for (std::uint32_t c = 0; c < 256; ++c) {
            if (f.contains(r, c)) all.push_back({r, static_cast<std::uint8_t>(c)});
        }
    }
    return all;
}

TEST(Formation, ShapeAndCapacity) {
    struct Case {
        Formation f;
        std::uint32_t capacity;
        std::vector<Slot> outside;
    };
    const Case cases[] = {
        {NARROW,
         12,
         {{Row::Back, 0}, {Row::Back, 5}, {Row::Reserve, 1}, {Row::Reserve, 4}, {Row::Front, 6}}},
        {THREE4, 12, {{Row::Front, 4}, {Row::Reserve, 4}}},
        {TWO6, 12, {{Row::Reserve, 0}, {Row::Reserve, 3}, {Row::Back, 6}}},
        {THREE5, 15, {{Row::Reserve, 5}}},
        {NONE, 0, {{Row::Front, 0}, {Row::Reserve, 0}}},
        {Formation{false, 0}, 0, {{Row::Front, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.three_rows << "/" << int(c.f.cols));
        EXPECT_EQ(c.f.capacity(), c.capacity);
        EXPECT_EQ(every_slot(c.f).size(), c.capacity);
        for (const Slot s : c.outside) EXPECT_FALSE(c.f.contains(s)) << s;
    }
    EXPECT_EQ(every_slot(NARROW), (std::vector<Slot>{{Row::Front, 0},
                                                     {Row::Front, 1},
                                                     {Row::Front, 2},
                                                     {Row::Front, 3},
                                                     {Row::Front, 4},
                                                     {Row::Front, 5},
                                                     {Row::Back, 1},
                                                     {Row::Back, 2},
                                                     {Row::Back, 3},
                                                     {Row::Back, 4},
                                                     {Row::Reserve, 2},
                                                     {Row::Reserve, 3}}));
}

// The order starts at column cols / 2 and steps outwards, left before right. Width 6 gives 3, then
// 2 and 4, then 1 and 5, and last 0, which has no partner on the right.
TEST(Formation, ColumnOrder) {
    // Width 0 still yields column 0, so the list alone does not prove that a column exists;
    // contains has to decide that.
    const std::pair<std::uint8_t, std::vector<std::uint8_t>> cases[] = {
        {6, {3, 2, 4, 1, 5, 0}},
        {5, {2, 1, 3, 0, 4}},
        {4, {2, 1, 3, 0}},
        {3, {1, 0, 2}},
        {2, {1, 0}},
        {1, {0}},
        {0, {0}},
    };
    for (const auto& [cols, order] : cases) {
        EXPECT_EQ(Formation(false, cols).col_order(), order) << int(cols);
    }
    // Every column once, for every width.
    for (std::uint32_t n = 1; n < 256; ++n) {
        auto order = Formation(false, static_cast<std::uint8_t>(n)).col_order();
        ASSERT_EQ(order.size(), n);
        std::sort(order.begin(), order.end());
        for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(order[i], i) << n;
    }
}

// Both searches begin in the rearmost row of the shape, but new_unit_slot takes the middle column
// and after_battle_slot the lowest one that exists. The reserve of NARROW starts at column 2, so
// the answers are 3 and 2; TWO6 has no reserve and gives 3 and 0 in its back row.
TEST(Formation, FirstPlacementOnAnEmptyGrid) {
    struct Case {
        Formation f;
        Slot new_unit;
        Slot after_battle;
    };
    const Case cases[] = {
        {NARROW, {Row::Reserve, 3}, {Row::Reserve, 2}},
        {THREE4, {Row::Reserve, 2}, {Row::Reserve, 0}},
        {TWO6, {Row::Back, 3}, {Row::Back, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f.new_unit_slot({}), c.new_unit);
        EXPECT_EQ(c.f.after_battle_slot({}), c.after_battle);
    }
}

// A row is used up before the next is tried. Within it the width-6 order 3, 2, 4, 1, 5, 0 applies,
// skipping columns the row lacks, so the back row gives 3, 2, 4, 1.
TEST(Formation, FillOrderRunsReserveBackFront) {
    // Hiring twelve units in the narrowing shape fills every slot once, in
    // this order.
    const std::vector<Slot> want = {
        {Row::Reserve, 3}, {Row::Reserve, 2}, {Row::Back, 3},  {Row::Back, 2},
        {Row::Back, 4},    {Row::Back, 1},    {Row::Front, 3}, {Row::Front, 2},
        {Row::Front, 4},   {Row::Front, 1},   {Row::Front, 5}, {Row::Front, 0},
    };
    // Each answer is fed back as taken. A search that ignored this list would keep the loop
    // running forever.
    std::vector<Slot> taken;
    while (const auto s = NARROW.new_unit_slot(taken)) taken.push_back(*s);
    EXPECT_EQ(taken, want);
}

TEST(Formation, NoFreeSlot) {
    for (const Formation f : {NARROW, THREE4, TWO6, THREE5, NONE}) {
        const std::vector<Slot> full = every_slot(f);
        EXPECT_EQ(f.new_unit_slot(full), std::nullopt);
        EXPECT_EQ(f.after_battle_slot(full), std::nullopt);
        for (const Row r : {Row::Front, Row::Back, Row::Reserve}) {
            EXPECT_EQ(f.free_in_row(full, r), std::nullopt);
            EXPECT_EQ(f.free_slot(full, r), std::nullopt);
        }
        // None of the shapes contains these two slots, so reseat would have to move them, but the
        // entries before them fill the grid. With nowhere to go they must keep their old values.
        std::vector<Slot> records = {{Row::Front, 200}, {Row::Reserve, 9}};
        std::vector<Slot> all = full;
        all.insert(all.end(), records.begin(), records.end());
        f.reseat(all, [](Slot& s) -> Slot& { return s; });
        EXPECT_EQ(std::vector<Slot>(all.end() - 2, all.end()), records);
    }
}

TEST(Formation, TakenListMayHoldStrangers) {
    // Repeats and slots outside the shape change nothing.
    const std::vector<Slot> taken = {
        {Row::Reserve, 3}, {Row::Reserve, 3}, {Row::Reserve, 4}, {Row::Back, 0}};
    EXPECT_EQ(NARROW.new_unit_slot(taken), (Slot{Row::Reserve, 2}));
}

// free_in_row answers for the given row alone, while free_slot treats it as a preference and goes
// on to other rows when it has no room.
TEST(Formation, FreeInRowAndPreferredRow) {
    const std::vector<Slot> back_full = {
        {Row::Back, 1}, {Row::Back, 2}, {Row::Back, 3}, {Row::Back, 4}};
    struct Case {
        Formation f;
        std::vector<Slot> taken;
        Row row;
        std::optional<Slot> in_row;
        std::optional<Slot> preferred;
    };
    const Case cases[] = {
        {NARROW, {}, Row::Back, Slot{Row::Back, 3}, Slot{Row::Back, 3}},
        // A full back row falls to the front row before the reserve.
        {NARROW, back_full, Row::Back, std::nullopt, Slot{Row::Front, 3}},
        {NARROW, {}, Row::Reserve, Slot{Row::Reserve, 3}, Slot{Row::Reserve, 3}},
        // Two rows: the reserve is passed over.
        {TWO6, {}, Row::Reserve, std::nullopt, Slot{Row::Front, 3}},
        {TWO6,
         {{Row::Front, 3}, {Row::Front, 2}},
         Row::Front,
         Slot{Row::Front, 4},
         Slot{Row::Front, 4}},
        {NONE, {}, Row::Front, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(debug(c.row));
        EXPECT_EQ(c.f.free_in_row(c.taken, c.row), c.in_row);
        EXPECT_EQ(c.f.free_slot(c.taken, c.row), c.preferred);
    }
}

// Slots inside the shape count as taken from the start, even when their unit comes later in the
// list: unit 1 avoids column 3, held by units 2 and 3, and gets 2. Slots just handed out count
// too, so unit 4 passes over 3 and 2 and gets 4.
TEST(Formation, ReseatMovesOnlySlotsOutsideTheShape) {
    struct Unit {
        int id;
        Slot slot;
    };
    std::vector<Unit> units = {
        {1, {Row::Front, 7}},  // outside: first free front column, middle out
        {2, {Row::Front, 3}},  // shares a slot with 3: both stay
        {3, {Row::Front, 3}}, {4, {Row::Reserve, 0}},  // outside in two rows: front row first
        {5, {Row::Back, 2}},  {6, {Row::Back, 9}},     // outside: back row, the middle is free
    };
    TWO6.reseat(units, &Unit::slot);
    const std::vector<Slot> want = {{Row::Front, 2}, {Row::Front, 3}, {Row::Front, 3},
                                    {Row::Front, 4}, {Row::Back, 2},  {Row::Back, 3}};
    std::vector<Slot> got;
    for (const Unit& u : units) got.push_back(u.slot);
    EXPECT_EQ(got, want);
}

// THREE4 shifts the front and back rows one column right, so {Front, 0} is shown at (0, 1), and
// its four reserve slots take the corners of the 2 by 6 grid. NARROW puts its two reserve slots at
// (1, 0) and (1, 5), the cells its shorter back row leaves open. THREE5 shows the reserve as a
// third row.
TEST(Formation, Display) {
    struct Case {
        Formation f;
        Slot slot;
        std::pair<std::uint32_t, std::uint32_t> at;
    };
    const Case cases[] = {
        {THREE4, {Row::Front, 0}, {0, 1}},   {THREE4, {Row::Back, 3}, {1, 4}},
        {THREE4, {Row::Reserve, 0}, {0, 5}}, {THREE4, {Row::Reserve, 1}, {1, 0}},
        {THREE4, {Row::Reserve, 2}, {1, 5}}, {THREE4, {Row::Reserve, 3}, {0, 0}},
        {NARROW, {Row::Reserve, 2}, {1, 0}}, {NARROW, {Row::Reserve, 3}, {1, 5}},
        {NARROW, {Row::Back, 1}, {1, 1}},    {THREE5, {Row::Reserve, 4}, {2, 4}},
        {TWO6, {Row::Reserve, 2}, {0, 2}},   {TWO6, {Row::Back, 5}, {1, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f.display(c.slot.row, c.slot.col), c.at) << c.slot;
        // display also answers for slots outside the shape: TWO6 gives (0, 2) for {Reserve, 2}
        // although it has no reserve. The way back can only be expected for slots the shape
        // contains.
        if (c.f.contains(c.slot)) {
            EXPECT_EQ(c.f.at_display(c.at.first, c.at.second), c.slot);
        }
    }
    // Both three-row shapes fill a 2 by 6 grid without overlap.
    for (const Formation f : {THREE4, NARROW}) {
        for (const Slot s : every_slot(f)) {
            const auto [r, c] = f.display(s.row, s.col);
            EXPECT_LT(r, 2u);
            EXPECT_LT(c, 6u);
            // Twelve slots that stay within twelve cells and each map back to themselves cannot
            // share a cell.
            EXPECT_EQ(f.at_display(r, c), s);
        }
    }
    EXPECT_EQ(TWO6.at_display(2, 0), std::nullopt);
    EXPECT_EQ(NARROW.at_display(0, 6), std::nullopt);
    EXPECT_EQ(NONE.at_display(0, 0), std::nullopt);
}

// A saved column is limited by its 8-bit type and not by any formation: 255 passes, while 256 and
// -1 are refused.
TEST(Formation, SlotJson) {
    const Slot s{Row::Reserve, 255};
    EXPECT_EQ(record::to_text(s), R"({"row":"Reserve","col":255})");
    EXPECT_EQ(record::to_value(s), *record::parse(record::to_text(s)));
    EXPECT_EQ(record::to_text(Row::Back), R"("Back")");

    const std::pair<const char*, Slot> good[] = {
        {R"({"row":"Back","col":2})", {Row::Back, 2}},
        {R"({"col":4,"row":"Front","extra":[1]})", {Row::Front, 4}},
        {R"(["Reserve",0])", {Row::Reserve, 0}},
    };
    for (const auto& [text, want] : good) {
        const auto got = record::from_text<Slot>(text);
        ASSERT_TRUE(got) << text << ": " << record::message(got.error());
        EXPECT_EQ(*got, want);
        EXPECT_EQ(record::from_value<Slot>(record::to_value(want)), want);
    }
    const char* bad[] = {
        R"({"row":"Back"})",
        R"({"col":1})",
        R"({"row":"Back","col":1,"col":2})",
        R"({"row":"Middle","col":1})",
        R"({"row":"Back","col":256})",
        R"({"row":"Back","col":-1})",
        R"(["Back"])",
        R"(["Back",1,2])",
        R"("Back")",
    };
    for (const char* text : bad) EXPECT_FALSE(record::from_text<Slot>(text)) << text;
}

TEST(Formation, DebugForms) {
    EXPECT_EQ(debug(Slot{Row::Back, 3}), "Slot { row: Back, col: 3 }");
    EXPECT_EQ(debug(Row::Reserve), "Reserve");
}

}  // namespace
}  // namespace rules::formation
