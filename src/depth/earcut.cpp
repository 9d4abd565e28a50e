/*
 * Turns a polygon with holes into triangles by working on circular linked rings of vertices. The
 * outer ring and the holes are linked in opposite directions, then the holes are joined to the
 * outer ring from left to right, which leaves one ring whose corners are cut off. When a lap finds
 * no corner to cut, the ring is first thinned, then freed of small crossings, and at last split by
 * a diagonal into two rings that start over. Triangles name vertices by input index, so nodes
 * copied at bridges and diagonals add no vertices.
 */
#include "depth/earcut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>

namespace depth::earcut {
namespace {

// A vertex can have several nodes, since split_polygon copies both ends of its link. Tests for
// "the same vertex" therefore compare i, not addresses.
struct Node {
    std::uint32_t i = 0;  // vertex index
    double x = 0.0;
    double y = 0.0;
    Node* prev = nullptr;
    Node* next = nullptr;
    // Set on a one-point hole, to keep filter_points from dropping it as a zero-area corner.
    bool steiner = false;
};

// Twice the signed area of the triangle; negative for a convex corner of a
// ring in the orientation the outer ring is linked in.
double area(const Node* p, const Node* q, const Node* r) {
    // For (0,0), (1,0), (1,1) this is 0·0 − 1·1 = −1, a convex corner. The reverse order gives 1,
    // and points on one line give 0.
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

bool equals(const Node* a, const Node* b) {
    return a->x == b->x && a->y == b->y;
}

// Points on an edge count as inside. The corners must wind so that area() is negative; with the
// opposite winding, interior points fail.
bool point_in_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                       double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
           (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

int sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

// Compares coordinate ranges and nothing else, so it is meaningful just for a q on the line
// through p and r. intersects() asks after finding an orientation of 0.
bool on_segment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) &&
           q->y <= std::max(p->y, r->y) && q->y >= std::min(p->y, r->y);
}

// Segments cross when the ends of each lie on different sides of the other: (0,0)–(2,2) and
// (0,2)–(2,0) give o1 = −1, o2 = 1, o3 = 1, o4 = −1. The zero cases add segments that overlap on
// one line.
bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    const int o1 = sign(area(p1, q1, p2));
    const int o2 = sign(area(p1, q1, q2));
    const int o3 = sign(area(p2, q2, p1));
    const int o4 = sign(area(p2, q2, q1));
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && on_segment(p1, p2, q1)) return true;
    if (o2 == 0 && on_segment(p1, q2, q1)) return true;
    if (o3 == 0 && on_segment(p2, p1, q2)) return true;
    if (o4 == 0 && on_segment(p2, q1, q2)) return true;
    return false;
}

// Tells whether the line from a to b sets out into the polygon. At a convex corner b must be on
// the inner side of both edges at a; at a reflex corner one of them is enough.
bool locally_inside(const Node* a, const Node* b) {
    return area(a->prev, a, a->next) < 0 ? area(a, b, a->next) >= 0 && area(a, a->prev, b) >= 0
                                         : area(a, b, a->prev) < 0 || area(a, a->next, b) < 0;
}

// Settles a tie in find_hole_bridge between nodes of equal x and equal angle: true when the corner
// at p opens within the corner at m.
bool sector_contains_sector(const Node* m, const Node* p) {
    return area(m->prev, m, p->prev) < 0 && area(p->next, m, m->next) < 0;
}

// p keeps its own prev and next. Callers walk on from the removed node through them, so they must
// not be cleared here.
void remove_node(Node* p) {
    p->next->prev = p->prev;
    p->prev->next = p->next;
}

// Good for one run: run() moves the triangles out and leaves queue_ filled. The coordinates are
// borrowed and must outlive the object.
class Cutter {
  public:
    explicit Cutter(std::span<const double> coords) : coords_(coords) {}

