// The end of a battle: outcome, end reason, forced end, experience and the
// side records.
#include "rules/battle/battle.h"
#include "rules/battle/internal.h"
#include "rules/hook/hook.h"

#include <algorithm>
#include <cmath>

namespace rules::battle {

using namespace detail;
namespace rec = recording::actions;
using recording::hook::EngineScope;

namespace {

// The fixed factor of the player's experience beside the older game's
// HeroExpirienceModificator.
constexpr double HERO_XP_FACTOR = 120.0;
// Upper bound on one fighter's award in player_xp; a larger result becomes exactly this value.
constexpr std::int32_t HERO_XP_CAP = 5256;

}  // namespace

// Who still stands decides first, and with nobody left on either side the result is Defeat. With
// both sides up, 4 in end means play goes on, while a stop at the round limit (end 3) counts as
// Victory.
Outcome Battle::outcome() const {
    if (fighters.empty()) return Outcome::Defeat;
    const bool player = side_standing(Team::Player);
    const bool enemy = side_standing(Team::Enemy);
    if (!enemy) return player ? Outcome::Victory : Outcome::Defeat;
    if (!player) return Outcome::Defeat;
    return end != 4 ? Outcome::Victory : Outcome::Ongoing;
}

std::optional<std::uint8_t> Battle::end_reason() const {
    if (!fighters.empty() && end == 4 && side_standing(Team::Player) &&
        side_standing(Team::Enemy)) {
        return std::nullopt;
    }
    // A side wiped out in the fighting leaves end at 4, which is reported here as reason 2.
    return end != 4 ? end : std::uint8_t{2};
}

// Leaves end alone: emptying the losing side is enough for outcome() and end_reason() to see a
// finished battle. A battle still being arranged is begun first, so that the starting figures read
// by pool() exist.
void Battle::force_end(Team winner) {
    const rec::Scope scope = rec::battle_scope(rec::ForceEnd{winner == Team::Enemy});
    if (arranging) begin();
    const Team loser = other(winner);
    for (Fighter& f : fighters) {
        if (f.team != loser || !f.standing()) continue;
        const std::int32_t left = std::max(f.hp, 0);
        f.lost = add(f.lost, left);
        losses_turn[side_of(loser)] += left;
        f.hp = 0;
        f.dying = false;
    }
    if (log_on) {
        say(std::string(winner == Team::Enemy ? i18n::tr("Your army falls to a cheat")
                                              : i18n::tr("The enemy falls to a cheat")));
    }
}

// Example: a foe of strength 2000 gives base 100; with forecast 60, real losses 40 and peak 30 the
// ratio is 1.5, so the pool is 30 + 100 + 90 = 220.
std::int64_t Battle::pool(Team t) const {
    const std::size_t s = side_of(t);
    const std::int64_t base = side_start[1 - s].strength / 20;
    std::int64_t lost = 0;
    for (const Fighter& f : fighters) {
        if (f.team == t) lost += f.lost;
    }
    const std::int64_t f = forecast[s];
    const std::int64_t p = losses_peak[s];
    // Without losses the forecast counts three times, the same as the upper bound of the ratio
    // below.
    if (fighters.empty() || lost <= 0) {
        return base::saturating_add(
            base::saturating_add(base, base::saturating_mul<std::int64_t>(3, f)), p);
    }
    double v;
    if (f > 0) {
        const double ratio =
            std::min(3.0, std::max(0.8, static_cast<double>(f) / static_cast<double>(lost)));
        v = static_cast<double>(p) + (static_cast<double>(base) + ratio * static_cast<double>(f));
    } else {
        // Without a forecast the base shrinks with the share of starting hp lost: 50 of 200 lost
        // leaves three quarters.
        const std::int64_t h = side_start[s].hp;
        if (h <= 0) return base;
        v = static_cast<double>(base) *
            std::max(0.0, static_cast<double>(h - lost) / static_cast<double>(h));
    }
    return base::sat_cast<std::int64_t>(base::round_half_even(v));
}

Awards Battle::xp_awards(Team t) const {
    Awards out;
    if (arranging) return out;
    if (end == 4 && side_standing(Team::Player) && side_standing(Team::Enemy)) return out;
    const std::size_t s = side_of(t);
    const double pool_v = static_cast<double>(pool(t));
    // Divides by the starting count, so the shares of the fallen are not handed to the survivors.
    const std::int64_t n = side_start[s].count == 0 ? 1 : side_start[s].count;
    const double base_v = pool_v * 0.25 / static_cast<double>(n);
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        const Fighter& f = fighters[i];
        if (f.team != t || f.hp <= 0) continue;
        const std::int64_t chances = std::int64_t{std::max(f.actions_left, 0)} + f.actions_used;
        double v;
        if (chances > 0) {
            // Acting at every chance yields 4 * base_v in any row; idling yields 3, 2 or 1 times
            // base_v from front to reserve. Example: base_v 25, row 1, 3 acts in 4 chances gives
            // 37.5 + 50 = 87.5, rounded to 88.
            const double w = f.row == 0 ? 1.0 : f.row == 1 ? 2.0 : 3.0;
            v = static_cast<double>(f.acts) * (base_v * w) / static_cast<double>(chances) +
                (4.0 - w) * base_v;
        } else {
            v = base_v;
        }
        if (v < 0.5) v = 1.0;
        const double rounded = std::clamp(base::round_half_even(v), 0.0, 2147483647.0);
        out.emplace_back(i, base::sat_cast<std::int32_t>(rounded));
    }
    return out;
}

Awards Battle::player_xp() const {
    Awards out;
    if (fighters.empty() || outcome() != Outcome::Victory) return out;
    const double modifier = globals().hero_expirience_modificator;
    for (const auto& [i, amount] : xp_awards(Team::Player)) {
        const double a = static_cast<double>(foe_percent) *
                         (HERO_XP_FACTOR * (modifier * static_cast<double>(amount))) / 1000000.0;
        const double r = std::fabs(base::round_half_even(a));
        out.emplace_back(i, r >= HERO_XP_CAP ? HERO_XP_CAP : base::sat_cast<std::int32_t>(r));
    }
    return out;
}

std::array<std::array<std::int32_t, 12>, 2> Battle::side_records() const {
    std::array<std::array<std::int32_t, 12>, 2> out{};
    for (const Team t : {Team::Player, Team::Enemy}) {
        const std::size_t s = side_of(t);
        std::size_t k = 0;
        for (const Fighter& f : fighters) {
            if (k == 12) break;
            if (f.team == t && f.standing()) out[s][k++] = std::max(f.hp, 0);
        }
        // Slots up to the old count are cleared and later ones keep their old value: with 3
        // standing and an old count of 5, slots 3 and 4 become 0.
        for (; k < 12; ++k) out[s][k] = k < records[s].count ? 0 : records[s].values[k];
    }
    return out;
}

}  // namespace rules::battle
