/*
 * Checks the records the editor creates from scratch: a blank scenario, a building and an army.
 * The field tests fill a default-constructed record by hand and compare whole records, so a field
 * that a factory sets and the test does not list fails too. A scenario's header feeds the other
 * two factories, which take their relations from its attitude table.
 */
#include "editor/defaults.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/fields.h"

namespace {

using editor::defaults::new_army;
using editor::defaults::new_building;
using editor::defaults::new_scenario;

TEST(NewScenario, WholeMap) {
    const ka::kam::Scenario s = new_scenario({7, 9, 6});

    ka::kam::Scenario want;
    want.terrain.assign(63, 6);
    want.title = "New scenario";
    ka::kam::Header& h = want.header;
    h.width = 7;
    h.height = 9;
    h.clock_start = 622080540;
    h.attitudes = {{{3, 2, 1, -2}, {2, 3, 1, -2}, {1, 1, 3, 1}, {-2, -2, 1, 3}}};
    for (auto& c : h.classes) {
        c.gold = 500;
        c.start_x = 3;
        c.start_y = 4;
    }
    h.classes[1].mana = 50;
    EXPECT_EQ(s, want);
}

// Surface codes are capped at 15, so 20 and 255 both give 15. The start is half the size rounded
// down and capped at 65535: a width of 200000 would give 100000. The height of 0 beside that width
// leaves the terrain empty.
TEST(NewScenario, SizesAndSurfaces) {
    const struct {
        std::uint32_t w, h;
        std::uint8_t surface, code;
        std::uint16_t sx, sy;
    } cases[] = {
        {1, 1, 0, 0, 0, 0},
        {7, 9, 15, 15, 3, 4},
        {4, 2, 20, 15, 2, 1},
        {200000, 0, 255, 15, 65535, 0},
    };
    for (const auto& c : cases) {
        const ka::kam::Scenario s = new_scenario({c.w, c.h, c.surface});
        ASSERT_EQ(s.terrain.size(), std::size_t{c.w} * c.h);
        EXPECT_TRUE(std::all_of(s.terrain.begin(), s.terrain.end(),
                                [&](std::uint8_t t) { return t == c.code; }));
        for (const auto& k : s.header.classes) {
            EXPECT_EQ(k.start_x, c.sx) << c.w;
            EXPECT_EQ(k.start_y, c.sy) << c.h;
        }
    }
}

TEST(NewScenario, WritesAndReadsBack) {
    const ka::kam::Scenario s = new_scenario({5, 4, 9});
    auto payload = s.to_payload();
    ASSERT_TRUE(payload) << payload.error().message();
    auto back = ka::kam::Scenario::parse_payload(*payload);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, s);
}

TEST(NewBuilding, KindsAndFields) {
    const ka::kam::Header header = new_scenario({10, 10, 0}).header;
    const struct {
        std::uint8_t kind, barracks, ai_only;
    } cases[] = {{1, 1, 1}, {4, 1, 0}, {12, 0, 1}, {0, 0, 0}, {2, 0, 0}};
    for (const auto& c : cases) {
        // The width of 0 comes out as 1. The picture type 3 is also the expected faction, whose
        // relations are row 3 - 1 = 2 of the table, {1, 1, 3, 1}.
        const ka::kam::Building b = new_building(header, 9, 8, c.kind, 3, 2, 0, 4);
        ka::kam::Building want;
        want.x = 9;
        want.y = 8;
        want.kind = c.kind;
        want.picture_type = 3;
        want.variant = 2;
        want.size_x = 1;
        want.size_y = 4;
        want.has_barracks = c.barracks;
        want.ai_only = c.ai_only;
        want.faction = 3;
        want.rel = {1, 1, 3, 1};
        EXPECT_EQ(b, want) << int(c.kind);
        EXPECT_EQ(b.owner, 255);
    }
}

TEST(NewArmy, Fields) {
    ka::kam::Header header;
    header.attitudes[3] = {-1, -2, 0, 2};
    // A decoy beside the right row: faction 4 reads attitudes[4 - 1], and an index one too low
    // would show up as sevens.
    header.attitudes[2] = {7, 7, 7, 7};
    const ka::kam::Army a = new_army(header, 6, 12, 30);
    ka::kam::Army want;
    want.x = 12;
    want.y = 30;
    editor::fields::id(want) = 6;
    want.model = 4;
    want.faction = 4;
    want.rel = {-1, -2, 0, 2};
    want.patrols = 1;
    want.exp = 100;
    want.garrison = 50;
    EXPECT_EQ(a, want);
}

}  // namespace
