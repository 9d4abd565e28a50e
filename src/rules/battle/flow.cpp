// Turn flow: the start of play, rounds, the turn cursor, options, moves and
// the life of one action.
#include "base/panic.h"
#include "rules/battle/battle.h"
#include "rules/battle/internal.h"
#include "rules/content/experience.h"
#include "rules/hook/hook.h"

#include <algorithm>

namespace rules::battle {

using namespace detail;
namespace rec = recording::actions;
using recording::hook::EngineScope;

namespace {

// The standing fighters of each side, in fighter order.
struct Sides {
    // Indexed by side_of, player first. The entries are indices into fighters, and the lists go
    // stale as soon as somebody falls.
    std::array<std::vector<std::size_t>, 2> list;

    void build(const std::vector<Fighter>& fighters) {
        list[0].clear();
        list[1].clear();
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            if (fighters[i].standing()) list[side_of(fighters[i].team)].push_back(i);
        }
    }
};

}  // namespace

// --- The fall ---

void Battle::fall(std::size_t i) {
    // Callers come here once hp has dropped below 1. Clearing dying first keeps a fighter that was
    // held up by it out of the counts and the collapse below.
    Fighter& f = fighter(i);
    f.dying = false;
    PatchGlobals& patch = PATCH.slot();
    if (screen_living_on) {
        // A changed hunger_counter is the signal start_turn looks for when it heals a fighter with
        // Hunger.
        const std::uint64_t n = standing_count(Team::Player) + standing_count(Team::Enemy);
        patch.hunger_counter = n;
        patch.screen_living = n;
    } else {
        patch.hunger_counter = patch.screen_living;
    }
    // The fallen fighter may have been the last one in front, so the row behind may have to step
    // up at once.
    collapse(f.team);
}

// --- Begin ---

void Battle::start_play() {
    // Checked before the scope is opened, so calling this again after play has begun opens no
    // second Begin command.
    if (!arranging) return;
    const rec::Scope scope = rec::battle_scope(rec::Begin{});
    begin();
}

// Runs once, as arranging is cleared at the top. The order matters: rows settle first, strengths
// are taken from the base values before the lasting bonuses go in, and the forecast runs before
// the real first round.
void Battle::begin() {
    if (!arranging) return;
    arranging = false;
    // Keeps the player's placement, bench included, as it was chosen. It must be taken before the
    // back row is moved up below.
    arrangement.clear();
    for (const std::vector<Fighter>* list : {&fighters, &bench}) {
        for (const Fighter& f : *list) {
            if (f.team == Team::Player && f.source)
                arrangement.push_back({*f.source, f.row, f.col});
        }
    }

    // With nobody in front, the back row steps up.
    bool front =
        std::any_of(held_cells.begin(), held_cells.end(), [](const Cell& c) { return c.row == 0; });
    for (const Fighter& f : fighters)
        front = front || (f.team == Team::Player && f.standing() && f.row == 0);
    // A held cell in row 0 counts as a front, so the back row then stays where it is. The reserve
    // does not step up here.
    if (!front) {
        for (Fighter& f : fighters) {
            if (f.team == Team::Player && f.hp > 0 && f.row == 1) f.row = 0;
        }
    }

    // Taken before the Garrison and initiative changes below and before start_turn refreshes
    // stats.
    for (Fighter& f : fighters) f.start_stats = f.stats;

    const content::Content& c = *content;
    const std::int32_t shot_range = c.globals().shot_weapon_range;
    for (Fighter& f : fighters) {
        const std::size_t s = side_of(f.team);
        // strength_defence replaces the defence value for the strength figure alone; the Garrison
        // test further down still reads defence.
        const std::int32_t dv = strength_defence[s].value_or(defence[s]);
        const ka::data::UnitDef& kind = c.unit(content::UnitId(f.def));
        std::int32_t st;
        // With level_stats the strength comes from the kind's plain values at this level, not from
        // the fighter's own base.
        if (level_stats[s]) {
            const Stats plain =
                Stats::of_level(c, content::UnitId(f.def), static_cast<std::uint32_t>(f.level));
            st = experience::strength(plain, dv, shot_range);
        } else {
            st = experience::strength(f.base, dv, shot_range);
        }
        const std::int64_t v = std::int64_t{kind.cost_multipler} * st / 100;
        // Keeps strength at 1 or more: a multiplier of 150 with st 40 gives 60, a v of 0 becomes
        // 1, and a v of -20 becomes 21.
        f.strength = i32(v < 1 ? 1 - v : v);
        f.xp_role = experience::role_with(f.base, true);
    }

    // Sums up each side as it enters the battle. This needs the strength and xp_role set in the
    // loop above, and pool() and xp_awards() later measure against the result.
    std::vector<experience::SideEntry> entries;
    for (const Team t : {Team::Player, Team::Enemy}) {
        entries.clear();
        SideStart start;
        for (const Fighter& f : fighters) {
            if (f.team != t || f.hp <= 0) continue;
            entries.push_back({f.strength, f.hp, f.stats[Stat::Hits], f.row, f.xp_role});
            start.hp += f.hp;
            start.count += 1;
        }
        start.strength = experience::side_strength(entries);
        side_start[side_of(t)] = start;
    }

    const AiHooks hooks = ai_hooks();
    for (Fighter& f : fighters) {
        const std::size_t s = side_of(f.team);
        // Written into base, so it lasts for the whole battle. AttackShot is not doubled here;
        // start_turn adds to the attack buff when the defence is exactly 10.
        if (f.has(Bonus::Garrison) && defence[s] > 9) {
            for (const Stat k : {Stat::AttackBlow, Stat::DefenceBlow, Stat::DefenceShot}) {
                f.base[k] = mul(f.base[k], 2);
            }
        }
        // A lasting point of initiative for the player's side, carried into every round through
        // base.
        if (f.team == Team::Player) f.base[Stat::Initiative] = add(f.base[Stat::Initiative], 1);
        // Asked after the bonuses above, so the hook rates the raised values. Without the hook
        // ai_power and ai_role stay as they were.
        if (hooks.power_role) {
            const auto [power, role] = hooks.power_role(f.base, role_flag[s]);
            f.ai_power = power;
            f.ai_role = role;
        }
    }

    const std::uint64_t player = standing_count(Team::Player);
    const std::uint64_t enemy = standing_count(Team::Enemy);
    if (screen_living_on) PATCH.slot().screen_living = player + enemy;
    if (side_blocks_on) PATCH.slot().side_blocks = {player, enemy};

    if (forecast_on) {
        run_forecast();
        // Falls in the play-out write to the same patch slot, so the real count is put back before
        // play starts.
        if (screen_living_on) PATCH.slot().screen_living = player + enemy;
    }

    // start_turn must come first: it deals out the actions and initiative by which advance picks a
    // fighter.
    start_turn();
    advance();
}

