/*
 * Keeps a docking layout as binary trees stored in flat arrays, one tree per surface, and draws it
 * with ImGui. Each frame, show() lays out a surface's tree, draws its leaves and splitters, and
 * lets the viewer fill the active tab's body. Tab clicks and drops are only noted while drawing
 * and are applied once every window has ended, because a move rearranges the node arrays being
 * walked. Surface 0 is the main area and later ones may float as windows. Nodes are addressed by
 * index, so an index kept across a split or removal may name another node.
 */
#include "ui/studio/dock.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "gfx/gui_toolkit.h"
#include "runtime/local.h"

namespace ui::studio::dock {

namespace {

// Children are found by arithmetic alone: node 0 has 1 and 2, node 2 has 5 and 6. The parent of
// any node but the root is (i - 1) / 2, which remove_leaf() relies on.
constexpr std::size_t first_child(std::size_t i) {
    return 2 * i + 1;
}
constexpr std::size_t second_child(std::size_t i) {
    return 2 * i + 2;
}

// The nodes of the subtree at `root`, each with its depth and its path's
// bits below the root: node (d, p) of root r lies at (r + 1) * 2^d + p - 1.
struct Placed {
    // Depth and path are relative to the collected root, so the same list can be written back
    // under any other root.
    std::size_t depth;
    std::size_t path;
    Node node;
};

// Copies the subtree in preorder and stops at an Empty node, so anything stored below an Empty
// node is not carried along.
void collect(const Tree& tree, std::size_t at, std::size_t depth, std::size_t path,
             std::vector<Placed>& out) {
    if (at >= tree.nodes.size() || tree.nodes[at].kind == NodeKind::Empty) return;
    out.push_back({depth, path, tree.nodes[at]});
    collect(tree, first_child(at), depth + 1, path * 2, out);
    collect(tree, second_child(at), depth + 1, path * 2 + 1, out);
}

// Unlike collect(), this goes on through Empty nodes and ends only at the array's end, so no stale
// node stays behind under the cleared place.
void clear_subtree(Tree& tree, std::size_t at) {
    if (at >= tree.nodes.size()) return;
    tree.nodes[at] = Node{};
    clear_subtree(tree, first_child(at));
    clear_subtree(tree, second_child(at));
}

// Writes collected nodes below a new root, growing the array as needed, which invalidates
// references into tree.nodes. Existing nodes in the target places are overwritten but others are
// left, so callers clear first.
void place(Tree& tree, std::size_t root, const std::vector<Placed>& nodes) {
    for (const Placed& p : nodes) {
        // For root 2, depth 1 and path 1 this is (3 << 1) + 1 - 1 = 6, the second child of 2.
        const std::size_t at = ((root + 1) << p.depth) + p.path - 1;
        if (tree.nodes.size() <= at) tree.nodes.resize(at + 1);
        tree.nodes[at] = p.node;
    }
}

// Moves the subtree at `from` to `to` (the places between are cleared).
void move_subtree(Tree& tree, std::size_t from, std::size_t to) {
    // The copy must be complete before anything is cleared: in remove_leaf() the source lies
    // inside the target's subtree, and clearing the target would wipe it.
    std::vector<Placed> nodes;
    collect(tree, from, 0, 0, nodes);
    clear_subtree(tree, from);
    clear_subtree(tree, to);
    place(tree, to, nodes);
}

// Drops Empty nodes from the end of the array but leaves at least one node, so a tree that had a
// root slot keeps it. Empty nodes in the middle stay, since removing them would shift the indices
// that encode the structure.
void trim(Tree& tree) {
    while (!tree.nodes.empty() && tree.nodes.back().kind == NodeKind::Empty &&
           tree.nodes.size() > 1)
        tree.nodes.pop_back();
}

}  // namespace

Node Node::leaf(std::vector<Tab> tabs) {
    Node n;
    n.kind = NodeKind::Leaf;
    n.tabs = std::move(tabs);
    return n;
}

const Node* Tree::node(std::size_t at) const {
    return at < nodes.size() ? &nodes[at] : nullptr;
}

// Turns the place `at` into a split: what was there moves one level down as a whole, and a new
// leaf with `tabs` becomes its sibling. Returns the old content's new index first, then the new
// leaf's. The focused node is not updated, so a caller that cares about focus has to set it from
// these indices.
std::array<std::size_t, 2> Tree::split(std::size_t at, Side side, float fraction,
                                       std::vector<Tab> tabs) {
    if (nodes.size() <= at) nodes.resize(at + 1);
    // Left and Above put the new leaf first. Splitting node 0 with Left moves the old content to
    // 2, puts the new leaf at 1 and returns {2, 1}.
    const bool new_first = side == Side::Left || side == Side::Above;
    const std::size_t old_at = new_first ? second_child(at) : first_child(at);
    const std::size_t new_at = new_first ? first_child(at) : second_child(at);
    std::vector<Placed> old;
    collect(*this, at, 0, 0, old);
    clear_subtree(*this, at);
    place(*this, old_at, old);
    if (nodes.size() <= new_at) nodes.resize(new_at + 1);
    nodes[new_at] = Node::leaf(std::move(tabs));
    Node split;
    split.kind =
        side == Side::Left || side == Side::Right ? NodeKind::Horizontal : NodeKind::Vertical;
    // The fraction is the first child's share, whichever child is the new one: with Right or Below
    // it sizes the old content.
    split.fraction = fraction;
    nodes[at] = split;
    return {old_at, new_at};
}

// Removes a leaf and lets its sibling's whole subtree take the parent's place, so no split is left
// with a single child. With leaf 1 beside a split at 2 holding 5 and 6, removing 1 moves 2 to 0, 5
// to 1 and 6 to 2, and the array shrinks to three nodes.
void Tree::remove_leaf(std::size_t at) {
    if (at >= nodes.size()) return;
    // The root has no parent or sibling, and (at - 1) would wrap around for it. It becomes a leaf
    // without tabs instead, which still gives dropped tabs a target.
    if (at == 0) {
        nodes.assign(1, Node::leaf({}));
        focused_node = 0;
        return;
    }
    const std::size_t parent = (at - 1) / 2;
    // First children have odd indices and second children even ones, so the sibling of 5 is 6 and
    // that of 6 is 5.
    const std::size_t sibling = at % 2 == 1 ? at + 1 : at - 1;
    clear_subtree(*this, at);
    move_subtree(*this, sibling, parent);
    trim(*this);
    // An index that no longer names a leaf falls back to the parent's place when a leaf has moved
    // up there, otherwise to no focus.
    if (focused_node &&
        (*focused_node >= nodes.size() || nodes[*focused_node].kind != NodeKind::Leaf))
        focused_node = parent < nodes.size() && nodes[parent].kind == NodeKind::Leaf
                           ? std::optional<std::size_t>(parent)
                           : std::nullopt;
}

DockState DockState::with(std::vector<Tab> tabs) {
    DockState s;
    Surface main;
    main.kind = SurfaceKind::Main;
    main.tree.nodes.push_back(Node::leaf(std::move(tabs)));
    s.surfaces.push_back(std::move(main));
    return s;
}

Tree& DockState::main() {
    // The surface made here has no nodes at all, not even an empty leaf; layout() and the drawing
    // loops accept that and draw nothing.
    if (surfaces.empty()) surfaces.push_back(Surface{SurfaceKind::Main, {}, {}});
    return surfaces.front().tree;
}

const Tree& DockState::main() const {
    // A const state cannot create the missing surface, so all such calls share one empty tree.
    static const Tree EMPTY;
    return surfaces.empty() ? EMPTY : surfaces.front().tree;
}

// Searches surfaces and nodes in index order and gives the first match, so a tab present twice is
// found at its earliest place.
std::optional<Location> DockState::find_tab(Tab tab) const {
    for (std::size_t s = 0; s < surfaces.size(); ++s) {
        const Tree& tree = surfaces[s].tree;
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            const Node& node = tree.nodes[n];
            if (node.kind != NodeKind::Leaf) continue;
            const auto it = std::find(node.tabs.begin(), node.tabs.end(), tab);
            if (it != node.tabs.end())
                return Location{s, n, static_cast<std::size_t>(it - node.tabs.begin())};
        }
    }
    return std::nullopt;
}

