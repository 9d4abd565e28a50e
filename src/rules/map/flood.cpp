#include "rules/map/flood.h"

#include <algorithm>
#include <limits>

#include "base/panic.h"
#include "rules/map.h"

namespace rules::map {

// --- Frontier and scratch -------------------------------------------------

void Frontier::reset() {
    if (nodes.empty()) relabels = 0;
    nodes.resize(2);
    nodes[HEAD] = Node{0, 0, HEAD, TAIL};
    nodes[TAIL] = Node{std::numeric_limits<std::uint64_t>::max(), 0, HEAD, TAIL};
    free.clear();
}

std::uint32_t Frontier::take(std::uint32_t cell) {
    std::uint32_t node;
    if (!free.empty()) {
        node = free.back();
        free.pop_back();
    } else {
        node = static_cast<std::uint32_t>(nodes.size());
        nodes.emplace_back();
    }
    nodes[node].cell = cell;
    return node;
}

void Frontier::relabel() {
    std::uint64_t key = 0;
    for (std::uint32_t n = nodes[HEAD].next; n != TAIL; n = nodes[n].next) {
        key += SPACING;
        nodes[n].key = key;
    }
    ++relabels;
}

void FloodScratch::begin(std::size_t tiles) {
    if (stamp == std::numeric_limits<std::uint32_t>::max() || start_mark.size() != tiles ||
        seen_mark.size() != tiles) {
        stamp = 0;
        start_mark.assign(tiles, 0);
        seen_mark.assign(tiles, 0);
    }
    ++stamp;
    start_low.resize(tiles);
    step_costs.resize(tiles);
    if (value_buckets.size() != BUCKETS) value_buckets.resize(BUCKETS);
    frontier.reset();
    queue.clear();
    heap.clear();
    accepted.clear();
    touched.clear();
}

namespace {

// Marks a scratch as taken for the length of one flood.
class Taken {
  public:
    explicit Taken(FloodScratch& s) : s_(s) {
        base::check(!s.busy, "a flood started while another flood ran on the same thread");
        s.busy = true;
    }
    ~Taken() { s_.busy = false; }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

  private:
    FloodScratch& s_;
};

// Neighbour visiting for the floods. The forward order is that of
// TileMap::neighbour_indices (square: NW, N, NE, E, SE, S, SW, W; hex: W, E,
// upper-left, upper-right, lower-left, lower-right); mode A visits it in
// reverse. Interior tiles take a path without bounds checks, in the same order.
struct Dir {
    std::int32_t dx;  // on hex maps, the column offset of an even row
    std::int32_t dy;
    std::uint32_t mult;
};

constexpr Dir SQUARE_DIRS[8] = {{-1, -1, 3}, {0, -1, 2}, {1, -1, 3}, {1, 0, 2},
                                {1, 1, 3},   {0, 1, 2},  {-1, 1, 3}, {-1, 0, 2}};
constexpr Dir HEX_DIRS[6] = {{-1, 0, 2}, {1, 0, 2}, {-1, -1, 2}, {0, -1, 2}, {-1, 1, 2}, {0, 1, 2}};

class Geometry {
  public:
    explicit Geometry(const TileMap& map)
        : w_(map.width), h_(map.height), hex_(map.grid.kind() == Grid::Hex) {
        const std::size_t count = hex_ ? 6 : 8;
        for (std::size_t k = 0; k < count; ++k) {
            const Dir d = hex_ ? HEX_DIRS[k] : SQUARE_DIRS[k];
            const std::int64_t even = d.dx + static_cast<std::int64_t>(d.dy) * w_;
            const std::int64_t odd = even + (hex_ && d.dy != 0 ? 1 : 0);
            even_[k] = static_cast<std::uint32_t>(even);  // wraps; added back with wrapping
            odd_[k] = static_cast<std::uint32_t>(odd);
            mult_[k] = d.mult;
        }
        count_ = count;
    }

