/*
 * Rates units and battle sides as single numbers, and moves squad units through levels and
 * promotions. strength folds stats and abilities into one figure, tactical scales it by the kind's
 * cost multiplier, and side_strength adds up such figures by row, weighing them by role. In the
 * second half, gain_xp and promote both spend experience through rise. Both read max_hp before
 * touching level or kind and hand it to follow_max afterwards, so that order must stay.
 */
#include "rules/content/experience.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/num.h"

namespace rules::experience {
namespace {

using ka::data::Bonus;
using ka::data::Stat;

static_assert(Bonus::Other < 64, "the named abilities fit one mask");

// The named abilities held, one bit each; the list is scanned once.
class Held {
  public:
    explicit Held(const units::Abilities& abilities) {
        for (const Bonus& b : abilities) {
            // An ability of kind Other sets no bit, so asking for Other answers false. A kind
            // listed twice sets the same bit, so its effect applies once.
            if (b.kind() != Bonus::Other) mask_ |= std::uint64_t{1} << b.kind();
        }
    }
    bool operator()(Bonus::Kind k) const { return (mask_ >> k) & 1; }
    bool any(std::initializer_list<Bonus::Kind> kinds) const {
        for (Bonus::Kind k : kinds) {
            if ((*this)(k)) return true;
        }
        return false;
    }

