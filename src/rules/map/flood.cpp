#include "rules/map/flood.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/panic.h"
#include "rules/map/map.h"

namespace rules::map {

// --- Scratch -------------------------------------------------------------

void FloodScratch::begin(std::size_t tiles) {
    if (stamp == std::numeric_limits<std::uint32_t>::max() || start_mark.size() != tiles ||
        seen_mark.size() != tiles || stop_mark.size() != tiles) {
        stamp = 0;
        start_mark.assign(tiles, 0);
        seen_mark.assign(tiles, 0);
        stop_mark.assign(tiles, 0);
    }
    ++stamp;
    start_low.resize(tiles);
    if (lane_of_step.size() != STEPS) lane_of_step.assign(STEPS, 0);
    static_assert(RAISES <= STEPS && VALUES <= LEVELS);
    if (parked_at.size() != LEVELS) parked_at.assign(LEVELS, NO_LANE);
    if (guided.empty()) guided.emplace_back();
    if (lanes.empty()) lanes.emplace_back();
    queue.clear();
    heap.clear();
    accepted.clear();
}

namespace {

// Empties the lanes of the ordered mode, leaving the step and parking tables
// as they are between floods.
void clear_lanes(FloodScratch& s) {
    for (std::size_t i = 0; i < s.lanes_used; ++i) {
        Lane& lane = s.lanes[i];
        if (i != 0) s.lane_of_step[lane.step] = 0;
        if (!lane.empty()) s.parked_at[lane.items[lane.head].value] = FloodScratch::NO_LANE;
        lane.items.clear();
        lane.head = 0;
    }
    s.lanes_used = 0;
    s.parked = 0;
    s.candidates.clear();
    for (std::size_t i = 0; i < s.guided_used; ++i) {
        GuidedLane& lane = s.guided[i];
        if (i != 0) s.lane_of_step[lane.raise] = 0;
        if (!lane.empty()) {
            s.parked_at[lane.items[lane.head].level] = FloodScratch::NO_LANE;
        }
        lane.items.clear();
        lane.head = 0;
    }
    s.guided_used = 0;
    s.guided_parked = 0;
    s.guided_candidates.clear();
}

// Marks a scratch as taken for the length of one flood, and leaves its lanes
// empty and its distances unreached afterwards.
class Taken {
  public:
    explicit Taken(FloodScratch& s) : s_(s) {
        base::check(!s.busy, "a flood started while another flood ran on the same thread");
        s.busy = true;
    }
    ~Taken() {
        clear_lanes(s_);
        for (std::size_t i = 0; i < s_.touched_count; ++i) s_.dist[s_.touched[i]] = UNREACHED;
        s_.touched_count = 0;
        s_.busy = false;
    }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

  private:
    FloodScratch& s_;
};

// Where a flood writes its distances: a field of its own, or the scratch's,
// whose written tiles are listed to be put back.
template <bool Track>
struct Field {
    std::uint16_t* dist;
    std::uint32_t* touched = nullptr;
    std::size_t* count = nullptr;

    [[gnu::always_inline]] void set(std::uint32_t t, std::uint32_t old, std::uint32_t v) {
        if constexpr (Track) {
            if (old == UNREACHED) touched[(*count)++] = t;
        }
        dist[t] = static_cast<std::uint16_t>(v);
    }
    [[gnu::always_inline]] std::uint32_t get(std::uint32_t t) const { return dist[t]; }
    [[gnu::always_inline]] static std::uint32_t cost(const std::uint16_t* costs,
                                                     const std::uint16_t* masks, std::uint32_t t) {
        return static_cast<std::uint16_t>(std::uint32_t{costs[t]} * masks[t]);
    }
};

// The ordered mode's own field for a whole-map flood: per tile the combined
// cost in the high half and the distance in the low half, so that a
// neighbour is one load.
struct Packed {
    std::uint32_t* cells;

    [[gnu::always_inline]] void set(std::uint32_t t, std::uint32_t, std::uint32_t v) {
        cells[t] = (cells[t] & 0xFFFF0000u) | v;
    }
    [[gnu::always_inline]] std::uint32_t get(std::uint32_t t) const { return cells[t] & 0xFFFFu; }
    [[gnu::always_inline]] std::uint32_t cost(const std::uint16_t*, const std::uint16_t*,
                                              std::uint32_t t) const {
        return cells[t] >> 16;
    }
};

// Neighbour visiting for the floods. The forward order is that of
// TileMap::neighbour_indices (square: NW, N, NE, E, SE, S, SW, W; hex: W, E,
// upper-left, upper-right, lower-left, lower-right); the ordered mode visits
// it in reverse. Interior tiles take an unrolled path without bounds checks,
// in the same order.
struct Dir {
    std::int32_t dx;  // on hex maps, the column offset of an even row
    std::int32_t dy;
    std::uint32_t mult;
};

constexpr Dir SQUARE_DIRS[8] = {{-1, -1, 3}, {0, -1, 2}, {1, -1, 3}, {1, 0, 2},
                                {1, 1, 3},   {0, 1, 2},  {-1, 1, 3}, {-1, 0, 2}};
constexpr Dir HEX_DIRS[6] = {{-1, 0, 2}, {1, 0, 2}, {-1, -1, 2}, {0, -1, 2}, {-1, 1, 2}, {0, 1, 2}};

// The grid a flood runs over.
struct Shape {
    bool hex = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t tiles = 0;

    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    std::uint32_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::uint32_t>(x) +
               static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width);
    }
};

Shape shape_of(Grid grid, std::int32_t width, std::int32_t height) {
    Shape s{grid.kind() == Grid::Hex, width, height, 0};
    if (width > 0 && height > 0) {
        s.tiles = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    base::check(s.tiles < (std::size_t{1} << 31), "a map too large to flood");
    return s;
}

template <bool Hex>
class Geometry {
  public:
    static constexpr std::size_t COUNT = Hex ? 6 : 8;

    explicit Geometry(const Shape& shape)
        : w_(static_cast<std::uint32_t>(shape.width)),
          h_(static_cast<std::uint32_t>(shape.height)) {
        for (std::size_t k = 0; k < COUNT; ++k) {
            const Dir d = dir(k);
            const std::int64_t even = d.dx + static_cast<std::int64_t>(d.dy) * shape.width;
            const std::int64_t odd = even + (Hex && d.dy != 0 ? 1 : 0);
            even_[k] = static_cast<std::uint32_t>(even);  // wraps; added back with wrapping
            odd_[k] = static_cast<std::uint32_t>(odd);
        }
        // Rows by one multiplication: for tiles below 2^31, with L bits to
        // hold width - 1, (t x m) >> (31 + L) = t / width when
        // m = 2^(31 + L) / width + 1.
        if (w_ != 0) {
            shift_ = 31 + static_cast<std::uint32_t>(std::bit_width(w_ - 1));
            magic_ = (std::uint64_t{1} << shift_) / w_ + 1;
        }
    }

    std::uint32_t width() const { return w_; }
    bool interior(std::uint32_t x, std::uint32_t y) const {
        return x >= 1 && y >= 1 && x + 1 < w_ && y + 1 < h_;
    }
    // The index offsets of the neighbours in row y.
    const std::uint32_t* offsets(std::uint32_t y) const { return Hex && (y & 1u) ? odd_ : even_; }
    static constexpr std::uint32_t mult(std::size_t k) { return dir(k).mult; }
    std::uint32_t row_of(std::uint32_t t) const {
        return static_cast<std::uint32_t>((std::uint64_t{t} * magic_) >> shift_);
    }

    // Calls f(neighbour, multiplier) for the neighbours of tile t at (x, y)
    // inside the map, forward or reversed; stops early when f returns false.
    // Returns false when stopped.
    template <bool Reverse, class F>
    [[gnu::always_inline]] bool visit_at(std::uint32_t t, std::uint32_t x, std::uint32_t y,
                                         F&& f) const {
        const bool odd = Hex && (y & 1u);
        const std::uint32_t* off = odd ? odd_ : even_;
        if (x >= 1 && y >= 1 && x + 1 < w_ && y + 1 < h_) {
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return (f(t + off[Reverse ? COUNT - 1 - I : I],
                          dir(Reverse ? COUNT - 1 - I : I).mult) &&
                        ...);
            }
            (std::make_index_sequence<COUNT>{});
        }
        for (std::size_t i = 0; i < COUNT; ++i) {
            const std::size_t k = Reverse ? COUNT - 1 - i : i;
            const Dir d = dir(k);
            const std::int64_t nx = std::int64_t{x} + d.dx + (odd && d.dy ? 1 : 0);
            const std::int64_t ny = std::int64_t{y} + d.dy;
            if (nx < 0 || ny < 0 || nx >= std::int64_t{w_} || ny >= std::int64_t{h_}) continue;
            if (!f(t + off[k], d.mult)) return false;
        }
        return true;
    }

    template <bool Reverse, class F>
    bool visit(std::uint32_t t, F&& f) const {
        const std::uint32_t y = row_of(t);
        return visit_at<Reverse>(t, t - y * w_, y, std::forward<F>(f));
    }

  private:
    static constexpr Dir dir(std::size_t k) { return Hex ? HEX_DIRS[k] : SQUARE_DIRS[k]; }

    std::uint32_t w_;
    std::uint32_t h_;
    std::uint64_t magic_ = 0;
    std::uint32_t shift_ = 0;
    std::uint32_t even_[COUNT]{};
    std::uint32_t odd_[COUNT]{};
};

