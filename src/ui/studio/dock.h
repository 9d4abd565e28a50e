// The studio's dock area: surfaces of panes kept as binary trees in arrays
// (the children of node i at 2i + 1 and 2i + 2), each leaf a row of tabs with
// an active one, each split a fraction; drawn with splitters between panes
// and a tab row per pane whose tabs can be dragged to another pane.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "ui/studio/tab.h"

namespace ui::studio::dock {

// A screen rectangle the dock area fills in while drawing.
struct Rect {
    gfx::Vec2 min;
    gfx::Vec2 max;
    bool operator==(const Rect&) const = default;
};

enum class NodeKind : std::uint8_t { Empty, Leaf, Horizontal, Vertical };

struct Node {
    NodeKind kind = NodeKind::Empty;
    Rect rect;
    // A leaf's.
    std::vector<Tab> tabs;
    std::size_t active = 0;
    bool collapsed = false;
    float scroll = 0.0f;
    Rect viewport;
    // A split's: the share of the first (left or upper) child.
    float fraction = 0.5f;
    std::size_t collapsed_leaf_count = 0;
    bool fully_collapsed = false;

    static Node leaf(std::vector<Tab> tabs);
    bool operator==(const Node&) const = default;
};

// Where a split puts the new pane beside the old one.
enum class Side : std::uint8_t { Left, Right, Above, Below };

struct Tree {
    std::vector<Node> nodes;
    std::optional<std::size_t> focused_node;
    bool collapsed = false;
    std::size_t collapsed_leaf_count = 0;

    // Splits node `at`: the new leaf of `tabs` goes to `side`, `fraction`
    // being the share of the first child. Gives the old node's and the new
    // leaf's indexes.
    std::array<std::size_t, 2> split(std::size_t at, Side side, float fraction,
                                     std::vector<Tab> tabs);
    // Takes an emptied leaf away: its sibling takes the parent's place. The
    // root stays a leaf without tabs.
    void remove_leaf(std::size_t at);
    const Node* node(std::size_t at) const;

    bool operator==(const Tree&) const = default;
};

// A floating surface's window, as the dock area keeps it.
struct WindowState {
    gfx::Vec2 position;
    gfx::Vec2 size;
    bool expanded = true;
    bool operator==(const WindowState&) const = default;
};

enum class SurfaceKind : std::uint8_t { Empty, Main, Window };

struct Surface {
    SurfaceKind kind = SurfaceKind::Empty;
    Tree tree;
    WindowState window;
    bool operator==(const Surface&) const = default;
};

// A tab's place: surface, node, index in the leaf's tabs.
struct Location {
    std::size_t surface = 0;
    std::size_t node = 0;
    std::size_t tab = 0;
    bool operator==(const Location&) const = default;
};

struct DockState {
    std::vector<Surface> surfaces;
    std::optional<std::size_t> focused_surface;

    // One main surface holding one leaf of `tabs`.
    static DockState with(std::vector<Tab> tabs);
    Tree& main();
    const Tree& main() const;

    std::optional<Location> find_tab(Tab tab) const;
    // Makes the tab at `at` its leaf's active tab and that leaf focused.
    void set_active(Location at);
    // Moves a tab to the end of another leaf's tabs, where it becomes the
    // active tab; an emptied leaf is taken away, and an emptied floating
    // surface becomes an empty one. False when nothing moved.
    bool move_tab(Location from, std::size_t surface, std::size_t node);

    bool operator==(const DockState&) const = default;
};

// Asked for each visible tab's title and body.
class TabViewer {
  public:
    virtual ~TabViewer() = default;
    virtual std::string title(Tab tab) = 0;
    virtual void ui(Tab tab) = 0;
    // A tab whose pane is left unfilled, so that what is painted under the
    // GUI shows through it.
    virtual bool see_through(Tab tab) = 0;
};

// Draws the main surface inside `area` (logical pixels) in the toolkit's
// current frame, between its other windows, and each floating surface as a
// window of its own at its stored state. The layout changes when a splitter
// is dragged, a tab chosen or dropped on another pane, or a floating window
// moved, resized or folded.
void show(DockState& state, TabViewer& viewer, gfx::Rect area);

// The height of a pane's tab row and the gap of a splitter, in points.
inline constexpr float TAB_ROW = 26.0f;
inline constexpr float SPLITTER = 4.0f;

}  // namespace ui::studio::dock