    // Calls f(neighbour, multiplier) for the neighbours of t inside the map,
    // forward or reversed; stops early when f returns false. Returns false
    // when stopped.
    template <bool Reverse, class F>
    bool visit(std::uint32_t t, F&& f) const {
        const std::uint32_t uw = static_cast<std::uint32_t>(w_);
        const std::uint32_t y = t / uw;
        const std::uint32_t x = t - y * uw;
        const bool odd = hex_ && (y & 1u);
        const std::uint32_t* off = odd ? odd_ : even_;
        if (x >= 1 && y >= 1 && x + 1 < uw && y + 1 < static_cast<std::uint32_t>(h_)) {
            for (std::size_t i = 0; i < count_; ++i) {
                const std::size_t k = Reverse ? count_ - 1 - i : i;
                if (!f(t + off[k], mult_[k])) return false;
            }
            return true;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            const std::size_t k = Reverse ? count_ - 1 - i : i;
            const Dir d = hex_ ? HEX_DIRS[k] : SQUARE_DIRS[k];
            const std::int64_t nx = static_cast<std::int64_t>(x) + d.dx + (odd && d.dy ? 1 : 0);
            const std::int64_t ny = static_cast<std::int64_t>(y) + d.dy;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            if (!f(t + off[k], mult_[k])) return false;
        }
        return true;
    }