// Plays the whole battle out on a copy and keeps the total losses of each side. pool() later sets
// them against the real losses.
void Battle::run_forecast() {
    // The play-out is no command of the player's: nothing of it is recorded.
    EngineScope engine;
    const AiHooks hooks = ai_hooks();
    Battle copy = *this;
    // The copy must leave the shared side counts and the log alone. With god off, the player's
    // side suffers poison and bleeding in the play-out like the other side.
    copy.side_blocks_on = false;
    copy.god = false;
    copy.log_on = false;
    copy.forecast_on = false;
    copy.start_turn();
    copy.advance();
    // The bound guarantees an end even if a hook never finishes the battle; the losses so far then
    // serve as the forecast.
    for (int step = 0; step < 20000; ++step) {
        if (!copy.side_standing(Team::Player) || !copy.side_standing(Team::Enemy)) break;
        if (copy.end != 4) break;
        // Without a step hook, or when the hook declines, the active fighter waits out its
        // actions, so the play-out still moves on.
        if (!hooks.step || !hooks.step(copy)) copy.skip();
    }
    std::array<std::int64_t, 2> lost{};
    for (const Fighter& f : copy.fighters) lost[side_of(f.team)] += f.lost;
    forecast = lost;
}

// --- Rounds ---

void Battle::change_power(Fighter& f) {
    // The per-round drift of spell power. start_turn calls this from round two on for a power of
    // at least 1, and refresh then copies the result into the stats.
    const Stats& k = f.base;  // the kind's school, nature and magic values
    const std::uint8_t school = school_of(k);
    const ka::data::GlobalOptions& g = globals();
    const bool gains = f.has(Bonus::Concentration);
    // Concentration turns the loss into a gain of the same size.
    const auto changed = [&](std::int32_t change) {
        return gains ? add(f.power, change) : sub(f.power, change);
    };
    std::int32_t p = f.power;
    if (decay_rules()) {
        if (school == NO_SCHOOL) return;
        const std::int32_t change = school == LIFE        ? g.dec_spell_life
                                    : school == ELEMENTAL ? g.dec_spellelemental
                                                          : g.dec_spell_death;
        p = changed(change);
        // Life magic does not sink below 15: power 20 with a change of 8 gives 12, which becomes
        // 15.
        if (school == LIFE) {
            if (p < 16) p = 15;
        } else if (school == ELEMENTAL) {
            // Nature matters only for a result below zero: power 10 with a change of 12 ends at 0
            // for a dark kind and at 15 for others. Results from 0 to 14 rise to 15 for all of
            // them.
            const bool dark =
                k.nature == ka::data::Nature::Undead || k.nature == ka::data::Nature::Rogue;
            if (p < 0) {
                p = dark ? 0 : 15;
            } else if (p <= 14) {
                p = 15;
            }
        } else if (k.nature == ka::data::Nature::Undead && p < 26) {
            // For the remaining school an Undead kind keeps at least 25; other natures are held
            // only by the zero bound at the end.
            p = 25;
        }
    } else {
        // Under these rules power drifts only for kinds that carry a drain or a minimum. A value
        // of 0 counts as present, but the figure itself then comes from the global options.
        if (!k.mana_drain && !k.min_magic_power) return;
        std::int32_t change;
        if (k.mana_drain && *k.mana_drain != 0) {
            change = *k.mana_drain;
        } else {
            change = school == LIFE        ? g.dec_spell_life
                     : school == ELEMENTAL ? g.dec_spellelemental
                     : school == DEATH     ? g.dec_spell_death
                                           : 0;
        }
        std::int32_t floor;
        if (k.min_magic_power && *k.min_magic_power != 0) {
            floor = *k.min_magic_power;
        } else if (school == NO_SCHOOL) {
            floor = 16777215;
        } else {
            floor = school == LIFE        ? g.min_spell_life
                    : school == ELEMENTAL ? g.min_spell_elemental
                                          : g.min_spell_death;
            // The extra 25 goes on the global minimum only; a minimum of the kind's own is used
            // unchanged.
            if (k.nature == ka::data::Nature::Undead) floor = add(floor, 25);
        }
        // The floor can also lift: with a drain of 5 and a floor of 10, power 12 becomes 10, and
        // so does power 6.
        p = std::max(changed(change), floor);
    }
    f.power = std::max(p, 0);
}

