/*
 * Builds the upgrade graph from the content and derives from it what the tree views need: end-form
 * counts per kind and a radial layout. model_of runs the steps in order, since the counts and the
 * layout both read the finished graph. radial_of first grows a forest breadth-first, then sizes
 * the rings, shares out the angles and evens out each ring. Upgrades may form cycles or join
 * again, so each search marks what it has seen and stops growing around CAP. chain_to and
 * open_view answer later questions about single kinds.
 */
#include "ui/battle/tree/model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "rules/content/content.h"

namespace ui::evo_tree {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
// The arc one node of a ring needs.
constexpr float ARC = 1.5f;

bool has(const Children& map, Kind kind) {
    const auto it = map.find(kind);
    return it != map.end() && !it->second.empty();
}

// The empty list is static so that the returned reference stays valid for a kind without an entry.
const std::vector<Kind>& list_of(const Children& map, Kind kind) {
    static const std::vector<Kind> none;
    const auto it = map.find(kind);
    return it == map.end() ? none : it->second;
}

// Breadth-first from `start` into `seen` (insert answering whether the kind
// was new, size); no kind is expanded once CAP are seen.
template <class Seen, class KidsOf>
void walk(std::uint32_t start, Seen& seen, KidsOf&& kids_of, std::vector<std::uint32_t>& queue) {
    // The queue belongs to the caller and is not emptied at the end: afterwards it holds every
    // kind seen, in breadth-first order, which leaves_of relies on.
    queue.clear();
    queue.push_back(start);
    seen.insert(start);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        // Checked before a kind is expanded, not per child, so the last expansion can take the
        // count past CAP.
        if (seen.size() >= CAP) break;
        for (const std::uint32_t child : kids_of(queue[head])) {
            if (seen.insert(child)) queue.push_back(child);
        }
    }
}

struct SetSeen {
    std::set<Kind>& set;
    bool insert(Kind k) { return set.insert(k).second; }
    std::size_t size() const { return set.size(); }
};

// Marks by dense node index, reused from search to search.
struct StampSeen {
    // An entry equal to now means seen. Giving each search its own number forgets the earlier
    // marks without clearing the vector; the number must not be 0, the value the entries start
    // with.
    std::vector<std::uint32_t>& stamp;
    std::uint32_t now = 0;
    std::size_t count = 0;
    bool insert(std::uint32_t i) {
        if (stamp[i] == now) return false;
        stamp[i] = now;
        ++count;
        return true;
    }
    std::size_t size() const { return count; }
};

// The order Rust's total_cmp gives floats: by bits, negatives flipped.
std::int32_t total_key(float f) {
    // For a negative float the shifts give 0x7FFFFFFF, so all bits but the sign flip and larger
    // magnitudes sort lower: -2 comes before -1. Positive floats keep their bits. Even a NaN gets
    // a fixed place, so the sort's ordering stays valid.
    const auto i = std::bit_cast<std::int32_t>(f);
    return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
}

}  // namespace

