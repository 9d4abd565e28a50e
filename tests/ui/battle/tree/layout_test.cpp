// The line view's geometry with the kit's fixed-advance face (each
// character half the size wide): the tidy tree, node building, name lines,
// cutting and the stacked bands.
#include "ui/battle/tree/layout.h"

#include <gtest/gtest.h>

#include "tree_fixture.h"
#include "ui/kit/fake_text.h"

namespace tree_layout_test {

namespace evo = ui::evo_tree;
using Lines = std::vector<std::string>;

evo::Tidy tidy_of(const std::vector<tree_test::Kind>& kinds, evo::Kind start) {
    const evo::Graph g = evo::graph_of(tree_test::content_of(kinds));
    evo::Tidy t;
    // The result is the index of the item placed for the start kind, which is 0 in an empty
    // layout. The call has to run before t is returned, as it fills t.
    EXPECT_EQ(evo::tidy_rec(g.children, start, 0, std::nullopt, t), 0u);
    return t;
}

TEST(TreeTidy, LeavesTakeColumnsAndParentsCentre) {
    {
        const evo::Tidy t = tidy_of({{1, {2, 3}}, {2, {}}, {3, {}}}, 1);
        ASSERT_EQ(t.items.size(), 3u);
        // An item is its parent's index, level, kind and column. The root takes index 0 before its
        // children are placed, but its column, (0 + 1) / 2, follows from theirs.
        EXPECT_EQ(t.items[0], (evo::Tidy::Item{std::nullopt, 0, 1, 0.5f}));
        EXPECT_EQ(t.items[1], (evo::Tidy::Item{0, 1, 2, 0.0f}));
        EXPECT_EQ(t.items[2], (evo::Tidy::Item{0, 1, 3, 1.0f}));
        EXPECT_EQ(t.next_leaf, 2u);
    }
    {
        const evo::Tidy t = tidy_of({{1, {}}}, 1);
        ASSERT_EQ(t.items.size(), 1u);
        EXPECT_EQ(t.items[0].x, 0.0f);
        EXPECT_EQ(t.next_leaf, 1u);
    }
    {
        // One child: straight above it.
        const evo::Tidy t = tidy_of({{1, {2}}, {2, {3, 4}}, {3, {}}, {4, {}}}, 1);
        // Leaves 3 and 4 take columns 0 and 1, kind 2 centres at 0.5, and kind 1 takes over its
        // single child's column.
        EXPECT_EQ(t.items[0].x, 0.5f);
        EXPECT_EQ(t.items[1].x, 0.5f);
    }
}

TEST(TreeTidy, AKindReachedTwiceIsLaidOutOnceUnderItsFirstParent) {
    const evo::Tidy t = tidy_of({{1, {2, 3}}, {2, {4}}, {3, {4, 5}}, {4, {}}, {5, {}}}, 1);
    ASSERT_EQ(t.items.size(), 5u);
    std::vector<evo::Kind> kinds;
    for (const auto& i : t.items) kinds.push_back(i.kind);
    // The walk goes depth first, so 4 is placed under 2 before 3 is visited.
    EXPECT_EQ(kinds, (std::vector<evo::Kind>{1, 2, 4, 3, 5}));
    // The parent is a position in items and not a kind: index 1 holds kind 2.
    EXPECT_EQ(t.items[2].parent, std::optional<std::size_t>(1));
    EXPECT_EQ(t.items[3].x, 1.0f) << "3 keeps only 5";
    EXPECT_EQ(t.next_leaf, 2u);
}

TEST(TreeTidy, StopsOnceMoreThan399ItemsStand) {
    std::vector<tree_test::Kind> kinds{{1, {}}};
    for (std::uint32_t i = 2; i <= 450; ++i) {
        kinds[0].upgrades.push_back(i);
        kinds.push_back({i, {}});
    }
    const evo::Tidy t = tidy_of(kinds, 1);
    EXPECT_EQ(t.items.size(), 400u);
    EXPECT_EQ(t.next_leaf, 399u);
    // The root and 399 of its 449 children are placed. The leaves fill columns 0 to 398, so the
    // root centres at 199.
    EXPECT_EQ(t.items[0].x, 199.0f);
}

class TreeText : public ::testing::Test {
  protected:
    // The tests do not name this member; it has to be alive while they measure text.
    paint_test::FakeText text;
};

TEST_F(TreeText, NameLines) {
    // Size 10: five pixels a character.
    struct Case {
        const char* name;
        float width;
        Lines want;
    };
    const Case cases[] = {
        {"Wolf", 100, {"Wolf"}},
        {"Old Grey Wolf", 45, {"Old Grey", "Wolf"}},
        {"Wolf-Rider", 30, {"Wolf-", "Rider"}},
        {"Wolf-Rider", 50, {"Wolf-Rider"}},
        {"Necromancer", 30, {"Necro\xE2\x80\xA6"}},
        {"Old Necromancer", 30, {"Old", "Necro\xE2\x80\xA6"}},
        {"\xD0\x9D\xD0\xB5\xD0\xBA\xD1\x80\xD0\xBE\xD0\xBC\xD0\xB0\xD0\xBD\xD1\x82",
         30,
         {"\xD0\x9D\xD0\xB5\xD0\xBA\xD1\x80\xD0\xBE\xE2\x80\xA6"}},  // "Некромант": "Некро…"
        {"", 30, {""}},
        {"Ab", 2, {"\xE2\x80\xA6"}},
        // Only the first piece that does not fit ends line 1.
        {"Ab Cdefgh Ij", 40, {"Ab", "Cdefgh\xE2\x80\xA6"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evo::name_lines(c.name, c.width, 10.0f), c.want) << c.name << " in " << c.width;
    }
}

TEST_F(TreeText, CutToDropsTrailingSpaceBeforeTheEllipsis) {
    // Four characters fit, so three remain beside the ellipsis; the third is the space, which is
    // dropped.
    EXPECT_EQ(evo::cut_to("Ab cdef", 20, 10.0f), "Ab\xE2\x80\xA6");
    EXPECT_EQ(evo::cut_to("Abc", 15, 10.0f), "Abc");
}

TEST_F(TreeText, NodesFromRows) {
    const rules::content::Content content =
        tree_test::content_of({{1, {}, "Old Grey Wolf"}, {2, {}, "Bear"}});
    std::vector<evo::Row> rows(2);
    rows[0] = {std::nullopt, 0, 1, 0, 0.0f, 2, true};
    // This row has the column count 0, the case that must not lead to a division by zero.
    rows[1] = {0, 1, 2, 3, 1.0f, 0, false};
    const std::vector<evo::Node> nodes = evo::nodes_of(rows, content, 100, 5, 10.0f);
    ASSERT_EQ(nodes.size(), 2u);
    // Two columns of 50, text within 45.
    EXPECT_EQ(nodes[0].width, 50.0f);
    // The centre is (x + 0.5) times the column width: 0.5 * 50 here and 1.5 * 100 for the second
    // node.
    EXPECT_EQ(nodes[0].cx, 25.0f);
    EXPECT_EQ(nodes[0].lines, (Lines{"Old Grey", "Wolf"}));
    EXPECT_TRUE(nodes[0].ancestor);
    // No columns count as one.
    EXPECT_EQ(nodes[1].width, 100.0f);
    EXPECT_EQ(nodes[1].cx, 150.0f);
    EXPECT_EQ(nodes[1].link, std::optional<std::size_t>(0));
    EXPECT_EQ(nodes[1].alt, 3u);
    EXPECT_EQ(nodes[1].side, 0.0f);
}

evo::Node node(std::uint32_t level, std::size_t lines, bool ancestor) {
    evo::Node n;
    n.level = level;
    // Stacking depends on the number of lines and not on their text, so a placeholder is enough.
    n.lines.assign(lines, "x");
    n.ancestor = ancestor;
    return n;
}

TEST(TreeStack, AncestorBandAtTheBottomAndLevelsAbove) {
    std::vector<evo::Node> nodes{node(0, 2, true), node(0, 1, false), node(1, 1, false)};
    const float h = evo::stack(nodes, 10, 1);
    // Bands are built upwards from the bottom: ancestors [0, 23], level 0 [45, 58], level 1 [80,
    // 93], with 22 between them. The tops are then counted down from the full height of 93.
    EXPECT_EQ(h, 93.0f);
    EXPECT_EQ(nodes[0].top, 70.0f);
    EXPECT_EQ(nodes[0].height, 23.0f);
    EXPECT_EQ(nodes[0].bottom, 93.0f);
    // Band 0 is [45, 58]: from the top, 93 - 58.
    EXPECT_EQ(nodes[1].top, 35.0f);
    EXPECT_EQ(nodes[1].bottom, 48.0f);
    EXPECT_EQ(nodes[2].top, 0.0f);
    EXPECT_EQ(nodes[2].height, 13.0f);
}

TEST(TreeStack, ShortNodesEndHigherAndSidesCount) {
    // No ancestors: level 0 starts at 0; a one-line node in a two-line band.
    std::vector<evo::Node> nodes{node(0, 2, false), node(0, 1, false)};
    // The side is added to the node's height and must be set before stacking.
    nodes[0].side = 20;
    nodes[1].side = 20;
    const float h = evo::stack(nodes, 10, 2);
    // Band [0, 2 * 10 + 6 + 20].
    EXPECT_EQ(h, 46.0f);
    EXPECT_EQ(nodes[0].top, 0.0f);
    EXPECT_EQ(nodes[0].bottom, 46.0f);
    // The bottom is where the node's own content ends, 10 + 6 + 20, while its height below is that
    // of the whole band.
    EXPECT_EQ(nodes[1].bottom, 36.0f);
    EXPECT_EQ(nodes[1].height, 46.0f);
    std::vector<evo::Node> none;
    EXPECT_EQ(evo::stack(none, 10, 1), 0.0f);
}

}  // namespace tree_layout_test