// A tile's combined cost: cost x mask, 16 bits wrapping.
[[gnu::always_inline]] inline std::uint32_t combined(const std::uint16_t* costs,
                                                     const std::uint16_t* masks, std::uint32_t t) {
    return static_cast<std::uint16_t>(std::uint32_t{costs[t]} * masks[t]);
}

// Fills packed cells: per tile the combined cost in the high half and `low`
// in the low half, eight tiles at a time. Returns the least nonzero combined
// cost (65535 when every tile is closed).
std::uint32_t fill_cells(std::uint32_t* cells, const std::uint16_t* costs,
                         const std::uint16_t* masks, std::size_t n, std::uint16_t low) {
    static_assert(std::endian::native == std::endian::little, "a cell's low half comes first");
    using V8 = std::uint16_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    const V8 lows = V8{} + low;
    V8 least = V8{} + 0xFFFF;  // of cost - 1, so that 0 wraps above every other
    for (; i + 8 <= n; i += 8) {
        V8 a;
        V8 b;
        std::memcpy(&a, costs + i, sizeof a);
        std::memcpy(&b, masks + i, sizeof b);
        const V8 p = a * b;  // wraps at 16 bits, as `combined`
        const V8 q = p - 1;
        least = q < least ? q : least;
        const V8 first = __builtin_shufflevector(lows, p, 0, 8, 1, 9, 2, 10, 3, 11);
        const V8 second = __builtin_shufflevector(lows, p, 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(cells + i, &first, sizeof first);
        std::memcpy(cells + i + 4, &second, sizeof second);
    }
    std::uint32_t out = 0xFFFF;
    for (std::size_t k = 0; k < 8; ++k) out = std::min<std::uint32_t>(out, least[k]);
    for (; i < n; ++i) {
        const std::uint32_t p = combined(costs, masks, static_cast<std::uint32_t>(i));
        cells[i] = p << 16 | low;
        out = std::min<std::uint32_t>(out, static_cast<std::uint16_t>(p - 1));
    }
    return out == 0xFFFF ? 0xFFFF : out + 1;
}

// The low halves of packed cells, eight tiles at a time.
void take_values(std::uint16_t* dist, const std::uint32_t* cells, std::size_t n) {
    using V8 = std::uint16_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        V8 first;
        V8 second;
        std::memcpy(&first, cells + i, sizeof first);
        std::memcpy(&second, cells + i + 4, sizeof second);
        const V8 low = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
        std::memcpy(dist + i, &low, sizeof low);
    }
    for (; i < n; ++i) dist[i] = static_cast<std::uint16_t>(cells[i]);
}

constexpr std::uint64_t KEYS = std::numeric_limits<std::uint64_t>::max();

// The lanes of the ordered mode.
class Lanes {
  public:
    explicit Lanes(FloodScratch& s) : s_(s) {}

    // Appends to the lane of a step size (the offered value less the value of
    // the tile it was offered from).
    [[gnu::always_inline]] void push(std::uint32_t step, const FrontierEntry& e) {
        std::uint32_t li = s_.lane_of_step[step];
        if (li == 0) li = open_lane(step);
        Lane& lane = s_.lanes[li];
        if (lane.empty()) park(li, e.value);
        lane.items.push_back(e);
    }

    // Parks a lane whose first entry has the given value, which is above
    // every value taken so far.
    void park(std::uint32_t li, std::uint32_t value) {
        s_.lanes[li].next_parked = s_.parked_at[value];
        s_.parked_at[value] = li;
        ++s_.parked;
    }

    // Moves the lanes whose first entry has the smallest value to the
    // candidates; returns that value, or nothing when no lane waits.
    bool next_value(std::uint32_t& value) {
        if (s_.parked == 0) return false;
        std::uint32_t v = cursor_;
        while (s_.parked_at[v] == FloodScratch::NO_LANE) ++v;
        cursor_ = v;
        value = v;
        std::uint32_t li = s_.parked_at[v];
        s_.parked_at[v] = FloodScratch::NO_LANE;
        while (li != FloodScratch::NO_LANE) {
            const Lane& lane = s_.lanes[li];
            s_.candidates.push_back({lane.items[lane.head].lo, li});
            --s_.parked;
            li = lane.next_parked;
        }
        return true;
    }

    // Gives every waiting tile (and `current`, taken out for expansion) a
    // fresh, equal key interval in the same order.
    void renew_keys(FrontierEntry& current) {
        auto& order = s_.order;
        order.clear();
        order.push_back({current.lo, &current});
        for (std::size_t i = 0; i < s_.lanes_used; ++i) {
            Lane& lane = s_.lanes[i];
            for (std::size_t k = lane.head; k < lane.items.size(); ++k) {
                order.push_back({lane.items[k].lo, &lane.items[k]});
            }
        }
        // The intervals are disjoint, so no two keys are equal.
        std::sort(
            order.begin(), order.end(),
            [](const FloodScratch::Keyed& a, const FloodScratch::Keyed& b) { return a.lo < b.lo; });
        const std::uint64_t width = std::bit_floor(KEYS / order.size());
        const auto shift = static_cast<std::uint8_t>(std::countr_zero(width));
        std::uint64_t lo = 0;
        for (const FloodScratch::Keyed& k : order) {
            k.entry->lo = lo;
            k.entry->shift = shift;
            lo += width;
        }
        for (auto& c : s_.candidates) {
            const Lane& lane = s_.lanes[c.lane];
            c.lo = lane.items[lane.head].lo;
        }
        ++s_.relabels;
    }

  private:
    [[gnu::noinline]] std::uint32_t open_lane(std::uint32_t step) {
        const auto li = static_cast<std::uint32_t>(s_.lanes_used++);
        if (s_.lanes.size() <= li) s_.lanes.emplace_back();
        s_.lanes[li].step = step;
        s_.lane_of_step[step] = li;
        return li;
    }

    FloodScratch& s_;
    std::uint32_t cursor_ = 0;  // no lane is parked below it
};

// A tile improved by an expansion.
struct Fresh {
    std::uint32_t tile, value, step;
};

// Offers c + multiplier x combined cost to tile n and notes an improvement;
// true when n is the target, which ends the flood.
template <class F>
[[gnu::always_inline]] inline bool offer(const std::uint16_t* costs, const std::uint16_t* masks,
                                         F& field, std::uint32_t target, std::uint32_t c,
                                         std::uint32_t n, std::uint32_t mult, Fresh* fresh,
                                         std::uint32_t& count) {
    const std::uint32_t sc = field.cost(costs, masks, n);
    if (sc == 0) return false;
    const std::uint32_t by = mult * sc;
    const std::uint32_t v = c + by;
    const std::uint32_t old = field.get(n);
    if (v >= old) return false;
    field.set(n, old, v);
    if (n == target) return true;
    fresh[count++] = {n, v, by};
    return false;
}

