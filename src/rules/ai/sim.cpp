/*
 * Sums up troop lists, plays out whole battles and turns their results into attack scores.
 * SimCache::get writes both sides' hit points into its slot records, looks the pair up by SimKey
 * and calls fight only on a miss; standing_strength then rates the survivors for the outcome.
 * army_score weighs the strengths before and after in such an outcome. The slot records outlive
 * each call, so a battle can start with values left by an earlier one.
 */
#include "rules/ai/sim.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/wear.h"
#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/content/experience.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/world/world.h"

namespace rules::ai {

using battle::Team;

// The bound lies just below 2^63, so the cast stays within 64 bits. Ties go to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
std::int64_t fpu_round(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(base::round_half_even(v));
}

namespace {

std::int32_t i32(std::int64_t v) {
    return base::sat_narrow<std::int32_t>(v);
}

// Adds to a 32-bit total, saturating.
void add_to(std::int32_t& total, std::int64_t v) {
    total = i32(std::int64_t{total} + v);
}

}  // namespace

Totals totals(const content::Content& content, const std::vector<world::Troop>& troops,
              std::int32_t defence) {
    Totals out;
    const ka::data::GlobalOptions& g = content.globals();
    for (const world::Troop& t : troops) {
        const auto [unit, stats] = game::troop_unit_stats(content, t);
        const ka::data::UnitDef& kind = content.unit(t.unit);
        const std::int64_t s = experience::strength(stats, defence, g.shot_weapon_range);
        // Strength takes the multiplier as a percentage: 150 and a strength of 40 give 60. It is
        // added before the death check, so dead troops count in it too.
        add_to(out.strength, adjusted(std::int64_t{kind.cost_multipler} * s / 100));
        const double cost = kind.cost;
        // A dead troop adds its revival cost, resurrect_const percent of its price, and none of
        // the sums below.
        if (t.died_at) {
            add_to(out.revive_cost, fpu_round(g.resurect_const / 100.0 * cost));
            continue;
        }
        const bool paid = (t.kind == content::WageKind::Recruit && !content.paid_in_mana(t.unit)) ||
                          t.kind == content::WageKind::Mercenary;
        if (paid) add_to(out.wages, content.wage_for(t.unit, t.kind));
        add_to(out.upkeep, fpu_round(cost / static_cast<double>(g.cost_recrut_div)));
        const std::int32_t max = std::max(stats.max_hp(), 1);
        add_to(out.max_hp, max);
        if (unit.hp < max) {
            add_to(out.missing_hp, std::int64_t{max} - unit.hp);
            const double per = 100.0 / static_cast<double>(g.healing_const);
            add_to(out.heal_cost,
                   fpu_round(static_cast<double>(unit.hp) * cost / static_cast<double>(max) / per));
        }
    }
    return out;
}

std::int32_t troop_max_hp(const content::Content& content, const world::Troop& troop) {
    return troop_hp(content, troop).second;
}

void fill_records(SlotRecords& records, std::size_t side, const std::vector<std::int32_t>& values) {
    if (side > 1) base::panic("slot records have sides 0 and 1 only");
    const std::size_t n = std::min<std::size_t>(values.size(), 12);
    std::copy_n(values.begin(), n, records[side].begin());
}

std::vector<Probe> probe_log(const battle::Battle&) {
    return {};
}

// An empty list agrees with all records, so with the logs probe_log gives the first battle stored
// under a key always matches.
bool probes_agree(const std::vector<Probe>& probes, const SlotRecords& records) {
    return std::all_of(probes.begin(), probes.end(), [&](const Probe& p) {
        if (p.side > 1 || p.slot > 11) return false;
        return (records[p.side][p.slot] <= p.threshold) == p.outcome;
    });
}

battle::Battle fight(std::shared_ptr<const content::Content> content, const Side& a, const Side& b,
                     bool keep, const SlotRecords& records) {
    recording::hook::EngineScope engine;
    std::vector<std::pair<std::uint32_t, units::Unit>> first;
    first.reserve(a.units.size());
    for (std::size_t i = 0; i < a.units.size(); ++i) {
        first.emplace_back(static_cast<std::uint32_t>(i + 1), a.units[i]);
    }
    battle::Battle battle = battle::Battle::create(std::move(content), first, b.units, false);

    battle.log_on = false;
    battle.side_blocks_on = false;
    battle.screen_living_on = false;
    if (!keep) battle.forecast_on = false;
    battle.ai_level = 0;
    const std::array<const Side*, 2> sides{&a, &b};
    // A defence of 0 or an unset flag leaves what create chose; the strength setting is written in
    // either case.
    for (std::size_t s = 0; s < 2; ++s) {
        if (sides[s]->defence > 0) battle.defence[s] = sides[s]->defence;
        battle.strength_defence[s] = sides[s]->strength;
        if (sides[s]->flag) battle.level_stats[s] = true;
    }

    battle::auto_arrange(battle, Team::Player);
    battle::auto_arrange(battle, Team::Enemy);

    for (std::size_t s = 0; s < 2; ++s) {
        battle.records[s].values = records[s];
        std::uint32_t n = 0;
        for (const battle::Fighter& f : battle.fighters) {
            if (battle::side_of(f.team) == s) ++n;
        }
        battle.records[s].count = n;
    }

    battle.begin();
    // A battle still undecided after the last step is returned as it is, with both sides perhaps
    // standing.
    for (int step = 0; step < 20000; ++step) {
        if (!battle.side_standing(Team::Player) || !battle.side_standing(Team::Enemy)) break;
        if (battle.end_reason()) break;
        battle::auto_step_by(battle, false);
    }
    return battle;
}

// Side::troops stays out of the key, so equal units from different troops share one battle. The
// slot records stay out as well; the probes stand in for them.
SimKey SimKey::of(const Side& a, const Side& b) {
    SimKey key;
    const std::array<const Side*, 2> sides{&a, &b};
    for (std::size_t s = 0; s < 2; ++s) {
        KeySide& k = key.sides[s];
        k.defence = sides[s]->defence;
        k.strength = sides[s]->strength;
        k.flag = sides[s]->flag;
        k.units.reserve(sides[s]->units.size());
        for (const units::Unit& u : sides[s]->units) {
            k.units.push_back({u.def.value, u.level, u.hp, u.drain, u.items, u.spells});
        }
    }
    return key;
}

namespace {

struct Mixer {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0x100000001b3ull;
    }
};

}  // namespace

