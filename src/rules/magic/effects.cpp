/*
 * Applies a world-map spell to units in two stages: first slots, hit points and drain, then, once
 * the slots are settled, an adjustment of hit points to the new maxima. The maxima taken before
 * the first stage are handed to the second, so the calls must run in that order. For the hero's
 * army, rescues from death happen between the stages, and the outcome is counted from snapshots
 * taken before the cast.
 */
#include "rules/magic/effects.h"

#include "base/num.h"
#include "rules/game/game.h"
#include "rules/game/hero.h"

#include <algorithm>

namespace rules::magic {
namespace {

using ka::data::SpellTarget;

// Stops at both ends instead of wrapping: 180 minutes back from minute 100 gives 0.
std::uint64_t add_minutes(std::uint64_t now, std::int64_t minutes) {
    if (minutes >= 0) return base::saturating_add(now, static_cast<std::uint64_t>(minutes));
    const auto back = static_cast<std::uint64_t>(-minutes);
    return now > back ? now - back : 0;
}

// Losses round toward zero too: -15 percent of 50 is -7, not -8.
std::int64_t trunc_percent(std::int64_t p, std::int64_t v) {
    return p * v / 100;  // C++ division truncates toward zero
}

}  // namespace

void clear_expired(units::Unit& unit, std::uint64_t now) {
    for (auto& s : unit.spells) {
        // A spell whose end equals the current minute is already over.
        if (s && s->until <= now) s.reset();
    }
}

std::pair<bool, std::vector<std::int32_t>> spell_on_units(const content::Content& content,
                                                          const ka::data::SpellDef& spell,
                                                          std::span<units::Unit> units,
                                                          std::uint64_t now, bool long_duration) {
    std::vector<std::int32_t> old_max;
    old_max.reserve(units.size());
    // Taken before any slot changes; these old maxima cap the hit points below and are returned
    // for follow_max.
    for (const auto& u : units) old_max.push_back(u.max_hp(content));

    const std::int32_t life = spell.p_life_lose.value_or(0);
    const bool first_only = spell.target == SpellTarget::OneEnemy || life != 0;
    // The minimum covers an empty group, where there is no first unit to affect.
    const std::size_t affected = first_only ? std::min<std::size_t>(1, units.size()) : units.size();
    const std::int64_t w = spell.time_work.value_or(0);
    const std::int64_t span_minutes = 60 * w;
    const std::uint64_t end = add_minutes(now, span_minutes);
    // Spells under 8 hours are stretched tenfold, others fivefold: 7 hours become 4200 minutes, 8
    // hours only 2400.
    const std::uint64_t long_end = add_minutes(now, span_minutes * (w < 8 ? 10 : 5));
    const std::int64_t fixed = spell.delta_fixed_hits.value_or(0);
    const std::int64_t percent = spell.delta_percent_hits.value_or(0);

    for (std::size_t i = 0; i < affected; ++i) {
        units::Unit& u = units[i];
        // Done before the search, so that an expired copy of the spell is not extended from its
        // old end and its slot is free for use.
        clear_expired(u, now);
        std::optional<units::SpellSlot>* slot = nullptr;
        for (auto& s : u.spells) {
            if (s && s->spell == spell.id) {
                slot = &s;
                break;
            }
        }
        // Casting the same spell again adds time to its present end: until 500 with a 2 hour spell
        // becomes 620. A negative duration adds nothing.
        if (slot) {
            (*slot)->until = add_minutes((*slot)->until, std::max<std::int64_t>(0, span_minutes));
        } else {
            for (auto& s : u.spells) {
                if (!s) {
                    slot = &s;
                    break;
                }
            }
            if (!slot) continue;  // four other spells: not affected at all
            *slot = units::SpellSlot{spell.id, end};
        }
        // Exactly zero hit points are left alone, but a negative count is still processed and
        // healing may bring it above zero, which clears the death stamp.
        if (u.hp != 0) {
            const std::int64_t m = old_max[i];
            const std::int64_t h = u.hp;
            const std::int64_t b = std::min(m, h);
            std::int64_t r = b + fixed;
            // Drain compounds on the share not yet drained: drain 20 with life -50 gives 100 - 80
            // * 50 / 100 = 60. The hit points lose the same percentage of their capped value. A
            // positive life value takes plain points off the drain, down to 0, and heals nothing
            // by itself.
            if (life < 0) {
                u.drain = base::sat_narrow<std::int32_t>(
                    100 - (std::int64_t{100} - u.drain) * (100 + std::int64_t{life}) / 100);
                r += trunc_percent(life, b);
            } else if (life > 0) {
                u.drain = std::max(0, u.drain - life);
            }
            // A gain is a share of the old maximum, a loss a share of the result so far. With
            // maximum 80, hits 40 and fixed +10, +25 percent gives 50 + 20 = 70, while -25 percent
            // gives 50 - 12 = 38.
            if (percent > 0) {
                r += trunc_percent(percent, m);
            } else if (percent < 0) {
                r += trunc_percent(percent, r);
            }
            if (r < 0) {
                u.hp = 0;
                // Only a unit that was alive gets a new stamp; one already down keeps its earlier
                // time.
                if (h > 0) u.died_at = now;
            } else {
                u.hp = base::sat_narrow<std::int32_t>(std::min(m, r));
                if (h < 0 && u.hp > 0) u.died_at.reset();
                if (h > 0 && u.hp == 0) u.died_at = now;
            }
        }
        // Replaces the end set above, even for a spell that was just extended.
        if (long_duration) (*slot)->until = long_end;
    }
    bool any_alive = false;
    for (auto& u : units) {
        // The fallen lose all their spells, not only this one.
        if (u.hp <= 0) u.spells = {};
        any_alive = any_alive || u.hp > 0;
    }
    return {any_alive, std::move(old_max)};
}

void rebuild_after_spell(const content::Content& content, std::span<units::Unit> units,
                         std::span<const std::int32_t> old_max, std::uint64_t now) {
    for (std::size_t i = 0; i < units.size() && i < old_max.size(); ++i) {
        clear_expired(units[i], now);
        units[i].follow_max(content, old_max[i]);
    }
}

CastOutcome spell_on_player(game::Game& game, const ka::data::SpellDef& spell, bool from_event) {
    const content::Content& content = *game.content;
    std::vector<std::int32_t> before;
    std::vector<bool> alive;
    before.reserve(game.squad.size());
    alive.reserve(game.squad.size());
    // Both snapshots must precede the cast, which changes hit points in place.
    for (const auto& u : game.squad) {
        before.push_back(u.hp);
        alive.push_back(u.hp > 0);
    }
    const std::uint64_t now = game.clock.whole();
    const bool stretch = from_event && spell.target == SpellTarget::Hero;
    const auto [any_alive, old_max] = spell_on_units(content, spell, game.squad, now, stretch);
    // Rescues need at least one survivor. If the whole army falls, neither the undying rule nor
    // the hero's single hit point applies.
    if (any_alive) {
        if (content.rules().undying_units) {
            for (std::size_t i = 0; i < game.squad.size(); ++i) {
                units::Unit& u = game.squad[i];
                if (alive[i] && u.hp <= 0) {
                    u.hp = 1;
                    u.died_at.reset();
                }
            }
        }
        if (!game.squad.empty() && game.squad.front().hp == 0) {
            game.squad.front().hp = 1;
            game.squad.front().died_at.reset();
        }
        // Follows the rescues, so that rescued units are adjusted as living ones.
        rebuild_after_spell(content, game.squad, old_max, now);
        game.hero_strength_bd = game::hero_building_defence(game);
    }
    Done done;
    std::int64_t hits = 0;
    // Starts true and is cleared by the first living unit, so an empty squad also counts as
    // destroyed.
    bool destroyed = true;
    for (std::size_t i = 0; i < game.squad.size(); ++i) {
        const units::Unit& u = game.squad[i];
        // Counted after rescues and the new maxima, so this is the net change: a unit brought back
        // to 1 from 30 adds -29 and is not among the killed.
        hits += std::int64_t{u.hp} - before[i];
        if (alive[i] && u.hp <= 0) ++done.killed;
        destroyed = destroyed && u.hp <= 0;
    }
    done.hits = base::sat_narrow<std::int32_t>(hits);
    done.destroyed = destroyed;
    game::chronicle_fallen(game, alive);
    return done;
}

}  // namespace rules::magic