// A location that does not name an existing tab in a leaf is ignored without touching anything.
// Otherwise the tab becomes active in its leaf, the leaf focused in its tree and the surface
// focused in the state.
void DockState::set_active(Location at) {
    if (at.surface >= surfaces.size()) return;
    Tree& tree = surfaces[at.surface].tree;
    if (at.node >= tree.nodes.size() || tree.nodes[at.node].kind != NodeKind::Leaf) return;
    Node& leaf = tree.nodes[at.node];
    if (at.tab >= leaf.tabs.size()) return;
    leaf.active = at.tab;
    tree.focused_node = at.node;
    focused_surface = at.surface;
}

// Appends the tab to the target leaf and makes it active and focused there. All checks come before
// the first change, so false means nothing was altered. A drop on the tab's own leaf is refused
// too, hence tabs are not reordered within a leaf.
bool DockState::move_tab(Location from, std::size_t surface, std::size_t node) {
    if (from.surface >= surfaces.size() || surface >= surfaces.size()) return false;
    if (from.surface == surface && from.node == node) return false;
    Tree& source = surfaces[from.surface].tree;
    Tree& target = surfaces[surface].tree;
    if (from.node >= source.nodes.size() || node >= target.nodes.size()) return false;
    Node& a = source.nodes[from.node];
    if (a.kind != NodeKind::Leaf || from.tab >= a.tabs.size()) return false;
    if (target.nodes[node].kind != NodeKind::Leaf) return false;
    const Tab tab = a.tabs[from.tab];
    a.tabs.erase(a.tabs.begin() + static_cast<std::ptrdiff_t>(from.tab));
    // Keeps the same tab active where possible. With three tabs and index 2 active, removing tab 0
    // leaves index 2 out of range, so it becomes 1, still the same tab. With index 1 active,
    // removing tab 0 takes the second branch and gives 0.
    if (a.active >= a.tabs.size() && a.active > 0)
        a.active = a.tabs.size() - 1;
    else if (from.tab < a.active)
        --a.active;
    // The tab is added before the emptied source leaf is removed, as that removal can shift `node`
    // when both leaves share a tree. Until then no node array is resized, so both references hold.
    Node& b = target.nodes[node];
    b.tabs.push_back(tab);
    b.active = b.tabs.size() - 1;
    target.focused_node = node;
    focused_surface = surface;
    // The target's index may move when the emptied source leaf goes.
    if (a.tabs.empty()) {
        source.remove_leaf(from.node);
        // A floating window left without tabs closes; the other surfaces
        // keep their places.
        if (surfaces[from.surface].kind == SurfaceKind::Window && source.nodes.size() == 1 &&
            source.nodes[0].tabs.empty())
            surfaces[from.surface] = Surface{};
        // Looks the tab up afresh because its leaf may have moved up, then points the active tab
        // and focus at where it lies now.
        if (const auto found = find_tab(tab)) set_active(*found);
    }
    return true;
}

