/*
 * Settles one noon in a fixed order: places pay in, wages go out, a gold shortfall turns into
 * unpaid units and desertions, and then army and garrison state is refreshed. pay_noon changes the
 * game, while the daily forecasts and wage only read it. The forecasts of wages share wage_sums
 * and cut with pay_noon, so the shown figures and the charge follow one calculation. Sums run in
 * 64 bits and saturate when stored in the game's 32-bit fields.
 */
#include "rules/economy/noon.h"

#include "base/num.h"
#include "rules/economy/prices.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace rules::economy {

namespace {

using world::LocationKind;

bool player_owned(const world::Location& l) {
    return std::holds_alternative<world::PlayerOwner>(l.owner);
}

// A content percentage of 0 or below counts as 1.
std::int32_t percent_of(const content::Content& c) {
    return std::max(1, c.globals().price_percent);
}

// Both conditions matter: a unit of a mana-paid kind that is not a Recruit has its wage added to
// the gold sum.
bool mana_paid(const content::Content& c, const units::Unit& u) {
    return u.wage_kind == content::WageKind::Recruit && c.paid_in_mana(u.def);
}

// (gold wages, mana wages) of the living squad, before any cut.
std::pair<std::int64_t, std::int64_t> wage_sums(const game::Game& g) {
    const content::Content& c = *g.content;
    if (c.rules().free_units) return {0, 0};
    std::int64_t gold = 0;
    std::int64_t mana = 0;
    for (const auto& u : g.squad) {
        if (u.hp <= 0) continue;
        std::int64_t& sum = mana_paid(c, u) ? mana : gold;
        sum = base::saturating_add(sum, c.wage_for(u.def, u.wage_kind));
    }
    return {gold, mana};
}

// The wages shrink to 178/256 or 78/256 of the sum, rounded down: 1000 gold becomes 695 or 304.
// The larger share applies under the flat rule or when stored_income is not 0, so the result
// depends on when stored_income was last written.
std::int64_t cut(const game::Game& g, std::int64_t gold_wages) {
    if (!squad_has_any(g, ka::data::Bonus::AddPayment)) return gold_wages;
    const std::int64_t f = g.content->rules().rear_service_flat || g.stored_income != 0 ? 178 : 78;
    return base::saturating_mul(gold_wages, f) / 256;
}

std::int32_t narrow(std::int64_t v) {
    return base::sat_narrow<std::int32_t>(v);
}

}  // namespace

