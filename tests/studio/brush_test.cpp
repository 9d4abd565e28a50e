// The object rows of a map file, and reading and moving one entry's text.
#include "studio/brush.h"

#include <gtest/gtest.h>

namespace {
namespace brush_test {

using namespace studio::brush;

TEST(StudioBrush, ObjectRowsCountEveryTable) {
    const std::string text =
        "[[object]]\nkind = \"tree\"\ncell = [1, 2]\nsprite = 3\n"
        "[[object]]\ncell = [5, 5]\n"
        "[[object]]\nkind = \"rock\"\ncell = [7, \"x\"]\n"
        "[[object]]\nkind = \"hills\"\ncell = [-4, 9, 1]\nsprite = \"big\"\n";
    EXPECT_EQ(object_rows(text),
              (std::vector<ObjectRow>{{3, "tree", 0, 1, 2}, {std::nullopt, "hills", 3, -4, 9}}));
    EXPECT_TRUE(object_rows("object = 3\n").empty());
    EXPECT_TRUE(object_rows("[[object]\n").empty());
}

TEST(StudioBrush, CellOfAFragment) {
    const auto cell = cell_of_fragment("[[army]]\nid = \"a\"\ncell = [3, -2]\n");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->first, 3);
    EXPECT_EQ(cell->second, -2);
    EXPECT_FALSE(cell_of_fragment("[[army]]\ncell = [3]\n"));
    EXPECT_FALSE(cell_of_fragment("[hero]\ncell = [1, 1]\n")) << "not an array of tables";
    EXPECT_FALSE(cell_of_fragment("[[army]\n"));
}

TEST(StudioBrush, RetargetMovesAnEntry) {
    const std::string army =
        "[[army]]\nid = \"a\"  # keep\nname = \"m.army.a.name\"\ncell = [1, 1]\n"
        "leader = { unit = \"x\", name = \"m.leader\" }\n";
    EXPECT_EQ(*retarget(army, 4, 5, std::nullopt),
              "[[army]]\nid = \"a\"  # keep\nname = \"m.army.a.name\"\ncell = [4, 5]\n"
              "leader = { unit = \"x\", name = \"m.leader\" }\n");
    EXPECT_EQ(*retarget(army, 4, 5, NewId{"b", {{"name", "m.army.b.name"}}}),
              "[[army]]\nid = \"b\"  # keep\nname = \"m.army.b.name\"\ncell = [4, 5]\n"
              "leader = { unit = \"x\" }\n");
    // A leader written as its own table keeps its name.
    const std::string sub = "[[army]]\nid = \"a\"\ncell = [1, 1]\n[army.leader]\nname = \"n\"\n";
    EXPECT_EQ(*retarget(sub, 2, 2, NewId{"b", {}}),
              "[[army]]\nid = \"b\"\ncell = [2, 2]\n[army.leader]\nname = \"n\"\n");
    EXPECT_FALSE(retarget("[hero]\ncell = [1, 1]\n", 1, 1, std::nullopt));
    EXPECT_FALSE(retarget("[[army]\n", 1, 1, std::nullopt));
}

}  // namespace brush_test
}  // namespace