    std::vector<std::uint32_t> run(std::span<const std::uint32_t> holes) {
        const std::size_t vertices = coords_.size() / 2;
        const std::size_t outer_end =
            holes.empty() ? vertices : std::min<std::size_t>(holes[0], vertices);
        Node* outer = linked_list(0, outer_end, true);
        // True for rings of one or two nodes, which hold no triangle.
        if (outer == nullptr || outer->next == outer->prev) return {};
        for (std::size_t k = 0; k < holes.size(); ++k) {
            const std::size_t start = holes[k];
            const std::size_t end = k + 1 < holes.size() ? holes[k + 1] : vertices;
            if (start >= end || end > vertices) continue;
            Node* list = linked_list(start, end, false);
            if (list == nullptr) continue;
            // A single point hangs on its bridge as a spur without area; the flag keeps it as a
            // vertex of the result.
            if (list == list->next) list->steiner = true;
            queue_.push_back(leftmost(list));
        }
        // The bridge is sought to the left of a hole, so holes further left must already be part
        // of the outer ring when its turn comes.
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Node* a, const Node* b) { return a->x < b->x; });
        for (Node* hole : queue_) outer = eliminate_hole(hole, outer);
        cut_ears(outer, 0);
        return std::move(triangles_);
    }

  private:
    Node* insert(std::size_t i, Node* last) {
        Node& p = nodes_.emplace_back();
        p.i = static_cast<std::uint32_t>(i);
        p.x = coords_[2 * i];
        p.y = coords_[2 * i + 1];
        if (last == nullptr) {
            p.prev = &p;
            p.next = &p;
        } else {
            p.next = last->next;
            p.prev = last;
            last->next->prev = &p;
            last->next = &p;
        }
        return &p;
    }

    // The sum is 2 for (0,0), (1,0), (1,1), (0,1), the direction the outer ring is linked in. j
    // starts at the last vertex to take in the closing edge, so the range must not be empty;
    // linked_list sees to that.
    double signed_area(std::size_t start, std::size_t end) const {
        double sum = 0.0;
        for (std::size_t i = start, j = end - 1; i < end; j = i++) {
            sum += (coords_[2 * j] - coords_[2 * i]) * (coords_[2 * i + 1] + coords_[2 * j + 1]);
        }
        return sum;
    }

    // Inserts the vertices forwards or backwards, so the ring gets the wanted direction whichever
    // way the input runs.
    Node* linked_list(std::size_t start, std::size_t end, bool clockwise) {
        if (start >= end) return nullptr;
        Node* last = nullptr;
        if (clockwise == (signed_area(start, end) > 0)) {
            for (std::size_t i = start; i < end; ++i) last = insert(i, last);
        } else {
            for (std::size_t i = end; i-- > start;) last = insert(i, last);
        }
        // Input that repeats its first point at the end would leave an edge of no length, so the
        // repeat is unlinked.
        if (last != nullptr && equals(last, last->next)) {
            remove_node(last);
            last = last->next;
        }
        return last;
    }

    // Drops repeated points and points on a straight line between their neighbours. A removal
    // changes the corner before it, so the walk steps back and makes that node the new end. With
    // end = start->next it looks at start alone unless that one goes. Callers must continue from
    // the returned node, as start may be unlinked.
    static Node* filter_points(Node* start, Node* end = nullptr) {
        if (start == nullptr) return start;
        if (end == nullptr) end = start;
        Node* p = start;
        bool again = false;
        do {
            again = false;
            if (!p->steiner && (equals(p, p->next) || area(p->prev, p, p->next) == 0)) {
                remove_node(p);
                p = end = p->prev;
                if (p == p->next) break;
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    static Node* leftmost(Node* start) {
        Node* p = start;
        Node* best = start;
        do {
            if (p->x < best->x || (p->x == best->x && p->y < best->y)) best = p;
            p = p->next;
        } while (p != start);
        return best;
    }

    // Links a and b by two one-way edges, splitting the ring in two; returns
    // the copy of b on the new ring.
    Node* split_polygon(Node* a, Node* b) {
        // With a and b on different rings the same relinking joins them into one: a, b, round b's
        // ring to the copy of b, the copy of a, then a's old next. eliminate_hole relies on this.
        Node& a2 = nodes_.emplace_back(Node{a->i, a->x, a->y});
        Node& b2 = nodes_.emplace_back(Node{b->i, b->x, b->y});
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2.next = an;
        an->prev = &a2;
        b2.next = &a2;
        a2.prev = &b2;
        bp->next = &b2;
        b2.prev = bp;
        return &b2;
    }

    static Node* find_hole_bridge(const Node* hole, Node* outer) {
        Node* p = outer;
        const double hx = hole->x;
        const double hy = hole->y;
        double qx = -std::numeric_limits<double>::infinity();
        Node* m = nullptr;
        // The nearest edge crossed by a ray from the hole's leftmost point to the left.
        do {
            // Edges running towards smaller y have the interior on their right in the outer ring,
            // so these are the ones a ray going left can hit from inside. Level edges are left
            // out, which also keeps the division from a zero divisor.
            if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
                const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = p->x < p->next->x ? p : p->next;
                    // The hole touches this edge, so nothing can lie between them and the search
                    // ends.
                    if (x == hx) return m;
                }
            }
            p = p->next;
        } while (p != outer);
        if (m == nullptr) return nullptr;
        // Of the points inside the triangle of the hole point, the crossing and
        // the edge's end, the one with the least angle to the ray.
        Node* stop = m;
        const double mx = m->x;
        const double my = m->y;
        double tan_min = std::numeric_limits<double>::infinity();
        p = m;
        do {
            // The two orders of the triangle's corners keep the winding that point_in_triangle
            // expects, whether the edge's end is above or below the ray.
            if (hx >= p->x && p->x >= mx && hx != p->x &&
                point_in_triangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x,
                                  p->y)) {
                const double tan = std::abs(hy - p->y) / (hx - p->x);
                if (locally_inside(p, hole) &&
                    (tan < tan_min ||
                     (tan == tan_min &&
                      (p->x > m->x || (p->x == m->x && sector_contains_sector(m, p)))))) {
                    m = p;
                    tan_min = tan;
                }
            }
            p = p->next;
        } while (p != stop);
        return m;
    }

    Node* eliminate_hole(Node* hole, Node* outer) {
        Node* bridge = find_hole_bridge(hole, outer);
        // Without an edge to the left the hole is ignored and the outer ring stays as it was.
        if (bridge == nullptr) return outer;
        Node* reverse = split_polygon(bridge, hole);
        filter_points(reverse, reverse->next);
        return filter_points(bridge, bridge->next);
    }

    // An ear is a convex corner whose triangle holds no other reflex or straight corner of the
    // ring. The bounding box rejects distant points cheaply, and nodes at the place of a are
    // skipped because bridges put copies there.
    static bool is_ear(const Node* ear) {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        if (area(a, b, c) >= 0) return false;  // reflex
        const double x0 = std::min({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y});
        const double x1 = std::max({a->x, b->x, c->x});
        const double y1 = std::max({a->y, b->y, c->y});
        for (const Node* p = c->next; p != a; p = p->next) {
            if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 &&
                !(a->x == p->x && a->y == p->y) &&
                point_in_triangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
                area(p->prev, p, p->next) >= 0) {
                return false;
            }
        }
        return true;
    }

    // Where the edges before p and after p->next cross, emits the triangle a, p, b and unlinks p
    // and p->next, which removes the crossing. start moves to b, since the old start may be one of
    // the unlinked nodes.
    Node* cure_local_intersections(Node* start) {
        Node* p = start;
        do {
            Node* a = p->prev;
            Node* b = p->next->next;
            if (!equals(a, b) && intersects(a, p, p->next, b) && locally_inside(a, b) &&
                locally_inside(b, a)) {
                triangles_.insert(triangles_.end(), {a->i, p->i, b->i});
                remove_node(p);
                remove_node(p->next);
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return filter_points(p);
    }

    // Edges that end at a or b are skipped by vertex index, as they touch the diagonal at its end
    // without crossing it; this covers copied nodes too.
    static bool intersects_polygon(const Node* a, const Node* b) {
        const Node* p = a;
        do {
            if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
                intersects(p, p->next, a, b)) {
                return true;
            }
            p = p->next;
        } while (p != a);
        return false;
    }

    // Even-odd test at the midpoint: each edge crossed to the right of it flips the answer.
    static bool middle_inside(const Node* a, const Node* b) {
        const Node* p = a;
        bool inside = false;
        const double px = (a->x + b->x) / 2;
        const double py = (a->y + b->y) / 2;
        do {
            if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
                (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x)) {
                inside = !inside;
            }
            p = p->next;
        } while (p != a);
        return inside;
    }

    // The second alternative accepts a diagonal of no length between two reflex corners at one
    // place, which parts a ring that touches itself there.
    static bool is_valid_diagonal(const Node* a, const Node* b) {
        return a->next->i != b->i && a->prev->i != b->i && !intersects_polygon(a, b) &&
               ((locally_inside(a, b) && locally_inside(b, a) && middle_inside(a, b) &&
                 (area(a->prev, a, b->prev) != 0 || area(a, b->prev, b) != 0)) ||
                (equals(a, b) && area(a->prev, a, a->next) > 0 && area(b->prev, b, b->next) > 0));
    }

    // The first valid diagonal is taken, and both halves start again at pass 0. If there is none,
    // the rest of the ring gives no triangles.
    void split_and_cut(Node* start) {
        Node* a = start;
        do {
            for (Node* b = a->next->next; b != a->prev; b = b->next) {
                if (a->i != b->i && is_valid_diagonal(a, b)) {
                    Node* c = split_polygon(a, b);
                    a = filter_points(a, a->next);
                    c = filter_points(c, c->next);
                    cut_ears(a, 0);
                    cut_ears(c, 0);
                    return;
                }
            }
            a = a->next;
        } while (a != start);
    }

    // pass tells which remedy comes next once a whole lap cuts nothing. The nested call takes over
    // the remaining ring, so this loop then ends. A square 0, 1, 2, 3 entered at node 3 gives 2,
    // 3, 0 and then 0, 1, 2, after which two nodes remain.
    void cut_ears(Node* ear, int pass) {
        if (ear == nullptr) return;
        Node* stop = ear;
        while (ear->prev != ear->next) {
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (is_ear(ear)) {
                triangles_.insert(triangles_.end(), {prev->i, ear->i, next->i});
                remove_node(ear);
                // Skipping a node spreads the cuts round the ring instead of fanning them from one
                // vertex. stop moves along, so a full lap is tried after each cut.
                ear = next->next;
                stop = next->next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                if (pass == 0) {
                    cut_ears(filter_points(ear), 1);
                } else if (pass == 1) {
                    cut_ears(cure_local_intersections(filter_points(ear)), 2);
                } else {
                    split_and_cut(ear);
                }
                break;
            }
        }
    }

    std::span<const double> coords_;
    // A deque, because the rings hold raw pointers to nodes and emplace_back on a vector could
    // move them.
    std::deque<Node> nodes_;
    std::vector<Node*> queue_;
    std::vector<std::uint32_t> triangles_;
};

}  // namespace

std::vector<std::uint32_t> triangulate(std::span<const double> coords,
                                       std::span<const std::uint32_t> holes) {
    return Cutter(coords).run(holes);
}

}  // namespace depth::earcut
