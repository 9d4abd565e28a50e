/*
 * Turns what an army knows into a path search and writes the result back to the army. ai_plan has
 * plan_input collect the seeds that draw the army, a mask of repelling and closed tiles, the stops
 * and the tile costs; the search then runs in the pool or on the spot, and apply_plan stores its
 * path. A pooled result stays in pending_plans until somebody settles it, so code that reads an
 * army's path must call settle_index first. The mask draft and the stack of SharedLayers are kept
 * per thread.
 */
#include "rules/ai/plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/pool/window.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/game/game.h"
#include "runtime/local.h"

namespace rules::ai {

// --- Applying ---------------------------------------------------------------

void apply_plan(game::Game& g, std::uint32_t uid, const flood_pool::PlanOutput& plan) {
    // The army is looked up by uid, because its position in the list may have changed while the
    // plan was in flight. If it is gone, the result is dropped.
    const std::optional<std::size_t> i = g.world.armies.index_of(uid);
    if (!i) return;
    world::Army& a = g.world.armies[*i];
    a.mind.no_path = false;
    if (!plan.path) {
        a.path.clear();
        a.mind.facing_none = true;
    } else {
        // The list is grown but not cut, so entries past the new path can stem from a longer
        // earlier one. The copy below does no growing itself: the plan's step kinds have to fit in
        // the space made here, at least the path length plus 1.
        if (a.step_kinds.size() <= plan.path->size()) a.step_kinds.resize(plan.path->size() + 1, 0);
        std::copy(plan.step_kinds.begin(), plan.step_kinds.end(), a.step_kinds.begin());
        a.path.clear();
        for (const map::Tile& t : *plan.path) a.path.emplace_back(t.x, t.y);
        a.mind.countdown = plan.countdown;
        a.mind.walked = 0;
        // A path that was found but has no steps is treated like no path for the facing, though it
        // still sets the countdown.
        if (a.path.empty()) a.mind.facing_none = true;
    }
    a.mind.stand_facing =
        plan.first ? std::optional<Tile>(Tile{plan.first->x, plan.first->y}) : std::nullopt;
}

// Waits for the army's pending plan and applies it; with none pending, or an index past the end,
// it does nothing. The wait can block on the pool.
void settle_index(game::Game& g, std::size_t army) {
    if (army >= g.world.armies.size()) return;
    const std::uint32_t uid = g.world.armies[army].uid;
    if (g.pending_plans.holds(uid)) apply_plan(g, uid, g.pending_plans.take(uid).wait());
}

// Scores are kept per pair, so a change in one army makes both directions stale. With armies 5, 7
// and 9, marking 7 empties its own set and takes 7 out of the other two, while 5 and 9 still count
// each other as current. plan_input later rescores what is missing from the set.
void mark_dirty(world::ArmyList& armies, std::uint32_t uid) {
    for (auto& a : armies) {
        if (a.uid == uid) {
            a.mind.clean.clear();
        } else {
            a.mind.clean.erase(uid);
        }
    }
}

// --- Shared cost layers ----------------------------------------------------

namespace {
// Head of a linked list through outer_, running from the newest SharedLayers of this thread to the
// oldest.
thread_local SharedLayers* INNERMOST = nullptr;
}  // namespace

// Enters itself as the newest on this thread. Such objects must be destroyed in reverse order and
// on the same thread, or the list would point at a dead one; the map is kept by address and must
// outlive the object.
SharedLayers::SharedLayers(const map::TileMap& map) : outer_(INNERMOST), map_(&map) {
    INNERMOST = this;
}

SharedLayers::~SharedLayers() {
    INNERMOST = outer_;
}

SharedLayers* SharedLayers::of(const map::TileMap& map) {
    // Maps are matched by address, not by content, and the innermost match wins.
    for (SharedLayers* s = INNERMOST; s; s = s->outer_) {
        if (s->map_ == &map) return s;
    }
    return nullptr;
}

// The copy is made at the first request and kept until another size is asked for, so later changes
// to the map's costs do not show in it. Callers share ownership, which lets a search in flight
// keep its copy after this object has gone or rebuilt the layer.
std::shared_ptr<const std::vector<std::uint16_t>> SharedLayers::layer(bool water, std::size_t n) {
    auto& held = layers_[water ? 1 : 0];
    if (!held || held->size() != n) {
        const auto& source = water ? map_->water_costs : map_->costs;
        auto copy = std::make_shared<std::vector<std::uint16_t>>(source.begin(), source.end());
        // Brings the copy to n entries: a shorter source is filled up with 0, a longer one is cut.
        copy->resize(n, 0);
        flood_pool::LayerFloor& f = floors_[water ? 1 : 0];
        f = flood_pool::floor_of(*copy);
        // The ways are worked out just for a list of at most CHEAP_TILES tiles; otherwise they
        // stay as floor_of left them.
        if (f.below && f.below->size() <= map::CHEAP_TILES) {
            f.ways = std::make_shared<const std::vector<std::int32_t>>(
                map::cheap_ways(map_->width, *f.below, *copy, f.common));
        }
        held = std::move(copy);
    }
    return held;
}

const flood_pool::LayerFloor& SharedLayers::floor(bool water, std::size_t n) {
    // Called for its side effect: it builds or rebuilds the layer, so that the floor returned
    // belongs to the size n.
    layer(water, n);
    return floors_[water ? 1 : 0];
}

// --- Repulsion --------------------------------------------------------------

RepelledBox repulsion(std::span<std::uint16_t> mask, std::int32_t width, std::int32_t height,
                      map::Tile at, double fall_off, std::int32_t strength) {
    // Distance d is 2 x the longer plus 1 x the shorter side, and a tile gets strength - d x k /
    // 32768. The factor 16384 makes fall_off the loss per straight tile: with strength 10 and
    // fall_off 1.0, the centre gets 10 and a neighbour, at d = 2, gets 9. Values below 2 are not
    // added.
    const auto k = base::sat_cast<std::int64_t>(base::round_half_even(fall_off * 16384.0));
    if (k == 0) return {};
    const std::int64_t radius = (std::int64_t{strength} * 32768 - 65536) / k;
    // The window starts at centre - radius - 1 and is 2 x radius + 1 tiles long, so away from the
    // map edge it reaches one tile further to the low side than a centred one. Both ways of
    // filling below keep to it and must go on sharing it.
    const auto span_of = [&](std::int32_t centre, std::int32_t size) {
        const std::int64_t first = std::max<std::int64_t>(0, centre - radius - 1);
        const std::int64_t end = std::min<std::int64_t>(first + 2 * radius + 1, size);
        return std::pair{first, end};
    };
    const auto [x0, x1] = span_of(at.x, width);
    const auto [y0, y1] = span_of(at.y, height);
    if (x0 >= x1 || y0 >= y1) return {};
    // With every d x k below 2^31 nothing wraps and the value falls as d
    // grows: the adds by d up to where the value drops below 2, and per row
    // only the tiles short of it.
    const std::int64_t far = 3 * std::max({std::abs(at.x - x0), std::abs(at.x - (x1 - 1)),
                                           std::abs(at.y - y0), std::abs(at.y - (y1 - 1))});
    // far bounds d, since twice the longer side plus the shorter is at most three times the
    // longer. The size test lets the fast way write whole rows without checking each index.
    if (k > 0 && far * k < (std::int64_t{1} << 31) &&
        static_cast<std::int64_t>(mask.size()) >= std::int64_t{width} * height) {
        // The value for each d in turn. Strength 10 with k = 16384 gives 10, 10, 9, 9 and so on
        // down to 2, 2 at d = 16 and 17; d = 18 would give 1, so the reach is 18.
        std::vector<std::uint16_t> adds;
        for (std::int64_t d = 0; d <= far; ++d) {
            const std::int64_t value = std::int64_t{strength} - d * k / 32768;
            if (value < 2) break;
            adds.push_back(static_cast<std::uint16_t>(value));
        }
        const auto reach = static_cast<std::int64_t>(adds.size());  // d below it adds
        // Starts inside out, so the first row that gets anything sets the bounds through min and
        // max. If it is still inside out at the end, nothing was changed.
        RepelledBox box{x1, x0, y1, y0};
        for (std::int64_t row = y0; row < y1; ++row) {
            const std::int64_t dy = std::abs(at.y - row);
            // The largest dx with 2 max(dx, dy) + min(dx, dy) below the reach.
            std::int64_t most = -1;
            // First the case dx < dy, then dx >= dy, which replaces the first when it holds. With
            // reach 18, row dy = 2 allows dx up to 15 / 2 = 7, as d = 16 there and 18 at dx = 8;
            // row dy = 7 fails the second case and keeps min(3, 6) = 3, where d = 17.
            if (std::min(reach - 2 * dy - 1, dy - 1) >= 0)
                most = std::min(reach - 2 * dy - 1, dy - 1);
            if (reach - dy - 1 >= 0 && (reach - dy - 1) / 2 >= dy) most = (reach - dy - 1) / 2;
            if (most < 0) continue;
            std::uint16_t* line = mask.data() + row * width;
            const std::int64_t first = std::max(x0, at.x - most);
            const std::int64_t end = std::min(x1, at.x + most + 1);
            if (first < end) {
                box = {std::min(box.x0, first), std::max(box.x1, end), std::min(box.y0, row),
                       row + 1};
            }
            for (std::int64_t col = first; col < end; ++col) {
                const std::int64_t dx = std::abs(at.x - col);
                const std::int64_t d = dx > dy ? 2 * dx + dy : 2 * dy + dx;
                // most keeps d below the reach, so the index stays inside adds.
                line[col] =
                    static_cast<std::uint16_t>(line[col] + adds[static_cast<std::size_t>(d)]);
            }
        }
        if (box.x0 >= box.x1) return {};
        return box;
    }
    // The general way, for when the test above fails. The product is cut to 32 bits and may wrap,
    // so the value need not fall with distance and each tile is worked out by itself. The box
    // returned is the whole window, which may include tiles that were not changed.
    for (std::int64_t row = y0; row < y1; ++row) {
        for (std::int64_t col = x0; col < x1; ++col) {
            const std::int64_t dx = std::abs(at.x - col);
            const std::int64_t dy = std::abs(at.y - row);
            const std::int64_t d = 2 * std::max(dx, dy) + std::min(dx, dy);
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(d * k));
            const std::int64_t value = std::int64_t{strength} - product / 32768;
            if (value < 2) continue;
            const auto i = static_cast<std::size_t>(row * width + col);
            if (i >= mask.size()) continue;
            mask[i] = static_cast<std::uint16_t>(mask[i] + static_cast<std::uint32_t>(value));
        }
    }
    return {x0, x1, y0, y1};
}