// Up to 75 percent of the base blow, in proportion to the hp lost. With 200 hits, 50 hp left and a
// blow of 40, the buff is 150 * 40 * 75 / 200 / 100 = 22. It replaces the attack buff instead of
// adding to it.
void Battle::recompute_berserk(Fighter& f) {
    // At least 1, because it is a divisor below; h is held within 0 and h_max so that the lost
    // share stays between none and all.
    const std::int64_t h_max = std::max(f.base[Stat::Hits], 1);
    const std::int64_t h = std::clamp<std::int64_t>(f.hp, 0, h_max);
    // The product of two 32-bit values and 75 can exceed 64 bits, hence the wider type.
    const __int128 v =
        static_cast<__int128>(h_max - h) * f.base[Stat::AttackBlow] * 75 / h_max / 100;
    f.buff.attack =
        v > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
        : v < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                       : static_cast<std::int32_t>(v);
}

// Opens a round: resets the queue cursor, closes the loss count of the last round, then renews
// every standing fighter's buffs, actions and initiative. It does not check whether poison has
// emptied a side; advance does that afterwards.
void Battle::start_turn() {
    round += 1;
    // Later rounds start at the level where the first fighter of the previous round acted. If that
    // was 60, a fighter who now has 70 gets no earlier turn than one with 60 in the threshold
    // walk.
    threshold = round == 1 ? 75 : next_cap;
    next_cap = 0;
    queue_side = 0;
    queue_pos = 0;
    if (log_on) say(line(i18n::tr("-- Turn {round} --"), {{"round", round}}));
    for (std::size_t s = 0; s < 2; ++s) {
        // The worst single round so far, which pool() adds in. It has to be folded in before the
        // counter is cleared.
        losses_peak[s] = std::max(losses_peak[s], losses_turn[s]);
        losses_turn[s] = 0;
    }
    if (fighters.empty()) {
        mean_initiative = {1.0, 1.0};
        return;
    }

    const bool variant = variant_rules();
    std::array<std::int64_t, 2> sum{};
    std::array<std::int64_t, 2> count{};
    bool first_round_cleared = false;
    // A copy from before the loop, so all Flock fighters compare the same side counts.
    const PatchGlobals side_counts = PATCH.slot();

    for (std::size_t i = 0; i < fighters.size(); ++i) {
        Fighter& f = fighters[i];
        if (!f.standing()) continue;
        const std::size_t s = side_of(f.team);
        const std::int64_t next = sum[s] + f.base[Stat::Initiative];
        // A value that would bring the sum to 0 or below is left out, yet its fighter still
        // counts: 30, -40 and 20 give a sum of 50 over 3 fighters.
        if (next > 0) sum[s] = next;
        count[s] += 1;

        // Buffs last one round. They are cleared here before Berserk, Fortify, Garrison and Flock
        // build them anew, while changes to base stay.
        f.buff = {};
        f.turn_initiative = f.base[Stat::Initiative];
        f.ready = true;
        f.actions_left = f.base[Stat::Manevres];
        if (round == 1 &&
            (f.has(Bonus::HorseAtack) || f.has(Bonus::OldVampirsGist) || f.has(Bonus::FastDead))) {
            f.actions_left = add(f.actions_left, 1);
        }

        if (round == 1) {
            // The first standing fighter of round one clears the healing bans and all bleeding,
            // once for both sides.
            if (!first_round_cleared) {
                no_heal = {};
                for (Fighter& any : fighters) any.bleed = 0;
                first_round_cleared = true;
            }
            // The opening bonus goes into turn_initiative, which is reset from base each round, so
            // it works in round one only. Under the variant rules FirstShot gets 60 whatever the
            // defence and takes precedence over Artillery.
            const std::int32_t opening = defence[s] >= 10 ? 60 : 30;
            if (variant) {
                if (f.has(Bonus::FirstShot)) {
                    f.turn_initiative = add(f.turn_initiative, 60);
                } else if (f.has(Bonus::Artillery)) {
                    f.turn_initiative = add(f.turn_initiative, opening);
                }
            } else if (f.has(Bonus::Artillery) || f.has(Bonus::FirstShot)) {
                f.turn_initiative = add(f.turn_initiative, opening);
            }
        }

        // A full heal after somebody has fallen. hunger_seen is shared, so the first Hunger
        // fighter in order uses up the signal, and another heals only if the counter moves again.
        // In round one the values are merely brought level.
        if (f.has(Bonus::Hunger)) {
            PatchGlobals& patch = PATCH.slot();
            if (patch.hunger_counter != patch.hunger_seen) {
                patch.hunger_seen = patch.hunger_counter;
                if (round > 1) f.hp = f.base[Stat::Hits];
            }
        }
        // Must stay ahead of the Garrison and Flock steps, because it overwrites the attack buff
        // they add to.
        if (f.has(Bonus::Berserk)) recompute_berserk(f);
        // Grows by one step for each round past the first, up to five. With a DefenceBlow of 40
        // and 25 percent the step is 10, so round four gives 30.
        if (round > 1 && f.has(Bonus::Fortify)) {
            const std::int64_t step = std::max<std::int64_t>(
                1, std::int64_t{variant ? 20 : 25} * f.base[Stat::DefenceBlow] / 100);
            const std::int64_t rounds = std::min<std::int64_t>(round - 1, 5);
            f.buff.defence = i32(f.buff.defence + step * rounds);
        }
        if (f.has(Bonus::Garrison) && defence[s] == 10) {
            f.buff.attack = add(f.buff.attack, f.base[Stat::AttackShot]);
        }
        // Goes into base, which is not reset between rounds, so it compounds: 10 becomes 20 in the
        // first round and 40 in the second.
        if (f.has(Bonus::Bastion)) {
            for (const Stat k :
                 {Stat::AttackBlow, Stat::AttackShot, Stat::DefenceBlow, Stat::DefenceShot}) {
                f.base[k] = mul(f.base[k], 2);
            }
        }
        if (round <= 2 && f.has(Bonus::FasterAttack)) f.actions_left = add(f.actions_left, 1);
        // Applied in round one alone, but to base, so the doubled values hold for the rest of the
        // battle.
        if (round == 1 && !variant && f.has(Bonus::Assault) && defence[1 - s] >= 10) {
            for (const Stat k :
                 {Stat::AttackBlow, Stat::DefenceBlow, Stat::AttackShot, Stat::DefenceShot}) {
                f.base[k] = mul(f.base[k], 2);
            }
        }
        // A quarter of the blow, or of the shot if there is no blow, is gained when outnumbering
        // the foe and lost when outnumbered. Equal sides change nothing: an attack of 42 shifts by
        // 10 or not at all.
        if (f.has(Bonus::Flock)) {
            const std::int32_t a =
                f.base[Stat::AttackBlow] != 0 ? f.base[Stat::AttackBlow] : f.base[Stat::AttackShot];
            const std::int32_t q = a / 4;
            const std::uint64_t own = side_counts.side_blocks[s];
            const std::uint64_t theirs = side_counts.side_blocks[1 - s];
            if (own > theirs) {
                f.buff.attack = add(f.buff.attack, q);
            } else if (own < theirs) {
                f.buff.attack = sub(f.buff.attack, q);
            }
        }
        f.blessed = false;
        f.cursed = false;
        // Has to run before refresh, which turns power into the MagicPower stat.
        if (round >= 2 && f.power >= 1) change_power(f);
        refresh(i);

        const std::int32_t h_max = f.base[Stat::Hits];
        // Regen is a percentage of the base hits, rounded half to even: 50 hits at 5 percent give
        // 2.5, so 2, and at 15 percent 7.5, so 8. A negative regen is poison.
        const std::int32_t u = i32(div_half_even(std::int64_t{h_max} * f.regen, 100));
        const bool shielded = god && f.team == Team::Player;
        const bool heals = u > 0 && f.hp < h_max;
        // Healing needs missing hp, and god spares the player's fighters the loss but does not
        // stop their healing.
        if (heals || (!shielded && u < 0)) {
            const std::int32_t old = f.hp;
            f.hp = i32(std::min<std::int64_t>(h_max, std::int64_t{f.hp} + u));
            if (f.hp > old) {
                if (log_on) {
                    say(line(i18n::tr("{name} regenerates +{change}"),
                             {{"name", f.name}, {"change", f.hp - old}}));
                }
            } else if (f.hp < old) {
                if (log_on) {
                    say(line(i18n::tr("{name} loses {loss} to poison"),
                             {{"name", f.name}, {"loss", std::int64_t{old} - f.hp}}));
                }
                // May move a whole row forward in the middle of the loop.
                if (f.hp < 1) fall(i);
            }
        }
    }

    for (std::size_t s = 0; s < 2; ++s) {
        const double mean = count[s] == 0
                                ? static_cast<double>(sum[s])
                                : static_cast<double>(sum[s]) / static_cast<double>(count[s]);
        // A mean of 0 is replaced by 1, so the stored value is never zero.
        mean_initiative[s] = mean == 0.0 ? 1.0 : mean;
    }
    for (std::size_t i = 0; i < fighters.size(); ++i) refresh(i);
}