std::size_t SimKeyHash::operator()(const SimKey& key) const {
    Mixer m;
    for (const SimKey::KeySide& side : key.sides) {
        m.add(side.units.size());
        for (const SimKey::KeyUnit& u : side.units) {
            // The casts to 32 bits unsigned keep a negative level from spreading its sign over the
            // def in the upper half.
            m.add((std::uint64_t{u.def} << 32) | static_cast<std::uint32_t>(u.level));
            m.add((std::uint64_t{static_cast<std::uint32_t>(u.hp)} << 32) |
                  static_cast<std::uint32_t>(u.drain));
            // An item's value is shifted by one so that an empty slot, 0, differs from item 0.
            for (const auto& item : u.items) m.add(item ? std::uint64_t{item->value} + 1 : 0);
            for (const auto& spell : u.spells) {
                m.add(spell ? std::uint64_t{spell->spell} + 1 : 0);
                m.add(spell ? spell->until : 0);
            }
        }
        m.add((std::uint64_t{static_cast<std::uint32_t>(side.defence)} << 32) |
              static_cast<std::uint32_t>(side.strength));
        m.add(side.flag ? 1 : 0);
    }
    return static_cast<std::size_t>(m.h);
}

namespace {

std::atomic<FightCounter> FIGHT_COUNTER{nullptr};

void count_fight(bool hit) {
    // Loaded once, so the pointer tested is the one called even if another thread swaps it in
    // between.
    if (const FightCounter counter = FIGHT_COUNTER.load(std::memory_order_relaxed)) counter(hit);
}

std::vector<std::int32_t> first_hp(const Side& side) {
    std::vector<std::int32_t> out;
    const std::size_t n = std::min<std::size_t>(side.units.size(), 12);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(side.units[i].hp);
    return out;
}

}  // namespace