namespace {

constexpr ImU32 PANEL = IM_COL32(31, 34, 39, 255);
constexpr ImU32 ROW = IM_COL32(19, 21, 24, 255);
constexpr ImU32 TAB_IDLE = IM_COL32(41, 45, 52, 255);
constexpr ImU32 TAB_HOVER = IM_COL32(51, 56, 65, 255);
constexpr ImU32 STROKE = IM_COL32(53, 58, 67, 255);
constexpr ImU32 ACCENT = IM_COL32(79, 140, 255, 255);
constexpr ImU32 TEXT = IM_COL32(228, 231, 236, 255);
constexpr ImU32 TEXT_DIM = IM_COL32(160, 167, 178, 255);
constexpr const char* PAYLOAD = "morvek-dock-tab";

// What the user asked for during one frame's drawing. It is held back because drawing keeps
// references into the trees, which a move could invalidate.
struct Pending {
    std::optional<Location> activate;
    struct Move {
        Location from;
        std::size_t surface;
        std::size_t node;
    };
    std::optional<Move> move;
};

// Hands rectangles down from the parent, so it has to run before leaves and splitters are drawn.
void layout(Tree& tree, std::size_t at, Rect rect) {
    if (at >= tree.nodes.size()) return;
    Node& node = tree.nodes[at];
    node.rect = rect;
    if (node.kind == NodeKind::Horizontal) {
        const float w = rect.max.x - rect.min.x - SPLITTER;
        // The splitter's width is taken off before the fraction applies. If it were 4, an area 404
        // wide at fraction 0.25 would give the first child 100 and start the second at 104. The
        // clamp keeps the first child's width from going negative in a narrow area.
        const float x = rect.min.x + std::max(0.0f, w) * node.fraction;
        layout(tree, first_child(at), {rect.min, {x, rect.max.y}});
        layout(tree, second_child(at), {{x + SPLITTER, rect.min.y}, rect.max});
    } else if (node.kind == NodeKind::Vertical) {
        const float h = rect.max.y - rect.min.y - SPLITTER;
        const float y = rect.min.y + std::max(0.0f, h) * node.fraction;
        layout(tree, first_child(at), {rect.min, {rect.max.x, y}});
        layout(tree, second_child(at), {{rect.min.x, y + SPLITTER}, rect.max});
    } else if (node.kind == NodeKind::Leaf) {
        node.viewport = {{rect.min.x, rect.min.y + TAB_ROW}, rect.max};
    }
}

void splitter(Tree& tree, std::size_t at) {
    Node& node = tree.nodes[at];
    const bool across = node.kind == NodeKind::Horizontal;
    const Node* first = tree.node(first_child(at));
    // The splitter sits directly after the first child's rectangle, which layout() set this frame.
    if (!first) return;
    ImVec2 pos;
    ImVec2 size;
    if (across) {
        pos = ImVec2(first->rect.max.x, node.rect.min.y);
        size = ImVec2(SPLITTER, node.rect.max.y - node.rect.min.y);
    } else {
        pos = ImVec2(node.rect.min.x, first->rect.max.y);
        size = ImVec2(node.rect.max.x - node.rect.min.x, SPLITTER);
    }
    // ImGui does not accept an invisible button with a zero side.
    if (size.x <= 0 || size.y <= 0) return;
    ImGui::SetCursorScreenPos(pos);
    ImGui::PushID(static_cast<int>(at));
    ImGui::InvisibleButton("##splitter", size);
    const bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (hot) ImGui::SetMouseCursor(across ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    // The item stays active while the button is held, so the drag goes on even when the mouse
    // leaves the narrow strip. The new fraction shows at the next layout(), in the following
    // frame.
    if (ImGui::IsItemActive()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const float span = across ? node.rect.max.x - node.rect.min.x - SPLITTER
                                  : node.rect.max.y - node.rect.min.y - SPLITTER;
        if (span > 0) {
            // Half the splitter is subtracted so that its middle follows the mouse, and the clamp
            // leaves each side at least 5 percent of the shared span.
            const float at_mouse = across ? mouse.x - node.rect.min.x - SPLITTER / 2
                                          : mouse.y - node.rect.min.y - SPLITTER / 2;
            node.fraction = std::clamp(at_mouse / span, 0.05f, 0.95f);
        }
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 end(pos.x + size.x, pos.y + size.y);
    if (hot) {
        list->AddRectFilled(pos, end, ACCENT);
    } else if (across) {
        const float mid = pos.x + SPLITTER / 2;
        list->AddLine(ImVec2(mid, pos.y), ImVec2(mid, end.y), STROKE);
    } else {
        const float mid = pos.y + SPLITTER / 2;
        list->AddLine(ImVec2(pos.x, mid), ImVec2(end.x, mid), STROKE);
    }
    ImGui::PopID();
}

// Applies to the item submitted just before the call, so it has to follow that item directly. The
// payload is accepted on release of the mouse, and the move is only recorded.
void drop_target(std::size_t surface, std::size_t node, Pending& pending) {
    if (!ImGui::BeginDragDropTarget()) return;
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(PAYLOAD)) {
        Location from;
        std::memcpy(&from, p->Data, sizeof from);
        pending.move = Pending::Move{from, surface, node};
    }
    ImGui::EndDragDropTarget();
}

// Draws one leaf: the tab row, then the active tab's body. `node`, `v` and `tree` are references
// used across the viewer's calls, so a viewer must not restructure the dock state from inside
// them.
void leaf(DockState& state, std::size_t surface, std::size_t at, TabViewer& viewer,
          Pending& pending) {
    Tree& tree = state.surfaces[surface].tree;
    Node& node = tree.nodes[at];
    const Rect r = node.rect;
    // Rectangles can come out empty or negative when the area is too small for its splits; such
    // leaves are skipped along with their viewer call.
    if (r.max.x - r.min.x < 1 || r.max.y - r.min.y < 1) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.min.y + TAB_ROW), ROW);
    // Tab and body labels repeat in each leaf, so the surface and node numbers go into the ID to
    // tell them apart.
    ImGui::PushID(static_cast<int>(surface * 4096 + at));
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = r.min.x;
    const bool focused = tree.focused_node == at;
    for (std::size_t i = 0; i < node.tabs.size(); ++i) {
        const std::string title = viewer.title(node.tabs[i]);
        const ImVec2 text = ImGui::CalcTextSize(title.c_str());
        // The last tab that fits is narrowed to the remaining width and its title clipped. Once no
        // width is left the loop ends, so further tabs are neither drawn nor clickable.
        const float w = std::min(text.x + 2 * style.FramePadding.x + 8, r.max.x - x);
        if (w <= 0) break;
        ImGui::SetCursorScreenPos(ImVec2(x, r.min.y));
        ImGui::PushID(static_cast<int>(i));
        ImGui::InvisibleButton("##tab", ImVec2(w, TAB_ROW));
        const Location here{surface, at, i};
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) pending.activate = here;
        const bool active = node.active == i;
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 a(x, r.min.y);
        const ImVec2 b(x + w, r.min.y + TAB_ROW);
        list->AddRectFilled(a, b, active ? PANEL : hovered ? TAB_HOVER : TAB_IDLE);
        if (active && focused) list->AddLine(a, ImVec2(b.x, a.y), ACCENT, 2.0f);
        list->AddLine(ImVec2(b.x - 1, a.y), ImVec2(b.x - 1, b.y), STROKE);
        list->PushClipRect(a, b, true);
        list->AddText(ImVec2(x + style.FramePadding.x + 4, r.min.y + (TAB_ROW - text.y) / 2),
                      active ? TEXT : TEXT_DIM, title.c_str());
        list->PopClipRect();
        if (ImGui::BeginDragDropSource()) {
            // ImGui copies the payload bytes, so the address of a local is enough. drop_target()
            // copies them back into a Location, so that type must stay trivially copyable.
            ImGui::SetDragDropPayload(PAYLOAD, &here, sizeof here);
            ImGui::TextUnformatted(title.c_str());
            ImGui::EndDragDropSource();
        }
        drop_target(surface, at, pending);
        ImGui::PopID();
        x += w;
    }
    // The rest of the tab row takes dropped tabs too.
    if (r.max.x - x >= 1) {
        ImGui::SetCursorScreenPos(ImVec2(x, r.min.y));
        // A drop target needs an item to attach to, and the dummy provides one without taking
        // clicks.
        ImGui::Dummy(ImVec2(r.max.x - x, TAB_ROW));
        drop_target(surface, at, pending);
    }
    const Rect& v = node.viewport;
    ImGui::SetCursorScreenPos(ImVec2(v.min.x, v.min.y));
    // An active index beyond the tabs, as in a leaf without tabs, counts as not see-through and
    // draws a plain panel.
    const bool clear = node.active < node.tabs.size() && viewer.see_through(node.tabs[node.active]);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, clear ? IM_COL32(0, 0, 0, 0) : PANEL);
    const ImVec2 body(v.max.x - v.min.x, v.max.y - v.min.y);
    if (body.x >= 1 && body.y >= 1) {
        // The surrounding window has zero padding, and a child without a border would get none
        // either, so the flag asks for it explicitly.
        ImGui::BeginChild(
            "##body", body, false,
            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysUseWindowPadding);
        if (node.active < node.tabs.size()) viewer.ui(node.tabs[node.active]);
        ImGui::EndChild();
        // After EndChild() the child itself is the last item, so the whole body takes drops.
        drop_target(surface, at, pending);
        // The test by rectangle also catches clicks on widgets inside the body. Focus is written
        // at once, not through `pending`, because it moves no node.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImGui::IsMouseHoveringRect(ImVec2(v.min.x, v.min.y), ImVec2(v.max.x, v.max.y))) {
            tree.focused_node = at;
            state.focused_surface = surface;
        }
    }
    ImGui::PopStyleColor();
    ImGui::PopID();
}