// Every kind with an upgrade to or from it, ascending and without duplicates. leaves_of needs that
// order for its binary search; units without any upgrade link are absent.
std::vector<Kind> Graph::nodes() const {
    std::vector<Kind> out;
    out.reserve(children.size() + parents.size());
    for (const auto& [k, _] : children) out.push_back(k);
    for (const auto& [k, _] : parents) out.push_back(k);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

Graph graph_of(const rules::content::Content& content) {
    Graph g;
    for (const auto& def : content.units()) {
        for (const auto& up : def.upgrades) {
            // Upgrades without a target, or with one the content does not know, add no edge. The
            // map entries are made only after these checks, so no kind ends up with an empty list.
            if (!up.target) continue;
            const Kind to = *up.target;
            if (content.try_unit(rules::content::UnitId(to)) == nullptr) continue;
            auto& kids = g.children[def.global_index];
            if (std::find(kids.begin(), kids.end(), to) == kids.end()) kids.push_back(to);
            auto& ups = g.parents[to];
            if (std::find(ups.begin(), ups.end(), def.global_index) == ups.end())
                ups.push_back(def.global_index);
        }
    }
    // Sorted so that the first parent is the one with the lowest index, which chain_to follows.
    // Children keep the order of the unit's upgrades.
    for (auto& [_, ups] : g.parents) std::sort(ups.begin(), ups.end());
    return g;
}

// The result includes the start itself, so a kind without children gives a set of one.
std::set<Kind> reach(const Children& children, Kind start) {
    std::set<Kind> out;
    SetSeen seen{out};
    std::vector<std::uint32_t> queue;
    walk(
        start, seen, [&](Kind k) -> const std::vector<Kind>& { return list_of(children, k); },
        queue);
    return out;
}

// Counts the distinct end forms each kind can reach. If A leads to B and C, and B leads to C as
// well, A counts C once and gets 1.
std::map<Kind, std::uint32_t> leaves_of(const Graph& graph) {
    // The same search as `reach`, over dense node indices.
    const std::vector<Kind> nodes = graph.nodes();
    const auto index = [&](Kind k) {
        return static_cast<std::uint32_t>(std::lower_bound(nodes.begin(), nodes.end(), k) -
                                          nodes.begin());
    };
    std::vector<std::vector<std::uint32_t>> kids(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const Kind c : list_of(graph.children, nodes[i])) kids[i].push_back(index(c));
    }
    std::vector<std::uint32_t> stamp(nodes.size(), 0);
    std::vector<std::uint32_t> queue;
    std::map<Kind, std::uint32_t> out;
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        // Stamps run from 1, as the vector starts at 0.
        StampSeen seen{stamp, i + 1};
        walk(
            i, seen, [&](std::uint32_t n) -> const std::vector<std::uint32_t>& { return kids[n]; },
            queue);
        std::uint32_t leaves = 0;
        for (const std::uint32_t n : queue) leaves += kids[n].empty() ? 1 : 0;
        // At least 1, so an end form counts itself and a kind that only runs round a cycle still
        // has a count. The nodes ascend, so the end is the right hint for each insertion.
        out.emplace_hint(out.end(), nodes[i], std::max<std::uint32_t>(leaves, 1));
    }
    return out;
}

// The angle a kind's subtree needs: its own arc or the sum of its children's needs, whichever is
// larger. At radius 2 a kind needs 1.5 / 2 = 0.75; three childless children at radius 3.9 need
// about 0.385 each, so it asks for 1.154. The ring must be 1 or more, because radius 0 sits at
// index 0.
float need_of(Kind kind, const std::map<Kind, std::vector<Kind>>& forest,
              const std::map<Kind, std::uint32_t>& ring, const std::vector<float>& radii,
              std::map<Kind, float>& memo) {
    if (const auto it = memo.find(kind); it != memo.end()) return it->second;
    const float own = ARC / radii[ring.at(kind)];
    float need = own;
    if (const auto it = forest.find(kind); it != forest.end() && !it->second.empty()) {
        float sum = 0.0f;
        for (const Kind c : it->second) sum += need_of(c, forest, ring, radii, memo);
        need = std::max(own, sum);
    }
    memo[kind] = need;
    return need;
}

// Puts the kind in the middle of its range and splits the range among its children in proportion
// to their needs. need_of must have filled need for the whole subtree; each need is above zero, so
// the division holds.
void spread(Kind kind, float a0, float a1, const std::map<Kind, std::vector<Kind>>& forest,
            const std::map<Kind, float>& need, std::map<Kind, float>& angle) {
    angle[kind] = (a0 + a1) / 2.0f;
    const auto it = forest.find(kind);
    if (it == forest.end() || it->second.empty()) return;
    float sum = 0.0f;
    for (const Kind c : it->second) sum += need.at(c);
    float a = a0;
    for (const Kind c : it->second) {
        const float part = (a1 - a0) * need.at(c) / sum;
        spread(c, a, a + part, forest, need, angle);
        a += part;
    }
}

