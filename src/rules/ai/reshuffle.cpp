#include "rules/ai/reshuffle.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/ai/wear.h"
#include "rules/game/game.h"
#include "rules/game/start.h"

namespace rules::ai {

namespace {

// The most troops an army or a garrison holds.
constexpr std::size_t SIDE_LIMIT = 12;
// What a passed-over entry grows by.
constexpr std::int64_t PASS = 100'000;
constexpr std::size_t MAX_ROUNDS = 201;

// The six entries in their order of preference on a tie: garrison kinds 4,
// 7 and 17, then army kinds 4, 7 and 17.
constexpr std::size_t GARRISON = 0;
constexpr std::size_t ARMY = 3;

struct Pooled {
    world::Troop troop;
    std::int32_t rating = 0;
    std::uint8_t kind = 0;  // 4, 7, 17 or 0
    bool from_army = false;
    bool placed = false;
};

std::optional<std::size_t> kind_slot(std::uint8_t kind) {
    switch (kind) {
        case 4:
            return 0;
        case 7:
            return 1;
        case 17:
            return 2;
        default:
            return std::nullopt;
    }
}

constexpr std::array<std::uint8_t, 3> KINDS = {4, 7, 17};

// Cells for a new list: the first troop keeps its own when asked, every
// other one takes the first free cell in column order, or keeps its own
// when none is free.
void seat(const content::Content& c, std::vector<world::Troop>& troops, bool keep_first) {
    const formation::Formation form = c.formation();
    const std::vector<std::uint8_t> order = form.col_order();
    std::vector<formation::Slot> taken;
    for (std::size_t i = 0; i < troops.size(); ++i) {
        if (i > 0 || !keep_first) {
            if (const auto s = form.first_free(taken, order)) troops[i].slot = *s;
        }
        taken.push_back(troops[i].slot);
    }
}

std::vector<std::int32_t> hit_points(const content::Content& c,
                                     const std::vector<world::Troop>& troops) {
    std::vector<std::int32_t> out;
    out.reserve(troops.size());
    for (const world::Troop& t : troops) out.push_back(troop_hp(c, t).first);
    return out;
}

}  // namespace

void ai_reshuffle(game::Game& g, std::size_t army, std::size_t location) {
    const content::Content& c = *g.content;
    base::check(army < g.world.armies.size() && location < g.world.locations.size(),
                "a reshuffle of a known army and place");
    world::Army& a = g.world.armies[army];
    world::Location& l = g.world.locations[location];

    // 1-2. The pool with each troop's rating and attack kind.
    std::vector<world::Troop> army_list;
    std::vector<world::Troop> garrison_list;
    std::vector<Pooled> pool;
    std::vector<world::Troop> from_army = std::exchange(a.troops, {});
    std::vector<world::Troop> from_garrison = std::exchange(l.garrison, {});
    for (std::size_t i = 0; i < from_army.size(); ++i) {
        if (i == 0) {
            army_list.push_back(std::move(from_army[0]));
            continue;
        }
        pool.push_back({std::move(from_army[i]), 0, 0, true, false});
    }
    for (world::Troop& t : from_garrison) pool.push_back({std::move(t), 0, 0, false, false});
    std::array<std::int64_t, 3> sums{};
    for (Pooled& p : pool) {
        p.rating = tactical_now(c, p.troop, p.from_army ? a.mind.defence : l.garrison_defence);
        p.kind = attack_kind(c, p.troop.unit);
        if (const auto k = kind_slot(p.kind)) sums[*k] += p.rating;
    }

    // 3-4. The two rows.
    const double factor = static_cast<double>(l.garrison_defence) / 25.0 + 1.0;
    const double f = static_cast<double>(a.ai.garrison_level) / factor;
    std::array<std::int64_t, 6> rows{};
    for (std::size_t k = 0; k < 3; ++k) {
        const double s = static_cast<double>(sums[k]);
        if (f < 50) {
            rows[GARRISON + k] = fpu_round(s * (100.0 - 2.0 * f) / 100.0);
        } else {
            rows[ARMY + k] = fpu_round(s * 2.0 * (f - 50.0) / 100.0);
            rows[GARRISON + k] = k == 0 ? 0 : sums[k];
        }
        rows[GARRISON + k] += l.kind == world::LocationKind::Fort
                                  ? 150 - 4 * std::int64_t{l.gold_income}
                                  : -2 * std::int64_t{l.gold_income};
        if (rows[GARRISON + k] < 0) rows[GARRISON + k] = 0;
    }

    // 5. Units bound to a garrison go there first.
    for (std::size_t i = pool.size(); i-- > 0;) {
        Pooled& p = pool[i];
        if (c.unit(p.troop.unit).unit_class != ka::data::GARRISON_CLASS) continue;
        p.placed = true;
        rows[GARRISON] += fpu_round(static_cast<double>(p.rating) * factor);
        garrison_list.push_back(p.troop);
    }

    // 6. The rounds: the smallest entry takes the best troop of its kind.
    a.troops = army_list;
    const auto unplaced = [&] {
        for (const Pooled& p : pool) {
            if (!p.placed) return true;
        }
        return false;
    };
    for (std::size_t round = 0; round < MAX_ROUNDS && unplaced(); ++round) {
        std::size_t e = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i] < rows[e]) e = i;
        }
        const std::uint8_t kind = KINDS[e % 3];
        std::optional<std::size_t> pick;
        double best = 0;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const Pooled& p = pool[i];
            if (p.placed || p.kind != kind) continue;
            const double m =
                std::sqrt(static_cast<double>(p.troop.xp)) + static_cast<double>(p.rating);
            if ((!pick && m > 0) || (pick && m > static_cast<double>(fpu_round(best)))) {
                pick = i;
                best = m;
            }
        }
        if (!pick) {
            rows[e] += PASS;
            continue;
        }
        Pooled& p = pool[*pick];
        if (e < ARMY) {
            if (garrison_list.size() >= SIDE_LIMIT) {
                rows[e] += PASS;
                continue;
            }
            garrison_list.push_back(p.troop);
            p.placed = true;
            rows[e] += fpu_round(static_cast<double>(p.rating) * factor);
        } else {
            if (army_list.size() >= SIDE_LIMIT) {
                rows[e] += PASS;
                continue;
            }
            army_list.push_back(p.troop);
            p.placed = true;
            rows[e] += p.rating;
            a.troops = army_list;
            if (spare_gold(g, army) == 0) {
                for (std::size_t k = ARMY; k < rows.size(); ++k) rows[k] += PASS;
            }
        }
    }

    // Troops no round placed (no attack kind, no merit, the rounds or the
    // room ran out) stay in the world: back where they came from, or on the
    // other side when that one is full.
    for (Pooled& p : pool) {
        if (p.placed) continue;
        const bool to_army =
            p.from_army ? army_list.size() < SIDE_LIMIT : garrison_list.size() >= SIDE_LIMIT;
        (to_army ? army_list : garrison_list).push_back(std::move(p.troop));
    }

    // 7. Both lists take their cells.
    seat(c, army_list, true);
    seat(c, garrison_list, false);
    a.troops = std::move(army_list);
    l.garrison = std::move(garrison_list);
    l.strengths_bare = false;
    game::arrange_troops(c, a.troops, l.garrison_defence);
    game::arrange_troops(c, l.garrison, l.garrison_defence);

    // 8. The battle cache's records of both sides.
    const auto loan = g.sim_cache.borrow();
    fill_records(loan->records, 0, hit_points(c, a.troops));
    fill_records(loan->records, 1, hit_points(c, l.garrison));
}

}  // namespace rules::ai
