// The evolution tree's model: the upgrade graph over every unit kind of the
// content, a spanning forest of it laid out in rings around a hub (the web),
// and per-kind leaf counts. Built once when the tree opens; every output
// follows sorted node lists, upgrade lists or the placing order, never hash
// order. Lengths are layout units: one node of a ring needs an arc of 1.5.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "gfx/types.h"

namespace rules::content {
class Content;
}

namespace ui::evo_tree {

// A unit kind: its unit definition's id.
using Kind = std::uint32_t;
using Children = std::map<Kind, std::vector<Kind>>;

// The forest and the searches stop at this many kinds.
inline constexpr std::size_t CAP = 400;

struct Graph {
    // A kind's upgrades in its upgrade list's order, without repeats.
    Children children;
    // The kinds upgrading into a kind, ascending, without repeats.
    Children parents;
    // Every kind with an edge, ascending.
    std::vector<Kind> nodes() const;
    bool operator==(const Graph&) const = default;
};

struct Radial {
    std::vector<Kind> order;                   // placed kinds, breadth-first, root by root
    std::vector<std::pair<Kind, Kind>> links;  // upgrade edges that are not forest edges
    std::vector<Kind> roots;
    std::vector<float> radii;  // by ring; [0] is 0, ring 1 holds the roots
    std::map<Kind, gfx::Vec2> pos;
    std::map<Kind, std::uint32_t> ring;
    std::map<Kind, Kind> parent;  // forest parent of every placed kind but the roots
    float outer = 0.0f;           // the last ring's radius
    bool operator==(const Radial&) const = default;
};

struct Model {
    Radial radial;
    Graph graph;
    // Every graph node's count of leaf kinds among those it reaches, at least 1.
    std::map<Kind, std::uint32_t> leaves;
    bool operator==(const Model&) const = default;
};

// The upgrade graph of the content's unit table; upgrades into kinds the
// content lacks are left out.
Graph graph_of(const rules::content::Content& content);

// The kinds reachable from `start` (itself included), breadth-first; no kind
// is expanded once CAP are found, but an expanded kind adds all its children.
std::set<Kind> reach(const Children& children, Kind start);

// The leaf counts of every node.
std::map<Kind, std::uint32_t> leaves_of(const Graph& graph);

// The web layout of the graph's spanning forest.
Radial radial_of(const Graph& graph);

// The arc a kind and its forest subtree need (memoised in `memo`).
float need_of(Kind kind, const std::map<Kind, std::vector<Kind>>& forest,
              const std::map<Kind, std::uint32_t>& ring, const std::vector<float>& radii,
              std::map<Kind, float>& memo);
// Gives the kind the middle of [a0, a1] and shares the wedge among its
// forest children by need.
void spread(Kind kind, float a0, float a1, const std::map<Kind, std::vector<Kind>>& forest,
            const std::map<Kind, float>& need, std::map<Kind, float>& angle);

// Graph, forest and leaves of the content.
Model model_of(const rules::content::Content& content);

// The kinds from a root down to `target` along lowest-id parents, stopping
// before a repeat; `target` last.
std::vector<Kind> chain_to(const Graph& graph, Kind target);

// What frames a kind with its upgrades and forest parent in the web.
struct View {
    gfx::Vec2 centre;
    float radius = 0.0f;
    bool operator==(const View&) const = default;
};
// None when the kind is not placed.
std::optional<View> open_view(const Radial& radial, const Children& children, Kind kind);

}  // namespace ui::evo_tree
