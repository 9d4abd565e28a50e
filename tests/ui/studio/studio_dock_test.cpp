// The dock area's tree: splitting a pane, moving tabs between panes and
// taking emptied panes away.
#include <gtest/gtest.h>

#include "ui/studio/dock.h"

namespace {

using ui::studio::Tab;
using namespace ui::studio::dock;

// Nodes live in one array, where the children of node i stand at 2i+1 and 2i+2. split returns the
// old pane's index first and the new one's second.
TEST(StudioDock, SplittingKeepsChildrenAtTwiceTheIndexPlusOneAndTwo) {
    DockState s = DockState::with({Tab::Map});
    Tree& t = s.main();
    EXPECT_EQ(t.split(0, Side::Right, 0.7f, {Tab::Inspector}), (std::array<std::size_t, 2>{1, 2}));
    // Above puts the new pane first. The children of node 2 are 5 and 6, so the new pane gets 5
    // and the old one moves to 6, which gives {6, 5}.
    EXPECT_EQ(t.split(2, Side::Above, 0.4f, {Tab::FileSystem}), (std::array<std::size_t, 2>{6, 5}));
    // Splitting a split moves its whole subtree one level down.
    EXPECT_EQ(t.split(0, Side::Below, 0.8f, {Tab::Output}), (std::array<std::size_t, 2>{1, 2}));
    // The old root is now node 1, so the former nodes 1, 2, 5 and 6 are at 3, 4, 9 and 10. An
    // index kept from before a split of an ancestor is stale.
    EXPECT_EQ(t.nodes[0].kind, NodeKind::Vertical);
    EXPECT_EQ(t.nodes[1].kind, NodeKind::Horizontal);
    EXPECT_FLOAT_EQ(t.nodes[1].fraction, 0.7f);
    EXPECT_EQ(t.nodes[3].tabs, std::vector{Tab::Map});
    EXPECT_EQ(t.nodes[4].kind, NodeKind::Vertical);
    EXPECT_EQ(t.nodes[9].tabs, std::vector{Tab::FileSystem});
    EXPECT_EQ(t.nodes[10].tabs, std::vector{Tab::Inspector});
    EXPECT_EQ(t.nodes[2].tabs, std::vector{Tab::Output});
}

// A location is surface, node and position in the tab list; the last two arguments of move_tab are
// the target surface and node. After the splits the map is at node 1, the file system at 5 and the
// inspector with layers at 6.
TEST(StudioDock, AMovedTabBecomesActiveAndAnEmptiedPaneGoes) {
    DockState s = DockState::with({Tab::Map});
    Tree& t = s.main();
    t.split(0, Side::Right, 0.7f, {Tab::Inspector, Tab::Layers});
    t.split(2, Side::Above, 0.4f, {Tab::FileSystem});
    // Layers to the map's pane.
    ASSERT_TRUE(s.move_tab(Location{0, 6, 1}, 0, 1));
    EXPECT_EQ(s.main().nodes[1].tabs, (std::vector{Tab::Map, Tab::Layers}));
    EXPECT_EQ(s.main().nodes[1].active, 1u);
    EXPECT_EQ(s.main().nodes[6].tabs, std::vector{Tab::Inspector});
    // The file system's pane empties: the inspector's pane takes its parent's place.
    ASSERT_TRUE(s.move_tab(Location{0, 5, 0}, 0, 1));
    const Tree& after = s.main();
    EXPECT_EQ(after.nodes[2].kind, NodeKind::Leaf);
    EXPECT_EQ(after.nodes[2].tabs, std::vector{Tab::Inspector});
    // Taking the pane away also shortens the array from seven places to three.
    EXPECT_EQ(after.nodes.size(), 3u);
    const auto found = s.find_tab(Tab::FileSystem);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->node, 1u);
    EXPECT_EQ(after.focused_node, 1u);
    // Onto its own pane or from nowhere: nothing moves.
    EXPECT_FALSE(s.move_tab(Location{0, 1, 0}, 0, 1));
    EXPECT_FALSE(s.move_tab(Location{0, 1, 9}, 0, 2));
    // Node 0 is a split and holds no tabs. The call before it asks for tab 9 of a pane that has
    // fewer.
    EXPECT_FALSE(s.move_tab(Location{0, 0, 0}, 0, 2));
}