// Expands an interior tile, neighbours in reverse order; true when the target
// was reached.
template <bool Hex, class F, std::size_t... I>
[[gnu::always_inline]] inline bool expand_interior(
    const std::uint32_t* off, const std::uint16_t* costs, const std::uint16_t* masks, F& field,
    std::uint32_t target, std::uint32_t c, std::uint32_t t, Fresh* fresh, std::uint32_t& count,
    std::index_sequence<I...>) {
    constexpr std::size_t LAST = sizeof...(I) - 1;
    return (offer(costs, masks, field, target, c, t + off[LAST - I], Geometry<Hex>::mult(LAST - I),
                  fresh, count) ||
            ...);
}

// Expands a tile on the map's edge, as expand_interior.
template <bool Hex, class F>
[[gnu::noinline]] bool expand_edge(const Geometry<Hex>& geo, const std::uint16_t* costs,
                                   const std::uint16_t* masks, F& field, std::uint32_t target,
                                   std::uint32_t c, std::uint32_t t, std::uint32_t x,
                                   std::uint32_t y, Fresh* fresh, std::uint32_t& count) {
    return !geo.template visit_at<true>(t, x, y, [&](std::uint32_t n, std::uint32_t mult) {
        return !offer(costs, masks, field, target, c, n, mult, fresh, count);
    });
}