  private:
    std::int32_t w_;
    std::int32_t h_;
    bool hex_;
    std::size_t count_ = 0;
    std::uint32_t even_[8]{};
    std::uint32_t odd_[8]{};
    std::uint32_t mult_[8]{};
};

void push_bucket(FloodScratch& s, std::uint32_t value, std::uint32_t node) {
    auto& bucket = s.value_buckets[value];
    if (bucket.empty()) s.touched.push_back(value);
    bucket.push_back(node);
}

// Mode A: the target can be entered. Tiles of equal value are expanded in
// frontier order; the flood ends when the target is first improved.
void flood_ordered(const Geometry& geo, FloodScratch& s, std::uint16_t* dist,
                   std::uint32_t target) {
    Frontier& f = s.frontier;
    for (const HeapEntry& a : s.accepted) {
        const std::uint32_t node = f.take(a.tile);
        if (!f.insert_after(node, f.nodes[Frontier::TAIL].prev)) f.relabel();
    }
    // The start nodes stand in the list in start order.
    std::uint32_t lowest = 65535;
    std::uint32_t highest = 0;
    {
        std::uint32_t node = f.nodes[Frontier::HEAD].next;
        for (const HeapEntry& a : s.accepted) {
            push_bucket(s, a.value, node);
            lowest = std::min(lowest, a.value);
            highest = std::max(highest, a.value);
            node = f.nodes[node].next;
        }
    }

    const std::uint16_t* step = s.step_costs.data();
    std::uint32_t fresh_tile[8];
    std::uint32_t fresh_value[8];
    std::uint32_t fresh_node[8];

    for (std::uint32_t c = lowest; c <= highest && c < 65536; ++c) {
        auto& bucket = s.value_buckets[c];
        if (bucket.empty()) continue;
        const auto by_key = [&](std::uint32_t a, std::uint32_t b) {
            return f.nodes[a].key < f.nodes[b].key;
        };
        if (!std::is_sorted(bucket.begin(), bucket.end(), by_key)) {
            std::sort(bucket.begin(), bucket.end(), by_key);  // keys are unique
        }
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            const std::uint32_t node = bucket[i];
            const std::uint32_t t = f.nodes[node].cell;
            if (dist[t] < c) {
                f.remove(node);
                continue;
            }
            std::uint32_t fresh = 0;
            bool reached = false;
            geo.visit<true>(t, [&](std::uint32_t n, std::uint32_t mult) {
                const std::uint32_t sc = step[n];
                if (sc == 0) return true;
                const std::uint32_t v = c + mult * sc;
                if (v >= dist[n]) return true;
                dist[n] = static_cast<std::uint16_t>(v);
                if (n == target) {
                    reached = true;
                    return false;
                }
                fresh_tile[fresh] = n;
                fresh_value[fresh] = v;
                ++fresh;
                return true;
            });
            if (reached) return;

            const std::uint32_t p = f.nodes[node].prev;
            f.remove(node);
            bool fits = true;
            std::uint32_t after = p;
            for (std::uint32_t j = 0; j < fresh; ++j) {
                const std::uint32_t nn = f.take(fresh_tile[j]);
                fits &= f.insert_after(nn, after);
                fresh_node[j] = nn;
                after = nn;
            }
            // Renumbering keeps the list order, so the buckets need no change.
            if (!fits) f.relabel();
            for (std::uint32_t j = 0; j < fresh; ++j) {
                push_bucket(s, fresh_value[j], fresh_node[j]);
                highest = std::max(highest, fresh_value[j]);
            }
        }
        bucket.clear();
    }
}

bool heap_after(const HeapEntry& a, const HeapEntry& b) {
    return a.value != b.value ? a.value > b.value : a.tile > b.tile;
}

// Mode B: the target cannot be entered. First find whether any start can
// reach a tile next to it, then spread a plain distance queue until every
// enterable neighbour of the target is settled.
void flood_around(const Geometry& geo, FloodScratch& s, std::uint16_t* dist, std::uint32_t target) {
    const std::uint32_t stamp = s.stamp;
    const std::uint16_t* step = s.step_costs.data();

    s.queue.push_back(target);
    s.seen_mark[target] = stamp;
    bool reachable = false;
    for (std::size_t head = 0; head < s.queue.size() && !reachable; ++head) {
        geo.visit<false>(s.queue[head], [&](std::uint32_t n, std::uint32_t) {
            if (s.start_mark[n] == stamp) {
                reachable = true;
                return false;
            }
            if (s.seen_mark[n] != stamp && step[n] != 0) {
                s.seen_mark[n] = stamp;
                s.queue.push_back(n);
            }
            return true;
        });
    }
    if (!reachable) return;

    std::uint32_t ring[8];
    std::size_t ring_size = 0;
    geo.visit<false>(target, [&](std::uint32_t n, std::uint32_t) {
        if (step[n] != 0) ring[ring_size++] = n;
        return true;
    });

    s.heap.assign(s.accepted.begin(), s.accepted.end());
    std::make_heap(s.heap.begin(), s.heap.end(), heap_after);
    while (!s.heap.empty()) {
        std::pop_heap(s.heap.begin(), s.heap.end(), heap_after);
        const HeapEntry e = s.heap.back();
        s.heap.pop_back();
        const std::uint32_t d = e.value;
        bool settled = true;
        for (std::size_t k = 0; k < ring_size; ++k) settled &= dist[ring[k]] <= d;
        if (settled) return;
        if (dist[e.tile] < d) continue;
        geo.visit<false>(e.tile, [&](std::uint32_t n, std::uint32_t mult) {
            const std::uint32_t sc = step[n];
            if (sc == 0) return true;
            const std::uint32_t v = d + mult * sc;
            if (v < dist[n]) {
                dist[n] = static_cast<std::uint16_t>(v);
                s.heap.push_back({v, n});
                std::push_heap(s.heap.begin(), s.heap.end(), heap_after);
            }
            return true;
        });
    }
}

std::uint32_t index_of(const TileMap& map, std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(x) +
           static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(map.width);
}

}  // namespace

// --- Floods -----------------------------------------------------------------

FloodField TileMap::flood_field(TileValue cost, TileValue mask, std::span<const FloodStart> starts,
                                std::int32_t target_x, std::int32_t target_y) const {
    const std::size_t n = tile_count();
    std::vector<std::uint16_t> costs(n);
    std::vector<std::uint16_t> masks(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::int32_t>(i % static_cast<std::size_t>(width));
        const auto y = static_cast<std::int32_t>(i / static_cast<std::size_t>(width));
        costs[i] = cost(x, y);
        masks[i] = mask(x, y);
    }
    return flood_maps(costs, masks, starts, target_x, target_y);
}