std::int64_t standing_strength(const battle::Battle& b, std::size_t side) {
    std::vector<experience::SideEntry> entries;
    for (const battle::Fighter& f : b.fighters) {
        if (battle::side_of(f.team) != side || f.hp <= 0) continue;
        entries.push_back({f.strength, f.hp, f.stats[battle::Stat::Hits], f.row, f.xp_role});
    }
    return experience::side_strength(entries);
}

void set_fight_counter(FightCounter counter) {
    FIGHT_COUNTER.store(counter, std::memory_order_relaxed);
}

SimOutcome SimCache::get(std::shared_ptr<const content::Content> content, const Side& a,
                         const Side& b) {
    // Filled before the lookup, since the probes are tested on these records. Slots past a short
    // side's units still hold what the last call left.
    fill_records(records, 0, first_hp(a));
    fill_records(records, 1, first_hp(b));

    SimKey key = SimKey::of(a, b);
    if (const auto found = map.find(key); found != map.end()) {
        for (const Played& p : found->second) {
            if (!probes_agree(p.probes, records)) continue;
            for (std::size_t s = 0; s < 2; ++s) {
                const std::size_t n = std::min<std::size_t>(p.counts[s], 12);
                // A hit puts back the records the stored battle ended with, as a fight leaves its
                // own at the end of this call.
                std::copy_n(p.records[s].begin(), n, records[s].begin());
            }
            count_fight(true);
            return p.outcome;
        }
    }
    // Checked before the insertion, so the map reaches 50,000 keys at most.
    if (map.size() > MAX_KEYS) map.clear();
    count_fight(false);

    const battle::Battle battle = fight(std::move(content), a, b, false, records);
    SimOutcome out;
    out.a_before = battle.side_start[0].strength;
    out.b_before = battle.side_start[1].strength;
    out.a_after = standing_strength(battle, 0);
    out.b_after = standing_strength(battle, 1);
    out.turns = i32(battle.round);
    std::int64_t kept = 0;
    for (const battle::Fighter& f : battle.fighters) {
        if (f.team == Team::Player && f.hp > 0 && !f.fled) ++kept;
    }
    // This speaks of fighters, not of the battle: 5 of 6 still standing sets it even after a
    // victory.
    out.lost = kept < battle.records[0].count;

    records = battle.side_records();
    Played played{probe_log(battle), out, records, {12, 12}};
    map[std::move(key)].push_back(std::move(played));
    return out;
}