// Mode A: the target can be entered. Tiles are expanded by value and, among
// equal values, in frontier order; the flood ends when the target is first
// improved.
template <bool Hex, class F>
void flood_ordered(const Geometry<Hex>& geo, FloodScratch& s, const std::uint16_t* costs,
                   const std::uint16_t* masks, F& field, std::uint32_t target) {
    Lanes lanes(s);
    const std::uint32_t w = geo.width();

    // Lane 0: the starts, by value and then in start order.
    s.lanes_used = 1;
    if (!s.accepted.empty()) {
        auto& first = s.lanes[0].items;
        const std::uint64_t width = std::bit_floor(KEYS / s.accepted.size());
        const auto shift = static_cast<std::uint8_t>(std::countr_zero(width));
        std::uint64_t lo = 0;
        for (const HeapEntry& a : s.accepted) {
            first.push_back({lo, a.tile, static_cast<std::uint16_t>(a.value), shift});
            lo += width;
        }
        std::sort(first.begin(), first.end(), [](const FrontierEntry& a, const FrontierEntry& b) {
            return a.value != b.value ? a.value < b.value : a.lo < b.lo;
        });
        lanes.park(0, first[0].value);
    }

    Fresh fresh[8];
    auto& cand = s.candidates;

    std::uint32_t c = 0;
    while (lanes.next_value(c)) {
        // Candidates in reverse frontier order of their first entries, so
        // that the first is taken from the back.
        for (std::size_t i = 1; i < cand.size(); ++i) {
            for (std::size_t k = i; k > 0 && cand[k].lo > cand[k - 1].lo; --k) {
                std::swap(cand[k], cand[k - 1]);
            }
        }
        while (!cand.empty()) {
            const std::uint32_t li = cand.back().lane;
            Lane& lane = s.lanes[li];
            FrontierEntry e = lane.items[lane.head++];
            if (lane.empty()) {
                lane.items.clear();
                lane.head = 0;
                cand.pop_back();
            } else if (lane.items[lane.head].value != c) {
                lanes.park(li, lane.items[lane.head].value);
                cand.pop_back();
            } else {
                if (lane.head >= 1024 && 2 * lane.head >= lane.items.size()) {
                    // Drop the expanded entries, keeping the storage.
                    lane.items.erase(lane.items.begin(),
                                     lane.items.begin() + static_cast<std::ptrdiff_t>(lane.head));
                    lane.head = 0;
                }
                // The lane's next entry takes its place among the candidates.
                cand.back().lo = lane.items[lane.head].lo;
                for (std::size_t k = cand.size() - 1; k > 0 && cand[k - 1].lo < cand[k].lo; --k) {
                    std::swap(cand[k], cand[k - 1]);
                }
            }

            const std::uint32_t t = e.tile;
            if (field.get(t) < c) continue;  // improved since it was queued
            const std::uint32_t row = geo.row_of(t);
            const std::uint32_t x = t - row * w;
            std::uint32_t count = 0;
            const bool reached =
                geo.interior(x, row)
                    ? expand_interior<Hex>(geo.offsets(row), costs, masks, field, target, c, t,
                                           fresh, count,
                                           std::make_index_sequence<Geometry<Hex>::COUNT>{})
                    : expand_edge(geo, costs, masks, field, target, c, t, x, row, fresh, count);
            if (reached) return;
            if (count == 0) continue;
            // The children split the expanded tile's interval, in visiting
            // order, into equal parts of a power of two.
            static constexpr std::uint8_t SPLIT[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
            if (e.shift < SPLIT[count]) lanes.renew_keys(e);
            const auto shift = static_cast<std::uint8_t>(e.shift - SPLIT[count]);
            for (std::uint32_t j = 0; j < count; ++j) {
                lanes.push(fresh[j].step, {e.lo + (std::uint64_t{j} << shift), fresh[j].tile,
                                           static_cast<std::uint16_t>(fresh[j].value), shift});
            }
        }
    }
}

// The first-reach flood of flood_descend: as flood_ordered, but tiles of equal
// value are expanded in any order. On ending, every tile whose value is at
// most the level reached (the value of the tile whose expansion first
// improved the target) holds the value flood_ordered gives it, so a descent
// over such tiles is the same; the values above it may differ. Returns that
// level, or nothing when the target was not reached.
template <bool Hex, class F>
std::optional<std::uint32_t> flood_first(const Geometry<Hex>& geo, FloodScratch& s,
                                         const std::uint16_t* costs, const std::uint16_t* masks,
                                         F& field, std::uint32_t target) {
    Lanes lanes(s);
    const std::uint32_t w = geo.width();

    s.lanes_used = 1;
    if (!s.accepted.empty()) {
        auto& first = s.lanes[0].items;
        for (const HeapEntry& a : s.accepted) {
            first.push_back({0, a.tile, static_cast<std::uint16_t>(a.value), 0});
        }
        std::sort(first.begin(), first.end(),
                  [](const FrontierEntry& a, const FrontierEntry& b) { return a.value < b.value; });
        lanes.park(0, first[0].value);
    }

    Fresh fresh[8];
    auto& cand = s.candidates;
    std::uint32_t c = 0;
    while (lanes.next_value(c)) {
        while (!cand.empty()) {
            const std::uint32_t li = cand.back().lane;
            Lane& lane = s.lanes[li];
            const FrontierEntry e = lane.items[lane.head++];
            // Take the lane out of the candidates before the expansion pushes
            // to it, once its next entry is not of this value.
            if (lane.empty()) {
                lane.items.clear();
                lane.head = 0;
                cand.pop_back();
            } else if (lane.items[lane.head].value != c) {
                lanes.park(li, lane.items[lane.head].value);
                cand.pop_back();
            } else if (lane.head >= 1024 && 2 * lane.head >= lane.items.size()) {
                lane.items.erase(lane.items.begin(),
                                 lane.items.begin() + static_cast<std::ptrdiff_t>(lane.head));
                lane.head = 0;
            }

            const std::uint32_t t = e.tile;
            if (field.get(t) < c) continue;  // improved since it was queued
            const std::uint32_t row = geo.row_of(t);
            const std::uint32_t x = t - row * w;
            std::uint32_t count = 0;
            const bool reached =
                geo.interior(x, row)
                    ? expand_interior<Hex>(geo.offsets(row), costs, masks, field, target, c, t,
                                           fresh, count,
                                           std::make_index_sequence<Geometry<Hex>::COUNT>{})
                    : expand_edge(geo, costs, masks, field, target, c, t, x, row, fresh, count);
            if (reached) return c;
            for (std::uint32_t j = 0; j < count; ++j) {
                lanes.push(fresh[j].step,
                           {0, fresh[j].tile, static_cast<std::uint16_t>(fresh[j].value), 0});
            }
        }
    }
    return std::nullopt;
}

bool heap_after(const HeapEntry& a, const HeapEntry& b) {
    return a.value != b.value ? a.value > b.value : a.tile > b.tile;
}

// Mode B: the target cannot be entered. First find whether any start can
// reach a tile next to it, then spread a plain distance queue until every
// enterable neighbour of the target is settled.
template <bool Hex, bool Track>
void flood_around(const Geometry<Hex>& geo, FloodScratch& s, const std::uint16_t* costs,
                  const std::uint16_t* masks, Field<Track>& field, std::uint32_t target) {
    const std::uint32_t stamp = s.stamp;
    std::uint16_t* dist = field.dist;

    s.queue.push_back(target);
    s.seen_mark[target] = stamp;
    bool reachable = false;
    for (std::size_t head = 0; head < s.queue.size() && !reachable; ++head) {
        geo.template visit<false>(s.queue[head], [&](std::uint32_t n, std::uint32_t) {
            if (s.start_mark[n] == stamp) {
                reachable = true;
                return false;
            }
            if (s.seen_mark[n] != stamp && combined(costs, masks, n) != 0) {
                s.seen_mark[n] = stamp;
                s.queue.push_back(n);
            }
            return true;
        });
    }
    if (!reachable) return;

    std::uint32_t ring[8];
    std::size_t ring_size = 0;
    geo.template visit<false>(target, [&](std::uint32_t n, std::uint32_t) {
        if (combined(costs, masks, n) != 0) ring[ring_size++] = n;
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
        geo.template visit<false>(e.tile, [&](std::uint32_t n, std::uint32_t mult) {
            const std::uint32_t sc = combined(costs, masks, n);
            if (sc == 0) return true;
            const std::uint32_t v = d + mult * sc;
            const std::uint32_t old = dist[n];
            if (v < old) {
                field.set(n, old, v);
                s.heap.push_back({v, n});
                std::push_heap(s.heap.begin(), s.heap.end(), heap_after);
            }
            return true;
        });
    }
}

// The descent of TileMap::descend from tile t over the values dist(n).
template <bool Hex, class D>
Route descend_on(const Shape& shape, D dist, std::uint32_t t) {
    Route route;
    const Geometry<Hex> geo(shape);
    const std::uint32_t w = geo.width();
    for (;;) {
        std::uint32_t best = t;
        std::uint32_t best_value = dist(t);
        geo.template visit<false>(t, [&](std::uint32_t n, std::uint32_t) {
            const std::uint32_t v = dist(n);
            if (v != 0 && v < best_value) {
                best = n;
                best_value = v;
            }
            return true;
        });
        if (best == t) return route;
        route.push_back({static_cast<std::int32_t>(best % w), static_cast<std::int32_t>(best / w)});
        t = best;
    }
}

Route descend_from(const Shape& shape, const std::uint16_t* dist, std::uint32_t t) {
    const auto at = [dist](std::uint32_t n) -> std::uint32_t { return dist[n]; };
    return shape.hex ? descend_on<true>(shape, at, t) : descend_on<false>(shape, at, t);
}

// Accepts the starts of a flood: inside, enterable by cost, and not dearer
// than an earlier start accepted on the same tile; a start on the target is
// not taken. Fills s.accepted.
void accept_starts(FloodScratch& s, const Shape& shape, const std::uint16_t* costs,
                   std::span<const FloodStart> starts, std::uint32_t target) {
    const std::uint32_t stamp = s.stamp;
    bool on_target = false;
    for (const FloodStart& start : starts) {
        if (!shape.inside(start.x, start.y)) continue;
        const std::uint32_t t = shape.index(start.x, start.y);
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
}

// The flood of TileMap::flood_maps on a scratch taken for it, into a field
// that is unreached everywhere; the target lies inside. Returns the number of
// starts used.
template <bool Track>
std::size_t flood_into(FloodScratch& s, const Shape& shape, const std::uint16_t* costs,
                       const std::uint16_t* masks, std::span<const FloodStart> starts,
                       std::uint32_t target, Field<Track>& field) {
    s.begin(shape.tiles);
    accept_starts(s, shape, costs, starts, target);
    for (const HeapEntry& a : s.accepted) field.set(a.tile, field.dist[a.tile], a.value);

    if (combined(costs, masks, target) != 0) {
        const auto ordered = [&](auto& into) {
            if (shape.hex) {
                flood_ordered(Geometry<true>(shape), s, costs, masks, into, target);
            } else {
                flood_ordered(Geometry<false>(shape), s, costs, masks, into, target);
            }
        };
        if constexpr (Track) {
            ordered(field);
        } else {
            // A whole field is written anyway: flood in packed cells.
            const std::size_t n = shape.tiles;
            s.cells.resize(n);
            std::uint32_t* cells = s.cells.data();
            fill_cells(cells, costs, masks, n, UNREACHED);
            Packed packed{cells};
            for (const HeapEntry& a : s.accepted) packed.set(a.tile, 0, field.dist[a.tile]);
            ordered(packed);
            take_values(field.dist, cells, n);
        }
    } else if (shape.hex) {
        flood_around(Geometry<true>(shape), s, costs, masks, field, target);
    } else {
        flood_around(Geometry<false>(shape), s, costs, masks, field, target);
    }
    return s.accepted.size();
}

// The least nonzero combined cost of the tiles (65535 when every tile is
// closed), eight tiles at a time.
std::uint32_t least_combined(const std::uint16_t* costs, const std::uint16_t* masks,
                             std::size_t n) {
    // Of cost - 1, so that 0 wraps above every other, biased by 0x8000 so
    // that a signed minimum orders them.
    using V8 = std::uint16_t __attribute__((vector_size(16)));
    using S8 = std::int16_t __attribute__((vector_size(16)));
    const auto biased = [&](std::size_t i) {
        V8 a;
        V8 b;
        std::memcpy(&a, costs + i, sizeof a);
        std::memcpy(&b, masks + i, sizeof b);
        return reinterpret_cast<S8>((a * b - 1) ^ 0x8000);  // wraps at 16 bits, as `combined`
    };
    const auto min = [](S8 x, S8 y) { return x < y ? x : y; };
    S8 l0 = S8{} + 0x7FFF;
    S8 l1 = l0;
    S8 l2 = l0;
    S8 l3 = l0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        l0 = min(l0, biased(i));
        l1 = min(l1, biased(i + 8));
        l2 = min(l2, biased(i + 16));
        l3 = min(l3, biased(i + 24));
    }
    for (; i + 8 <= n; i += 8) l0 = min(l0, biased(i));
    const S8 all = min(min(l0, l1), min(l2, l3));
    std::uint32_t out = 0xFFFF;
    for (std::size_t k = 0; k < 8; ++k) {
        out = std::min<std::uint32_t>(out, static_cast<std::uint16_t>(all[k] ^ 0x8000));
    }
    for (; i < n; ++i) {
        const std::uint32_t p = combined(costs, masks, static_cast<std::uint32_t>(i));
        out = std::min<std::uint32_t>(out, static_cast<std::uint16_t>(p - 1));
    }
    return out == 0xFFFF ? 0xFFFF : out + 1;
}

// Puts back the distances the flood wrote in the scratch's field.
void reset_touched(FloodScratch& s) {
    for (std::size_t i = 0; i < s.touched_count; ++i) s.dist[s.touched[i]] = UNREACHED;
    s.touched_count = 0;
}

// The estimate of the guided search: the cost left from a tile to the
// target. Where every tile on the way costs at least `per`, it is at least
// `per` x the chessboard steps (2 a side step, 3 a diagonal); a way through
// one of the listed cheaper tiles q is at least the steps to q at `per`,
// less what entering q saves on a diagonal, plus the least cost left from
// q. The least of these never overstates the cost left, is 0 on the target
// and falls by at most the cost of a step.
//
// A way through q beyond the box of the tile and the target by k columns or
// rows takes at least 2k steps more than the straight one, so it is less
// only when 2k x `per` is below all that q saves: only the cheaper tiles
// within `margin` of the box are looked at, by column.
struct Guide {
    std::uint32_t per = 0;
    std::uint32_t tx = 0;
    std::uint32_t ty = 0;
    std::size_t count = 0;  // of the cheaper tiles
    std::int32_t margin = 0;
    // The most the estimate is below the plain one.
    std::uint32_t slack = 0;
    // Per cheaper tile, by column: its column and row, the least cost left
    // from it less the saving (`base`) and the least cost left from it (`low`).
    std::int32_t qx[CHEAP_TILES];
    std::int32_t qy[CHEAP_TILES];
    std::int32_t base[CHEAP_TILES];
    std::int32_t low[CHEAP_TILES];

    [[gnu::always_inline]] std::uint32_t plain(std::uint32_t x, std::uint32_t y) const {
        const std::uint32_t dx = x > tx ? x - tx : tx - x;
        const std::uint32_t dy = y > ty ? y - ty : ty - y;
        return per * (2 * std::max(dx, dy) + std::min(dx, dy));
    }
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        auto best = static_cast<std::int32_t>(plain(x, y));
        const auto cx = static_cast<std::int32_t>(x);
        const auto cy = static_cast<std::int32_t>(y);
        const auto ox = static_cast<std::int32_t>(tx);
        const auto oy = static_cast<std::int32_t>(ty);
        const std::int32_t left = std::min(cx, ox) - margin;
        const std::int32_t right = std::max(cx, ox) + margin;
        const std::int32_t top = std::min(cy, oy) - margin;
        const std::int32_t bottom = std::max(cy, oy) + margin;
        const auto step = static_cast<std::int32_t>(per);
        for (std::size_t i = static_cast<std::size_t>(std::lower_bound(qx, qx + count, left) - qx);
             i < count && qx[i] <= right; ++i) {
            if (qy[i] < top || qy[i] > bottom) continue;
            const std::int32_t dx = std::abs(cx - qx[i]);
            const std::int32_t dy = std::abs(cy - qy[i]);
            const std::int32_t way =
                std::max(step * (dx + dy + std::max(dx, dy)) + base[i], low[i]);
            best = std::min(best, way);
        }
        return static_cast<std::uint32_t>(best);
    }
};

// The guide by the common cost when the listed cheaper tiles are few enough;
// else the plain one by `per`.
void make_guide(Guide& g, const Shape& shape, const std::uint16_t* costs,
                const std::uint16_t* masks, std::uint32_t per, std::uint32_t target,
                std::optional<CheapTiles> cheap) {
    const auto w = static_cast<std::uint32_t>(shape.width);
    g.per = per;
    g.ty = target / w;
    g.tx = target - g.ty * w;
    g.count = 0;
    if (!cheap) return;
    const auto side = static_cast<std::uint32_t>(std::max(shape.width, shape.height));
    const std::uint32_t top =
        std::min({cheap->common, FloodScratch::GUIDE_SPAN / (3 * side), FloodScratch::GUIDE_MAX});
    if (top <= per) return;
    std::array<std::int32_t, CHEAP_TILES> xs{};
    std::array<std::int32_t, CHEAP_TILES> ys{};
    std::array<std::int32_t, CHEAP_TILES> saving{};  // of entering it on a diagonal
    std::size_t k = 0;
    // Whether the caller's ways hold: the tiles they were made for come
    // first, all of them, with their costs of then, and no other.
    const std::size_t made = top == cheap->common ? cheap->made : 0;
    bool known = made != 0 && made * made == cheap->ways.size() && made <= cheap->tiles.size();
    for (std::size_t i = 0; i < cheap->tiles.size(); ++i) {
        const std::uint32_t t = cheap->tiles[i];
        const std::uint32_t c = t < shape.tiles ? combined(costs, masks, t) : 0;
        if (i < made && (c != costs[t < shape.tiles ? t : 0] || c == 0 || c >= top)) known = false;
        if (c == 0 || c >= top) continue;
        if (i >= made) known = false;
        if (k == CHEAP_TILES) return;
        xs[k] = static_cast<std::int32_t>(t % w);
        ys[k] = static_cast<std::int32_t>(t / w);
        saving[k] = static_cast<std::int32_t>(3 * (top - c));
        ++k;
    }
    known = known && k == made;
    // Padded to whole vectors with tiles that are never the least.
    const std::size_t count = (k + 3) / 4 * 4;
    const auto per_step = static_cast<std::int32_t>(top);
    constexpr std::int32_t FAR = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= k) {
            xs[i] = 0;
            ys[i] = 0;
            saving[i] = 0;
        }
        xs[i] *= per_step;
        ys[i] *= per_step;
    }
    using V4 = std::int32_t __attribute__((vector_size(16)));
    // The chessboard steps x `per` from each of four tiles to (x, y) x `per`.
    const auto steps = [&](std::size_t i, std::int32_t x, std::int32_t y) {
        V4 ax;
        V4 ay;
        std::memcpy(&ax, xs.data() + i, sizeof ax);
        std::memcpy(&ay, ys.data() + i, sizeof ay);
        ax -= x;
        ay -= y;
        ax = ax < 0 ? -ax : ax;
        ay = ay < 0 ? -ay : ay;
        return ax + ay + (ax > ay ? ax : ay);
    };
    // The least cost left from each cheaper tile, over ways through the
    // others: shortest ways on the complete graph of them, from the ways the
    // caller worked out when they still hold the costs of then, else found
    // here. `open` holds the costs of those not yet settled, FAR for the
    // others.
    std::array<std::int32_t, CHEAP_TILES> left{};
    std::array<std::int32_t, CHEAP_TILES> open{};
    const auto tx = static_cast<std::int32_t>(g.tx) * per_step;
    const auto ty = static_cast<std::int32_t>(g.ty) * per_step;
    for (std::size_t i = 0; i < count; i += 4) {
        V4 v = steps(i, tx, ty);
        for (std::size_t j = 0; j < 4; ++j) {
            if (i + j >= k) v[j] = FAR;
        }
        std::memcpy(left.data() + i, &v, sizeof v);
        std::memcpy(open.data() + i, &v, sizeof v);
    }
    if (known) {
        const std::array<std::int32_t, CHEAP_TILES> straight = left;
        for (std::size_t i = 0; i < k; ++i) {
            const std::int32_t* row = cheap->ways.data() + i * k;
            std::int32_t best = straight[i];
            for (std::size_t j = 0; j < k; ++j) best = std::min(best, row[j] + straight[j]);
            left[i] = best;
        }
    }
    for (std::size_t round = 0; round < (known ? 0 : k); ++round) {
        V4 low;
        std::memcpy(&low, open.data(), sizeof low);
        for (std::size_t i = 4; i < count; i += 4) {
            V4 o;
            std::memcpy(&o, open.data() + i, sizeof o);
            low = o < low ? o : low;
        }
        const std::int32_t nearest = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
        std::size_t u = 0;
        while (open[u] != nearest) ++u;
        open[u] = FAR;
        const std::int32_t from = left[u];
        const V4 via = V4{} + (from - saving[u]);
        const V4 least = V4{} + from;
        for (std::size_t i = 0; i < count; i += 4) {
            V4 way = steps(i, xs[u], ys[u]) + via;
            way = way > least ? way : least;
            V4 o;
            std::memcpy(&o, open.data() + i, sizeof o);
            const V4 better = (o != FAR) & (way < o);
            o = better ? way : o;
            std::memcpy(open.data() + i, &o, sizeof o);
            V4 l;
            std::memcpy(&l, left.data() + i, sizeof l);
            l = better ? way : l;
            std::memcpy(left.data() + i, &l, sizeof l);
        }
    }
    // By column, with the margin of the most any of them saves: the plain
    // estimate less its least cost left, and the saving.
    std::array<std::size_t, CHEAP_TILES> order{};
    for (std::size_t i = 0; i < k; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k),
              [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    std::int32_t most = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const std::int32_t straight = steps(i - i % 4, tx, ty)[i % 4];
        most = std::max(most, straight - left[i] + saving[i]);
    }
    g.per = top;
    g.count = k;
    g.margin = std::max(0, (most + 2 * per_step - 1) / (2 * per_step) - 1);
    g.slack = static_cast<std::uint32_t>(most);
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t q = order[i];
        g.qx[i] = xs[q] / per_step;
        g.qy[i] = ys[q] / per_step;
        g.base[i] = left[q] - saving[q];
        g.low[i] = left[q];
    }
}