// Rebuilds stats from base, the round's buffs, power and regen. Whatever was written straight into
// stats is lost, so a lasting change belongs in base and a change for one round in buff.
void Battle::refresh(std::size_t i) {
    Fighter& f = fighter(i);
    Stats& s = f.stats;
    s = f.base;
    s[Stat::Hits] = std::max(s[Stat::Hits], 1);
    for (const Stat k : {Stat::AttackBlow, Stat::AttackShot}) {
        // An attack buff strengthens only an attack the fighter already has; one without a shot
        // gains none from it. Defences take their buff even from zero.
        if (s[k] > 0) s[k] = add(s[k], f.buff.attack);
        s[k] = std::max(s[k], 0);
    }
    for (const Stat k : {Stat::DefenceBlow, Stat::DefenceShot}) {
        s[k] = std::max(add(f.base[k], f.buff.defence), 0);
    }
    s[Stat::MagicPower] = std::max(f.power, 0);
    // Before the first round turn_initiative has not been dealt out yet, so base is used.
    const std::int32_t initiative = round > 0 ? f.turn_initiative : f.base[Stat::Initiative];
    s[Stat::Initiative] = std::max(add(initiative, f.buff.initiative), 0);
    for (const Stat k :
         {Stat::Manevres, Stat::ProtectLife, Stat::ProtectDeath, Stat::ProtectElemental}) {
        s[k] = std::max(s[k], 0);
    }
    s[Stat::Regen] = f.regen;
}