// --- Planning ---------------------------------------------------------------

namespace {

// An army with a goal does not count as standing still, even when its patrol radius is 0.
bool stands_still(const world::Army& a) {
    return a.patrols && a.patrol_radius == 0 && !a.mind.goal;
}

std::int32_t round_want(double v) {
    // Quotients that are not finite or lie beyond the 64-bit range become 0 before any conversion.
    // The rest is rounded half to even, so 2.5 gives 2, and then clamped to 32 bits.
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return 0;
    return base::sat_cast<std::int32_t>(base::round_half_even(v));
}

std::pair<std::int32_t, std::int32_t> centre_of(const world::Army& a) {
    return a.box_centre ? *a.box_centre : a.post;
}

bool near_centre(const world::Army& a, map::Tile t) {
    // A square with its border included: radius 3 covers 7 x 7 tiles. The differences are taken in
    // 64 bits so that far-apart coordinates cannot overflow.
    const auto [cx, cy] = centre_of(a);
    return std::abs(std::int64_t{t.x} - cx) <= a.patrol_radius &&
           std::abs(std::int64_t{t.y} - cy) <= a.patrol_radius;
}

std::int8_t relation_byte(const world::Army& a, std::size_t faction) {
    // Relations exist for factions 1 to 4; any other faction is met neutrally with 0.
    if (faction < 1 || faction > 4) return 0;
    return world::signed_byte(a.ai.relations[faction - 1]);
}

// The healing want lowers the entries of the places the army may heal at.
void healing_want(game::Game& g, std::size_t i, const Priorities& pri) {
    world::Army& a = g.world.armies[i];
    const Totals t = totals(*g.content, a.troops, a.mind.defence);
    const std::int32_t spare = spare_gold_raw(g, i, t);
    // Also ensures that spare is above 0 for the division further down.
    if (spare <= 0 || (t.heal_cost <= 0 && t.revive_cost <= 0)) return;
    const double health = 1.0 - static_cast<double>(t.missing_hp) / static_cast<double>(t.max_hp);
    // Runs from the minimum when all hit points are missing to the maximum at full health: with
    // targets 100 and 500 and a quarter of the health left, the want is 200.
    std::int32_t want = round_want(
        static_cast<double>(pri.min_healing_target) +
        static_cast<double>(std::int64_t{pri.max_healing_target} - pri.min_healing_target) *
            health);
    // Too little gold for the whole bill raises the want in proportion: 50 spare against a cost of
    // 100 turns 200 into 400.
    if (spare < t.heal_cost) {
        want = round_want(static_cast<double>(want) * static_cast<double>(t.heal_cost) /
                          static_cast<double>(spare));
    }
    const auto& locations = g.world.locations;
    for (std::size_t l = 0; l < locations.size(); ++l) {
        const world::Location& loc = locations[l];
        if (!loc.heals) continue;
        if (a.faction == 1 && loc.attitude < 0) continue;
        if (a.faction >= 2 && a.faction <= 4 &&
            world::signed_byte(loc.relations[a.faction - 1u]) < 0) {
            continue;
        }
        const bool revives = t.revive_cost > 0 && (loc.kind == world::LocationKind::Town ||
                                                   loc.kind == world::LocationKind::Church);
        const std::int32_t value = revives ? base::saturating_mul(want, 3) : want;
        const std::int32_t entry = l < a.mind.buildings.size() ? a.mind.buildings[l] : 0;
        // An entry is lowered, not raised or created: a want of 200 replaces 300, while an entry
        // of 0 or a missing one stays as it is because the want is not below it.
        if (value < entry) {
            if (a.mind.buildings.size() < locations.size()) {
                a.mind.buildings.resize(locations.size(), 0);
            }
            a.mind.buildings[l] = value;
        }
    }
}

// Makes the mask n open tiles, eight at a time (a plain fill stores one).
void open_mask(std::vector<std::uint16_t>& mask, std::size_t n) {
    using V8 = std::uint16_t __attribute__((vector_size(16)));
    mask.resize(n);
    const V8 ones = V8{} + 1;
    std::size_t i = 0;
    // memcpy is used because the address need not be aligned for the vector type. For n = 20 it
    // writes two blocks of 8, and the next loop writes the last 4 tiles.
    for (; i + 8 <= n; i += 8) std::memcpy(mask.data() + i, &ones, sizeof ones);
    for (; i < n; ++i) mask[i] = 1;
}

// Per thread, the mask plans are drafted on: open on every tile between
// plans, with what a draft touched kept, per row as the columns from `first`
// to `end`, until it is opened again.
struct MaskDraft {
    std::vector<std::uint16_t> mask;
    std::vector<std::int64_t> first;  // per row; first >= end when untouched
    std::vector<std::int64_t> end;
    std::vector<std::size_t> rows;    // the touched rows
    std::vector<std::size_t> closed;  // the closed tiles
    bool open = false;                // every tile is 1