NoonPay pay_noon(game::Game& g) {
    const content::Content& c = *g.content;
    const auto now = g.clock.whole();
    NoonPay out;

    std::int64_t gained = 0;
    std::int64_t counted = 0;
    auto& locs = g.world.locations;
    for (auto& l : locs) {
        if (player_owned(l) && (l.kind == LocationKind::Castle || l.kind == LocationKind::Fort)) {
            // Multiplied before dividing, so 250 at 50 percent gives 125. The amount paid comes
            // from the gathered tribute, but the amount counted for stored_income is the place's
            // income rate.
            gained += std::int64_t{l.tribute_gold} * percent_of(c) / 100;
            counted += l.gold_income;
            l.tribute_gold = 0;
        } else if (l.kind == LocationKind::Village && l.linked && *l.linked < locs.size() &&
                   player_owned(locs[*l.linked])) {
            // A village pays through the place it is linked to, whoever its own owner is, and
            // without the percentage.
            gained += l.tribute_gold;
            counted += l.tribute_gold;
            l.tribute_gold = 0;
        }
    }
    g.gold = narrow(std::int64_t{g.gold} + gained);
    // Stored before cut runs below, because cut reads it: this noon's income decides this noon's
    // share.
    g.stored_income = narrow(counted);

    const auto [gold_sum, mana_sum] = wage_sums(g);
    const std::int64_t gold_wages = cut(g, gold_sum);
    out.mana_wages = narrow(mana_sum);
    // The balance may go below 0 here; that sign selects the shortfall branch further down.
    g.gold = narrow(std::int64_t{g.gold} - gold_wages);
    if (!c.rules().free_units) {
        g.mana = narrow(std::int64_t{g.mana} - mana_sum);
        // A balance of exactly 0 counts as short too, as with 40 mana against wages of 40.
        if (g.mana < 1) {
            g.mana = 0;
            g.mana_short = true;
        }
    }

    if (g.gold < 0) {
        std::int64_t gold = g.gold;
        for (auto& u : g.squad) u.unpaid = false;
        // Each pass leaves the cheapest remaining gold-paid unit unpaid and gives its wage back,
        // until the debt is covered or nobody is left. With -50 gold and wages of 20, 40 and 60,
        // the 20 brings it to -30 and the 40 to 10, so the unit at 60 stays paid.
        while (true) {
            std::optional<std::size_t> pick;
            std::int64_t least = 0;
            for (std::size_t i = 0; i < g.squad.size(); ++i) {
                const auto& u = g.squad[i];
                if (u.unpaid || c.paid_in_mana(u.def)) continue;
                if (u.wage_kind != content::WageKind::Recruit &&
                    u.wage_kind != content::WageKind::Mercenary) {
                    continue;
                }
                const std::int64_t w = c.wage_for(u.def, u.wage_kind);
                // The strict comparison lets the earlier squad entry win between equal wages.
                if (!pick || w < least) {
                    pick = i;
                    least = w;
                }
            }
            // Stands before the break on an empty pick, so mana-paid units are marked even when no
            // gold-paid unit can be. Clearing the flag limits it to the first pass.
            if (g.mana_short) {
                const std::size_t n = std::min<std::size_t>(g.squad.size(), 11);
                for (std::size_t i = 0; i < n; ++i) {
                    if (c.paid_in_mana(g.squad[i].def)) g.squad[i].unpaid = true;
                }
                g.mana_short = false;
            }
            if (!pick) break;
            g.squad[*pick].unpaid = true;
            gold = base::saturating_add(gold, least);
            if (gold >= 0) break;
        }
        // Paid units must be stamped before the desertion check, or an old stamp could make them
        // leave as well.
        for (auto& u : g.squad) {
            if (!u.unpaid) u.last_paid = now;
        }
        g.gold = 0;
        const auto limit = static_cast<std::uint64_t>(std::max(0, c.globals().max_time_not_upkeep));
        // A unit stays through the limit itself: last paid at 1000 with a limit of 2880, it
        // remains at 3880 and leaves at 3881. The saturating sum keeps a huge limit from wrapping
        // into an early desertion.
        std::erase_if(g.squad, [&](const units::Unit& u) {
            if (base::saturating_add(u.last_paid, limit) >= now) return false;
            out.deserted.push_back(u.def.value);
            return true;
        });
    } else {
        for (auto& u : g.squad) {
            u.last_paid = now;
            u.unpaid = g.mana_short && c.paid_in_mana(u.def);
        }
        g.mana_short = false;
    }
    // Counted after the removal, so deserters are not among the unpaid.
    out.unpaid = static_cast<std::uint64_t>(
        std::count_if(g.squad.begin(), g.squad.end(), [](const auto& u) { return u.unpaid; }));

    for (auto& army : g.world.armies) {
        if (army.uid == 0) {
            army.mind.clean.clear();
        } else {
            army.mind.clean.erase(0);
        }
    }

    std::optional<std::size_t> here = g.location;
    if (!here) here = g.world.location_at(game::tile(g));
    // Written on each noon, so a defence from an earlier place does not linger once the hero is
    // elsewhere.
    g.hero_strength_bd = here && *here < locs.size() && player_owned(locs[*here])
                             ? std::max(0, locs[*here].garrison_defence)
                             : 0;
    return out;
}

// Works from the income rate, not from the gathered tribute that pay_noon hands over, so the two
// amounts can differ.
std::int32_t daily_income(const game::Game& g) {
    std::int64_t sum = 0;
    for (const auto& l : g.world.locations) {
        if (!player_owned(l)) continue;
        if (l.kind != LocationKind::Town && l.kind != LocationKind::Castle &&
            l.kind != LocationKind::Fort) {
            continue;
        }
        sum += std::int64_t{l.gold_income} * percent_of(*g.content) / 100;
    }
    return narrow(sum);
}

std::int32_t daily_wages(const game::Game& g) {
    return narrow(cut(g, wage_sums(g).first));
}

std::int64_t gold_wage_sum(const game::Game& g) {
    return wage_sums(g).first;
}

std::int32_t daily_wages_uncut(const game::Game& g) {
    return narrow(gold_wage_sum(g));
}

std::int32_t daily_mana_wages(const game::Game& g) {
    return narrow(wage_sums(g).second);
}

// The amount may be gold or mana; the caller has to ask the content which one it is.
std::int32_t wage(const game::Game& g, std::uint64_t squad) {
    if (squad >= g.squad.size() || g.content->rules().free_units) return 0;
    const auto& u = g.squad[squad];
    if (u.hp <= 0) return 0;
    return narrow(g.content->wage_for(u.def, u.wage_kind));
}

void ranger_heal(game::Game& g, std::int32_t percent) {
    if (g.archetype != 3) return;
    for (auto& u : g.squad) {
        const std::int32_t max = u.max_hp(*g.content);
        if (u.hp <= 0 || u.hp >= max) continue;
        // The gain is rounded down: 10 percent of 45 heals 4, and of 9 heals nothing.
        const std::int64_t gain = std::int64_t{max} * percent / 100;
        u.hp = narrow(std::min<std::int64_t>(std::int64_t{u.hp} + gain, max));
    }
}

}  // namespace rules::economy