// --- Choosing the next fighter ---

bool Battle::round_limit_reached() const {
    // A setting of 0 or less still allows one round.
    return std::int64_t{round} >= std::max<std::int64_t>(globals().battle_end_turn, 1);
}

// Picks the next fighter to act and opens new rounds until there is one. If the battle is over,
// active stays empty.
void Battle::advance() {
    active.reset();
    if (fighters.empty() || end != 4) return;
    if (!side_standing(Team::Player) || !side_standing(Team::Enemy)) return;

    Sides sides;
    sides.build(fighters);
    const auto initiative = [&](std::size_t i) { return fighters[i].stats[Stat::Initiative]; };
    const auto can_go = [&](std::size_t i) { return fighters[i].actions_left > 0; };

    for (;;) {
        // Strict order: the highest initiative goes first. The comparison keeps the earlier
        // candidate on a tie, so the player's side comes before the enemy's, then fighter order
        // decides.
        if (rules().strict_initiative) {
            std::optional<std::size_t> best;
            for (const auto& list : sides.list) {
                for (const std::size_t i : list) {
                    if (initiative(i) <= 0 || !can_go(i)) continue;
                    if (!best || initiative(i) > initiative(*best)) best = i;
                }
            }
            if (best) {
                threshold = initiative(*best);
                if (next_cap == 0) next_cap = threshold;
                active = best;
                return;
            }
        } else {
            // Otherwise a threshold sinks step by step. At each level the cursor walks the
            // player's list and then the enemy's, and stops at a fighter who reaches the level and
            // has actions left.
            for (;;) {
                std::int32_t b = threshold;
                // At the start of a walk the level drops straight to the highest initiative that
                // can still act, for instance from 75 to 60, instead of stepping through empty
                // levels.
                if (queue_side == 0 && queue_pos == 0 && b > 0) {
                    std::int32_t top = 0;
                    for (const auto& list : sides.list) {
                        for (const std::size_t i : list) {
                            if (can_go(i)) top = std::max(top, initiative(i));
                        }
                    }
                    b = std::min(b, top);
                    threshold = b;
                }
                // At level 0 the round is used up, so a fighter with no initiative gets no turn.
                if (b < 1) break;
                const auto& list = sides.list[queue_side];
                if (queue_pos < list.size()) {
                    const std::size_t i = list[queue_pos];
                    if (initiative(i) >= b && can_go(i)) {
                        // The cursor stays on the chosen fighter. If it has actions left and still
                        // reaches the level, the next call finds it again before anyone further
                        // on.
                        active = i;
                        if (next_cap == 0) next_cap = b;
                        return;
                    }
                }
                if (queue_pos + 1 < list.size()) {
                    ++queue_pos;
                } else if (queue_side == 0) {
                    queue_side = 1;
                    queue_pos = 0;
                } else {
                    queue_side = 0;
                    queue_pos = 0;
                    threshold = b - 1;
                }
            }
        }

        // Nobody can act any more this round.
        if (round_limit_reached()) {
            end = 3;
            active.reset();
            return;
        }
        start_turn();
        // Poison at the start of the round can wipe out a side, and then nobody may become active.
        if (!side_standing(Team::Player) || !side_standing(Team::Enemy) || end != 4) return;
        // Positions count standing fighters only, so the lists must follow any falls in
        // start_turn.
        sides.build(fighters);
    }
}

// The flag says whether the fighter may act and the index who it is. They can differ: an active
// fighter without hp is still returned, with false.
std::pair<bool, std::optional<std::size_t>> Battle::active_fighter() const {
    if (!active || !running()) return {false, std::nullopt};
    return {fighters[*active].hp >= 1, active};
}

std::int32_t Battle::actions_left() const {
    const auto [may, i] = active_fighter();
    return i ? fighters[*i].actions_left : 0;
}

// Predicts the order of the coming turns without changing anything. The active fighter is reported
// apart and left out of the entries.
Queue Battle::queue() const {
    Queue q;
    std::tie(q.may_act, q.active) = active_fighter();
    const bool strict = rules().strict_initiative;
    std::array<std::size_t, 2> pos{};
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        const Fighter& f = fighters[i];
        if (!f.standing()) continue;
        const std::uint8_t side = static_cast<std::uint8_t>(side_of(f.team));
        // Counted over standing fighters, including those skipped below, so that it matches the
        // positions the cursor uses in advance.
        const std::size_t p = pos[side]++;
        if (active && *active == i && f.hp >= 1) continue;
        const std::int32_t init = f.stats[Stat::Initiative];
        if (init <= 0 || f.actions_left <= 0) continue;
        std::int32_t key;
        if (strict) {
            key = init;
        } else {
            // Fighters ahead of the cursor still get their turn at this level, those already
            // passed at the next one at best. With threshold 50, initiative 60 gives 50 ahead and
            // 49 behind, while initiative 30 gives 30 either way.
            const bool to_come = (queue_side == 0 && (side == 1 || p > queue_pos)) ||
                                 (queue_side == 1 && side == 1 && p > queue_pos);
            if (to_come) {
                key = init >= threshold ? threshold : init;
            } else {
                key = std::min(init, sub(threshold, 1));
            }
        }
        q.entries.push_back({side, p, key, i});
    }
    // Equal keys fall back to side and position, the order of the walk in advance.
    std::stable_sort(q.entries.begin(), q.entries.end(),
                     [](const QueueEntry& a, const QueueEntry& b) {
                         if (a.key != b.key) return a.key > b.key;
                         if (a.side != b.side) return a.side < b.side;
                         return a.pos < b.pos;
                     });
    return q;
}

