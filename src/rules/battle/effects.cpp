// What an option does: damage, healing, blessings and curses, the abilities
// that act when a hit lands, deaths and death curses.
#include "base/panic.h"
#include "rules/battle/battle.h"
#include "rules/battle/internal.h"

#include <algorithm>

namespace rules::battle {

using namespace detail;
using ka::data::Nature;

namespace {

// Fractions of 2 to the 32nd for `scale`: about 0.4 and 0.3 for the repeats of a splash, 0.8 and
// 0.7 for its first hit, the second of each pair under the variant rules. The rounding of these
// constants shows in results: 10 scaled by REPEAT_K gives 3, not 4, and by FIRST_K_VARIANT 6, not
// 7, while the other two give 3 and 8.
constexpr std::uint64_t REPEAT_K = 1717986918;
constexpr std::uint64_t REPEAT_K_VARIANT = 1288490189;
constexpr std::uint64_t FIRST_K = 3435973837;
constexpr std::uint64_t FIRST_K_VARIANT = 3006477107;

// Works on the magnitude and puts the sign back, so results round toward zero on both sides: 10
// and -10 with REPEAT_K give 3 and -3. Taking the magnitude in 64 bits also covers the lowest
// 32-bit value.
std::int32_t scale(std::int32_t x, std::uint64_t k) {
    const std::uint64_t magnitude =
        x < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
    const auto v = static_cast<std::int64_t>(magnitude * k >> 32);
    return static_cast<std::int32_t>(x < 0 ? -v : v);
}

// Two thirds, the doubling saturating.
std::int32_t two_thirds(std::int32_t v) {
    return mul(v, 2) / 3;
}

// Extra actions for a power: none below 20, then 1, 2 from 45 and 3 from 100. The variant rules
// differ only above 255, where the result falls back to 0: a power of 300 gives 3 normally and 0
// there.
std::int32_t band(std::int32_t p, bool variant) {
    if (variant) {
        if (p >= 20 && p <= 44) return 1;
        if (p >= 45 && p <= 99) return 2;
        if (p >= 100 && p <= 255) return 3;
        return 0;
    }
    if (p < 20) return 0;
    if (p <= 44) return 1;
    if (p <= 99) return 2;
    return 3;
}

// Life puts the main divisor on defence and Death puts it on attack; that main part gets 1 extra,
// so it is not lost at low power. With both divisors 10 and a power of 30, Life gives attack 4 and
// defence 5, Death attack 4 and defence 3. A school outside the three gives an empty buff.
Buff bless_table(const ka::data::GlobalOptions& g, std::uint8_t school, std::int64_t p,
                 bool variant) {
    const std::int64_t w = divisor(g.wizard_main_spell);
    const std::int64_t bm = divisor(g.bless_main_spell);
    const std::int64_t bn = divisor(g.bless_next_spell);
    Buff b;
    switch (school) {
        case LIFE:
            b.attack = i32(p * 3 / (bn * 2));
            b.defence = i32(p * 3 / (bm * 2) + 1);
            break;
        case ELEMENTAL:
            b.initiative = i32(p / w + 1);
            b.actions = band(i32(p), variant);
            break;
        case DEATH:
            b.attack = i32(p / bm + 1);
            b.defence = i32(p / bn);
            break;
        default:
            break;
    }
    return b;
}

Buff curse_table(const ka::data::GlobalOptions& g, std::uint8_t school, std::int64_t u,
                 bool variant) {
    const std::int64_t cm = divisor(g.curse_main_spell);
    const std::int64_t cn = divisor(g.curse_next_spell);
    const std::int64_t w = divisor(g.wizard_main_spell);
    // Life curses divide by two thirds of the main divisor, kept at 1 or more so that the division
    // below is defined. A divisor of 10 gives 6, and a power of 30 then lowers defence by 30 / 6 +
    // 1 = 6.
    std::int64_t k = cm * 2 / 3;
    if (k < 2) k = 1;
    Buff b;
    switch (school) {
        case LIFE:
            b.attack = i32(-(u / 10));
            b.defence = i32(-(u / k) - 1);
            break;
        case ELEMENTAL:
            b.initiative = i32(-(u / w) - 1);
            b.actions = -band(i32(u), variant);
            break;
        case DEATH:
            b.attack = i32(-(u / cm) - 1);
            b.defence = i32(-(u / cn));
            break;
        default:
            break;
    }
    return b;
}

// Undead resist poison only while the experimental rule is on. The callers test this before they
// lower `regen`.
bool immune_to_poison(const content::ExperimentalRules& rules, const Fighter& f) {
    return rules.undead_poison_immune && f.stats.nature == Nature::Undead;
}

// Undead and elementals give no health to an attacker's vampirism.
bool drains_life(const Fighter& t) {
    return t.stats.nature != Nature::Undead && t.stats.nature != Nature::Elemental;
}

// Anything other than Elemental and Death, a caster without a school included, is met by the Life
// protection.
std::int32_t protection(const Stats& s, std::uint8_t school) {
    switch (school) {
        case ELEMENTAL:
            return s[Stat::ProtectElemental];
        case DEATH:
            return s[Stat::ProtectDeath];
        default:
            return s[Stat::ProtectLife];
    }
}

}  // namespace

// Takes bare options instead of a battle, so the variant switch is read from them. Any school
// other than Life or Elemental is treated as Death here, whereas the battle's own path passes the
// school unchanged and may get an empty buff.
Buff bless_effect(const ka::data::GlobalOptions& options, std::uint8_t school, std::int32_t power) {
    const std::uint8_t s = school == LIFE || school == ELEMENTAL ? school : DEATH;
    return bless_table(options, s, power, options.drain_rule_a);
}

Buff curse_effect(const ka::data::GlobalOptions& options, std::uint8_t school, std::int32_t power) {
    const std::uint8_t s = school == LIFE || school == ELEMENTAL ? school : DEATH;
    return curse_table(options, s, power, options.drain_rule_a);
}

// --- Pure rules ---

std::int32_t Battle::splash_scaled(std::size_t actor, std::int32_t value, bool blow) const {
    const bool variant = variant_rules();
    // `splash.kind` is set by `arm_splash` after the first hit. A blow counts as a repeat only
    // while a blow splash is pending; shots and spells do so while any kind is. A value of 100 is
    // thus 80 on the first hit and 39 on a repeat, or 69 and 30 under the variant rules.
    const bool pending = blow ? splash.kind == 1 : splash.kind != 0;
    if (pending) return scale(value, variant ? REPEAT_K_VARIANT : REPEAT_K);
    if (fighter(actor).has(Bonus::Splash)) return scale(value, variant ? FIRST_K_VARIANT : FIRST_K);
    return value;
}

// Changes nothing, so `preview` and the real hits share it. The order of the steps matters because
// each one rounds down: defence is settled first, then subtracted, then the reductions apply, then
// the flat bonuses, and the evasion percentage comes last.
std::int32_t Battle::physical_damage(std::size_t attacker, std::size_t defender,
                                     ActKind mode) const {
    const Fighter& a = fighter(attacker);
    const Fighter& d = fighter(defender);
    const bool variant = variant_rules();
    const bool shot = mode == ActKind::Shoot;
    const auto a_has = [&](Bonus::Kind k) { return has(a.stats, k); };
    const auto d_has = [&](Bonus::Kind k) { return has(d.stats, k); };

    // Starts from the base attack plus the buff instead of the computed stats, and applies the
    // splash share before defence is subtracted.
    std::int32_t attack = add(a.base[shot ? Stat::AttackShot : Stat::AttackBlow], a.buff.attack);
    attack = splash_scaled(attacker, attack, !shot);

    std::int32_t def;
    if (shot) {
        def = d.stats[Stat::DefenceShot];
        if (a_has(Bonus::ArmorIgnore) || a_has(Bonus::Artillery) ||
            (!variant && a_has(Bonus::PoisonArmorIgnore))) {
            def = 0;
        }
        // Added after armour is ignored, so the second row keeps this cover even against attackers
        // that set the defence to 0. The building's defence below works the same way.
        if (d.row == 1) def = base::wrapping_add(def, globals().row2_def);
    } else {
        def = d.stats[Stat::DefenceBlow];
        // Tripled only in the first round, and before the armour tests, so an attacker that
        // ignores armour cancels it.
        if (round == 1 && d_has(Bonus::SpearDefense)) def = base::wrapping_mul(def, 3);
        if (a_has(Bonus::ArmorIgnore) || a_has(Bonus::VampirsGist) ||
            a_has(Bonus::OldVampirsGist) || (!variant && a_has(Bonus::PoisonArmorIgnore))) {
            def = 0;
        }
        if (mode == ActKind::LongStrike) {
            // A long strike meets half the defence, and FlankStrike doubles an attack that already
            // carries the splash share.
            def /= 2;
            if (a_has(Bonus::FlankStrike)) attack = mul(attack, 2);
        }
    }
    def = base::wrapping_add(def, building_defence(d.team));

    // A hit that does not beat the defence still deals 1. That floor is why later effects ask for
    // damage above 1 before they poison or break armour.
    std::int32_t dmg = attack > def ? sub(attack, def) : 1;

    const bool evasive =
        d_has(Bonus::Evasive) || d_has(Bonus::VampirsGist) || d_has(Bonus::OldVampirsGist);
    if (evasive) {
        dmg = two_thirds(dmg);
    } else if (!variant && d_has(Bonus::Assault)) {
        // The older game read a byte of the side's defence and the attacker's
        // initiative buff together as one number.
        const std::uint32_t top = static_cast<std::uint32_t>(building_defence(a.team)) & 0xFF;
        const std::uint32_t low = static_cast<std::uint32_t>(a.buff.initiative) >> 8;
        // Any building defence from 1 to 127 fills the top byte and passes the test below, while
        // 128 to 255 makes the number negative and fails it. With no building defence, an
        // initiative buff of 0 to 4095 gives at most 15 and fails, but a buff of -1 gives 16777215
        // and passes.
        const auto assault = static_cast<std::int32_t>(top << 24 | low);
        if (assault > 15) dmg = two_thirds(dmg);
    }
    // Garrison needs a building defence of at least 10 on the defender's side, and stacks with the
    // reductions above.
    if (d_has(Bonus::Garrison) && building_defence(d.team) > 9) dmg = two_thirds(dmg);
    if (shot && (d_has(Bonus::Dead) || d_has(Bonus::FastDead))) dmg = mul(dmg, 3) / 10;
    if (hero_side[side_of(d.team)]) dmg = mul(dmg, 80) / 100;
    // Replaces all that was worked out so far. The flat bonuses come after it, so a GodAnger
    // attacker still deals 11 to such a target.
    if (d_has(Bonus::Unvulnerabe) || d_has(Bonus::Ghost)) dmg = 1;
    if (a_has(Bonus::GodAnger)) dmg = add(dmg, 10);
    if (a_has(Bonus::GodStrike)) dmg = add(dmg, 20);
    // The reductions can round down to 0, as with 1 * 2 / 3, so the floor is restored here and
    // again after evasion.
    if (dmg == 0) dmg = 1;
    if (!variant && d.stats.evasion != 0) {
        // Evasion of 100 or more keeps 0 percent instead of turning negative; the hit then deals
        // the minimum of 1.
        const std::int64_t keep = std::max<std::int64_t>(100 - std::int64_t{d.stats.evasion}, 0);
        dmg = i32(std::int64_t{dmg} * keep / 100);
        if (dmg == 0) dmg = 1;
    }
    return dmg;
}

// `resisted` is the power left by `hostile_power_of`. With 40, an undead target takes 80 from
// Life, 30 from Elemental and 20 from Death; an elemental takes 30 from any school; others take 30
// from Elemental magic and 40 from the rest. Potent casters, and those without a school, skip this
// step.
std::int32_t Battle::strike_damage(std::size_t caster, std::size_t target,
                                   std::int32_t resisted) const {
    const Fighter& a = fighter(caster);
    const Fighter& t = fighter(target);
    const std::uint8_t school = school_of(a.stats);
    std::int32_t dmg = resisted;
    if (!a.has(Bonus::Potent) && school != NO_SCHOOL) {
        const std::int64_t u = resisted;
        if (t.stats.nature == Nature::Undead) {
            dmg = school == LIFE        ? mul(resisted, 2)
                  : school == ELEMENTAL ? i32(u * 3 / 4)
                                        : resisted / 2;
        } else if (t.stats.nature == Nature::Elemental || school == ELEMENTAL) {
            dmg = i32(u * 3 / 4);
        }
    }
    // The flat bonuses depend on the caster's own power, not on what was left after resistance,
    // and Potent casters get them too.
    if (a.power > 0) {
        if (a.has(Bonus::GodAnger)) dmg = add(dmg, 10);
        if (a.has(Bonus::GodStrike)) dmg = add(dmg, 20);
    }
    return dmg;
}

// A result of 0 means that this caster cannot heal this target, and `heal_case` then turns to a
// blessing. Life skips undead and elementals, Death heals undead only, Elemental heals everyone at
// half power, and a caster without a school heals in full.
std::int32_t Battle::heal_amount(std::size_t caster, std::size_t target, std::int32_t power) const {
    const Fighter& a = fighter(caster);
    const Fighter& t = fighter(target);
    switch (school_of(a.stats)) {
        case LIFE:
            return t.stats.nature == Nature::Undead || t.stats.nature == Nature::Elemental ? 0
                                                                                           : power;
        case ELEMENTAL:
            return power / 2;
        case DEATH:
            return t.stats.nature == Nature::Undead ? power : 0;
        default:
            return power;
    }
}

Buff Battle::bless_of(std::size_t caster, std::size_t target, std::int32_t power) const {
    const Fighter& a = fighter(caster);
    const Fighter& t = fighter(target);
    const std::uint8_t school = school_of(a.stats);
    // Life blessings do nothing for undead and elementals. The other schools have no such limit.
    if (school == LIFE &&
        (t.stats.nature == Nature::Undead || t.stats.nature == Nature::Elemental)) {
        return {};
    }
    return bless_table(globals(), school, power, variant_rules());
}

Buff Battle::bless_buff(std::size_t caster, std::size_t target) const {
    const Fighter& t = fighter(target);
    Buff b = bless_of(caster, target, splash_scaled(caster, fighter(caster).power, false));
    // A target with neither attack gains nothing from an attack bonus, so the figure shown leaves
    // it out.
    if (t.base[Stat::AttackBlow] < 1 && t.base[Stat::AttackShot] < 1) b.attack = 0;
    return b;
}

Buff Battle::curse_buff(std::size_t caster, std::size_t target) const {
    const Fighter& a = fighter(caster);
    const Fighter& t = fighter(target);
    // Curses are weakened by the target's resistance before the table is read; blessings use the
    // caster's scaled power directly.
    const std::int32_t u = hostile_power_of(caster, target, splash_scaled(caster, a.power, false));
    Buff b = curse_table(globals(), school_of(a.stats), u, variant_rules());
    if (t.base[Stat::AttackBlow] < 1 && t.base[Stat::AttackShot] < 1) b.attack = 0;
    return b;
}

bool Battle::crippled(std::size_t i) const {
    const std::size_t p = place_of(i);
    // Only places 0 to 11 have an entry, and testing the place first keeps the lookup in bounds.
    // `on_hit` sets these marks for NoHeal, by place and not by fighter.
    return p <= 11 && no_heal[side_of(fighters[i].team)][p];
}

// Says whether the dead fighter drags its killer along. DeathCurse does so regardless of
// protection. A Ghost succeeds only while the killer's Death protection is below 30 times the
// ghost's base Manevres: with 2, a protection of 59 is taken and 60 is not.
bool Battle::curse_takes(std::size_t dead, std::size_t killer) const {
    const Fighter& x = fighter(dead);
    const Fighter& k = fighter(killer);
    bool takes = false;
    if (x.has(Bonus::DeathCurse)) {
        takes = true;
    } else if (x.has(Bonus::Ghost)) {
        takes =
            std::int64_t{k.stats[Stat::ProtectDeath]} < std::int64_t{x.base[Stat::Manevres]} * 30;
    }
    // In god mode only killers on the enemy side can be taken.
    if (takes && god) takes = k.team == Team::Enemy;
    return takes;
}

// Works out what the action would show without changing the battle. Damage is capped at the
// target's health and healing at the health it lacks.
Preview Battle::preview(std::size_t actor, std::size_t target, ActKind kind) const {
    const Fighter& a = fighter(actor);
    const Fighter& t = fighter(target);
    Preview p;
    switch (kind) {
        case ActKind::MagicHit: {
            const std::int32_t u =
                hostile_power_of(actor, target, splash_scaled(actor, a.power, false));
            std::int32_t dmg = strike_damage(actor, target, u);
            if (a.has(Bonus::Drying)) {
                // The same 8 percent of full health that `magic_case` takes, at least 1: a target
                // with 50 hits loses 4, one with 10 loses 1.
                dmg = add(dmg, std::max(i32(std::int64_t{t.stats[Stat::Hits]} * 8 / 100), 1));
            }
            p.kind = Preview::Kind::Damage;
            p.amount = std::min(t.hp, dmg);
            break;
        }
        case ActKind::Curse:
            p.kind = Preview::Kind::Effect;
            p.effect = curse_buff(actor, target);
            break;
        case ActKind::Heal:
            p.kind = Preview::Kind::Healing;
            p.amount = std::min(sub(t.stats[Stat::Hits], t.hp),
                                heal_amount(actor, target, splash_scaled(actor, a.power, false)));
            break;
        case ActKind::Bless:
            p.kind = Preview::Kind::Effect;
            p.effect = bless_buff(actor, target);
            break;
        default:
            p.kind = Preview::Kind::Damage;
            p.amount = std::min(t.hp, physical_damage(actor, target, kind));
            break;
    }
    return p;
}

// --- Changes ---

void Battle::apply_buff(std::size_t caster, std::size_t target, const Buff& b) {
    const Fighter& a = fighter(caster);
    Fighter& t = fighter(target);
    // EternalGift writes into the base values instead of the buff, outside the variant rules.
    // Curses pass through here too, so such a caster's curse also lowers the base.
    if (!variant_rules() && a.has(Bonus::EternalGift)) {
        // The base form has one attack bonus to place: it goes to the blow unless the target has
        // none, and then to the shot.
        const Stat attack = t.base[Stat::AttackBlow] == 0 ? Stat::AttackShot : Stat::AttackBlow;
        t.base[attack] = add(t.base[attack], b.attack);
        t.base[Stat::DefenceBlow] = add(t.base[Stat::DefenceBlow], b.defence);
        t.base[Stat::DefenceShot] = add(t.base[Stat::DefenceShot], b.defence);
        t.base[Stat::Initiative] = add(t.base[Stat::Initiative], b.initiative);
    } else {
        t.buff.attack = add(t.buff.attack, b.attack);
        t.buff.defence = add(t.buff.defence, b.defence);
        t.buff.initiative = add(t.buff.initiative, b.initiative);
    }
    // A curse can take more actions than are left, so the count stops at 0. `refresh` follows once
    // all the inputs have changed.
    t.actions_left = std::max(add(t.actions_left, b.actions), 0);
    refresh(target);
}

void Battle::on_hit(std::size_t attacker, std::size_t target, std::int32_t damage, bool ranged) {
    Fighter& a = fighter(attacker);
    Fighter& t = fighter(target);
    const bool variant = variant_rules();
    const std::size_t p = place_of(target);
    const bool immune = immune_to_poison(rules(), t);
    // Expects `take_damage` to have run, so `t.hp` is the health after the hit. `damage` is the
    // full value before the cap at the target's health, and 1 is the token damage of a blocked
    // hit, which triggers none of these.
    if (damage >= 2) {
        // Taking the lower value keeps a stronger poison: a `regen` of -20 set earlier in the same
        // hit stays -20.
        if (a.has(Bonus::PoisonArmorIgnore) && !immune) t.regen = std::min(t.regen, -10);
        if (!variant && a.has(Bonus::Bleed) && (!ranged || t.hp > 0))
            t.bleed = std::max(t.bleed, 75);
        if (a.has(Bonus::ArmorBreaker)) {
            // Takes a quarter off both base defences, the removed part rounded down: 10 becomes 8.
            // Repeated hits go on lowering them.
            for (const Stat k : {Stat::DefenceShot, Stat::DefenceBlow}) {
                t.base[k] = i32(t.base[k] - std::int64_t{t.base[k]} * 25 / 100);
            }
        }
        // Kills outright at a quarter of base health or less: with 40 hits, anything up to 10. In
        // god mode the player's fighters are spared. The message appears only if the hit itself
        // had not already killed.
        if (a.has(Bonus::KillingStrike) &&
            std::int64_t{t.hp} <= std::int64_t{t.base[Stat::Hits]} * 25 / 100 &&
            (!god || t.team == Team::Enemy)) {
            if (t.hp > 0 && log_on) {
                say(line(i18n::tr("{name} finishes {tname}"),
                         {{"name", a.name}, {"tname", t.name}}));
            }
            t.hp = 0;
        }
    }
    // Comes after KillingStrike, so it can undo that death too. The ability is removed first,
    // which makes it work once, and the fighter returns with its full, raised health: 50 hits
    // become 60.
    if (!variant && t.has(Bonus::FateGift) && t.hp < 1) {
        units::Abilities kept;
        for (const Bonus& b : t.base.abilities) {
            if (b.kind() != Bonus::FateGift) kept.push_back(b);
        }
        t.base.abilities = std::move(kept);
        t.actions_left = t.base[Stat::Manevres];
        for (const Stat k : {Stat::ProtectLife, Stat::ProtectDeath, Stat::ProtectElemental}) {
            t.base[k] = add(t.base[k], 20);
        }
        t.regen = add(t.regen, 20);
        t.base[Stat::Hits] = i32(t.base[Stat::Hits] + std::int64_t{t.base[Stat::Hits]} * 20 / 100);
        t.hp = t.base[Stat::Hits];
        t.buff.initiative = add(t.buff.initiative, 5);
        if (log_on) say(line(i18n::tr("{name} is spared by fate"), {{"name", t.name}}));
    }
    // Clears the abilities only after FateGift had its chance, so the gift still works on the hit
    // that would remove it.
    if (a.has(Bonus::Neutralize)) t.base.abilities.clear();
    // Cancels positive regeneration and marks the place for `crippled`, whatever the damage was.
    if (!variant && a.has(Bonus::NoHeal)) {
        t.regen = std::min(t.regen, 0);
        if (p < 12) no_heal[side_of(t.team)][p] = true;
    }
    // Read after FateGift, so a target that was spared earns the attacker no extra action.
    if (a.has(Bonus::BloodThrist) && t.hp < 1) a.actions_left = add(a.actions_left, 1);
    refresh(target);
}

void Battle::curse_kill(std::size_t killer, std::size_t dead) {
    Fighter& k = fighter(killer);
    // The killer's remaining health is booked as a loss before it is set to 0, so the side's
    // totals include it.
    const std::int32_t loss = std::max(k.hp, 0);
    k.lost = add(k.lost, loss);
    losses_turn[side_of(k.team)] += loss;
    k.hp = 0;
    if (log_on) {
        say(line(i18n::tr("{name} dies by {caster}'s curse"),
                 {{"name", k.name}, {"caster", fighter(dead).name}}));
    }
    fall(killer);
}

// Runs after `on_hit`, so a target spared by fate has health again and does not fall. A killer
// that no longer stands cannot be cursed. The curse is settled before the target falls.
bool Battle::kill_check(std::size_t target, std::size_t killer) {
    if (fighter(target).hp >= 1) return false;
    if (fighter(killer).standing() && curse_takes(target, killer)) curse_kill(killer, target);
    fall(target);
    return true;
}

// For an attacker killed by the counterblow, where the roles are swapped: the actor is the dead
// one. Its curse works only when the rule for it is on, but it falls either way.
void Battle::answer_kill(std::size_t actor, std::size_t killer) {
    if (rules().death_curse_counter && curse_takes(actor, killer)) curse_kill(killer, actor);
    fall(actor);
}

// Marks the attacker as dying and takes its health and actions, but does not call `fall` itself.
// In god mode the player's fighters are exempt.
void Battle::suicide(std::size_t actor) {
    Fighter& a = fighter(actor);
    if ((god && a.team == Team::Player) || !a.has(Bonus::Suicide)) return;
    a.hp = 0;
    a.regen = -99;
    a.base[Stat::Manevres] = 0;
    a.actions_left = 0;
    a.dying = true;
    if (log_on) say(line(i18n::tr("{name} gives its life"), {{"name", a.name}}));
    refresh(actor);
}

void Battle::take_damage(std::size_t target, std::int32_t n, std::int32_t& dealt) {
    Fighter& t = fighter(target);
    // Set before the god mode exit, so logs and reports show the damage even when the player's
    // fighter loses nothing. The cap at current health keeps overkill out of the loss totals.
    dealt = std::min(t.hp, n);
    if (god && t.team == Team::Player) return;
    t.hp -= dealt;
    t.lost = add(t.lost, dealt);
    losses_turn[side_of(t.team)] += dealt;
}

void Battle::arm_splash(std::size_t target, std::uint8_t kind) {
    // The first call records the target's place and the kind, and later calls of the same kind
    // count as repeats. The second repeat clears the state, so one splash spans three hits: with
    // 100 power they are worth 80, 39 and 39.
    if (splash.kind == kind) {
        splash.repeats += 1;
        if (splash.repeats >= 2) {
            splash.kind = 0;
            splash.repeats = 0;
            splash.left_done = false;
            splash.right_done = false;
        }
        return;
    }
    const Fighter& t = fighter(target);
    splash.team = static_cast<std::uint8_t>(side_of(t.team));
    splash.row = t.row;
    splash.target_col = t.col;
    splash.kind = kind;
}

// --- The cases ---

CaseReport Battle::run_case(std::size_t actor, std::size_t target, ActKind kind,
                            std::optional<std::int32_t>& hit_back) {
    // The two magic kinds share one case and so do healing and blessing, as the target's state
    // decides which of the two happens. The report's `kind` says what was done, and may differ
    // from the kind asked for.
    switch (kind) {
        case ActKind::Shoot:
            return shot_case(actor, target, hit_back);
        case ActKind::MagicHit:
        case ActKind::Curse:
            return magic_case(actor, target);
        case ActKind::Heal:
        case ActKind::Bless:
            return heal_case(actor, target);
        default:
            return blow_case(actor, target, kind, hit_back);
    }
}

CaseReport Battle::shot_case(std::size_t a_i, std::size_t t_i,
                             std::optional<std::int32_t>& hit_back) {
    CaseReport r{{}, 0, ActKind::Shoot, false};
    // A preventive strike that returns false ends the action here: the report stays empty and the
    // target is untouched.
    if (!preventive_strike(a_i, t_i, ActKind::Shoot, hit_back)) return r;
    Fighter& a = fighter(a_i);
    Fighter& t = fighter(t_i);
    const std::int32_t e = physical_damage(a_i, t_i, ActKind::Shoot);
    std::int32_t dealt = 0;
    take_damage(t_i, e, dealt);
    const bool immune = immune_to_poison(rules(), t);
    // The poison tests use the full damage, not the part the target could lose. PoisonS below
    // overwrites this with -25 when the attacker has both.
    if (e > 1 && a.has(Bonus::Poison) && !immune) t.regen = -20;
    // Recomputed after the damage, so it works from the new health.
    if (t.has(Bonus::Berserk)) {
        recompute_berserk(t);
        refresh(t_i);
    }
    suicide(a_i);
    if (e > 1 && a.has(Bonus::PoisonS) && !immune) t.regen = -25;
    if (a.has(Bonus::Splash) && side_blocks_on) arm_splash(t_i, 2);
    if (!variant_rules() && a.has(Bonus::Stun)) {
        // Lowers initiative by 30 percent of the turn's value, not of the current one: 20 costs 6
        // each time, and repeated stuns add up.
        t.buff.initiative = i32(t.buff.initiative - std::int64_t{t.turn_initiative} * 30 / 100);
        refresh(t_i);
    }
    on_hit(a_i, t_i, e, true);
    // Logged after `on_hit`, so the words reflect a killing strike or a fighter spared by fate.
    if (log_on) {
        say(line(t.hp <= 0 ? i18n::tr("{name} kills {tname} ({dealt})")
                           : i18n::tr("{name} hits {tname} for {dealt}"),
                 {{"name", a.name}, {"tname", t.name}, {"dealt", dealt}}));
    }
    r.amount = dealt;
    r.killed = kill_check(t_i, a_i);
    return r;
}

CaseReport Battle::blow_case(std::size_t a_i, std::size_t t_i, ActKind k,
                             std::optional<std::int32_t>& hit_back) {
    CaseReport r{{}, 0, k, false};
    if (!preventive_strike(a_i, t_i, k, hit_back)) return r;
    Fighter& a = fighter(a_i);
    Fighter& t = fighter(t_i);
    const bool variant = variant_rules();
    const std::int32_t v = physical_damage(a_i, t_i, k);
    std::int32_t dealt = 0;
    take_damage(t_i, v, dealt);
    const bool immune = immune_to_poison(rules(), t);
    if (v > 1 && a.has(Bonus::Poison) && !immune) t.regen = -20;
    if (t.has(Bonus::Berserk)) {
        recompute_berserk(t);
        refresh(t_i);
    }
    // The target's poison reaches the attacker whatever the damage. It is subtracted from `regen`,
    // so it adds up over several blows, unlike Poison, which sets a fixed value.
    if (t.has(Bonus::CtrPoison)) {
        if (!immune_to_poison(rules(), a)) a.regen = sub(a.regen, 20);
        refresh(a_i);
    }
    suicide(a_i);
    if (v > 1 && a.has(Bonus::PoisonS) && !immune) t.regen = -25;
    // Kept for blows only; shots, spells and healing leave it as it was.
    splash.actor_col = a.col;
    if (a.has(Bonus::Splash) && side_blocks_on) arm_splash(t_i, 1);
    if (a.has(Bonus::Stun)) {
        t.buff.initiative =
            i32(t.buff.initiative - std::int64_t{t.turn_initiative} * (variant ? 25 : 30) / 100);
        refresh(t_i);
    }
    on_hit(a_i, t_i, v, false);
    const std::int32_t j = a.stats[Stat::Vampirizm];
    if (j != 0 && drains_life(t)) {
        // Based on the full damage, so overkill heals as well: 40 damage at 25 percent gives 10,
        // up to full health. A negative share costs the attacker health, except for the player's
        // side in god mode.
        std::int32_t gain = mul(v, j) / 100;
        if (gain < 0 && god && a.team == Team::Player) gain = 0;
        a.hp = std::min(a.stats[Stat::Hits], add(a.hp, gain));
    }
    // Tested after `on_hit`, so only a target that is still dead feeds the attacker, back to full
    // health.
    if (t.hp <= 0 && a.has(Bonus::Hunger)) a.hp = a.stats[Stat::Hits];
    if (log_on) {
        const bool dead = t.hp <= 0;
        std::string_view templ;
        if (k == ActKind::LongStrike) {
            templ = dead ? i18n::tr("{name} kills {tname} with a long strike ({dealt})")
                         : i18n::tr("{name} hits {tname} with a long strike for {dealt}");
        } else {
            templ = dead ? i18n::tr("{name} kills {tname} ({dealt})")
                         : i18n::tr("{name} hits {tname} for {dealt}");
        }
        say(line(templ, {{"name", a.name}, {"tname", t.name}, {"dealt", dealt}}));
    }
    r.amount = dealt;
    // Only a surviving target hits back, so `killed` rightly stays false on this path. The answer
    // is an ordinary strike whatever the first blow was, and is capped at the attacker's health.
    if (t.hp > 0 && t.has(Bonus::Counterblow)) {
        std::int32_t c = std::min(physical_damage(t_i, a_i, ActKind::Strike), std::max(a.hp, 0));
        if (god && a.team == Team::Player) c = 0;
        a.hp -= c;
        // Added to the value already there, which lets a preventive strike and a counterblow be
        // reported as one sum.
        hit_back = add(hit_back.value_or(0), c);
        if (log_on)
            say(line(i18n::tr("{name} hits back for {dmg}"), {{"name", t.name}, {"dmg", c}}));
        if (a.hp < 1) answer_kill(a_i, t_i);
        return r;
    }
    r.killed = kill_check(t_i, a_i);
    return r;
}

CaseReport Battle::magic_case(std::size_t a_i, std::size_t t_i) {
    Fighter& a = fighter(a_i);
    Fighter& t = fighter(t_i);
    const bool variant = variant_rules();
    const std::uint8_t school = school_of(a.stats);
    const std::int32_t scaled = splash_scaled(a_i, a.power, false);
    const std::int32_t u = hostile_power_of(a_i, t_i, scaled);
    CaseReport r;
    std::int32_t hit_value;
    // A target with any negative buff is struck for damage, any other is cursed. A caster
    // therefore usually curses first and strikes the same target on the next cast.
    if (t.buff.attack < 0 || t.buff.defence < 0 || t.buff.initiative < 0) {
        const std::int32_t dmg = strike_damage(a_i, t_i, u);
        std::int32_t dealt = 0;
        take_damage(t_i, dmg, dealt);
        if (log_on) {
            say(line(i18n::tr("{name} hits {tname} with magic for {dealt}"),
                     {{"name", a.name}, {"tname", t.name}, {"dealt", dealt}}));
        }
        const std::int32_t j = a.stats[Stat::Vampirizm];
        // Only Death magic drains health on a strike, and the share is taken from the full damage,
        // not from the part the target could lose.
        if (school == DEATH && j >= 1 && drains_life(t)) {
            a.hp = std::min(a.stats[Stat::Hits], add(a.hp, mul(dmg, j) / 100));
        }
        r.kind = ActKind::MagicHit;
        r.amount = dealt;
        hit_value = dmg;
    } else {
        const Buff b = curse_table(globals(), school, u, variant);
        apply_buff(a_i, t_i, b);
        t.cursed = true;
        if (log_on) {
            say(line(i18n::tr("{name} curses {tname}: {what}"),
                     {{"name", a.name}, {"tname", t.name}, {"what", b.describe()}}));
        }
        r.kind = ActKind::Curse;
        r.buff = b;
        if ((school == ELEMENTAL || school == DEATH) && a.base.nature == Nature::Undead) {
            // Undead casters of Elemental or Death curses also drain a little: a power of 40 with
            // a divisor of 10 gives 40 / 10 / 2 + 1 = 3. The caster gains that amount even when
            // the target had less left.
            const std::int32_t drain = u / divisor(globals().curse_main_spell) / 2 + 1;
            std::int32_t dealt = 0;
            take_damage(t_i, drain, dealt);
            r.amount = add(r.amount, dealt);
            a.hp = std::min(a.stats[Stat::Hits], add(a.hp, drain));
        }
        // A curse passes its power on in place of damage, so the threshold in `on_hit` tests the
        // resisted power here.
        hit_value = u;
    }
    if (t.has(Bonus::Berserk)) {
        recompute_berserk(t);
        refresh(t_i);
    }
    if (a.has(Bonus::Drying) && !(god && t.team == Team::Player)) {
        const std::int32_t loss =
            std::min(t.hp, std::max(i32(std::int64_t{t.stats[Stat::Hits]} * 8 / 100), 1));
        t.hp -= loss;
        r.amount = add(r.amount, loss);
    }
    const std::int64_t q = protection(t.stats, school);
    // Poison needs enough of the caster's unscaled power to get past the protection. With
    // protection 19 and power 20, 80 * 20 / 100 = 16 just passes, while the Elemental divisor
    // gives 14 and fails.
    const bool poisons =
        (99 - q) * std::int64_t{a.power} / (school == ELEMENTAL ? 114 : 100) >= 16 &&
        !immune_to_poison(rules(), t);
    if (poisons && a.has(Bonus::Poison)) t.regen = -20;
    suicide(a_i);
    // Wears down all three protections by 10 a cast, stopping at 0. This follows the poison test,
    // which therefore used the old protection.
    if (a.has(Bonus::Exhaustion)) {
        for (const Stat k : {Stat::ProtectLife, Stat::ProtectDeath, Stat::ProtectElemental}) {
            t.base[k] = std::max(sub(t.base[k], 10), 0);
        }
    }
    if (poisons && a.has(Bonus::PoisonS)) t.regen = -25;
    if (a.has(Bonus::Stun)) {
        t.buff.initiative =
            i32(t.buff.initiative - std::int64_t{t.turn_initiative} * (variant ? 21 : 30) / 100);
        refresh(t_i);
    }
    if (a.has(Bonus::Splash) && side_blocks_on) arm_splash(t_i, 3);
    // Under the variant rules spells skip all the on-hit abilities, FateGift and KillingStrike
    // included.
    if (!variant) on_hit(a_i, t_i, hit_value, false);
    r.killed = kill_check(t_i, a_i);
    // The strike or curse was logged above without its outcome, so a death gets a line of its own.
    if (r.killed && log_on) {
        say(line(i18n::tr("{name} kills {tname} with magic"),
                 {{"name", a.name}, {"tname", t.name}}));
    }
    return r;
}

CaseReport Battle::heal_case(std::size_t a_i, std::size_t t_i) {
    Fighter& a = fighter(a_i);
    Fighter& t = fighter(t_i);
    const std::int32_t v = splash_scaled(a_i, a.power, false);
    const std::int32_t w = heal_amount(a_i, t_i, v);
    // Starts as a blessing with an empty buff, which is what gets reported when `bless_once`
    // refuses a second one.
    CaseReport r{{}, 0, ActKind::Bless, false};
    // Healing goes first: a blessing is given only when the target is at full health or this
    // caster cannot heal it. The amount is capped at what is missing, so 45 of 50 hits takes 5
    // from a heal of 20.
    if (w > 0 && t.hp < t.stats[Stat::Hits]) {
        const std::int32_t healed = std::min(sub(t.stats[Stat::Hits], t.hp), w);
        t.hp = add(t.hp, healed);
        if (log_on) {
            say(line(i18n::tr("{name} heals {tname} +{healed}"),
                     {{"name", a.name}, {"tname", t.name}, {"healed", healed}}));
        }
        r.kind = ActKind::Heal;
        r.amount = healed;
    } else if (!(t.blessed && rules().bless_once)) {
        Buff b = bless_of(a_i, t_i, v);
        // A repeated blessing still raises the stats but grants no further actions; otherwise
        // several casters could keep one fighter acting.
        if (t.blessed) b.actions = 0;
        apply_buff(a_i, t_i, b);
        t.blessed = true;
        if (log_on) {
            say(line(i18n::tr("{name} blesses {tname}: {what}"),
                     {{"name", a.name}, {"tname", t.name}, {"what", b.describe()}}));
        }
        r.buff = b;
    }
    // Armed after healing, blessing or neither, and without asking `side_blocks_on` as the attacks
    // do.
    if (a.has(Bonus::Splash)) arm_splash(t_i, 4);
    return r;
}

}  // namespace rules::battle