    void start(std::size_t n, std::int32_t height) {
        // A mask still open from the last draft is used again without a fill. The height is
        // compared too, since grids of 100 x 200 and 200 x 100 have equal tile counts but need
        // different row lists.
        if (!open || mask.size() != n || first.size() != static_cast<std::size_t>(height)) {
            open_mask(mask, n);
            first.assign(static_cast<std::size_t>(height), 0);
            end.assign(static_cast<std::size_t>(height), 0);
        }
        rows.clear();
        closed.clear();
        open = false;  // until its patch is taken
    }
    // The tiles the draft may have changed, counted with repeats.
    std::size_t touched() const {
        std::size_t count = closed.size();
        for (const std::size_t r : rows) count += static_cast<std::size_t>(end[r] - first[r]);
        return count;
    }
    // Widens each row's range to hold the new box. The range may take in tiles between two boxes
    // that neither changed, which take_patch skips. A row enters the list just once, when its
    // range is still empty.
    void touch(const RepelledBox& b) {
        if (b.x0 >= b.x1) return;
        const auto height = static_cast<std::int64_t>(first.size());
        for (std::int64_t y = std::max<std::int64_t>(b.y0, 0); y < std::min(b.y1, height); ++y) {
            const auto r = static_cast<std::size_t>(y);
            if (first[r] >= end[r]) {
                rows.push_back(r);
                first[r] = b.x0;
                end[r] = b.x1;
            } else {
                first[r] = std::min(first[r], b.x0);
                end[r] = std::max(end[r], b.x1);
            }
        }
    }
};

constinit local::Local<MaskDraft> MASK_DRAFT{[] { return MaskDraft{}; }};

// The draft's tiles other than open, each opened again.
std::vector<flood_pool::MaskCell> take_patch(MaskDraft& draft, std::int32_t width) {
    std::vector<flood_pool::MaskCell> patch;
    std::vector<std::uint16_t>& mask = draft.mask;
    const auto take = [&](std::size_t i) {
        // Skipping tiles that are 1 also removes repeats: a closed tile inside a touched row is
        // taken by the row pass and is open again when the closed list reaches it.
        if (i >= mask.size() || mask[i] == 1) return;
        patch.push_back({static_cast<std::uint32_t>(i), mask[i]});
        mask[i] = 1;
    };
    for (const std::size_t r : draft.rows) {
        for (std::int64_t col = draft.first[r]; col < draft.end[r]; ++col) {
            take(static_cast<std::size_t>(static_cast<std::int64_t>(r) * width + col));
        }
        draft.first[r] = 0;
        draft.end[r] = 0;
    }
    for (const std::size_t i : draft.closed) take(i);
    draft.rows.clear();
    draft.closed.clear();
    // Correct because both passes have reset what was touched; the next start relies on it to skip
    // the fill.
    draft.open = true;
    return patch;
}

// Finds keys in a map that is mostly asked in ascending key order, as the
// scan lists armies in world order and uids mostly rise with it: each look
// tries the entry after the last one found before it searches.
template <class Map>
class Ascending {
  public:
    // Keeps a reference and an iterator, so the map must outlive this object and must not change
    // during the lookups. plan_input therefore makes these after its rescoring.
    explicit Ascending(const Map& map) : map_(map), next_(map.begin()) {}
    typename Map::const_iterator find(const typename Map::key_type& key) {
        // Keys in any order are found, as a wrong guess falls back to the map's own search. A miss
        // leaves the guess where it was.
        auto it = next_ != map_.end() && next_->first == key ? next_ : map_.find(key);
        if (it != map_.end()) next_ = std::next(it);
        return it;
    }
    typename Map::const_iterator end() const { return map_.end(); }