Radial radial_of(const Graph& graph) {
    Radial r;
    const std::vector<Kind> nodes = graph.nodes();
    std::map<Kind, std::vector<Kind>> forest;
    const auto placed = [&](Kind k) { return r.ring.contains(k); };
    std::vector<Kind> queue;
    // Grows one tree breadth-first. A child already placed stays with the parent that reached it
    // first, so each kind has one ring and one place in the forest.
    const auto grow = [&](Kind root) {
        r.roots.push_back(root);
        r.order.push_back(root);
        r.ring[root] = 1;
        queue.assign(1, root);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const Kind kind = queue[head];
            for (const Kind child : list_of(graph.children, kind)) {
                if (r.order.size() > CAP - 1) break;
                if (placed(child)) continue;
                r.ring[child] = r.ring[kind] + 1;
                r.parent[child] = kind;
                forest[kind].push_back(child);
                r.order.push_back(child);
                queue.push_back(child);
            }
        }
    };
    // Kinds without parents come first as roots. Starting the cycle pass earlier could make a root
    // of a kind that belongs further out under one of these.
    for (const Kind k : nodes) {
        if (r.order.size() >= CAP) break;
        if (!has(graph.parents, k) && has(graph.children, k) && !placed(k)) grow(k);
    }
    // Kinds only on upgrade cycles.
    for (const Kind k : nodes) {
        if (r.order.size() >= CAP) break;
        if (!placed(k) && has(graph.children, k)) grow(k);
    }

    std::uint32_t v = 0;
    std::map<std::uint32_t, std::size_t> count;
    for (const auto& [k, d] : r.ring) {
        v = std::max(v, d);
        count[d] += 1;
    }
    // Index 0 stands for the centre, so rings index the radii directly and back() below is valid
    // even when nothing was placed.
    r.radii.assign(1, 0.0f);
    if (v > 0) {
        // The radius at which a ring's circumference holds 1.5 per kind. One step serves all rings
        // and is widened for the most crowded: with r1 at 2 and 20 kinds on ring 2, want is about
        // 4.77 and the step becomes 2.77 instead of 1.9.
        const auto want = [&](std::uint32_t d) { return float(count[d]) * ARC / TAU; };
        const float r1 = std::max(2.0f, want(1));
        float step = 1.9f;
        for (std::uint32_t d = 2; d <= v; ++d) step = std::max(step, (want(d) - r1) / float(d - 1));
        r.radii.push_back(r1);
        for (std::uint32_t d = 2; d <= v; ++d) r.radii.push_back(r1 + float(d - 1) * step);
    }

    std::map<Kind, float> need;
    float total = 0.0f;
    for (const Kind root : r.roots) total += need_of(root, forest, r.ring, r.radii, need);
    std::map<Kind, float> angle;
    float a = -PI / 2.0f;
    // The roots share the full turn in proportion to their needs, starting at -PI/2. If the needs
    // add up to more than a turn, the ranges shrink below what was asked, which the spacing pass
    // below can partly even out.
    for (const Kind root : r.roots) {
        const float w = need.at(root) * TAU / total;
        spread(root, a, a + w, forest, need, angle);
        a += w;
    }

    for (std::uint32_t d = 1; d <= v; ++d) {
        std::vector<std::pair<float, Kind>> on;
        for (const Kind k : r.order) {
            if (r.ring.at(k) != d) continue;
            // Brings each angle into one turn, from 0 up to TAU, so that sorting gives the
            // neighbours around the ring; ties keep their breadth-first order.
            float t = std::fmod(angle.at(k), TAU);
            if (t < 0.0f) t += TAU;
            on.emplace_back(t, k);
        }
        std::stable_sort(on.begin(), on.end(), [](const auto& x, const auto& y) {
            return total_key(x.first) < total_key(y.first);
        });
        const float g = ARC / r.radii[d];
        const std::size_t n = on.size();
        // Spacing is tried only where all the arcs fit on the circle; otherwise pushing one pair
        // apart would just squeeze another.
        if (n >= 2 && float(n) * g <= TAU) {
            for (int sweep = 0; sweep < 200; ++sweep) {
                for (std::size_t i = 1; i < n; ++i) {
                    const float gap = on[i].first - on[i - 1].first;
                    if (gap < g) {
                        // Each of the two moves by half of what is missing. With g at 0.75, angles
                        // 1.0 and 1.25 move by 0.25 each, to 0.75 and 1.5. That can crowd the next
                        // pair, hence the repeated sweeps.
                        const float half = (g - gap) / 2.0f;
                        on[i - 1].first -= half;
                        on[i].first += half;
                    }
                }
                // The last and first kinds are neighbours across the turn, so their gap is
                // measured with TAU added.
                const float wrap = on[0].first + TAU - on[n - 1].first;
                if (wrap < g) {
                    const float half = (g - wrap) / 2.0f;
                    on[0].first += half;
                    on[n - 1].first -= half;
                }
            }
        }
        for (const auto& [t, k] : on) angle[k] = t;
    }

    for (const Kind k : r.order) {
        const float rad = r.radii[r.ring.at(k)];
        const float t = angle.at(k);
        r.pos[k] = {rad * std::cos(t), rad * std::sin(t)};
    }
    r.outer = r.radii.back();

    for (const Kind k : r.order) {
        for (const Kind t : list_of(graph.children, k)) {
            if (!placed(t)) continue;
            const auto p = r.parent.find(t);
            // Keeps the upgrades the forest does not show, such as a second parent's or one
            // leading back along a cycle. Both ends must be placed, or there would be no position
            // to draw to.
            if (p == r.parent.end() || p->second != k) r.links.emplace_back(k, t);
        }
    }
    return r;
}