// Before the move, the triggers are at node 1, the form at 5 and the variables at 6. Node 1
// empties, so the subtree at 2 becomes the root and its panes land at 1 and 2. The target 5 is an
// index into the tree as it was before that change.
TEST(StudioDock, AnEmptiedPaneMovesItsSiblingsSubtreeUp) {
    DockState s = DockState::with({Tab::Triggers});
    Tree& t = s.main();
    t.split(0, Side::Right, 0.2f, {Tab::TriggerForm});
    t.split(2, Side::Below, 0.7f, {Tab::Variables});
    ASSERT_TRUE(s.move_tab(Location{0, 1, 0}, 0, 5));
    EXPECT_EQ(s.main().nodes[0].kind, NodeKind::Vertical);
    EXPECT_EQ(s.main().nodes[1].tabs, (std::vector{Tab::TriggerForm, Tab::Triggers}));
    EXPECT_EQ(s.main().nodes[2].tabs, std::vector{Tab::Variables});
}

TEST(StudioDock, FindAndFocusATab) {
    DockState s = DockState::with({Tab::Map, Tab::Script});
    s.main().split(0, Side::Left, 0.3f, {Tab::Palette});
    const auto at = s.find_tab(Tab::Script);
    ASSERT_TRUE(at);
    // Left puts the new pane first, so the old pane went to node 2, where the script is its second
    // tab.
    EXPECT_EQ(*at, (Location{0, 2, 1}));
    s.set_active(*at);
    EXPECT_EQ(s.main().nodes[2].active, 1u);
    EXPECT_EQ(s.main().focused_node, 2u);
    EXPECT_FALSE(s.find_tab(Tab::Output));
}

TEST(StudioDock, AFloatingWindowLeftWithoutTabsCloses) {
    DockState s = DockState::with({Tab::Map});
    Surface window{SurfaceKind::Window, {}, {{300, 200}, {320, 240}, true}};
    window.tree.nodes.push_back(Node::leaf({Tab::Minimap, Tab::Layers}));
    // Two copies of the window give surfaces 1 and 2. The second is there to show that closing the
    // first does not renumber it.
    s.surfaces.push_back(window);
    s.surfaces.push_back(window);
    ASSERT_TRUE(s.move_tab(Location{1, 0, 0}, 0, 0));
    EXPECT_EQ(s.surfaces[1].tree.nodes[0].tabs, std::vector{Tab::Layers});
    EXPECT_EQ(s.surfaces[1].kind, SurfaceKind::Window);
    ASSERT_TRUE(s.move_tab(Location{1, 0, 0}, 0, 0));
    // The surface is blanked and not erased, because locations hold surface indices and erasing
    // would shift the later ones.
    EXPECT_EQ(s.surfaces[1], Surface{}) << "the emptied window's surface is empty";
    EXPECT_EQ(s.surfaces[2].kind, SurfaceKind::Window) << "the others keep their places";
    EXPECT_EQ(s.find_tab(Tab::Layers), (Location{0, 0, 2}));
    EXPECT_EQ(s.focused_surface, 0u);
    // The main surface's last tab leaves a pane without tabs.
    DockState one = DockState::with({Tab::Map});
    one.surfaces.push_back(window);
    // The main surface is treated differently from a window: its root stays as an empty pane, so
    // there is still somewhere to drop a tab.
    ASSERT_TRUE(one.move_tab(Location{0, 0, 0}, 1, 0));
    EXPECT_EQ(one.surfaces[0].kind, SurfaceKind::Main);
    EXPECT_TRUE(one.main().nodes[0].tabs.empty());
}

}  // namespace