// The guided search of flood_descend on a square grid, in the scratch's
// field holding the starts, so that only the tiles it reaches are written:
// tiles are expanded by level, their value plus an estimate of the cost
// left to the target (the guide's) that is never above it and falls by at
// most the cost of a step, so that when level L is reached every tile whose
// value plus estimate is below L holds its final value. The search runs until the
// descent it gives reads only such values, or values it can tell are not
// below the ones compared; then that descent is the one the ordered flood
// gives (see descend_first). When stops take the target's cheapest
// neighbours, the descent reads what the ordered flood holds when it ends,
// as far as the search can tell it. Nothing when the target has no reached
// neighbour but stops, or when the order among equal values decides: then
// `replay` is set, as only the ordered flood gives the route.
std::optional<Route> guided_descend(FloodScratch& s, const Shape& shape, const std::uint16_t* costs,
                                    const std::uint16_t* masks, Field<true>& field,
                                    const Guide& guide, std::uint32_t floor, std::uint32_t target,
                                    bool& replay) {
    using Level = std::uint64_t;
    constexpr Level ALL = std::numeric_limits<Level>::max();
    const Geometry<false> geo(shape);
    const std::uint32_t w = geo.width();
    const auto h = static_cast<std::uint32_t>(shape.height);
    // With cheaper tiles the estimate is worked out once a tile, kept
    // under this search's stamp.
    std::uint64_t* kept = nullptr;
    std::uint64_t tag = 0;
    if (guide.count != 0) {
        if (s.estimates.size() != shape.tiles || s.estimate_stamp == 0xFFFFFFFFu) {
            s.estimates.assign(shape.tiles, 0);
            s.estimate_stamp = 0;
        }
        kept = s.estimates.data();
        tag = std::uint64_t{++s.estimate_stamp} << 32;
    }
    const auto estimate_at = [&](std::uint32_t t, std::uint32_t x,
                                 std::uint32_t y) -> std::uint32_t {
        if (!kept) return guide.plain(x, y);
        const std::uint64_t k = kept[t];
        if ((k & ~std::uint64_t{0xFFFFFFFFu}) == tag) return static_cast<std::uint32_t>(k);
        const std::uint32_t e = guide.at(x, y);
        kept[t] = tag | e;
        return e;
    };
    const auto estimate = [&](std::uint32_t t) -> std::uint32_t {
        const std::uint32_t y = geo.row_of(t);
        return estimate_at(t, t - y * w, y);
    };
    const std::uint16_t* dist = field.dist;
    const auto value = [dist](std::uint32_t t) -> std::uint32_t { return dist[t]; };
    const auto is_stop = [&](std::uint32_t t) { return s.stop_mark[t] == s.stamp; };

    // The lanes: FIFO by raise, parked by the level of their first entry.
    auto& lanes = s.guided;
    const auto park = [&](std::uint32_t li, std::uint32_t level) {
        lanes[li].next_parked = s.parked_at[level];
        s.parked_at[level] = li;
        ++s.guided_parked;
    };
    const auto open = [&](std::uint32_t raise) __attribute__((noinline)) {
        const auto li = static_cast<std::uint32_t>(s.guided_used++);
        if (lanes.size() <= li) lanes.emplace_back();
        lanes[li].raise = raise;
        s.lane_of_step[raise] = li;
        return li;
    };
    const auto push = [&](std::uint32_t raise, GuidedEntry e) __attribute__((always_inline)) {
        std::uint32_t li = s.lane_of_step[raise];
        if (li == 0) li = open(raise);
        GuidedLane& lane = lanes[li];
        if (lane.empty()) park(li, e.level);
        lane.items.push_back(e);
    };
    std::uint32_t cursor = 0;
    auto& cand = s.guided_candidates;
    const auto next_level = [&](std::uint32_t& level) {
        if (s.guided_parked == 0) return false;
        std::uint32_t v = cursor;
        while (s.parked_at[v] == FloodScratch::NO_LANE) ++v;
        cursor = v;
        level = v;
        std::uint32_t li = s.parked_at[v];
        s.parked_at[v] = FloodScratch::NO_LANE;
        while (li != FloodScratch::NO_LANE) {
            cand.push_back(li);
            --s.guided_parked;
            li = lanes[li].next_parked;
        }
        return true;
    };

    // When stops take the target's cheapest neighbours, the descent reads
    // what the ordered flood holds when it ends: at the target's first
    // improvement, by a neighbour of the least value among them, c. By then
    // every tile below c has been expanded and every tile of value c holds
    // it; a dearer tile holds the least of its start value and the offers of
    // its neighbours below c, unless a neighbour of value c would offer
    // less, which it made only if expanded before the end: then the order
    // decides (ALL). Returns the level the search must reach first, or, at
    // most `level`, gives the route in `out`.
    const auto check_ended = [&](Level level, Route& out) -> Level {
        const auto known = [&](std::uint32_t t) {
            if (value(t) == UNREACHED) return level == ALL || combined(costs, masks, t) == 0;
            return Level{value(t)} + estimate(t) < level;
        };
        std::uint32_t c = UNREACHED;
        geo.visit<false>(target, [&](std::uint32_t n, std::uint32_t) {
            if (known(n)) c = std::min(c, value(n));
            return true;
        });
        if (c == UNREACHED) return ALL;
        Level need = 0;
        enum class Rank { Below, At, Above, Unsure };
        const auto rank = [&](std::uint32_t u) {
            if (known(u)) {
                const std::uint32_t v = value(u);
                return v < c ? Rank::Below : v == c ? Rank::At : Rank::Above;
            }
            // Not final: at least the level less its estimate.
            if (level > Level{c} + estimate(u)) return Rank::Above;
            need = std::max(need, Level{c} + estimate(u) + 1);
            return Rank::Unsure;
        };
        // The target holds c plus its cost times the step of the neighbour
        // that improved it first, one of those of value c.
        const std::uint32_t cost_t = combined(costs, masks, target);
        std::uint32_t lo = UNREACHED;
        std::uint32_t hi = 0;
        std::uint32_t at_count = 0;
        std::uint32_t last = target;  // the one that did it when it is alone
        geo.visit<false>(target, [&](std::uint32_t n, std::uint32_t mult) {
            if (rank(n) == Rank::At) {
                lo = std::min(lo, c + mult * cost_t);
                hi = std::max(hi, c + mult * cost_t);
                ++at_count;
                last = n;
            }
            return true;
        });
        if (at_count != 1) last = target;
        // The direction from tile a to its neighbour b, as SQUARE_DIRS numbers them.
        const auto direction = [&](std::uint32_t a, std::uint32_t b) {
            const auto ax = static_cast<std::int32_t>(a % w);
            const auto ay = static_cast<std::int32_t>(a / w);
            const auto bx = static_cast<std::int32_t>(b % w);
            const auto by = static_cast<std::int32_t>(b / w);
            std::size_t k = 0;
            while (SQUARE_DIRS[k].dx != bx - ax || SQUARE_DIRS[k].dy != by - ay) ++k;
            return k;
        };
        // The last expansion visits its neighbours in reverse order and ends
        // at the target: it offered to those after the target's direction.
        const std::size_t last_ended = last == target ? 0 : direction(last, target);
        if (need != 0) return need;
        if (hi >= UNREACHED || lo > hi) return ALL;
        bool decided = false;
        const auto ended = [&](std::uint32_t n) -> std::optional<std::uint32_t> {
            const Rank r = rank(n);
            if (r == Rank::Unsure) return std::nullopt;
            if (r != Rank::Above) return value(n);
            std::uint32_t held = s.start_mark[n] == s.stamp ? s.start_low[n] + 1 : UNREACHED;
            const std::uint32_t sc = combined(costs, masks, n);
            if (sc == 0) return held;
            std::uint32_t least_at = UNREACHED;
            bool unsure = false;
            geo.visit<false>(n, [&](std::uint32_t u, std::uint32_t mult) {
                switch (rank(u)) {
                    case Rank::Below:
                        held = std::min(held, value(u) + mult * sc);
                        break;
                    case Rank::At:
                        if (u != last) {
                            least_at = std::min(least_at, c + mult * sc);
                        } else if (direction(u, n) > last_ended) {
                            held = std::min(held, c + mult * sc);
                        }
                        break;
                    case Rank::Above:
                        break;
                    case Rank::Unsure:
                        unsure = true;
                        break;
                }
                return true;
            });
            if (unsure) return std::nullopt;
            if (least_at < held) {
                decided = true;
                return std::nullopt;
            }
            return held;
        };
        // The descent of TileMap::descend with the target holding `first`.
        const auto descend_ended = [&](std::uint32_t first, Route& route) {
            route.clear();
            std::uint32_t t = target;
            std::uint32_t bound = first;
            for (;;) {
                std::uint32_t best = t;
                std::uint32_t best_value = bound;
                bool told = true;
                geo.visit<false>(t, [&](std::uint32_t n, std::uint32_t) {
                    if (is_stop(n)) return true;
                    std::uint32_t v = first;
                    if (n != target) {
                        const std::optional<std::uint32_t> e = ended(n);
                        if (!e) {
                            told = false;
                            return false;
                        }
                        v = *e;
                    }
                    if (v != 0 && v < best_value) {
                        best = n;
                        best_value = v;
                    }
                    return true;
                });
                if (!told) return false;
                if (best == t) return true;
                route.push_back(
                    {static_cast<std::int32_t>(best % w), static_cast<std::int32_t>(best / w)});
                t = best;
                bound = best_value;
            }
        };
        if (!descend_ended(lo, out)) return decided ? ALL : need;
        if (hi != lo) {
            Route other;
            if (!descend_ended(hi, other)) return decided ? ALL : need;
            if (other != out) return ALL;
        }
        return 0;
    };
    std::optional<Route> ended_route;

    // The level from which the descent on the values so far reads only what
    // it may (ALL: never): a value whose tile is below the level is final;
    // one that is not is at least the level less its estimate.
    const auto check = [&](Level level) -> Level {
        // A closed tile that is no start is never reached: final too.
        const auto final_at = [&](std::uint32_t t) {
            if (value(t) == UNREACHED) return combined(costs, masks, t) == 0;
            return Level{value(t)} + estimate(t) < level;
        };
        Level need = 0;
        std::uint32_t least = UNREACHED;
        std::uint32_t next = target;
        geo.visit<false>(target, [&](std::uint32_t n, std::uint32_t) {
            if (!is_stop(n) && value(n) < least) {
                least = value(n);
                next = n;
            }
            return true;
        });
        if (next == target) return ALL;
        bool cheaper_stop = false;
        geo.visit<false>(target, [&](std::uint32_t n, std::uint32_t) {
            if (final_at(n)) {
                cheaper_stop |= is_stop(n) && value(n) < least;
            } else {
                // Not below the least (a stop), not even equal (another).
                need = std::max(need, Level{least} + estimate(n) + (is_stop(n) ? 0 : 1));
            }
            return true;
        });
        if (cheaper_stop) {
            Route route;
            const Level ended_need = check_ended(level, route);
            if (ended_need == ALL) {
                replay = true;  // the order decides
            } else if (ended_need <= level) {
                ++s.ended;
                ended_route = std::move(route);
            }
            return ended_need;
        }
        std::uint32_t at = next;
        std::uint32_t bound = least;
        for (;;) {
            std::uint32_t best = at;
            std::uint32_t best_value = bound;
            geo.visit<false>(at, [&](std::uint32_t n, std::uint32_t) {
                if (is_stop(n)) return true;
                const std::uint32_t v = value(n);
                if (!final_at(n)) need = std::max(need, Level{bound} + estimate(n));
                if (v < best_value) {
                    best = n;
                    best_value = v;
                }
                return true;
            });
            if (best == at) break;
            at = best;
            bound = best_value;
        }
        return need;
    };

    // The starts wait by their value plus the least the estimate may be, and
    // once taken at that level go on at their own if it is higher: most
    // starts are never taken, and their estimates never worked out.
    const auto lower = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t p = guide.plain(x, y);
        return p > guide.slack ? p - guide.slack : 0;
    };
    s.guided_used = 1;
    if (!s.accepted.empty()) {
        auto& first = lanes[0].items;
        for (const HeapEntry& a : s.accepted) {
            const std::uint32_t y = geo.row_of(a.tile);
            first.push_back({a.tile, a.value + lower(a.tile - y * w, y)});
        }
        std::sort(first.begin(), first.end(),
                  [](const GuidedEntry& a, const GuidedEntry& b) { return a.level < b.level; });
        park(0, first[0].level);
    }

    bool reached = false;
    Level need = 0;
    std::uint32_t level = 0;
    for (;;) {
        const bool more = next_level(level);
        const Level now = more ? Level{level} : ALL;
        if ((reached || !more) && now >= need) {
            need = check(now);
            if (need == ALL) return std::nullopt;
            if (need <= now) {
                if (ended_route) return std::move(*ended_route);
                const auto at = [&](std::uint32_t t) -> std::uint32_t {
                    return is_stop(t) ? 0 : value(t);
                };
                return descend_on<false>(shape, at, target);
            }
        }
        if (!more) return std::nullopt;
        while (!cand.empty()) {
            const std::uint32_t li = cand.back();
            GuidedLane& lane = lanes[li];
            const GuidedEntry e = lane.items[lane.head++];
            if (lane.empty()) {
                lane.items.clear();
                lane.head = 0;
                cand.pop_back();
            } else if (lane.items[lane.head].level != level) {
                park(li, lane.items[lane.head].level);
                cand.pop_back();
            } else if (lane.head >= 1024 && 2 * lane.head >= lane.items.size()) {
                lane.items.erase(lane.items.begin(),
                                 lane.items.begin() + static_cast<std::ptrdiff_t>(lane.head));
                lane.head = 0;
            }
            const std::uint32_t t = e.tile;
            const std::uint32_t y = geo.row_of(t);
            const std::uint32_t x = t - y * w;
            std::uint32_t d = 0;
            if (li == 0) {
                d = e.level - lower(x, y);
                if (value(t) != d) continue;  // improved since it was queued
                const std::uint32_t own = d + estimate_at(t, x, y);
                if (own != e.level) {
                    push(own - e.level, {t, own});
                    continue;
                }
            } else {
                d = e.level - estimate_at(t, x, y);
                if (value(t) != d) continue;
            }
            // The neighbours in reverse order, as TileMap::neighbour_indices
            // backwards.
            const std::uint32_t* off = geo.offsets(y);
            for (std::size_t i = 0; i < 8; ++i) {
                const std::size_t k = 7 - i;
                const Dir dir = SQUARE_DIRS[k];
                const std::uint32_t nx = x + static_cast<std::uint32_t>(dir.dx);
                const std::uint32_t ny = y + static_cast<std::uint32_t>(dir.dy);
                if (nx >= w || ny >= h) continue;  // wraps above below 0
                const std::uint32_t n = t + off[k];
                // No offer is below d + mult x floor, the least combined cost: a tile holding that
                // much already needs no look at its cost.
                const std::uint32_t old = value(n);
                if (old <= d + dir.mult * floor) continue;
                const std::uint32_t sc = combined(costs, masks, n);
                if (sc == 0) continue;
                const std::uint32_t v = d + dir.mult * sc;
                if (v >= old) continue;
                field.set(n, old, v);
                reached |= n == target;
                const std::uint32_t to = v + estimate_at(n, nx, ny);
                push(to - e.level, {n, to});
            }
        }
    }
}