  private:
    std::uint64_t mask_ = 0;
};

// Halves to even, through a saturating 64-bit conversion (NaN gives 0).
std::int64_t rounded(double v) {
    return base::sat_cast<std::int64_t>(base::round_half_even(v));
}

}  // namespace

// Builds a survival value D and an attack value F, turns F into an output L using N and I, and
// multiplies the two near the end. Factors, flat additions and replacements alternate, so moving a
// line changes results.
std::int32_t strength(const units::Stats& st, std::int32_t a, std::int32_t b) {
    const std::int32_t H = st[Stat::Hits];
    // h divides L further down, so zero hits must leave here.
    if (H == 0) return 0;
    const std::int32_t MB = st[Stat::AttackBlow];
    const std::int32_t DB = st[Stat::DefenceBlow];
    const std::int32_t SH = st[Stat::AttackShot];
    const std::int32_t DS = st[Stat::DefenceShot];
    const std::int32_t MP = st[Stat::MagicPower];
    const std::int32_t I = st[Stat::Initiative];
    const std::int32_t N = st[Stat::Manevres];
    const std::int32_t PL = st[Stat::ProtectLife];
    const std::int32_t PD = st[Stat::ProtectDeath];
    const std::int32_t PE = st[Stat::ProtectElemental];
    const std::int32_t RG = st[Stat::Regen];
    const std::int32_t V = st[Stat::Vampirizm];
    const Held holds(st.abilities);
    const double h = H;

    // Back line and defence terms.
    const bool back = (SH > MB && SH > MP) ||
                      (static_cast<double>(MP) > 0.5 * MB && static_cast<double>(MP) > 0.5 * SH);
    const std::int32_t dba = base::wrapping_add(DB, a);
    std::int32_t dm = dba;
    std::int32_t ds = base::wrapping_add(DS, a);
    if (back) {
        // A back-line unit loses 5 melee defence with a floor of 0: 6 gives 1, while 5 or a
        // negative sum gives 0.
        dm = dba >= 6 ? base::wrapping_sub(dba, 5) : 0;
        ds = base::wrapping_add(ds, 5);
    }

    // Survival part.
    const double regen = static_cast<double>(RG) * h / 100.0;
    const double w = (std::exp(static_cast<double>(dm) / 21.5) / 1.17 +
                      std::exp((static_cast<double>(ds) + regen) / 30.3) / 1.07) *
                     h;
    double D = static_cast<double>(rounded(w));
    if (holds(Bonus::SpearDefense)) D = D * 1.15;
    // Replaces D, dropping the exponential value and the SpearDefense factor, while the later
    // steps still apply. With h 100, Ghost and Garrison give 1000, then 2000, then 2100 once h is
    // added.
    if (holds.any({Bonus::Unvulnerabe, Bonus::Ghost})) D = 10.0 * h;
    if (holds.any({Bonus::VampirsGist, Bonus::OldVampirsGist, Bonus::Evasive})) D = D * 1.5;
    if (holds(Bonus::Garrison)) D = D + D;
    D = D + h;
    if (holds.any({Bonus::Dead, Bonus::FastDead})) D = D * 1.7;

    // Attack part.
    double F = 0;
    // A shot wins ties. When magic is strictly the highest, neither branch runs and F stays 0
    // until the magic switch.
    if (SH >= MB && SH >= MP) {
        F = 1.4 * SH;
    } else if (MB >= MP) {
        F = MB;
    }
    const double p = static_cast<double>(base::wrapping_add(PL, PD)) + 1.5 * PE;
    if (holds.any(
            {Bonus::ArmorIgnore, Bonus::VampirsGist, Bonus::OldVampirsGist, Bonus::Artillery})) {
        F = F + 18.0;
    }
    // These cases assign F, so a caster that gets here loses the 18 added just above. N > 0 also
    // guards the division by N; a missing direction counts as ToAll.
    if (MP > SH && MP > MB && N > 0) {
        switch (st.magic_direction.value_or(ka::data::MagicDirection::ToAll)) {
            case ka::data::MagicDirection::ToAll:
                F = 1.2 * MP;
                break;
            case ka::data::MagicDirection::ToEnemy:
                // With MP 50 and N 2 this is 10 + 1 * 40 / 2 = 30, and 55 for Elemental.
                F = 0.2 * MP + static_cast<double>(N - 1) * (0.8 * MP) / N;
                if (st.magic == ka::data::MagicSchool::Elemental) F = F + 25.0;
                break;
            case ka::data::MagicDirection::ToAlly:
                F = MP;
                break;
        }
    }
    // Doubling comes before the flat bonuses: F 40 with Garrison and GodAnger gives 90, not 100.
    if (holds(Bonus::Garrison)) F = F + F;
    if (holds(Bonus::GodAnger)) F = F + 10.0;
    if (holds(Bonus::GodStrike)) F = F + 20.0;
    if (holds(Bonus::Counterblow)) F = F + MB;
    if (holds(Bonus::FlankStrike)) F = F + static_cast<double>(MB / 3);
    const double J =
        holds.any({Bonus::HorseAtack, Bonus::OldVampirsGist, Bonus::FastDead}) ? 0.15 * F : 0.0;

    D = D + p * D / 560.0;
    double L = 0;
    if (I > 0) {
        // J is added once, outside the product with N. With F 40, N 2, I 50 and J 0, Fp is 80 and
        // L becomes 120.
        const double Fp = F * N + J;
        L = static_cast<double>(I) * Fp / 100.0 + Fp;
    }
    // The + 1 keeps a unit without any attack from dropping to zero: with L 0, T is still D * 3.2
    // / 200.
    double T = (L + 1.0) * (((static_cast<double>(V) * D / 100.0) * (L / h) + D) * 3.2) / 200.0;
    if (holds.any({Bonus::DeathCurse, Bonus::Ghost})) T = T + 150.0;
    if (holds(Bonus::Poison)) T = T * 1.1;

    std::int32_t S = base::sat_narrow<std::int32_t>(rounded(T));
    if (SH >= b && !holds(Bonus::Artillery)) S = S / 3;
    // The integer third above can reach 0, as 2 / 3 does; 1 keeps 0 reserved for units without
    // hits.
    return S == 0 ? 1 : S;
}

// Compares each attack with two thirds of e, which is the strongest attack plus a third of the
// other two. MB 30 and SH 30 give e 40 and a bar of 26.7, so the unit is a SHOOTER. Magic is
// tested first, so a unit with no attacks and no bonuses comes out as CASTER.
std::uint8_t role_with(const units::Stats& st, bool with_abilities) {
    const std::int64_t MB = st[Stat::AttackBlow];
    const std::int64_t SH = st[Stat::AttackShot];
    const std::int64_t MP = st[Stat::MagicPower];
    std::int64_t e = 0;
    if (MB >= SH && MB >= MP) e = MB + (MP + SH) / 3;
    if (SH >= MB && SH >= MP) e = SH + (MP + MB) / 3;
    if (MP >= MB && MP >= SH) e = MP + (SH + MB) / 3;
    // Bonuses raise the bar but not the attacks, which pushes towards MELEE. SH 40 with MB 30
    // passes a bar of 33.3, yet GodStrike lifts it to 46.7 and the result is MELEE.
    if (with_abilities) {
        const Held holds(st.abilities);
        if (holds(Bonus::GodAnger)) e += 10;
        if (holds(Bonus::ArmorIgnore)) e += 15;
        if (holds(Bonus::GodStrike)) e += 20;
        if (holds(Bonus::FlankStrike)) e += 10;
        if (holds(Bonus::Counterblow)) e += MB;
    }
    const double t = static_cast<double>(e) / 1.5;
    if (static_cast<double>(MP) >= t) return CASTER;
    if (static_cast<double>(SH) >= t) return SHOOTER;
    return MELEE;
}

std::int64_t side_strength(std::span<const SideEntry> entries) {
    std::int64_t front = 0;
    std::int64_t back = 0;
    std::int64_t reserve = 0;
    std::size_t living = 0;
    std::uint8_t last_role = MELEE;
    for (const SideEntry& e : entries) {
        if (e.hp <= 0) continue;
        ++living;
        last_role = e.role;
        // Strength counts by the share of hits left: 200 at 30 of 40 hits gives 150. The floor of
        // 1 avoids dividing by a zero max_hp.
        const std::int64_t m = rounded(static_cast<double>(e.strength) * e.hp /
                                       static_cast<double>(std::max(e.max_hp, 1)));
        if (e.row == 0) {
            front = base::saturating_add(front, m);
        } else if (e.row == 1) {
            back = base::saturating_add(back, m);
            // A shooter or caster in the back row counts twice.
            if (e.role != MELEE) back = base::saturating_add(back, m);
        } else {
            reserve = base::saturating_add(reserve, m);
        }
    }
    double cover = 0;
    if (back != 0) {
        const double b = static_cast<double>(back);
        // With front 50 and back 100 the share is 0.4 + 0.2, so 60 of the back counts. With no
        // front a fifth still does.
        cover = std::min(0.8 * static_cast<double>(front) / b + 0.2, 1.0) * b;
    }
    std::int64_t total = rounded(static_cast<double>(reserve) + cover + static_cast<double>(front));
    // With one fighter living, last_role is that fighter's role; a lone shooter or caster is worth
    // a fifth, whatever its row.
    if (living == 1 && last_role != MELEE) total /= 5;
    return total;
}

}  // namespace rules::experience