// The panes of one surface inside `area`: leaves, then the splitters.
void surface_panes(DockState& state, std::size_t surface, TabViewer& viewer, Rect area,
                   Pending& pending) {
    Tree& tree = state.surfaces[surface].tree;
    layout(tree, 0, area);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].kind == NodeKind::Leaf) leaf(state, surface, i, viewer, pending);
    }
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const NodeKind k = tree.nodes[i].kind;
        if (k == NodeKind::Horizontal || k == NodeKind::Vertical) splitter(tree, i);
    }
}

// The window state each floating surface's window was last seen with: a
// layout whose state differs was replaced or loaded, and places its window
// anew.
inline constinit local::Local<std::map<std::size_t, WindowState>> SEEN{
    [] { return std::map<std::size_t, WindowState>{}; }};

// The title of a floating window: its focused (else first) leaf's active tab.
std::string window_title(const Tree& tree, TabViewer& viewer) {
    // The focused leaf counts only if it has a valid active tab; otherwise the first leaf that has
    // one is used, and a tree without any gives an empty title.
    const Node* shown = tree.focused_node ? tree.node(*tree.focused_node) : nullptr;
    if (!shown || shown->kind != NodeKind::Leaf || shown->active >= shown->tabs.size()) {
        shown = nullptr;
        for (const Node& n : tree.nodes) {
            if (n.kind == NodeKind::Leaf && n.active < n.tabs.size()) {
                shown = &n;
                break;
            }
        }
    }
    return shown ? viewer.title(shown->tabs[shown->active]) : std::string();
}

