/*
 * Sells an army's loose items at a building and spends its spare gold on goods for its troops.
 * Each good is rated for each troop by putting it on a copy and comparing tactical values. Buying
 * is greedy, the largest gain first, and after each purchase the remaining goods are rated again
 * for the troop that changed. Bought goods leave the shop only at the end, so the positions found
 * at the start hold throughout.
 */
#include "rules/ai/trade.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "base/num.h"
#include "rules/ai/growth.h"
#include "rules/ai/hire.h"
#include "rules/ai/scores.h"
#include "rules/ai/wear.h"
#include "rules/game/game.h"
#include "rules/world/world.h"

namespace rules::ai {

namespace {

using world::LocationKind;

constexpr std::int32_t CHEAPEST_CAP = 100000;

std::int32_t abs_cost(const ka::data::ArtefactDef& d) {
    // Widened before abs, since the lowest 32-bit value has no positive counterpart in 32 bits.
    return base::sat_narrow<std::int32_t>(std::abs(std::int64_t{d.cost}));
}

}  // namespace

bool ai_trades(const game::Game& game, std::size_t army, std::size_t building) {
    const content::Content& c = *game.content;
    const world::Army& a = game.world.armies[army];
    const world::Location& l = game.world.locations[building];
    // The first troop decides for the whole army. An army without troops, or with an unknown first
    // unit, counts as living.
    const bool undead = !a.troops.empty() && c.try_unit(a.troops[0].unit) &&
                        c.unit(a.troops[0].unit).nature == ka::data::Nature::Undead;
    const bool living_market = l.kind == LocationKind::Market || l.kind == LocationKind::Church;
    if (!(living_market && !undead) && !(l.kind == LocationKind::Altar && undead)) return false;
    if (!l.shop) return false;
    if (a.faction >= 1 && a.faction <= 4 && place_relation(l, a) < 0) return false;
    return true;
}

void ai_trade(game::Game& game, std::size_t army, std::size_t building) {
    if (!ai_trades(game, army, building)) return;
    const content::Content& c = *game.content;
    world::Army& a = game.world.armies[army];
    world::Location& l = game.world.locations[building];

    std::vector<std::uint32_t> kept;
    // An item brings half its price at this place, rounded down: 75 gives 37. Unknown items and
    // those costing less than 1 stay with the army.
    for (const std::uint32_t id : std::exchange(a.items, {})) {
        const ka::data::ArtefactDef* d = c.try_item(content::ItemId(id));
        if (d && d->cost >= 1) {
            a.gold = base::saturating_add(a.gold, place_price(l, a, d->cost) / 2);
        } else {
            kept.push_back(id);
        }
    }
    a.items = std::move(kept);

    const std::vector<std::pair<std::size_t, content::ItemId>> goods = random_goods(l);
    std::int32_t cheapest = CHEAPEST_CAP;
    for (const auto& good : goods) {
        if (const ka::data::ArtefactDef* d = c.try_item(good.second)) {
            cheapest = std::min(cheapest, place_price(l, a, abs_cost(*d)));
        }
    }
    const std::int32_t spare = spare_gold(game, army);
    if (spare == 0 || spare < cheapest) return;

    const std::size_t n = a.troops.size();
    std::vector<std::vector<std::int32_t>> gain(goods.size(), std::vector<std::int32_t>(n, 0));
    std::vector<std::int32_t> price(goods.size(), 0);
    const std::int32_t defence = a.mind.defence;
    // Fills in the gain and price of one good on one troop. The good must raise the troop's
    // present value, but the gain stored is the new value over the bare one. A price stays 0 until
    // some troop can wear the good, and 0 keeps it out of the buying.
    const auto rate = [&](std::size_t g, std::size_t t) {
        const world::Troop& troop = a.troops[t];
        gain[g][t] = 0;
        const std::int32_t before = tactical_now(c, troop, defence);
        world::Troop copy = troop;
        const ka::data::ArtefactDef* d = c.try_item(goods[g].second);
        if (!d || !wear(c, copy, goods[g].second)) return;
        const std::int32_t after = tactical_now(c, copy, defence);
        if (after > before) {
            const auto [bare, now] = tactical_modes(c, copy, defence);
            gain[g][t] = base::sat_narrow<std::int32_t>(std::int64_t{now} - bare);
        }
        price[g] = place_price(l, a, abs_cost(*d));
    };
    for (std::size_t t = 0; t < n; ++t) {
        for (std::size_t g = 0; g < goods.size(); ++g) rate(g, t);
    }

    std::vector<std::size_t> taken;
    for (;;) {
        const std::int32_t budget = spare_gold(game, army);
        std::optional<std::pair<std::size_t, std::size_t>> best;
        // Only a gain above 5 is worth buying. The comparison is strict, so on a tie the earlier
        // troop wins, then the earlier good.
        std::int32_t best_gain = 5;
        for (std::size_t t = 0; t < n; ++t) {
            for (std::size_t g = 0; g < goods.size(); ++g) {
                if (price[g] == 0 || price[g] > budget) continue;
                if (gain[g][t] > best_gain) {
                    best_gain = gain[g][t];
                    best = {g, t};
                }
            }
        }
        if (!best) break;
        const auto [g, t] = *best;
        wear(c, a.troops[t], goods[g].second);
        a.gold = base::saturating_sub(a.gold, price[g]);
        taken.push_back(goods[g].first);
        // A price of 0 marks the good as gone, both for the search above and for the new ratings
        // below. Only troop t has changed, so the gains of the others still hold.
        std::fill(gain[g].begin(), gain[g].end(), 0);
        price[g] = 0;
        ++game.ai_stats.bought;
        for (std::size_t other = 0; other < goods.size(); ++other) {
            if (price[other] != 0) rate(other, t);
        }
    }
    std::sort(taken.begin(), taken.end());
    // Taken from the highest position down, so that removing one does not move those still to be
    // taken.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) l.shop->take(*it);
}

}  // namespace rules::ai
