// Map switching, what stands on a cell, short names, the compiled buildings
// and the terrain and forest titles.
#include "ui/studio/map_tab/switch.h"

#include <gtest/gtest.h>

#include "pack/map/map.h"
#include "runtime/i18n.h"
#include "studio/select.h"

namespace {
namespace switch_test {

using namespace ui::studio::map_tab;
namespace m = studio::map;

// The hero on (5, 5); points on (2, 2) and twice on (3, 3); objects on
// (2, 2), (3, 3) and (7, 7).
pack::map::MapFile map_file() {
    pack::map::MapFile f;
    f.hero.cell = {5, 5};
    // Selections name points and objects by their index in these lists: (2, 2) is point 0, and (3,
    // 3) is both point 1 and point 2. The objects below are 0, 1 and 2 in the order written.
    for (const auto& [x, y] : {std::pair{2u, 2u}, {3u, 3u}, {3u, 3u}}) {
        f.point.emplace_back();
        f.point.back().value.cell = {x, y};
    }
    for (const auto& [x, y] : {std::pair{2u, 2u}, {3u, 3u}, {7u, 7u}}) {
        f.object.emplace_back();
        f.object.back().value.cell = {x, y};
    }
    return f;
}

// An army "raiders" on the hero's cell and on (3, 3); buildings "fort"
// (3 × 2 at (10, 10)), "zero" numbered 0 and "past" beyond the list.
studio::build::Compiled compiled() {
    studio::build::Compiled c;
    c.scenario.header.width = 20;
    c.scenario.header.height = 20;
    ka::kam::Army a;
    a.x = 5;
    a.y = 5;
    // push_back copies, so the same local is changed and pushed again as the second army.
    c.scenario.armies.push_back(a);
    a.x = 3;
    a.y = 3;
    c.scenario.armies.push_back(a);
    ka::kam::Building b;
    b.x = 10;
    b.y = 10;
    b.size_x = 3;
    b.size_y = 2;
    c.scenario.buildings.push_back(b);
    b.x = 15;
    b.y = 15;
    // A size of 0 by 0 on the second building; buildings_of is expected to give it as 1 by 1.
    b.size_x = 0;
    b.size_y = 0;
    c.scenario.buildings.push_back(b);
    // The numbers count from 1 into the scenario's lists: "raiders" is the first army, on (5, 5),
    // and "guards" the second, on (3, 3).
    c.names.armies = {{"raiders", 1}, {"guards", 2}};
    // With two buildings in the list, 1 and 2 find one, while 0 and 3 fall outside it on either
    // side.
    c.names.buildings = {{"fort", 1}, {"well", 2}, {"zero", 0}, {"past", 3}};
    return c;
}

TEST(MapSwitch, SwitchingClearsOnlyForAnotherMap) {
    m::MapView view;
    Canvas canvas;
    std::optional<m::Selection> picked = m::Selection{m::Hero{}};
    // Going from no map to "a" already counts as a switch. It is fatal because the next call
    // relies on "a" being the map shown.
    ASSERT_TRUE(switch_map(view, canvas, picked, "a"));
    // Gives each field checked below a value that differs from what a switch leaves, so that both
    // "kept" and "cleared" can be told apart. fit_request is the reverse of the others: a switch
    // turns it on.
    const auto fill = [&] {
        canvas.hover = Cell32{1, 1};
        canvas.selection = studio::select::Mask::all(2, 2);
        // Taken from the mask set on the line before, so the order matters.
        canvas.outline = canvas.selection->outline();
        canvas.marks = {{m::Hero{}, "x", false}};
        canvas.paste_armed = canvas.paste_once = true;
        canvas.lasso = {{1.0, 1.0}};
        canvas.clip = studio::region::Clip{1, 1, {6}, std::nullopt, {}};
        canvas.fit_request = false;
        picked = m::Selection{m::Hero{}};
    };
    fill();
    // Asking for the map already shown returns false and touches nothing, so the user's selection
    // and view survive.
    EXPECT_FALSE(switch_map(view, canvas, picked, "a"));
    EXPECT_TRUE(canvas.hover);
    EXPECT_TRUE(canvas.selection);
    EXPECT_FALSE(canvas.marks.empty());
    EXPECT_TRUE(picked);
    EXPECT_FALSE(canvas.fit_request);

    EXPECT_TRUE(switch_map(view, canvas, picked, "b"));
    EXPECT_EQ(view.shown(), std::optional<std::string>("b"));
    EXPECT_TRUE(canvas.fit_request);
    EXPECT_FALSE(canvas.hover);
    EXPECT_FALSE(canvas.selection);
    EXPECT_TRUE(canvas.outline.empty());
    EXPECT_TRUE(canvas.marks.empty());
    EXPECT_FALSE(canvas.paste_armed || canvas.paste_once);
    EXPECT_TRUE(canvas.lasso.empty());
    EXPECT_FALSE(picked);
    EXPECT_TRUE(canvas.clip) << "the held clip stays";
}

TEST(MapSwitch, PicksOnACell) {
    const auto c = compiled();
    const auto f = map_file();
    const struct {
        // Signed, so that a cell off the map such as (-1, -1) can be asked for; it finds nothing.
        std::int32_t x, y;
        std::optional<m::Selection> any;
        std::vector<m::Selection> stack;
    } cases[] = {
        {2, 2, m::Point{0}, {m::Point{0}, m::Object{0}}},  // a point before an object
        {5, 5, m::Army{"raiders"}, {m::Army{"raiders"}}},  // an army before the hero
        {3, 3, m::Army{"guards"}, {m::Army{"guards"}, m::Point{1}, m::Object{1}}},
        {8, 8, m::Building{"fort"}, {m::Building{"fort"}}},  // the extra row above the fort
        {7, 7, m::Object{2}, {m::Object{2}}},
        {0, 0, std::nullopt, {}},
        {-1, -1, std::nullopt, {}},
    };
    for (const auto& k : cases) {
        // The single pick equals the first of the stack, or nothing when the stack is empty. A
        // building's cell is its lower right corner: the fort at (10, 10), 3 by 2, starts at
        // column 10 - 3 + 1 = 8 and row 10 - 2 + 1 = 9, and the extra row makes (8, 8) a hit while
        // (7, 7) misses.
        EXPECT_EQ(pick_any(c, f, k.x, k.y), k.any) << k.x << ", " << k.y;
        // The stack is not a full list: on (5, 5) the hero under the army is left out, and on (3,
        // 3) only the first of the two points appears.
        EXPECT_EQ(stack_at(c, f, k.x, k.y), k.stack) << k.x << ", " << k.y;
    }
}

TEST(MapSwitch, ShortNames) {
    const std::pair<m::Selection, const char*> cases[] = {
        {m::Hero{}, "hero"},
        {m::Building{"fort"}, "building fort"},
        {m::Army{"raiders"}, "army raiders"},
        {m::Point{0}, "point #1"},
        {m::Object{11}, "object #12"},
    };
    // Points and objects are indexed from 0 but named from 1, so object 11 reads "object #12".
    for (const auto& [pick, name] : cases) EXPECT_EQ(sel_name(pick), name);
}

TEST(MapSwitch, BuildingsOfTheCompile) {
    EXPECT_EQ(buildings_of(compiled()),
              (std::vector<BuildingAt>{{"fort", {10, 10}, {3, 2}}, {"well", {15, 15}, {1, 1}}}))
        << "numbers 0 and past the list are left out";
}

TEST(MapSwitch, Titles) {
    // Codes are plain ints here and narrowed to a byte at the call. 200 lies beyond the titles and
    // gets the same one as 15.
    const std::pair<int, const char*> cases[] = {
        {0, "Shallow water and fords"}, {6, "Plain grass"},
        {13, "Scorched land"},          {15, "Impassable snowdrifts"},
        {200, "Impassable snowdrifts"},
    };
    for (const auto& [code, title] : cases)
        EXPECT_EQ(terrain_title(static_cast<std::uint8_t>(code)), title);
    EXPECT_EQ(forest_label(false, 12), "Family 12");
    // With the flag set the family number, 12 as above, does not show in the label.
    EXPECT_EQ(forest_label(true, 12), "Thicket");
    // The override outlives this test, so it must be taken off again at the end. The checks in
    // between are EXPECTs, which do not return early and so cannot leave later tests in Russian.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(terrain_title(2), "Глубокое море");
    EXPECT_EQ(forest_label(false, 3), "Семейство 3");
    i18n::OVERRIDE.slot() = std::nullopt;
}

}  // namespace switch_test
}  // namespace