std::int32_t army_score(const SimOutcome& sim, std::int32_t aggression, std::int8_t attitude,
                        std::int32_t bonus, std::int32_t factor, std::int32_t multiplier,
                        std::int32_t divisor, std::int32_t turn_limit) {
    const std::int64_t a0 = sim.a_before;
    const std::int64_t a1 = sim.a_after;
    const std::int64_t b0 = sim.b_before;
    const std::int64_t b1 = sim.b_after;
    // A battle in which neither side lost strength, or that ran to the turn limit, is worth 0.
    if ((a0 <= a1 && b0 <= b1) || sim.turns == turn_limit) return 0;

    const std::int64_t k = fpu_round(static_cast<double>(b0) * aggression / 100.0);
    const std::int64_t needed = std::max<std::int64_t>(std::min(b0, b1) - k, 0);
    // A negative aggression counts in full only if A lost a fighter: -50 with a0 = 200 takes 100
    // off, but just 10 when all still stand.
    const double d = aggression >= 0 ? 100.0 : (sim.lost ? 100.0 : 1000.0);
    const std::int64_t m = fpu_round(static_cast<double>(aggression) * static_cast<double>(a0) / d);
    const std::int64_t kept = m + std::min(a0, a1);
    const std::int64_t c = std::max<std::int64_t>(kept, 0);

    const double fa0 = static_cast<double>(a0);
    const double fb0 = static_cast<double>(b0);
    std::int64_t s;
    if (kept > needed) {
        // With a0 = 200, a1 = 150, b0 = 100, b1 = 0, aggression 0 and factor 1, c is 150 and the
        // score 30 * 0.25 * 200 / 100 + 1 = 16. If b0 is 0 the quotient is not finite, fpu_round
        // gives 0 and max lifts it to 1.
        const double v =
            c < a0 ? factor * 30.0 * (1.0 - static_cast<double>(c) / fa0) * fa0 / fb0 + 1.0
                   : fa0 / fb0 + 1.0;
        s = std::max<std::int64_t>(fpu_round(v), 1);
    } else {
        // Factor 1, multiplier and divisor both 10, b0 = 400 and a0 = 100 give a root of 2 and a
        // score of -7; -50 is the floor.
        const double v = static_cast<double>(factor) * multiplier * std::sqrt(fb0 / fa0) /
                         static_cast<double>(std::max(divisor, 1));
        s = std::max<std::int64_t>(-5 - fpu_round(v), -50);
    }

    const std::int64_t t = attitude;
    // From s = 16, attitude 1 gives 8, and attitude -1 with bonus 5 gives 21 * 3 = 63. From s =
    // -20, attitude -4 gives -20 * 6 / 3 = -40.
    if (t >= 0) return i32(s / (t + 1));
    if (s >= 0) return i32((s + bonus) * (t + 4));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(s * (2 - t) / 3));
}

namespace {

// The location's attitude to a faction: its own for faction 1, its
// relation byte for 2 to 4, none for any other.
std::optional<std::int8_t> attitude_to(const world::Location& l, std::uint8_t faction) {
    if (faction == 1) return l.attitude;
    if (faction >= 2 && faction <= 4) return world::signed_byte(l.relations[faction - 1]);
    return std::nullopt;
}

}  // namespace

// Hostility from either side is enough for any kind but a town, which needs the army's own
// relation below -2: at -1 the army attacks a castle and spares a town, at -3 it attacks both. The
// army's own location and Peasant armies are ruled out.
bool assaults(const world::Army& army, const world::Location& location) {
    const std::int8_t a = location.faction >= 1 && location.faction <= 4
                              ? world::signed_byte(army.ai.relations[location.faction - 1])
                              : std::int8_t{0};
    const std::optional<std::int8_t> b = attitude_to(location, army.faction);
    if (a >= 0 && !(b && *b < 0)) return false;
    if (const auto* owner = std::get_if<world::ArmyOwner>(&location.owner);
        owner && owner->id == army.id) {
        return false;
    }
    if (army.ai.style == Style::Peasant) return false;
    return a < -2 || location.kind != world::LocationKind::Town;
}

std::uint8_t attack_kind(const content::Content& content, content::UnitId kind) {
    const ka::data::UnitDef& d = content.unit(kind);
    const std::int64_t blow = d.attack_blow;
    const std::int64_t shot = d.attack_shot;
    const std::int64_t magic = d.magic_power;
    // Magic needs just over half of each other value: 6 beats a blow of 10. Otherwise the largest
    // value must win strictly, so blow 5 and shot 5 with magic 0 give 0.
    if (2 * magic > blow && 2 * magic > shot) return 17;
    if (blow < shot && magic < shot) return 7;
    if (magic < blow && shot < blow) return 4;
    return 0;
}

}  // namespace rules::ai
