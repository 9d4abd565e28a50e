/*
 * Handles an army's income, wages and losses of troops over time. ai_noon acts once the clock has
 * passed the army's noon: it gathers tribute, sets the next noon, pays the wages and rescores the
 * buildings. If the gold falls short, unpaid_rounds chooses who goes without, and troops unpaid
 * for too long leave. drop_fallen works apart from this and removes the dead whose time for
 * revival has run out.
 */
#include "rules/ai/upkeep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/hire.h"
#include "rules/ai/plan.h"
#include "rules/ai/sim.h"
#include "rules/economy/prices.h"
#include "rules/game/game.h"
#include "rules/world/world.h"

namespace rules::ai {

namespace {

// Other wage kinds, and units paid in mana, are passed over when the gold runs short, so they
// count as paid.
bool gold_paid(const content::Content& c, const world::Troop& t) {
    return (t.kind == content::WageKind::Recruit || t.kind == content::WageKind::Mercenary) &&
           !c.paid_in_mana(t.unit);
}

// The rounds of a short noon: the cheapest troops go unpaid until the gold
// is no longer below 0.
void unpaid_rounds(const content::Content& c, world::Army& a) {
    // Works on a copy of the debt; the caller clears the army's gold. With -50 gold and wages of
    // 20, 40 and 90, the 20 goes unpaid (-30), then the 40 (+10), and the 90 is paid. Each round
    // marks one troop, so the loop ends.
    for (auto& t : a.troops) t.unpaid = false;
    std::int64_t gold = a.gold;
    while (gold < 0) {
        std::optional<std::size_t> pick;
        std::int64_t cheapest = 0;
        for (std::size_t k = 0; k < a.troops.size(); ++k) {
            const world::Troop& t = a.troops[k];
            if (t.unpaid || !gold_paid(c, t)) continue;
            const std::int64_t w = c.wage_for(t.unit, t.kind);
            if (!pick || w < cheapest) {
                pick = k;
                cheapest = w;
            }
        }
        if (!pick) {
            gold += 100000;
            break;
        }
        a.troops[*pick].unpaid = true;
        gold += cheapest;
    }
}

}  // namespace

void ai_noon(game::Game& game, std::size_t army) {
    const content::Content& c = *game.content;
    auto& locations = game.world.locations;
    world::Army& a = game.world.armies[army];
    const double clock = game.clock.minutes;
    if (!(clock > a.mind.next_noon)) return;

    std::int64_t income = a.ai.extra_income;
    std::int64_t surplus = 0;
    for (world::Location& l : locations) {
        const bool keep =
            l.kind == world::LocationKind::Castle || l.kind == world::LocationKind::Fort;
        if (keep && owns_place(l, a)) {
            income += l.tribute_gold;
            // What a keep's tribute holds beyond its regular income is paid out but left out of
            // the remembered income: a tribute of 150 at an income of 100 adds 150 gold and counts
            // as 100.
            surplus += std::int64_t{l.tribute_gold} - l.gold_income;
            l.tribute_gold = 0;
        } else if (l.kind == world::LocationKind::Village && l.linked &&
                   *l.linked < locations.size() && owns_place(locations[*l.linked], a)) {
            income += l.tribute_gold;
            l.tribute_gold = 0;
        }
    }
    // Noon of the following day: a clock of 2000 minutes gives 2 * 1440 + 720 = 3600. Noons passed
    // over in between are not made up.
    a.mind.next_noon = (std::floor(clock / 1440.0) + 1.0) * 1440.0 + 720.0;
    const std::uint64_t now = base::sat_cast<std::uint64_t>(clock);
    a.gold = base::sat_narrow<std::int32_t>(std::int64_t{a.gold} + income);
    a.mind.income = base::sat_narrow<std::int32_t>(income - surplus);

    if (a.ai.style == Style::Rogue || a.ai.style == Style::Peasant) {
        for (auto& t : a.troops) {
            t.unpaid = false;
            t.last_paid = now;
        }
    } else {
        std::int64_t wages = totals(c, a.troops, 0).wages;
        if (economy::army_has(c, a, ka::data::Bonus::AddPayment)) {
            const std::int64_t f =
                c.rules().rear_service_flat || game.stored_income != 0 ? 178 : 78;
            // The factor is in 256ths: wages of 1000 fall to 304 with 78 and to 695 with 178.
            wages = wages * f / 256;
        }
        a.gold = base::sat_narrow<std::int32_t>(std::int64_t{a.gold} - wages);
        if (a.gold >= 0) {
            for (auto& t : a.troops) {
                t.unpaid = false;
                t.last_paid = now;
            }
        } else {
            // The troops paid now get their date before the removal below, so only unpaid ones can
            // be over the grace time. The remaining debt is dropped, not carried to the next noon.
            unpaid_rounds(c, a);
            for (auto& t : a.troops) {
                if (!t.unpaid) t.last_paid = now;
            }
            a.gold = 0;
            const std::uint64_t grace =
                static_cast<std::uint64_t>(std::max(c.globals().max_time_not_upkeep, 0));
            std::erase_if(a.troops, [&](const world::Troop& t) {
                return base::saturating_add(t.last_paid, grace) < now;
            });
        }
        mark_dirty(game.world.armies, a.uid);
    }
    rescore_buildings(game, army);
}

void drop_fallen(game::Game& game, std::size_t army) {
    const content::Content& c = *game.content;
    world::Army& a = game.world.armies[army];
    // Only fallen troops cost a revival.
    if (std::none_of(a.troops.begin(), a.troops.end(),
                     [](const world::Troop& t) { return t.died_at.has_value(); })) {
        return;
    }
    // If raising the fallen would cost nothing, they stay however long they have lain.
    if (totals(c, a.troops, a.mind.defence).revive_cost < 1) return;
    const double limit = std::max(c.globals().max_time_resurection, 0);
    const double clock = game.clock.minutes;
    std::erase_if(a.troops, [&](const world::Troop& t) {
        return t.died_at && static_cast<double>(*t.died_at) + limit < clock;
    });
}

}  // namespace rules::ai