// A floating surface: a toolkit window at its stored place, size and fold;
// moving, resizing or folding the window changes the stored state.
void window_surface(DockState& state, std::size_t surface, TabViewer& viewer, Pending& pending) {
    WindowState& w = state.surfaces[surface].window;
    auto& seen = SEEN.slot();
    const auto last = seen.find(surface);
    // Forces the stored place only when the state is new or was changed from outside. If the user
    // drags a window to x = 140, both copies become 140 and the next frame leaves the window
    // alone; a loaded layout saying 300 differs from 140 and is applied.
    const ImGuiCond when =
        last == seen.end() || last->second != w ? ImGuiCond_Always : ImGuiCond_Appearing;
    ImGui::SetNextWindowPos(ImVec2(w.position.x, w.position.y), when);
    ImGui::SetNextWindowSize(ImVec2(w.size.x, w.size.y), when);
    ImGui::SetNextWindowCollapsed(!w.expanded, when);
    // ImGui takes the window's identity from the part starting at "###", so the title can follow
    // the active tab while it stays the same window. The surface index is that identity, which is
    // why a closed surface keeps its slot.
    const std::string name = window_title(state.surfaces[surface].tree, viewer) +
                             "###dock-window-" + std::to_string(surface);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool open = ImGui::Begin(name.c_str(), nullptr,
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse);
    // Popped right after Begin(), which has already used it, so the tab contents keep the normal
    // padding.
    ImGui::PopStyleVar();
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    w.position = {pos.x, pos.y};
    w.size = {size.x, size.y};
    w.expanded = !ImGui::IsWindowCollapsed();
    // Recorded after reading the window back, so the user's own changes do not look like a
    // replaced layout in the next frame.
    seen[surface] = w;
    // A folded window skips its panes and so its viewer calls, but End() must still be called for
    // every Begin().
    if (open) {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 room = ImGui::GetContentRegionAvail();
        surface_panes(state, surface, viewer, {{min.x, min.y}, {min.x + room.x, min.y + room.y}},
                      pending);
    }
    ImGui::End();
}

}  // namespace

void show(DockState& state, TabViewer& viewer, gfx::Rect area) {
    if (state.surfaces.empty()) state.main();
    // Set without a condition, so the main area follows `area` in every frame.
    ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
    ImGui::SetNextWindowSize(ImVec2(area.w, area.h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
        ImGuiWindowFlags_NoBackground;
    ImGui::Begin("##dock-area", nullptr, FLAGS);
    ImGui::PopStyleVar(3);
    Pending pending;
    surface_panes(state, 0, viewer, {{area.x, area.y}, {area.x + area.w, area.y + area.h}},
                  pending);
    ImGui::End();
    for (std::size_t s = 1; s < state.surfaces.size(); ++s) {
        if (state.surfaces[s].kind == SurfaceKind::Window)
            window_surface(state, s, viewer, pending);
    }
    // All windows have ended here, so the trees may change. A move wins over an activation noted
    // in the same frame, since it can shift the indices the activation holds and it sets the
    // active tab itself.
    if (pending.move) {
        state.move_tab(pending.move->from, pending.move->surface, pending.move->node);
    } else if (pending.activate) {
        state.set_active(*pending.activate);
    }
}

}  // namespace ui::studio::dock