// ---------------------------------------------------------------------------
// Squad units: experience and promotion

namespace rules::experience {

std::int32_t tactical(const content::Content& content, content::UnitId kind,
                      const units::Stats& stats, std::int32_t defence_bonus) {
    const std::int64_t s = strength(stats, defence_bonus, content.globals().shot_weapon_range);
    // The product is taken in 64 bits before dividing: multiplier 50 and strength 1 give 0, which
    // the next line turns into 1.
    const auto v =
        base::wrap_narrow<std::int32_t>(std::int64_t{content.unit(kind).cost_multipler} * s / 100);
    return v >= 1 ? v : base::wrapping_sub(1, v);
}

}  // namespace rules::experience

namespace rules::units {
namespace {

using content::UnitId;

// Rises from (level, xp) through every step the experience covers while the
// steps are above 0 and the level can still grow; the levels gained.
std::uint32_t rise(const content::Content& content, UnitId kind, std::int32_t& level,
                   std::int32_t& xp) {
    constexpr std::int32_t TOP = std::numeric_limits<std::int32_t>::max();
    const bool flat = content.unit(kind).level_multipler == 100;
    std::uint32_t gained = 0;
    while (level < TOP) {
        const std::int32_t step = content.xp_to_next(kind, level);
        // A step of 0 or less would never use up xp, so it ends the climb.
        if (step <= 0 || step > xp) break;
        std::int64_t n = 1;
        if (flat) {
            // Without growth every step is the start experience itself while
            // the running sums stay below 2^53: take those steps in one go.
            const std::int64_t exact = (std::int64_t{1} << 53) / step - level - 1;
            // At least one step keeps the loop moving, and TOP - level keeps the level in range.
            // With xp 350, step 100 and level 1, n is 3, leaving xp 50 at level 4.
            n = std::max<std::int64_t>(1, std::min<std::int64_t>({xp / step, TOP - level, exact}));
        }
        xp = static_cast<std::int32_t>(xp - n * step);
        level = static_cast<std::int32_t>(level + n);
        gained += static_cast<std::uint32_t>(n);
    }
    return gained;
}

}  // namespace

std::uint32_t Unit::gain_xp(const content::Content& content, std::int32_t amount) {
    const std::int32_t old_max = max_hp(content);
    if (amount <= 0) return 0;
    xp = base::saturating_add(xp, amount);
    const std::uint32_t gained = rise(content, def, level, xp);
    if (gained > 0) follow_max(content, old_max);
    return gained;
}

std::int32_t Unit::xp_to_next(const content::Content& content) const {
    return content.xp_to_next(def, level);
}

std::vector<UpgradeStep> Unit::upgrade_tree(const content::Content& content, bool is_hero) const {
    // Decided once from the unit's own level, so all steps of one call share it; heroes get none
    // open.
    const bool open = !is_hero && level >= 2;
    std::vector<UpgradeStep> out;
    for (const auto& u : content.unit(def).upgrades) {
        // Upgrades without a target, or whose target the content lacks, are left out, so promote
        // cannot reach them.
        if (!u.target || content.try_unit(UnitId(*u.target)) == nullptr) continue;
        const std::int64_t shown = std::max<std::int64_t>(u.level, 1) + 1;
        out.push_back(UpgradeStep{UnitId(*u.target), static_cast<std::uint32_t>(shown), open});
    }
    return out;
}

bool Unit::promotion_ready(const content::Content& content, bool is_hero) const {
    for (const auto& step : upgrade_tree(content, is_hero)) {
        if (step.open) return true;
    }
    return false;
}

bool Unit::promotion_sign(const content::Content& content, bool is_hero) const {
    // sign_off hides only the sign; promote does not look at it.
    return promotion_ready(content, is_hero) && !sign_off;
}

bool Unit::promote(const content::Content& content, UnitId target, bool keep_xp, bool is_hero) {
    bool allowed = false;
    for (const auto& step : upgrade_tree(content, is_hero)) {
        allowed = allowed || (step.open && step.target == target);
    }
    // A refused promotion leaves the unit untouched.
    if (!allowed) return false;
    const std::int32_t old_max = max_hp(content);
    const std::int32_t carried = keep_xp ? xp : 0;
    def = target;
    level = 1;
    xp = 0;
    if (carried > 0) {
        xp = carried;
        // The new kind starts at level 1, and carried xp may lift it at once by that kind's own
        // steps.
        rise(content, target, level, xp);
    }
    follow_max(content, old_max);
    return true;
}

std::int32_t Unit::tactical(const content::Content& content, std::int32_t defence_bonus) const {
    return experience::tactical(content, def, stats(content), defence_bonus);
}

}  // namespace rules::units