  private:
    const Map& map_;
    typename Map::const_iterator next_;
};

std::int64_t sides_distance(map::Grid grid, map::Tile a, map::Tile b) {
    return tile_distance(grid, a, b);
}

}  // namespace

// Gathers the input for one search, but also changes the game: it refreshes scores, counts the
// path, lowers healing entries and settles the plans of nearby armies. The order of the steps
// matters: scores and healing entries before the seeds, repulsion before the closed tiles, and
// closed tiles before wandering.
flood_pool::PlanInput plan_input(game::Game& g, std::size_t i, std::span<const ScanEntry> scan,
                                 const HeroGuard& guard) {
    const content::Content& c = *g.content;
    const map::TileMap& tiles = g.world.map;
    const auto ranges = scan_ranges(c);
    auto& armies = g.world.armies;
    const auto exists = [&](const ScanEntry& e) { return e.hero || e.army < armies.size(); };
    // The hero is filed under uid 0 in the scores and the set of current entries.
    const auto uid_of = [&](const ScanEntry& e) { return e.hero ? 0u : armies[e.army].uid; };
    const auto tile_of = [&](const ScanEntry& e) {
        return e.hero ? guard.hero : armies[e.army].tile(tiles);
    };

    // 1. Rescore what is in range and not current.
    {
        std::optional<Side> own;
        const std::int32_t range = ranges[static_cast<std::size_t>(armies[i].ai.style)];
        for (const ScanEntry& e : scan) {
            if (!exists(e) || e.distance <= 0 || e.distance > range) continue;
            const std::uint32_t uid = uid_of(e);
            if (armies[i].mind.clean.count(uid) != 0) continue;
            // The army's own side is worked out at the first stale entry and reused, so a scan
            // with nothing to rescore skips that work.
            if (!own) own = army_side(g, i, true);
            const std::int32_t score = army_score_of(g, i, !e.hero, e.army, *own);
            armies[i].mind.scores[uid] = score;
            armies[i].mind.clean.insert(uid);
        }
    }

    // 2. Count the plan; the army's priorities.
    g.ai_stats.paths += 1;
    const Priorities pri = Priorities::of(c.globals(), armies[i].ai.model);

    // 3. The mask.
    const MapShape shape{tiles.grid, tiles.width, tiles.height};
    const std::size_t n = shape.tile_count();
    MaskDraft& draft = MASK_DRAFT.slot();
    draft.start(n, std::max(shape.height, 0));
    std::vector<std::uint16_t>& mask = draft.mask;

    // 4. The healing want.
    healing_want(g, i, pri);

    const world::Army& a = armies[i];
    const map::Tile here = a.tile(tiles);
    std::vector<Seed> seeds;

    // 5. Locations.
    if (!a.ai.no_buildings) {
        for (std::size_t l = 0; l < a.mind.buildings.size() && l < g.world.locations.size(); ++l) {
            const std::int32_t v = a.mind.buildings[l];
            if (v <= 0) continue;
            const auto [lx, ly] = g.world.locations[l].tile;
            // A patrolling army is drawn just to places inside its patrol square.
            if (a.patrols && !near_centre(a, map::Tile{lx, ly})) continue;
            seeds.push_back({lx, ly, v});
        }
    }

    // 6. The hero and the armies in view.
    const double fall_off = stands_still(a) ? 5.0 : 1.0;
    const std::size_t faction = a.faction;
    Ascending scores(a.mind.scores);
    Ascending talks(a.mind.talk);
    for (const ScanEntry& e : scan) {
        if (!exists(e)) continue;
        const std::int8_t mine = e.hero ? world::signed_byte(a.ai.relations[0])
                                        : relation_byte(a, armies[e.army].faction);
        std::int8_t theirs = 0;
        if (faction >= 1 && faction <= 4) {
            theirs = e.hero ? g.world.relation(1, faction) : relation_byte(armies[e.army], faction);
        }
        // Dislike on either side is enough. The army then goes by its stored score, and one
        // without a score neither draws nor repels.
        const bool hostile = mine < 0 || theirs < 0;
        const std::uint32_t uid = uid_of(e);
        std::int32_t value = 0;
        if (hostile) {
            const auto it = scores.find(uid);
            value = it == scores.end() ? 0 : it->second;
        } else if (!a.ai.no_talk) {
            std::int32_t count = a.talk;
            if (!e.hero) {
                const auto it = talks.find(uid);
                count = it == talks.end() ? 0 : it->second;
            }
            // With a count of 300 and a talking target of 50 the value is 550; from 800 on it
            // stays at 50. A count of 0 or less is divided by 100, so -250 gives -2, a weak
            // repulsion, and -99 gives 0.
            value = count > 0 ? static_cast<std::int32_t>(
                                    std::max<std::int64_t>(800 - std::int64_t{count}, 0) +
                                    pri.min_talking_target)
                              : count / 100;
        }
        // Other armies can still repel but no longer draw, while a hero without a value gets 1 and
        // so becomes a seed.
        if (a.ai.player_only) {
            if (!e.hero) {
                value = std::min(value, 0);
            } else if (value == 0) {
                value = 1;
            }
        }
        if (!e.hero && armies[e.army].ai.ignored) value = 0;
        const map::Tile at = tile_of(e);
        if (value > 0) {
            // A patrolling army follows a target when both of them are inside the patrol square.
            const bool blocked = a.mind.just_respawned ||
                                 (a.patrols && !(near_centre(a, here) && near_centre(a, at))) ||
                                 (e.hero && hostile && g.cheats.peace);
            if (!blocked) seeds.push_back({at.x, at.y, value});
        } else if (value < 0) {
            const bool on_ship = a.ship != 0;
            const bool other_on_ship =
                e.hero ? (g.ship && g.ship->aboard) : armies[e.army].ship != 0;
            // Repulsion acts between two on ships or two on land, not across. The lowest 32-bit
            // number has no positive counterpart, so its strength becomes the highest one.
            if (on_ship == other_on_ship) {
                const std::int32_t strength = value == std::numeric_limits<std::int32_t>::min()
                                                  ? std::numeric_limits<std::int32_t>::max()
                                                  : -value;
                // Two fields are laid over each other: a wide gentle one and a narrow steep one of
                // five times the strength. For strength 10 and fall-off 1 the neighbouring tile
                // gets 9 + 25 = 34, while two straight tiles away just the wide one is left with
                // 8.
                for (const RepelledBox& b :
                     {repulsion(mask, shape.width, shape.height, at, fall_off, strength),
                      repulsion(mask, shape.width, shape.height, at, 25.0 * fall_off,
                                base::saturating_mul(strength, 5))}) {
                    draft.touch(b);
                }
            }
        }
    }

    // 7. Closed footprints.
    const auto close_index = [&](std::int64_t idx) {
        if (idx >= 0 && idx < static_cast<std::int64_t>(n)) {
            mask[static_cast<std::size_t>(idx)] = 0;
            draft.closed.push_back(static_cast<std::size_t>(idx));
        }
    };
    for (std::size_t l = 0; l < a.mind.buildings.size() && l < g.world.locations.size(); ++l) {
        const world::Location& loc = g.world.locations[l];
        if (a.mind.buildings[l] >= 0 || loc.size.first <= 0) continue;
        const std::int64_t rows = std::max(loc.size.second, 1);
        // The anchor is the corner with the highest column and row. An anchor at column 10, row 20
        // with size 3 x 2 closes columns 8 to 10 in rows 19 and 20.
        const std::int64_t top = std::int64_t{loc.anchor.second} - loc.size.second + 1;
        const std::int64_t left = std::int64_t{loc.anchor.first} - loc.size.first + 1;
        for (std::int64_t r = top; r < top + rows; ++r) {
            for (std::int64_t col = left; col <= loc.anchor.first; ++col) {
                close_index(r * shape.width + col);
            }
        }
    }

    // 8 and 9. Standing armies and nearby obstacles.
    const std::vector<SideRef> side_list = sides(g);
    for (const SideRef& s : side_list) {
        if (s.hero || s.army >= armies.size()) continue;
        const world::Army& o = armies[s.army];
        if (!stands_still(o)) continue;
        const map::Tile t = o.tile(tiles);
        if (shape.inside(t.x, t.y)) close_index(std::int64_t{t.y} * shape.width + t.x);
    }
    for (const SideRef& s : side_list) {
        if (s.hero || s.army >= armies.size()) continue;
        const world::Army& o = armies[s.army];
        // One ignored army of the two is enough to make the other an obstacle, at distances up to
        // 10.
        if (!a.ai.ignored && !o.ai.ignored) continue;
        const map::Tile t = o.tile(tiles);
        if (sides_distance(shape.grid, here, t) < 11 && shape.inside(t.x, t.y)) {
            close_index(std::int64_t{t.y} * shape.width + t.x);
        }
    }

    // 10. Wandering.
    if (!a.ai.no_random || a.mind.idle > 10) {
        for (const Tile& w : a.mind.wander) {
            if (w.first <= 0 || w.second < 0 || !shape.inside(w.first, w.second)) continue;
            if (mask[static_cast<std::size_t>(w.second) * static_cast<std::size_t>(shape.width) +
                     static_cast<std::size_t>(w.first)] == 0) {
                continue;
            }
            seeds.push_back({w.first, w.second, pri.min_random_target});
        }
    }
    // A draft touched over much of the map goes whole, as a patch would cost
    // more than opening a fresh mask.
    std::optional<std::vector<flood_pool::MaskCell>> patch;
    std::vector<std::uint16_t> whole;
    if (draft.touched() > n / 8) {
        // The draft stays marked as not open, so the next start fills the grid put in here. An
        // empty patch variable beside a whole mask shows which of the two forms was handed over.
        whole = std::move(draft.mask);
        draft.mask = flood_pool::spare_grid();
    } else {
        patch = take_patch(draft, shape.width);
    }

    // 11. Stops: the tiles of those near and their next tiles, with their
    // pending plans settled first.
    std::vector<map::Tile> stops;
    // Each entry in range adds two stops. An army without a path, or a hero without a second tile,
    // adds its own tile twice.
    for (const ScanEntry& e : scan) {
        if (!exists(e) || e.distance <= 0 || e.distance > ranges[3]) continue;
        stops.push_back(tile_of(e));
        if (e.hero) {
            stops.push_back(guard.second ? *guard.second : guard.hero);
            continue;
        }
        // Has to come before the path is read, since a pending plan would replace it.
        settle_index(g, e.army);
        const world::Army& o = g.world.armies[e.army];
        stops.push_back(o.path.empty() ? o.tile(tiles)
                                       : map::Tile{o.path.front().first, o.path.front().second});
    }

    const world::Army& me = g.world.armies[i];
    const bool switch_on = c.rules().fast_ai;
    flood_pool::PlanInput in;
    in.map = shape;
    // When the caller holds a SharedLayers for this map on this thread, the search shares its copy
    // of the costs. Otherwise it gets its own copy in a spare grid, so the map may change while
    // the search is in flight.
    if (SharedLayers* shared = SharedLayers::of(tiles)) {
        in.shared_costs = shared->layer(me.ship != 0, n);
        in.floor = shared->floor(me.ship != 0, n);
    } else {
        const auto& layer = me.ship != 0 ? tiles.water_costs : tiles.costs;
        in.costs = flood_pool::spare_grid();
        in.costs.assign(layer.begin(), layer.end());
        in.costs.resize(n, 0);
    }
    in.mask = std::move(whole);
    in.mask_patch = std::move(patch);
    in.seeds = std::move(seeds);
    in.stops = std::move(stops);
    in.start = here;
    // Applies from 90000 tiles on, such as 300 x 300, and when fast_ai is set.
    in.windowed = n > 89999 && switch_on;
    in.window = 64;
    in.direct = switch_on;
    in.countdown = ranges[3];
    return in;
}