// flood_descend when the target can be entered: the first-reach flood in
// packed cells, the stops zeroed, and the descent, when the descent reads
// only values at most the level reached, which are those of the ordered
// flood. Nothing when it would read a value above it (the target's cheapest
// neighbours are stops): then only the ordered flood gives the route.
std::optional<Route> descend_first(FloodScratch& s, const Shape& shape, const std::uint16_t* costs,
                                   const std::uint16_t* masks, std::span<const FloodStart> starts,
                                   std::uint32_t target, std::span<const Tile> stops,
                                   std::optional<std::uint32_t> known_least,
                                   std::optional<CheapTiles> cheap) {
    const std::size_t n = shape.tiles;
    s.begin(n);
    accept_starts(s, shape, costs, starts, target);
    s.cells.resize(n);
    std::uint32_t* cells = s.cells.data();
    Packed field{cells};
    if (!shape.hex) {
        s.stop_tiles.clear();
        for (const Tile& stop : stops) {
            if (!shape.inside(stop.x, stop.y)) continue;
            s.stop_tiles.push_back(shape.index(stop.x, stop.y));
            s.stop_mark[s.stop_tiles.back()] = s.stamp;
        }
        if (std::find(s.stop_tiles.begin(), s.stop_tiles.end(), target) != s.stop_tiles.end()) {
            return Route{};
        }
        const std::uint32_t least = known_least ? *known_least : least_combined(costs, masks, n);
        const auto side = static_cast<std::uint32_t>(std::max(shape.width, shape.height));
        const std::uint32_t per =
            std::min({least, FloodScratch::GUIDE_SPAN / (3 * side), FloodScratch::GUIDE_MAX});
        if (per > 0 && least != 0xFFFF) {
            if (s.dist.size() < n) s.dist.resize(n, UNREACHED);
            if (s.touched.size() < n) s.touched.resize(n);
            Field<true> guided{s.dist.data(), s.touched.data(), &s.touched_count};
            for (const HeapEntry& a : s.accepted) guided.set(a.tile, guided.get(a.tile), a.value);
            bool replay = false;
            Guide guide;
            make_guide(guide, shape, costs, masks, per, target, cheap);
            std::optional<Route> route =
                guided_descend(s, shape, costs, masks, guided, guide, least, target, replay);
            reset_touched(s);
            if (route) return route;
            if (replay) return std::nullopt;
            ++s.unguided;
            clear_lanes(s);
        }
    }
    fill_cells(cells, costs, masks, n, UNREACHED);
    for (const HeapEntry& a : s.accepted) field.set(a.tile, 0, a.value);
    const std::optional<std::uint32_t> level =
        shape.hex ? flood_first(Geometry<true>(shape), s, costs, masks, field, target)
                  : flood_first(Geometry<false>(shape), s, costs, masks, field, target);
    for (const Tile& stop : stops) {
        if (shape.inside(stop.x, stop.y)) cells[shape.index(stop.x, stop.y)] &= 0xFFFF0000u;
    }
    const auto at = [cells](std::uint32_t i) -> std::uint32_t { return cells[i] & 0xFFFFu; };
    if (at(target) == 0) return Route{};
    if (level) {
        // The descent's first step takes the least value below the target's.
        std::uint32_t least = at(target);
        const auto look = [&](std::uint32_t i, std::uint32_t) {
            const std::uint32_t v = at(i);
            if (v != 0 && v < least) least = v;
            return true;
        };
        if (shape.hex) {
            Geometry<true>(shape).visit<false>(target, look);
        } else {
            Geometry<false>(shape).visit<false>(target, look);
        }
        if (least > *level) return std::nullopt;
    }
    return shape.hex ? descend_on<true>(shape, at, target) : descend_on<false>(shape, at, target);
}

