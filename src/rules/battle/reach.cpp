// Reach along the front row, magic resistance and first strikes.
#include "rules/battle/battle.h"
#include "rules/battle/internal.h"

#include <algorithm>
#include <cstdlib>

namespace rules::battle {

using namespace detail;

namespace {

bool near(std::uint8_t a, std::uint8_t b) {
    return std::abs(int{a} - int{b}) <= 1;
}

}  // namespace

// True when a standing front-row fighter of the team holds column d and d is at most one column
// away from c. From column 2 only 1, 2 and 3 can match.
bool Battle::front_near_at(Team t, std::uint8_t c, std::uint8_t d) const {
    if (!near(c, d)) return false;
    for (const Fighter& f : fighters) {
        if (f.team == t && f.standing() && f.row == 0 && f.col == d) return true;
    }
    return false;
}

// Also true for a team that has nobody standing in row 0.
bool Battle::front_near_empty(Team t, std::uint8_t c) const {
    for (const Fighter& f : fighters) {
        if (f.team == t && f.standing() && f.row == 0 && near(f.col, c)) return false;
    }
    return true;
}

// Finds the nearest standing front-row fighter on each side of c, two or more columns away: first
// towards higher columns, second towards lower ones. With c = 1 and six columns, first is sought
// in 3, 4 and 5, and second stays empty.
std::pair<std::optional<std::size_t>, std::optional<std::size_t>> Battle::long_strike_targets(
    Team t, std::uint8_t c) const {
    const auto front_at = [&](int col) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            const Fighter& f = fighters[i];
            if (f.team == t && f.standing() && f.row == 0 && f.col == col) return i;
        }
        return std::nullopt;
    };
    std::optional<std::size_t> first;
    std::optional<std::size_t> second;
    for (int col = int{c} + 2; col < int{formation.cols} && !first; ++col) first = front_at(col);
    if (c >= 2) {
        for (int col = int{c} - 2; col >= 0 && !second; --col) second = front_at(col);
    }
    return {first, second};
}

std::int32_t Battle::hostile_power_of(std::size_t caster, std::size_t target,
                                      std::int32_t power) const {
    const Fighter& a = fighter(caster);
    const Fighter& t = fighter(target);
    const std::uint8_t school = school_of(a.stats);
    if (a.has(Bonus::Potent) || school == NO_SCHOOL) return power;
    const Stat k = school == LIFE        ? Stat::ProtectLife
                   : school == ELEMENTAL ? Stat::ProtectElemental
                                         : Stat::ProtectDeath;
    // Clamping keeps resistance from raising the power or turning it negative. Power 40 against 25
    // gives 40 * 75 / 100 = 30.
    const std::int64_t p = std::clamp<std::int64_t>(t.stats[k], 0, 100);
    return i32(div_half_even(std::int64_t{power} * (100 - p), 100));
}

// Lets the defender hit before the attacker acts. Returns whether the attacker may go on; false
// means that it died here.
bool Battle::preventive_strike(std::size_t attacker, std::size_t defender, ActKind kind,
                               std::optional<std::int32_t>& total) {
    Fighter& a = fighter(attacker);
    const Fighter& d = fighter(defender);
    if (d.hp <= 0 || variant_rules() || !d.has(Bonus::PreventiveStrike)) return true;
    ActKind mode;
    if (kind == ActKind::Strike || kind == ActKind::LongStrike) {
        mode = d.base[Stat::AttackBlow] != 0 ? ActKind::Strike : ActKind::Shoot;
    } else {
        // A defender without a shot cannot answer an act that is neither kind of strike.
        if (d.base[Stat::AttackShot] == 0) return true;
        mode = ActKind::Shoot;
    }
    // Capped at the hit points the attacker has left, so total adds up what was really lost.
    std::int32_t dmg = std::min(physical_damage(defender, attacker, mode), std::max(a.hp, 0));
    if (god && a.team == Team::Player) dmg = 0;
    a.hp -= dmg;
    // Gives total a value even when the damage is 0.
    total = add(total.value_or(0), dmg);
    if (log_on) {
        say(line(i18n::tr("{name} strikes first for {dmg}"), {{"name", d.name}, {"dmg", dmg}}));
    }
    if (a.hp <= 0) {
        answer_kill(attacker, defender);
        return false;
    }
    return true;
}

}  // namespace rules::battle