// --- Options ---

std::optional<ActKind> Battle::option_at(std::size_t actor, std::uint8_t row, std::uint8_t col,
                                         std::size_t target) const {
    // Row and column are passed in instead of read from the actor, so a place it does not occupy
    // can be tried too. The result is the single kind of action possible there, or nothing.
    if (!valid(actor) || !valid(target)) return std::nullopt;
    const Fighter& a = fighters[actor];
    const Fighter& t = fighters[target];
    if (!a.able() || !t.able()) return std::nullopt;
    const bool variant = variant_rules();
    const std::uint8_t school = school_of(a.stats);
    const auto direction = a.stats.magic_direction.value_or(ka::data::MagicDirection::ToAll);
    const bool caster = a.stats[Stat::MagicPower] > 0 && school != NO_SCHOOL;

    // On its own side a fighter can only work magic: Heal if that would restore something,
    // otherwise Bless.
    if (t.team == a.team) {
        if (!caster || direction == ka::data::MagicDirection::ToEnemy) return std::nullopt;
        const bool can_heal = t.hp < t.stats[Stat::Hits] && heal_amount(actor, target, a.power) > 0;
        // With bless_once a blessed target is refused unless it can be healed. Without it, a
        // blessed target at full hp is open only to a caster in the reserve, and not to itself.
        if (rules().bless_once) {
            if (t.blessed && !can_heal) return std::nullopt;
        } else if (t.blessed && t.hp >= t.stats[Stat::Hits]) {
            if (row != 2 || actor == target) return std::nullopt;
        }
        // Reserve and field do not reach each other with friendly magic.
        if ((row == 2) != (t.row == 2)) return std::nullopt;
        if (row != 2) {
            if (!variant && crippled(target)) return std::nullopt;
            if (school_of(t.base) == ELEMENTAL && t.hp >= t.stats[Stat::Hits] &&
                school == ELEMENTAL) {
                return std::nullopt;
            }
        }
        return can_heal ? ActKind::Heal : ActKind::Bless;
    }

    // The enemy reserve cannot be targeted by anything.
    if (t.row == 2) return std::nullopt;
    const bool in_reach = t.row == 0 && front_near_at(t.team, col, t.col);
    const std::uint8_t last =
        formation.cols == 0 ? 0 : static_cast<std::uint8_t>(formation.cols - 1);
    // A gap in front of this column: the column is not at the edge, all three cells around it
    // exist, and nobody stands near in the enemy front.
    const bool open = col != 0 && col != last && cell_exists(t.team, 0, col - 1) &&
                      cell_exists(t.team, 0, col) && cell_exists(t.team, 0, col + 1) &&
                      front_near_empty(t.team, col);
    // A target with any lowered buff already counts as cursed, so magic hits it instead of cursing
    // it again.
    const bool cursed = t.buff.attack < 0 || t.buff.defence < 0 || t.buff.initiative < 0;
    const ActKind magic = cursed ? ActKind::MagicHit : ActKind::Curse;

    // The rules below run from weakest to strongest, and a later match replaces an earlier one.
    // Moving one of them changes which action a fighter with several abilities gets.
    std::optional<ActKind> r;
    const bool melee = row == 0 && a.base[Stat::AttackBlow] > 0;
    if (melee) r = ActKind::Strike;
    if (melee && !in_reach) {
        r.reset();
        // With no enemy near in front, a blow can reach further, but only to the two targets named
        // for this column.
        if (front_near_empty(t.team, col)) {
            const auto [first, second] = long_strike_targets(t.team, col);
            if (first == target || second == target) r = ActKind::LongStrike;
        }
    }
    // From row 1 a shot reaches the whole enemy field; from the front it needs a near target or a
    // gap.
    if (a.base[Stat::AttackShot] > 0 && (row == 1 || (row == 0 && (in_reach || open)))) {
        r = ActKind::Shoot;
    }
    // From the front magic needs the gap; a near target alone is not enough, unlike for a shot.
    if (caster && direction != ka::data::MagicDirection::ToAlly &&
        (row == 1 || (row == 0 && open))) {
        r = magic;
    }
    // Flying replaces a shot or spell by a blow against a near target, and works from row 1 as
    // well.
    if (!variant && a.has(Bonus::Flying) && in_reach && row != 2) r = ActKind::Strike;
    // Comes last and so overrides all of the above. It asks for power and reach, but not for a
    // school or a direction.
    if (a.has(Bonus::Ghost) && a.power >= 1 && in_reach) r = magic;
    return r;
}

std::vector<ActKind> Battle::options(std::size_t actor, std::size_t target) const {
    std::vector<ActKind> out;
    if (!valid(actor)) return out;
    const Fighter& a = fighters[actor];
    if (const auto k = option_at(actor, a.row, a.col, target)) out.push_back(*k);
    return out;
}

std::vector<std::pair<std::size_t, ActKind>> Battle::all_options(std::size_t actor) const {
    std::vector<std::pair<std::size_t, ActKind>> out;
    if (!valid(actor)) return out;
    const Fighter& a = fighters[actor];
    for (std::size_t t = 0; t < fighters.size(); ++t) {
        if (const auto k = option_at(actor, a.row, a.col, t)) out.emplace_back(t, *k);
    }
    return out;
}