// flood_descend by the ordered flood when the target can be entered: the
// flood in packed cells, the stops zeroed there, and the descent over them.
Route descend_ordered(FloodScratch& s, const Shape& shape, const std::uint16_t* costs,
                      const std::uint16_t* masks, std::span<const FloodStart> starts,
                      std::uint32_t target, std::span<const Tile> stops) {
    const std::size_t n = shape.tiles;
    s.begin(n);
    accept_starts(s, shape, costs, starts, target);
    s.cells.resize(n);
    std::uint32_t* cells = s.cells.data();
    fill_cells(cells, costs, masks, n, UNREACHED);
    Packed field{cells};
    for (const HeapEntry& a : s.accepted) field.set(a.tile, 0, a.value);
    if (shape.hex) {
        flood_ordered(Geometry<true>(shape), s, costs, masks, field, target);
    } else {
        flood_ordered(Geometry<false>(shape), s, costs, masks, field, target);
    }
    for (const Tile& stop : stops) {
        if (shape.inside(stop.x, stop.y)) cells[shape.index(stop.x, stop.y)] &= 0xFFFF0000u;
    }
    const auto at = [cells](std::uint32_t i) -> std::uint32_t { return cells[i] & 0xFFFFu; };
    if (at(target) == 0) return Route{};
    return shape.hex ? descend_on<true>(shape, at, target) : descend_on<false>(shape, at, target);
}

}  // namespace