FloodField TileMap::flood_maps(std::span<const std::uint16_t> costs,
                               std::span<const std::uint16_t> masks,
                               std::span<const FloodStart> starts, std::int32_t target_x,
                               std::int32_t target_y) const {
    const std::size_t n = tile_count();
    FloodField out;
    out.width = width;
    out.dist.assign(n, UNREACHED);
    if (!inside(target_x, target_y)) return out;
    base::check(costs.size() >= n && masks.size() >= n, "flood arrays shorter than the map");
    const std::uint32_t target = index_of(*this, target_x, target_y);
    std::uint16_t* dist = out.dist.data();

    SCRATCH.with([&](FloodScratch& s) {
        Taken taken(s);
        s.begin(n);
        const std::uint32_t stamp = s.stamp;

        // Accept the starts: inside, enterable by cost, and not dearer than an
        // earlier start accepted on the same tile.
        bool on_target = false;
        for (const FloodStart& start : starts) {
            if (!inside(start.x, start.y)) continue;
            const std::uint32_t t = index_of(*this, start.x, start.y);
            if (costs[t] == 0) continue;
            const std::uint32_t o = std::min<std::uint32_t>(start.value, 32766);
            if (s.start_mark[t] == stamp && s.start_low[t] < o) continue;
            s.start_mark[t] = stamp;
            s.start_low[t] = o;
            if (t == target) {
                on_target = true;
                continue;
            }
            s.accepted.push_back({o + 1, t});
        }
        if (on_target) s.start_mark[target] = 0;
        for (const HeapEntry& a : s.accepted) dist[a.tile] = static_cast<std::uint16_t>(a.value);
        out.sources = s.accepted.size();

        for (std::size_t i = 0; i < n; ++i) {
            s.step_costs[i] = static_cast<std::uint16_t>(std::uint32_t{costs[i]} * masks[i]);
        }
        const Geometry geo(*this);
        if (s.step_costs[target] != 0) {
            flood_ordered(geo, s, dist, target);
        } else {
            flood_around(geo, s, dist, target);
        }
        for (std::uint32_t b : s.touched) s.value_buckets[b].clear();
        s.touched.clear();
    });
    return out;
}

Route TileMap::descend(const FloodField& field, std::int32_t x, std::int32_t y) const {
    Route route;
    if (!inside(x, y)) return route;
    base::check(field.dist.size() == tile_count(), "flood field of another map");
    std::uint32_t t = index_of(*this, x, y);
    const std::uint16_t* dist = field.dist.data();
    if (dist[t] == 0) return route;
    const Geometry geo(*this);
    const auto uw = static_cast<std::uint32_t>(width);
    for (;;) {
        std::uint32_t best = t;
        std::uint16_t best_value = dist[t];
        geo.visit<false>(t, [&](std::uint32_t n, std::uint32_t) {
            const std::uint16_t w = dist[n];
            if (w != 0 && w < best_value) {
                best = n;
                best_value = w;
            }
            return true;
        });
        if (best == t) return route;
        route.push_back(
            {static_cast<std::int32_t>(best % uw), static_cast<std::int32_t>(best / uw)});
        t = best;
    }
}

std::optional<std::pair<Route, std::uint32_t>> TileMap::flood_route(
    TileValue cost, TileValue mask, std::span<const FloodStart> starts, std::int32_t target_x,
    std::int32_t target_y) const {
    const FloodField field = flood_field(cost, mask, starts, target_x, target_y);
    if (!inside(target_x, target_y)) return std::nullopt;
    if (field.dist[index_of(*this, target_x, target_y)] == UNREACHED) return std::nullopt;
    Route route = descend(field, target_x, target_y);
    std::uint32_t total = 0;
    std::uint32_t h = cost(target_x, target_y);
    Tile from{target_x, target_y};
    for (const Tile& t : route) {
        total += h;
        if (grid.kind() == Grid::Square && t.x != from.x && t.y != from.y) total += h / 2;
        h = cost(t.x, t.y);
        from = t;
    }
    return std::pair{std::move(route), total};
}

}  // namespace rules::map