std::vector<std::size_t> Battle::targets(std::size_t actor) const {
    std::vector<std::size_t> out;
    for (const auto& [t, k] : all_options(actor)) out.push_back(t);
    return out;
}

// Within the field a fighter moves at most one column, in either row. Between field and reserve
// any free column will do, but only while it is ready; inside the reserve it cannot shift.
std::vector<Cell> Battle::moves(std::size_t i) const {
    std::vector<Cell> out;
    if (!valid(i)) return out;
    const Fighter& f = fighters[i];
    if (!f.able()) return out;
    for (std::uint8_t r = 0; r < 3; ++r) {
        for (std::uint8_t c = 0; c < 6; ++c) {
            if (!cell_exists(f.team, r, c) || (r == f.row && c == f.col)) continue;
            if (at(f.team, r, c)) continue;
            // The enemy is bound by its cells alone, the player's side by the formation too.
            if (f.team == Team::Player && !formation.contains(static_cast<formation::Row>(r), c))
                continue;
            const bool from_reserve = f.row == 2;
            const bool to_reserve = r == 2;
            bool reach;
            if (from_reserve && to_reserve) {
                reach = false;
            } else if (from_reserve || to_reserve) {
                reach = f.ready;
            } else {
                reach = std::abs(int{c} - int{f.col}) <= 1;
            }
            if (reach) out.push_back({r, c});
        }
    }
    return out;
}

// --- One action ---

base::Result<ActReport, ActError> Battle::act(std::size_t target) {
    const rec::Scope scope = rec::battle_scope(rec::Act{static_cast<std::uint32_t>(target)});
    // Finds the kind itself, then hands over to do_act_with rather than act_with, so that one
    // command does not open a second scope.
    const auto [may, a] = active_fighter();
    if (!may) return base::err(ActError::NotNow);
    if (!valid(target)) return base::err(ActError::Unavailable);
    const Fighter& actor = fighters[*a];
    const auto k = option_at(*a, actor.row, actor.col, target);
    if (!k) return base::err(ActError::Unavailable);
    return do_act_with(target, *k);
}

base::Result<ActReport, ActError> Battle::act_with(std::size_t target, ActKind kind) {
    const rec::Scope scope = rec::battle_scope(
        rec::ActWith{static_cast<std::uint32_t>(target), static_cast<std::uint8_t>(kind)});
    return do_act_with(target, kind);
}

// The shared body of act and act_with. Refusals return before an action is spent; after that,
// every path ends in finish_action, which moves the turn on.
base::Result<ActReport, ActError> Battle::do_act_with(std::size_t target, ActKind kind) {
    const auto [may, a_index] = active_fighter();
    if (!may) return base::err(ActError::NotNow);
    if (!valid(target)) return base::err(ActError::Unavailable);
    const std::size_t a = *a_index;
    // An empty option differs from every kind, so this also refuses a target with no option at
    // all.
    if (option_at(a, fighters[a].row, fighters[a].col, target) != kind) {
        return base::err(ActError::Unavailable);
    }
    ActReport report;
    report.target = target;
    report.primary.kind = kind;
    // The actor bled to death before acting. Its action is spent and the turn still has to pass
    // on.
    if (!start_action(a)) {
        report.actor_fell = true;
        finish_action(a);
        return report;
    }
    // Counts real actions only. Passing leaves it alone, which lowers the fighter's share in
    // xp_awards.
    fighters[a].acts = add(fighters[a].acts, 1);
    report.primary = run_case(a, target, kind, report.hit_back);

    // Extends the action to the target's neighbours, one fighter per pass. It stops when the actor
    // no longer stands, since a reply may have felled it.
    while (splash.kind != 0 && splash.team != 2 && fighters[a].standing()) {
        const Team team = static_cast<Team>(splash.team);
        const int tc = splash.target_col;
        std::optional<std::size_t> next;
        bool left = false;
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            const Fighter& n = fighters[i];
            if (n.team != team || !n.able() || n.row != splash.row) continue;
            // This kind of splash also needs the neighbour within one column of the actor.
            if (splash.kind == 1 && std::abs(int{n.col} - int{fighters[a].col}) > 1) continue;
            if (!splash.left_done && int{n.col} == tc - 1) {
                next = i;
                left = true;
                break;
            }
            if (!splash.right_done && int{n.col} == tc + 1) {
                next = i;
                break;
            }
        }
        // Marking the side as done before the next case runs keeps the same neighbour from being
        // picked twice.
        if (!next) break;
        (left ? splash.left_done : splash.right_done) = true;
        const ActKind k = splash.kind == 2   ? ActKind::Shoot
                          : splash.kind == 3 ? ActKind::Curse
                          : splash.kind == 4 ? ActKind::Heal
                                             : kind;
        const CaseReport r = run_case(a, *next, k, report.hit_back);
        report.splash.emplace_back(*next, r.amount);
    }
    // Cleared so that nothing is carried over into the next action.
    splash = Splash{};
    // Read before finish_action, where a surrender also sets hp to 0.
    report.actor_fell = fighters[a].hp < 1;
    finish_action(a);
    return report;
}