std::vector<std::int32_t> cheap_ways(std::int32_t width, std::span<const std::uint32_t> tiles,
                                     std::span<const std::uint16_t> costs, std::uint32_t common) {
    const std::size_t k = tiles.size();
    const auto w = static_cast<std::uint32_t>(std::max(width, 1));
    const auto per = static_cast<std::int32_t>(common);
    std::vector<std::int32_t> ways(k * k, 0);
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            if (i == j) continue;
            const auto dx =
                static_cast<std::int32_t>(tiles[i] % w) - static_cast<std::int32_t>(tiles[j] % w);
            const auto dy =
                static_cast<std::int32_t>(tiles[i] / w) - static_cast<std::int32_t>(tiles[j] / w);
            const std::int32_t ax = std::abs(dx);
            const std::int32_t ay = std::abs(dy);
            const std::int32_t saving = 3 * (per - std::int32_t{costs[tiles[j]]});
            ways[i * k + j] = std::max(0, per * (ax + ay + std::max(ax, ay)) - saving);
        }
    }
    for (std::size_t m = 0; m < k; ++m) {
        for (std::size_t i = 0; i < k; ++i) {
            const std::int32_t to = ways[i * k + m];
            for (std::size_t j = 0; j < k; ++j) {
                ways[i * k + j] = std::min(ways[i * k + j], to + ways[m * k + j]);
            }
        }
    }
    return ways;
}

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
    const Shape shape = shape_of(grid, width, height);
    Field<false> field{out.dist.data()};
    SCRATCH.with([&](FloodScratch& s) {
        Taken taken(s);
        out.sources = flood_into(s, shape, costs.data(), masks.data(), starts,
                                 shape.index(target_x, target_y), field);
    });
    return out;
}

Route flood_descend(Grid grid, std::int32_t width, std::int32_t height,
                    std::span<const std::uint16_t> costs, std::span<const std::uint16_t> masks,
                    std::span<const FloodStart> starts, Tile target, std::span<const Tile> stops,
                    std::optional<std::uint32_t> least, std::optional<CheapTiles> cheap) {
    const Shape shape = shape_of(grid, width, height);
    if (!shape.inside(target.x, target.y)) return {};
    const std::size_t n = shape.tiles;
    base::check(costs.size() >= n && masks.size() >= n, "flood arrays shorter than the map");
    return SCRATCH.with([&](FloodScratch& s) {
        Taken taken(s);
        const std::uint32_t t = shape.index(target.x, target.y);
        if (combined(costs.data(), masks.data(), t) != 0) {
            if (auto route = descend_first(s, shape, costs.data(), masks.data(), starts, t, stops,
                                           least, cheap)) {
                return std::move(*route);
            }
            ++s.replays;
            clear_lanes(s);
            return descend_ordered(s, shape, costs.data(), masks.data(), starts, t, stops);
        }
        if (s.dist.size() < n) s.dist.resize(n, UNREACHED);
        if (s.touched.size() < n) s.touched.resize(n);
        // Every tile written is listed once, when it leaves UNREACHED.
        Field<true> field{s.dist.data(), s.touched.data(), &s.touched_count};
        flood_into(s, shape, costs.data(), masks.data(), starts, t, field);
        for (const Tile& stop : stops) {
            if (!shape.inside(stop.x, stop.y)) continue;
            const std::uint32_t i = shape.index(stop.x, stop.y);
            field.set(i, s.dist[i], 0);
        }
        if (s.dist[t] == 0) return Route{};
        return descend_from(shape, s.dist.data(), t);
    });
}

Route TileMap::descend(const FloodField& field, std::int32_t x, std::int32_t y) const {
    if (!inside(x, y)) return {};
    base::check(field.dist.size() == tile_count(), "flood field of another map");
    const Shape shape = shape_of(grid, width, height);
    const std::uint32_t t = shape.index(x, y);
    if (field.dist[t] == 0) return {};
    return descend_from(shape, field.dist.data(), t);
}

std::optional<std::pair<Route, std::uint32_t>> TileMap::flood_route(
    TileValue cost, TileValue mask, std::span<const FloodStart> starts, std::int32_t target_x,
    std::int32_t target_y) const {
    const FloodField field = flood_field(cost, mask, starts, target_x, target_y);
    if (!inside(target_x, target_y)) return std::nullopt;
    if (field.dist[static_cast<std::size_t>(target_x) +
                   static_cast<std::size_t>(target_y) * static_cast<std::size_t>(width)] ==
        UNREACHED) {
        return std::nullopt;
    }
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