bool ai_plan(game::Game& g, std::size_t i, std::span<const ScanEntry> scan,
             const HeroGuard& guard) {
    flood_pool::PlanInput in = plan_input(g, i, scan, guard);
    const std::uint32_t uid = g.world.armies[i].uid;

    // 12. This army's own plan in flight.
    settle_index(g, i);

    // 13. Throttle the plans in flight.
    const std::size_t cap = 2 * std::max<std::size_t>(flood_pool::size_limit(), 1) + 2;
    while (g.pending_plans.size() >= cap) {
        // Read before the pop, which removes the entry.
        const std::uint32_t oldest = g.pending_plans.front_uid();
        apply_plan(g, oldest, g.pending_plans.pop_front().wait());
    }

    // 14. Hand off.
    const std::optional<std::uint32_t> ahead = g.pending_plans.keys_ahead();
    // Without a number from keys_ahead the plan may still go to the pool; a number below SOON_KEYS
    // has it computed here. Small maps and a pool without active threads also lead to the direct
    // way.
    const bool soon = ahead && *ahead < SOON_KEYS;
    if (!soon && in.map.tile_count() >= flood_pool::POOL_TILES &&
        flood_pool::active_threads() > 0) {
        flood_pool::Ticket ticket = flood_pool::dispatch(std::move(in), ahead.has_value());
        // A ticket that did not enter the pool is settled at once and stays out of pending_plans.
        if (ticket.pooled()) {
            g.pending_plans.push(uid, std::move(ticket));
        } else {
            apply_plan(g, uid, std::move(ticket).wait());
        }
    } else {
        apply_plan(g, uid, flood_pool::compute(in));
        // Comes after the search, which reads the buffers that are handed back here.
        flood_pool::give_back(std::move(in));
    }
    return true;
}

}  // namespace rules::ai