// Pays for the action and applies bleeding; false means the actor fell. With bleed 20, a blow of
// 30, no shot and power 15, the loss is 20 * 45 / 100 = 9, limited to the hp left.
bool Battle::start_action(std::size_t actor) {
    Fighter& a = fighter(actor);
    a.actions_left = sub(a.actions_left, 1);
    a.actions_used = add(a.actions_used, 1);
    if (a.bleed <= 0) return true;
    const std::int64_t product = std::int64_t{a.bleed} * (std::int64_t{a.base[Stat::AttackBlow]} +
                                                          a.base[Stat::AttackShot] + a.power);
    if (product < -99) return true;
    const std::int64_t loss = std::min<std::int64_t>(product / 100, std::max(a.hp, 0));
    if ((god && a.team == Team::Player) || loss <= 0) return true;
    a.hp = i32(a.hp - loss);
    if (log_on) say(line(i18n::tr("{name} bleeds for {loss}"), {{"name", a.name}, {"loss", loss}}));
    if (a.hp < 1) {
        a.bleed = 0;
        fall(actor);
        return false;
    }
    return true;
}

void Battle::pass() {
    const rec::Scope scope = rec::battle_scope(rec::Pass{});
    do_pass();
}

void Battle::do_pass() {
    const auto [may, a] = active_fighter();
    if (!may) return;
    // The result is not needed: whether or not the fighter survives its bleeding, finish_action
    // must follow.
    start_action(*a);
    finish_action(*a);
}

// Uses up the remaining actions through separate passes, so each one costs bleeding and is
// recorded as a Pass.
void Battle::skip() {
    const auto [may, a] = active_fighter();
    if (!may) return;
    if (log_on) say(line(i18n::tr("{name} waits"), {{"name", fighters[*a].name}}));
    // Read in advance, because pass lowers actions_left. The check inside the loop stops when the
    // turn has gone to someone else or the battle is over.
    const std::int32_t times = fighters[*a].actions_left;
    for (std::int32_t k = 0; k < times; ++k) {
        const auto [still, now] = active_fighter();
        if (!still || now != a) break;
        pass();
    }
}

// Closes an action in a fixed order: rows, surrender, round limit, side counts, next fighter.
void Battle::finish_action(std::size_t actor) {
    const Fighter& a = fighter(actor);
    if (a.hp >= 1 && a.actions_left <= 0) collapse(a.team);

    bool surrendered = false;
    if (side_standing(Team::Player) && side_standing(Team::Enemy)) {
        // Both answers are taken before anyone leaves. A side without standing fighters would pass
        // this test trivially, hence the outer check that both still stand.
        std::array<bool, 2> gives_up{};
        for (const Team t : {Team::Player, Team::Enemy}) {
            gives_up[side_of(t)] = std::all_of(
                fighters.begin(), fighters.end(),
                [&](const Fighter& f) { return f.team != t || !f.standing() || f.surrender > 0; });
        }
        for (const Team t : {Team::Player, Team::Enemy}) {
            if (!gives_up[side_of(t)]) continue;
            std::int64_t total = 0;
            for (Fighter& f : fighters) {
                if (f.team != t || !f.standing()) continue;
                total += f.surrender;
                f.fled = true;
                f.hp = 0;
                // A fighter kept up by Suicide leaves too.
                f.dying = false;
            }
            surrender_value[side_of(t)] = i32(surrender_value[side_of(t)] + total);
            if (log_on) {
                say(std::string(t == Team::Player ? i18n::tr("Your army surrenders")
                                                  : i18n::tr("The enemy surrenders")));
            }
            // Holds the index of the side that gave up. If both do so at once, the player's side
            // stays recorded.
            if (!surrendered) end = static_cast<std::uint8_t>(side_of(t));
            surrendered = true;
        }
    }
    // Tested after each action, so with a limit of 10 the battle ends with the first action
    // finished in round ten, not with the end of that round.
    if (!surrendered && side_standing(Team::Player) && side_standing(Team::Enemy) &&
        round_limit_reached()) {
        end = 3;
        if (log_on) say(line(i18n::tr("Turn {round} ends the battle"), {{"round", round}}));
    }
    // Must precede advance, which may open a new round where Flock reads these counts.
    if (side_blocks_on) count_sides();
    advance();
}

// Moves the nearest occupied row into an empty front. It does nothing while someone stands in
// front, so it can be called after any change.
void Battle::collapse(Team t) {
    const std::size_t s = side_of(t);
    bool front = false;
    bool back = false;
    bool reserve = false;
    for (const Fighter& f : fighters) {
        if (f.team != t || !f.standing()) continue;
        front = front || f.row == 0;
        back = back || f.row == 1;
        reserve = reserve || f.row == 2;
    }
    if (front) return;
    // 0 stands for a side with nobody left to step up.
    const std::uint8_t from = back ? 1 : reserve ? 2 : 0;
    if (from == 0) return;
    // The cells move with the row, and the row left behind becomes fully available.
    cells[s][0] = cells[s][from];
    cells[s][from].fill(true);
    for (Fighter& f : fighters) {
        if (f.team != t || !f.standing() || f.row != from) continue;
        f.row = 0;
        // Fighters from the reserve lose the rest of this round's actions; those from the back row
        // keep theirs.
        if (from == 2) f.actions_left = 0;
    }
    if (!log_on) return;
    if (from == 1) {
        say(std::string(t == Team::Player ? i18n::tr("Your rear steps forward")
                                          : i18n::tr("The enemy rear steps forward")));
    } else {
        say(std::string(t == Team::Player ? i18n::tr("Your reserve steps forward")
                                          : i18n::tr("The enemy reserve steps forward")));
    }
}

}  // namespace rules::battle
