/*
 * Checks, times and applies the hero's spells, and answers what can be targeted and what a cast
 * costs. Both begin_cast and cast go through check_cast and start_reading and finish in
 * end_reading, which applies the read spell and takes its mana. They differ in who passes the
 * time: cast runs the clock itself in half-hour pieces, while begin_cast sets game.wait_ticks and
 * returns, with game.reading carrying the spell until end_reading takes it. Spells queued by map
 * events are applied there too.
 */
#include "rules/day/casting.h"

#include "base/num.h"
#include "rules/ai/beaten.h"
#include "rules/ai/sim.h"
#include "rules/day/wait.h"
#include "rules/events/engine.h"
#include "rules/game/action.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/start.h"
#include "rules/magic/effects.h"
#include "rules/magic/reading.h"
#include "rules/world/grid_placement.h"
#include "runtime/i18n.h"

#include <algorithm>

namespace rules::magic {
namespace {

namespace act = recording::actions;
using ka::data::SpellTarget;

constexpr std::size_t BOOK_REACH = 15;
constexpr std::uint8_t ARCHMAGE = 2;
constexpr std::int64_t HALF_HOUR = 30;

// Gives the army's uid for the recorded action; a cast on the hero's own side has none.
std::optional<std::uint32_t> target_arg(const CastTarget& t) {
    if (const auto* a = std::get_if<ArmyTarget>(&t)) return a->uid;
    return std::nullopt;
}

// The reading's length in half-hours.
std::int64_t half_hours(const game::Game& game, const ka::data::SpellDef& spell) {
    // The definition counts hours, so a time of 3 gives 6 half-hours: 3 for the ARCHMAGE
    // archetype, 4 with a caster in the squad (24 / 5, cut down). The two reductions never add up;
    // the archetype is looked at first.
    std::int64_t n = 2 * std::int64_t{spell.time_cast.value_or(0)};
    if (game.archetype == ARCHMAGE) {
        n = n >= 0 ? n / 2 : -((-n + 1) / 2);  // rounding down
    } else if (caster_in_army(game)) {
        n = n * 4 / 5;
    }
    // A missing time gives 0 and a negative one is raised to 0, which begin_cast treats as a spell
    // that acts at once.
    return std::max<std::int64_t>(n, 0);
}

// A map event fired with a message shown, or asked a question.
bool ends_reading(const game::Event& e) {
    const auto* o = std::get_if<events::EventOutcome>(&e);
    if (!o) return false;
    if (std::holds_alternative<events::Question>(*o)) return true;
    const auto* f = std::get_if<events::Fired>(o);
    return f && f->message;
}

// The outcome of the last SpellCast among the events from `from` on.
std::optional<CastOutcome> reading_outcome(const std::vector<game::Event>& events,
                                           std::size_t from) {
    std::optional<CastOutcome> out;
    for (std::size_t i = from; i < events.size(); ++i) {
        if (const auto* c = std::get_if<game::SpellCast>(&events[i])) out = c->outcome;
    }
    return out;
}

bool visible(const game::Game& game, map::Tile cell) {
    return game::spell_can_reach(game, cell);
}

// Sets up the reading: the hero stops and reads; its half-hours.
std::int64_t start_reading(game::Game& game, std::uint32_t id, const CastTarget& target,
                           const ka::data::SpellDef& def) {
    // Whatever would move the hero on or keep him in an open-ended wait is dropped, as the reading
    // now takes his time. game.wait_ticks is left alone: begin_cast sets it afterwards, and cast
    // counts the time itself.
    game.path.clear();
    game.goal.reset();
    game.talk_to.reset();
    game.endless_wait.reset();
    game.step_elapsed = 0;
    game.reading = Reading{id, target};
    return half_hours(game, def);
}

}  // namespace

std::string_view message(CastError e) {
    switch (e) {
        case CastError::NotInBook:
        case CastError::NoSuchSpell:
            return i18n::tr("That spell is not in your book.");
        case CastError::NotEnoughMana:
            return i18n::tr("Not enough mana.");
        case CastError::WrongTarget:
            return i18n::tr("That spell does not work on that target.");
        case CastError::NotATarget:
            return i18n::tr("That army cannot be targeted.");
        case CastError::Busy:
            return i18n::tr("Not now: a battle is coming.");
    }
    // A value outside the listed errors gives an empty text.
    return {};
}

std::string outcome_text(const CastOutcome& outcome) {
    if (std::holds_alternative<Interrupted>(outcome)) {
        return std::string(
            i18n::tr("An enemy fell on you while you were casting: the spell is lost."));
    }
    if (std::holds_alternative<TargetLost>(outcome)) {
        return std::string(i18n::tr("The target left the map before the spell was ready."));
    }
    // This text continues a headline, hence the leading punctuation. The hits are signed, so 14
    // points of damage and one death read ": -14 hits, 1 fell" in English. Without hits, deaths or
    // destruction the string is empty.
    const Done& d = std::get<Done>(outcome);
    std::string out;
    if (d.hits != 0) out += i18n::fill(i18n::tr(": {hits} hits"), {{"hits", d.hits}});
    if (d.killed != 0) out += i18n::fill(i18n::tr(", {killed} fell"), {{"killed", d.killed}});
    if (d.destroyed) out += i18n::tr(". The army is no more.");
    return out;
}

// --- Costs and the book ---

bool caster_in_army(const game::Game& game) {
    const content::Content& c = *game.content;
    const ka::data::Bonus caster(ka::data::Bonus::Caster);
    for (const units::Unit& u : game.squad) {
        // The bonus counts whether it stands in the unit's definition or in its worked-out stats.
        // Hit points are not looked at, so a fallen caster with the bonus in its definition still
        // brings the reduction.
        const ka::data::UnitDef* def = c.try_unit(u.def);
        if (def && def->bonus == caster) return true;
        if (def && u.stats(c).has(caster)) return true;
    }
    return false;
}

std::pair<std::int64_t, std::int32_t> cast_cost(const game::Game& game,
                                                const ka::data::SpellDef& spell) {
    std::int32_t m = spell.cost_mana;
    // The same precedence as in half_hours, again rounding down: 7 mana becomes 3 for the
    // archetype and 5 with a caster. The product by 4 is taken in 64 bits so that a large cost
    // cannot overflow.
    if (game.archetype == ARCHMAGE) {
        m = m / 2;
    } else if (caster_in_army(game)) {
        m = base::sat_narrow<std::int32_t>(std::int64_t{m} * 4 / 5);
    }
    // The time comes in the unit that pass_time is given, 30 to the half-hour.
    return {half_hours(game, spell) * HALF_HOUR, m};
}

// Works on whole hours and not through half_hours, so a time of 3 gives 1 for the archetype
// although its reading takes three half-hours.
std::int32_t card_cast_hours(const game::Game& game, const ka::data::SpellDef& spell) {
    const std::int64_t h = spell.time_cast.value_or(0);
    if (game.archetype == ARCHMAGE) return base::sat_narrow<std::int32_t>(h / 2);
    if (caster_in_army(game)) return base::sat_narrow<std::int32_t>(h * 4 / 5);
    return base::sat_narrow<std::int32_t>(h);
}

bool in_cast_reach(const game::Game& game, std::uint32_t spell) {
    const auto at = std::find(game.spells.begin(), game.spells.end(), spell);
    if (at == game.spells.end()) return false;
    if (game.content->rules().unlimited_spells) return true;
    // Reach goes by the place in game.spells: indexes 0 to 14 can be cast, the sixteenth spell
    // cannot.
    return static_cast<std::size_t>(at - game.spells.begin()) < BOOK_REACH;
}

// Ids the content does not know are left out, so an index into this list can differ from the place
// in game.spells that in_cast_reach counts.
std::vector<const ka::data::SpellDef*> book(const game::Game& game) {
    std::vector<const ka::data::SpellDef*> out;
    for (std::uint8_t id : game.spells) {
        if (const auto* s = game.content->spell(id)) out.push_back(s);
    }
    return out;
}

const ka::data::SpellDef* spell(const game::Game& game, std::uint32_t id) {
    return game.content->spell(id);
}

bool army_fallen(const game::Game& game) {
    // An empty squad counts as fallen too.
    return std::none_of(game.squad.begin(), game.squad.end(),
                        [](const units::Unit& u) { return u.hp > 0; });
}

// --- Targets ---

bool can_curse(const game::Game& game, std::size_t index) {
    if (index >= game.world.armies.size()) return false;
    const world::Army& a = game.world.armies[index];
    const map::Tile at = a.tile(game.world.map);
    if (at == game::tile(game)) return false;
    if (!visible(game, at)) return false;
    if (game.world.location_at(at)) return false;
    const auto first = static_cast<std::int8_t>(a.ai.relations[0]);
    // Such an army is refused only while the script still has a meeting waiting with it; with a
    // relation of zero or below, or without a script, this test does not apply.
    if (first > 0 && game.script && events::meeting_waiting(**game.script, game, a.id)) {
        return false;
    }
    return true;
}

// The result holds indexes into game.world.armies, so it is good only until that list changes. A
// cast that lasts keeps the army's uid instead.
std::vector<std::size_t> spell_targets(const game::Game& game) {
    const map::Tile hero = game::tile(game);
    std::vector<std::pair<std::int64_t, std::size_t>> found;
    for (std::size_t i = 0; i < game.world.armies.size(); ++i) {
        if (!can_curse(game, i)) continue;
        const map::Tile at = game.world.armies[i].tile(game.world.map);
        found.emplace_back(world::tile_distance(game.world.map.grid, hero, at), i);
    }
    // The stable sort leaves armies at the same distance in their world order, so the list comes
    // out the same each time.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::size_t> out;
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

CurseAim curse_aim(const game::Game& game, map::Tile cell) {
    if (cell == game::tile(game) || !visible(game, cell) || game.world.location_at(cell)) {
        return std::monostate{};
    }
    for (std::size_t i = 0; i < game.world.armies.size(); ++i) {
        const world::Army& a = game.world.armies[i];
        if (a.tile(game.world.map) != cell) continue;
        if (can_curse(game, i)) return a.uid;
        // The hero's tile, sight and location were already ruled out above, so can_curse fails
        // here only over a waiting meeting. The first army found on the tile decides the answer.
        return CurseRefused{};
    }
    return std::monostate{};
}

// --- Casting ---

std::optional<CastError> check_cast(const game::Game& game, std::uint32_t id,
                                    const CastTarget& target) {
    // The order of the checks decides which error the player sees: mana comes last, so a wrong
    // target is reported even when mana is short as well. Nothing is paid here, since end_reading
    // takes the mana.
    if (game.foe) return CastError::Busy;
    if (!in_cast_reach(game, id)) return CastError::NotInBook;
    const ka::data::SpellDef* def = game.content->spell(id);
    if (!def) return CastError::NoSuchSpell;
    if (const auto* a = std::get_if<ArmyTarget>(&target)) {
        if (def->target == SpellTarget::Hero) return CastError::WrongTarget;
        const auto targets = spell_targets(game);
        const bool listed = std::any_of(targets.begin(), targets.end(), [&](std::size_t i) {
            return game.world.armies[i].uid == a->uid;
        });
        if (!listed) return CastError::NotATarget;
    } else if (def->target != SpellTarget::Hero) {
        return CastError::WrongTarget;
    }
    if (game.mana < cast_cost(game, *def).second) return CastError::NotEnoughMana;
    return std::nullopt;
}

base::Result<std::optional<CastOutcome>, CastError> begin_cast(game::Game& game, std::uint32_t id,
                                                               const CastTarget& target) {
    game::ActionScope scope(game, act::BeginCast{id, target_arg(target)});
    if (const auto e = check_cast(game, id, target)) return base::err(*e);
    const ka::data::SpellDef* def = game.content->spell(id);
    if (!def) return base::err(CastError::NoSuchSpell);
    const std::int64_t n = start_reading(game, id, target, *def);
    // An empty optional tells the caller that the reading is under way; a filled one means that
    // the spell needed no time and is already settled.
    if (n > 0) {
        game.wait_ticks = base::sat_narrow<std::uint32_t>(n);
        return std::optional<CastOutcome>{};
    }
    std::vector<game::Event> events;
    end_reading(game, events);
    return std::optional<CastOutcome>{reading_outcome(events, 0).value_or(TargetLost{})};
}

base::Result<Cast, CastError> cast(game::Game& game, std::uint32_t id, const CastTarget& target) {
    game::ActionScope scope(game, act::Cast{id, target_arg(target)});
    if (const auto e = check_cast(game, id, target)) return base::err(*e);
    const ka::data::SpellDef* def = game.content->spell(id);
    if (!def) return base::err(CastError::NoSuchSpell);
    std::int64_t left = start_reading(game, id, target, *def) * HALF_HOUR;
    Cast out;
    while (left > 0) {
        // Passing the time in half-hours gives a foe or a shown message the chance to break off
        // between pieces. `from` limits the test to the events of the latest piece.
        const std::int64_t piece = std::min(left, HALF_HOUR);
        const std::size_t from = out.events.size();
        game::pass_time(game, static_cast<float>(piece), out.events);
        left -= piece;
        // A foe makes end_reading report Interrupted and take no mana. A message or question only
        // cuts the wait short: the spell is then still applied and paid for in full.
        if (game.foe) break;
        if (std::any_of(out.events.begin() + static_cast<std::ptrdiff_t>(from), out.events.end(),
                        ends_reading)) {
            break;
        }
    }
    // Marks where the events of passing time end, so that the outcome is looked up only among
    // those end_reading adds.
    const std::size_t mark = out.events.size();
    end_reading(game, out.events);
    out.outcome = reading_outcome(out.events, mark).value_or(TargetLost{});
    return out;
}

// Ends the reading under way, if any, and applies the spells map events
// queued meanwhile.
void end_reading(game::Game& game, std::vector<game::Event>& out) {
    // Both are taken out of the game before anything is applied. A spell queued by the script run
    // further down therefore stays in queued_casts for the next call, and the loop at the end
    // walks a list that cannot change under it.
    const std::vector<std::uint32_t> queued = std::exchange(game.queued_casts, {});
    const std::optional<Reading> r = std::exchange(game.reading, std::nullopt);
    if (r) {
        // The reading may end before its time is up, so the rest of the wait is cancelled.
        game.wait_ticks = 0;
        const content::Content& content = *game.content;
        const ka::data::SpellDef* def = content.spell(r->spell);
        // Stands when the content lacks the spell or the targeted army is gone. As with an
        // interruption, no mana is taken then.
        CastOutcome outcome = TargetLost{};
        bool took_effect = false;
        if (game.foe) {
            outcome = Interrupted{};
        } else if (def && std::holds_alternative<Own>(r->target)) {
            outcome = spell_on_player(game, *def, false);
            took_effect = true;
        } else if (def) {
            const std::uint32_t uid = std::get<ArmyTarget>(r->target).uid;
            auto& armies = game.world.armies;
            // Searched by uid because the army's place in the list may have changed during the
            // reading.
            const auto it = std::find_if(armies.begin(), armies.end(),
                                         [uid](const world::Army& a) { return a.uid == uid; });
            if (it != armies.end()) {
                took_effect = true;
                const std::uint64_t now = game.clock.whole();
                world::Army& army = *it;
                // The spell works on units built from the troops, and the results are written back
                // below. units[i] must stay the counterpart of army.troops[i], before[i] and
                // alive[i] throughout, so nothing in between may reorder or drop units.
                std::vector<units::Unit> units;
                units.reserve(army.troops.size());
                for (const world::Troop& t : army.troops) {
                    units.push_back(game::troop_unit_stats(content, t).first);
                }
                std::vector<std::int32_t> before;
                std::vector<bool> alive;
                for (const auto& u : units) {
                    before.push_back(u.hp);
                    alive.push_back(u.hp > 0);
                }
                auto [lives, old_max] = spell_on_units(content, *def, units, now, false);
                if (lives) {
                    // When spell_on_units reports `lives`, a first unit without hit points is set
                    // to 1 and loses its time of death before the rebuild, so that the rebuild
                    // starts from a living first unit.
                    if (!units.empty() && units.front().hp <= 0) {
                        units.front().hp = 1;
                        units.front().died_at.reset();
                    }
                    rebuild_after_spell(content, units, old_max, now);
                }
                Done done;
                std::int64_t hits = 0;
                for (std::size_t i = 0; i < units.size(); ++i) {
                    const units::Unit& u = units[i];
                    world::Troop& t = army.troops[i];
                    t.spells = u.spells;
                    t.drain = u.drain;
                    t.carry = u.carry;
                    // Troops store damage, not hit points: 15 of 20 gives a hurt of 5, and points
                    // above the maximum give 0. Clearing the death marks also covers a unit that
                    // the spell brought back.
                    if (u.hp > 0) {
                        t.died_at.reset();
                        t.kept_death.reset();
                        t.hurt = std::max(0, u.max_hp(content) - u.hp);
                    } else if (!t.died_at) {
                        // Only a fresh death gets the current time; a troop that was dead before
                        // keeps its earlier one.
                        t.died_at = now;
                        t.kept_death.reset();
                    }
                    // The sum is signed: units going from 10 to 4 and from 8 to 0 give -14 with
                    // one killed, while healing adds. A unit that was already dead is not counted
                    // as killed.
                    hits += std::int64_t{u.hp} - before[i];
                    if (alive[i] && u.hp <= 0) ++done.killed;
                }
                done.hits = base::sat_narrow<std::int32_t>(hits);
                // An army without any troops comes out as destroyed as well.
                done.destroyed = !std::any_of(units.begin(), units.end(),
                                              [](const units::Unit& u) { return u.hp > 0; });
                if (!done.destroyed) {
                    // The stored wage bill has to follow the troops just written back, and
                    // strength_bd is set to the army's defence again.
                    army.mind.wage_bill = ai::totals(content, army.troops, army.mind.defence).wages;
                    army.mind.strength_bd = army.mind.defence;
                } else {
                    // `army` and `it` must not be used after this call, as the list of armies may
                    // have changed. The script runs straight away so that it can respond to the
                    // defeat, and its events go to game.pending, not to `out`.
                    ai::army_beaten(game, static_cast<std::uint64_t>(it - armies.begin()), false);
                    for (auto& e : game::scripts().run_script(game))
                        game.pending.push_back(std::move(e));
                }
                outcome = done;
            }
        }
        if (took_effect) {
            // The cost is worked out anew after the effect, so a caster's reduction depends on the
            // squad as it stands now and not as it was when check_cast passed.
            game.mana = base::sat_narrow<std::int32_t>(std::int64_t{game.mana} -
                                                       cast_cost(game, *def).second);
        }
        out.push_back(game::SpellCast{r->spell, r->target, outcome});
    }
    // These spells follow the one that was read and cost no mana. They are applied even when a foe
    // interrupted the reading or when none was under way.
    for (std::uint32_t id : queued) {
        const ka::data::SpellDef* def = game.content->spell(id);
        if (!def) continue;
        (void)spell_on_player(game, *def, true);
        out.push_back(game::EventSpell{id});
    }
}

// --- The army tooltip ---

std::vector<SpellLine> spell_lines(
    std::span<const std::array<std::optional<units::SpellSlot>, 4>> slots, std::uint64_t now) {
    // Merging takes two steps so that a unit with the same spell in two slots counts once. With
    // three units at time 90, one holding a spell until 100 and 130 and another until 120, the
    // result is one line: until 130, on 2 units of 3.
    std::vector<SpellLine> lines;
    const auto of = base::sat_narrow<std::uint32_t>(slots.size());
    for (const auto& unit : slots) {
        // This unit's running spells, the latest end of each.
        std::vector<SpellLine> mine;
        for (const auto& s : unit) {
            if (!s || s->until <= now) continue;
            const bool permanent = s->until >= PERMANENT_FROM;
            auto it = std::find_if(mine.begin(), mine.end(), [&](const SpellLine& l) {
                // Permanent and timed runs of the same spell stay apart, here and in the merge
                // across units, so one spell can give two lines.
                return l.spell == s->spell && l.permanent == permanent;
            });
            if (it == mine.end()) {
                mine.push_back(SpellLine{s->spell, permanent, s->until, 1, of});
            } else {
                it->until = std::max(it->until, s->until);
            }
        }
        for (const SpellLine& m : mine) {
            auto it = std::find_if(lines.begin(), lines.end(), [&](const SpellLine& l) {
                return l.spell == m.spell && l.permanent == m.permanent;
            });
            if (it == lines.end()) {
                lines.push_back(m);
            } else {
                // Each entry of `mine` stands for one unit, so adding 1 counts units and not
                // slots.
                it->until = std::max(it->until, m.until);
                ++it->units;
            }
        }
    }
    return lines;
}

}  // namespace rules::magic