Model model_of(const rules::content::Content& content) {
    Model m;
    m.graph = graph_of(content);
    m.leaves = leaves_of(m.graph);
    m.radial = radial_of(m.graph);
    return m;
}

// Climbs by the first parent at each step and stops before a kind already in the chain, so cycles
// end. The result runs from the root to the target and holds at least the target, which line_rows
// relies on.
std::vector<Kind> chain_to(const Graph& graph, Kind target) {
    std::vector<Kind> chain{target};
    Kind cur = target;
    while (has(graph.parents, cur)) {
        const Kind up = graph.parents.at(cur).front();
        if (std::find(chain.begin(), chain.end(), up) != chain.end()) break;
        chain.push_back(up);
        cur = up;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Frames a kind with its parent and upgrade targets. The centre lies halfway between the parent,
// or the kind itself at a root, and the mean of the targets; the radius reaches the farthest of
// them. A root at (2, 0) with targets (4, 1) and (4, -1) gives centre (3, 0) and radius about
// 1.41. A kind with neither gives radius 0, and an unplaced one gives no view.
std::optional<View> open_view(const Radial& radial, const Children& children, Kind kind) {
    const auto at = radial.pos.find(kind);
    if (at == radial.pos.end()) return std::nullopt;
    const gfx::Vec2 p = at->second;
    std::vector<gfx::Vec2> targets;
    for (const Kind t : list_of(children, kind)) {
        if (const auto it = radial.pos.find(t); it != radial.pos.end())
            targets.push_back(it->second);
    }
    std::optional<gfx::Vec2> q;
    if (const auto up = radial.parent.find(kind); up != radial.parent.end()) {
        if (const auto it = radial.pos.find(up->second); it != radial.pos.end()) q = it->second;
    }
    gfx::Vec2 c = p;
    if (!targets.empty()) {
        c = {0.0f, 0.0f};
        for (const auto& t : targets) c = {c.x + t.x, c.y + t.y};
        c = {c.x / float(targets.size()), c.y / float(targets.size())};
    }
    const gfx::Vec2 from = q.value_or(p);
    const gfx::Vec2 centre{(from.x + c.x) / 2.0f, (from.y + c.y) / 2.0f};
    const auto dist = [&](gfx::Vec2 v) { return std::hypot(v.x - centre.x, v.y - centre.y); };
    float radius = dist(p);
    if (q) radius = std::max(radius, dist(*q));
    for (const auto& t : targets) radius = std::max(radius, dist(t));
    return View{centre, radius};
}

}  // namespace ui::evo_tree
