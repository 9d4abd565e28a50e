/*
 * Builds a unit's numbers from its kind's definition and level, and answers questions about them.
 * Base values are copied first, plain stats then grow by a fixed amount per level, and percent
 * stats go last through a shrinking of what they lack to 100. The abilities sit in a small list
 * that the equality and lookup code walks by index or iterator.
 */
#include "rules/units.h"

#include <algorithm>
#include <bit>

#include "base/num.h"
#include "i18n.h"

namespace rules::units {
namespace {

using ka::data::Stat;

// Indexed by the numeric value of Stat without a bounds check, so the order here must follow the
// enum.
constexpr std::array<std::string_view, 13> LABELS = {
    "hits",    "melee",      "melee def.",  "ranged",      "ranged def.", "magic",     "initiative",
    "actions", "life prot.", "death prot.", "elem. prot.", "regen",       "vampirism",
};

std::int32_t base_value(const ka::data::UnitDef& d, Stat s) {
    switch (s) {
        case Stat::Hits:
            return d.hits;
        case Stat::AttackBlow:
            return d.attack_blow;
        case Stat::DefenceBlow:
            return d.defence_blow;
        case Stat::AttackShot:
            return d.attack_shot;
        case Stat::DefenceShot:
            return d.defence_shot;
        case Stat::MagicPower:
            return d.magic_power;
        case Stat::Initiative:
            return d.initiative;
        case Stat::Manevres:
            return d.manevres;
        case Stat::ProtectLife:
            return d.protect_life;
        case Stat::ProtectDeath:
            return d.protect_death;
        case Stat::ProtectElemental:
            return d.protect_elemental;
        case Stat::Regen:
            return d.regen;
        case Stat::Vampirizm:
            return d.vampirizm;
    }
    return 0;
}

// The remaining vulnerability 100 - value shrunk `steps` times by g percent,
// in single precision. Once the value repeats with period 1 or 2 the rest of
// the steps are skipped (any 32-bit input gets there within some 10,000).
float shrink(float u, float gf, std::uint64_t steps) {
    // Example: u = 50 with gf = 10 goes to 45, then 40.5. Bits are compared rather than values, so
    // a NaN also counts as repeating and ends the loop.
    float before = u;  // the value one step back
    for (std::uint64_t k = 0; k < steps; ++k) {
        const float next = u - (u * gf) / 100.0f;
        const auto bits = std::bit_cast<std::uint32_t>(next);
        if (bits == std::bit_cast<std::uint32_t>(u)) return u;
        // Here `u` is the value after k steps and `before` the one after k - 1, so parity decides:
        // with k = 3 and steps = 10, the distance 8 is even and gives `before`.
        if (k >= 1 && bits == std::bit_cast<std::uint32_t>(before)) {
            // Alternates between `before` and `u` from step k - 1 on.
            return (steps - (k - 1)) % 2 == 0 ? before : u;
        }
        before = u;
        u = next;
    }
    return u;
}

// A percent stat after its growth: capped at 99.
std::int32_t percent_value(std::int32_t value, std::optional<std::int32_t> growth,
                           std::uint64_t steps) {
    // Subtracting in 64 bits keeps a very negative value from overflowing.
    float u = static_cast<float>(std::int64_t{100} - value);
    if (growth) u = shrink(u, static_cast<float>(*growth), steps);
    // Halves go to the even neighbour: value 50, growth 10 and two steps leave 40.5, which rounds
    // to 40 and gives 60.
    const double rounded = base::round_half_even(static_cast<double>(u));
    const auto n = base::wrap_narrow<std::int32_t>(base::sat_cast<std::int64_t>(rounded));
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{100} - n, 99));
}

}  // namespace

std::string_view stat_label(Stat s) {
    return LABELS[static_cast<std::size_t>(s)];
}

// Entries keep their insertion order across both stores: the third one lands in spilled_[0], where
// operator[] looks for index 2.
void Abilities::push_back(ka::data::Bonus b) {
    if (size_ < IN_PLACE) {
        in_place_[size_].emplace(std::move(b));
    } else {
        spilled_.push_back(std::move(b));
    }
    ++size_;
}

// Both stores and the count must be emptied together; a leftover in spilled_ would come back as
// the third entry after refilling.
void Abilities::clear() {
    for (auto& b : in_place_) b.reset();
    spilled_.clear();
    size_ = 0;
}

// Order matters: the same abilities added in another order compare unequal, and so do the Stats
// holding them.
bool operator==(const Abilities& a, const Abilities& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

Stats Stats::of_level(const content::Content& content, content::UnitId id, std::uint32_t level) {
    const ka::data::UnitDef& d = content.unit(id);
    Stats s;
    for (Stat k : ka::data::STATS) s[k] = base_value(d, k);
    if (d.bonus) s.abilities.push_back(*d.bonus);
    s.min_magic_power = d.min_magic_power;
    s.mana_drain = d.mana_drain;
    s.evasion = d.evasion.value_or(0);
    s.magic = d.magic;
    s.magic_direction = d.magic_direction;
    s.nature = d.nature;
    // Together with the growth check below, this keeps magic power at 0 for a kind without a
    // school, at whatever level.
    if (!s.magic) s[Stat::MagicPower] = 0;

    // Level 5 gives 4 steps. A level above the signed 32-bit range turns negative and so takes
    // none.
    const std::int64_t below = static_cast<std::int64_t>(static_cast<std::int32_t>(level)) - 1;
    const std::int64_t steps = std::max<std::int64_t>(below, 0);
    const auto steps32 = static_cast<std::int32_t>(steps);

    // Percent growth is only collected here, since it compounds and is applied in one go below;
    // plain stats grow at once, so 100 with a gain of 10 is 140 at level 5.
    std::array<std::optional<std::int32_t>, 13> percent_growth{};
    for (const auto& [k, g] : d.level_gains) {
        if (is_percent(k)) {
            percent_growth[static_cast<std::size_t>(k)] = g;
        } else if (k != Stat::MagicPower || s.magic) {
            s[k] = base::wrapping_add(s[k], base::wrapping_mul(g, steps32));
        }
    }
    // Runs for percent stats without growth too, so the cap of 99 holds even at level 1.
    for (Stat k : ka::data::STATS) {
        if (!is_percent(k)) continue;
        s[k] = percent_value(s[k], percent_growth[static_cast<std::size_t>(k)],
                             static_cast<std::uint64_t>(steps));
    }
    return s;
}

bool Stats::has(const ka::data::Bonus& b) const {
    for (const ka::data::Bonus& a : abilities) {
        if (a == b) return true;
    }
    return false;
}

bool Stats::has_any(std::span<const ka::data::Bonus> wanted) const {
    for (const ka::data::Bonus& b : wanted) {
        if (has(b)) return true;
    }
    return false;
}

// Roles combine in a fixed order: melee and magic without shooting give "warrior, mage" in
// translation.
std::string Stats::role() const {
    std::string out;
    auto add = [&out](std::string_view word) {
        if (!out.empty()) out.append(", ");
        out.append(word);
    };
    if (is_warrior()) add(i18n::tr("warrior"));
    if (is_shooter()) add(i18n::tr("shooter"));
    if (is_mage()) add(i18n::tr("mage"));
    if (out.empty()) add(i18n::tr("civilian"));
    return out;
}

}  // namespace rules::units
