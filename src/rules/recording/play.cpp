/*
 * Plays recorded entries back on a `Player`'s own game and reports where the two part.
 * `apply_budget` takes one entry, ticks the game to the entry's moment through `wait` or
 * `reach_exact`, then applies or compares it. When the time budget runs out first it answers
 * NotYet, and the same entry has to be passed again. Battle acts skip the waiting: `battle_act`
 * applies them to the current fight and `run_enemy` plays the enemy turns between them.
 * Alternatively `start_battle_for_view` hands a battle out, and `give_back` takes one in and
 * replays its acts to the end.
 */
#include "rules/recording/play.h"

#include "rules/ai/ai.h"
#include "rules/battle/ai.h"
#include "rules/battle/max_ai/moves.h"
#include "rules/battle/max_ai/ponder.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/hook/hook.h"
#include "rules/recording/apply_events.h"
#include "rules/recording/snapshot.h"
#include "rules/world/music.h"
#include "runtime/i18n.h"

#include <fmt/format.h>

namespace rules::recording::play {

namespace {

using actions::BattleAct;
using battle::max_ai::MaxThinker;

// The acts `battle_act` applies while the battle is still being arranged; any other act ends the
// arranging first.
bool pre_battle_act(const BattleAct& act) {
    return std::holds_alternative<actions::MoveCard>(act) ||
           std::holds_alternative<actions::Begin>(act) ||
           std::holds_alternative<actions::SitOut>(act);
}

// Before one of these acts `run_enemy` normally leaves the enemy's turn alone, since the act plays
// it.
bool auto_act(const BattleAct& act) {
    return std::holds_alternative<actions::HeroAutoStep>(act) ||
           std::holds_alternative<actions::HeroAutoPlayToEnd>(act) ||
           std::holds_alternative<actions::MaxPlayToEnd>(act) ||
           std::holds_alternative<actions::ForceEnd>(act);
}

// The negative count is ruled out before the cast; -1 would otherwise look up 4294967295.
bool has_decision(const battle::Battle& b) {
    const hook::Hook& h = hook::HOOK.slot();
    if (!h.playback || b.max_count < 0) return false;
    return h.playback->decisions.contains({b.ordinal, static_cast<std::uint32_t>(b.max_count)});
}

bool mid_step(const game::Game& g) {
    return g.pause.has_value();
}

}  // namespace

std::string shown(const stream::Stamp& stamp) {
    return fmt::format("Stamp {{ stretch: {}, ask: {} }}", stamp.stretch, stamp.ask);
}

std::string hex16(std::uint64_t value) {
    return fmt::format("{:016x}", value);
}

Fight::Fight(battle::Battle b)
    : battle(std::move(b)), thinker(std::make_unique<MaxThinker>(battle::Team::Enemy)) {}
// Defaulted here, where MaxThinker is a complete type, as unique_ptr needs in order to destroy it.
Fight::Fight(Fight&&) noexcept = default;
Fight& Fight::operator=(Fight&&) noexcept = default;
Fight::~Fight() = default;

Player::Player(game::Game g, std::uint64_t last) : game(std::move(g)), last_track(last) {}

// Runs one tick, bounded so the game does not run past slice `target`. With target 7, a game at 8
// is an error, since play cannot go back, while one at 7 ticks with its stop at 8. `ticks` is not
// reset here, so MAX_TICKS bounds the sum over many calls.
Played<void> Player::tick_toward(std::uint64_t target, std::optional<std::uint32_t> exact) {
    if (target < game.stretches) {
        return base::err(
            i18n::fill(i18n::tr("the game passed the recorded stretch {t} (now {now})"),
                       {{"t", target}, {"now", shown(now())}}));
    }
    ticks += 1;
    if (ticks > MAX_TICKS) {
        return base::err(i18n::fill(i18n::tr("the game never reached stretch {t} (now {now})"),
                                    {{"t", target}, {"now", shown(now())}}));
    }
    game.stop_at_stretch = target + 1;
    game.ask_limit = exact;
    auto got = game::tick_shown_within(game, tick_seconds, [] { return true; });
    events.insert(events.end(), std::make_move_iterator(got.begin()),
                  std::make_move_iterator(got.end()));
    // Both limits hold for this one tick; left set, they would also bind later ticks run for other
    // reasons.
    game.stop_at_stretch.reset();
    game.ask_limit.reset();
    return {};
}

// The moment test comes before the budget test: an entry whose moment has
// come is applied even with a spent budget.
Played<Progress> Player::wait(std::uint64_t target, float& budget, bool zero_time) {
    // The last tick may overdraw the budget: with 0.01 left and ticks of 0.05 it falls to -0.04,
    // and the next round answers NotYet unless the moment has come.
    for (;;) {
        if (game.stretches == target && game.held.empty()) {
            game.stop_at_stretch = target + 1;
            game::finish_pause(game);
            game.stop_at_stretch.reset();
            // Tested again because finishing the pause can itself move the game on or leave
            // something held. If so, the loop goes on ticking.
            if (game.stretches == target && !mid_step(game) && game.held.empty()) {
                // With `zero_time` set, steps that take no game time must also be done before the
                // entry counts as reached.
                if (!zero_time || !game::zero_time_next(game)) return Progress::Applied;
            }
        }
        if (budget <= 0) return Progress::NotYet;
        if (auto t = tick_toward(target, std::nullopt); !t) return base::err(std::move(t.error()));
        budget -= tick_seconds;
    }
}

// Stricter than `wait`: the count of asks must match too. For place (7, 2), a game at (6, 5) ticks
// without an ask limit, one at (7, 0) ticks with limit 2, and one at (7, 3) has passed the place
// and fails.
Played<Progress> Player::reach_exact(std::uint64_t stretch, std::uint32_t ask, float& budget) {
    for (;;) {
        if (game.stretches == stretch && game.asks == ask && game.held.empty()) {
            return Progress::Applied;
        }
        if (game.stretches == stretch && game.asks > ask) {
            return base::err(
                i18n::fill(i18n::tr("the game passed the recorded place {recorded} (now {now})"),
                           {{"recorded", shown({stretch, ask})}, {"now", shown(now())}}));
        }
        if (budget <= 0) return Progress::NotYet;
        const auto exact = game.stretches == stretch && game.asks < ask
                               ? std::optional<std::uint32_t>(ask)
                               : std::nullopt;
        if (auto t = tick_toward(stretch, exact); !t) return base::err(std::move(t.error()));
        budget -= tick_seconds;
    }
}

// Only a recorded `false` for this battle's ordinal skips the arranging; with no record of it the
// battle stays as the game made it.
battle::Battle Player::start_battle() {
    battle::Battle b = game::start_battle(game);
    const hook::Hook& h = hook::HOOK.slot();
    if (h.playback) {
        const auto it = h.playback->pre_battle.find(b.ordinal);
        if (it != h.playback->pre_battle.end() && !it->second) b.begin();
    }
    return b;
}

// An empty optional means the budget ran out, not a failure. The battle goes to the caller and is
// not kept in `battle`, so `battle_act` cannot reach it until `give_back`.
Played<std::optional<battle::Battle>> Player::start_battle_for_view(const stream::Entry& entry,
                                                                    float& budget) {
    auto w = wait(entry.stamp.stretch, budget, true);
    if (!w) return base::err(std::move(w.error()));
    if (*w == Progress::NotYet) return std::optional<battle::Battle>{};
    return std::optional<battle::Battle>(start_battle());
}

// Plays enemy turns until the battle ends, is being arranged, has no valid living active fighter,
// or reaches a player's fighter. `next` is the recorded act that follows and decides whether the
// enemy may be moved here at all.
Played<void> Player::run_enemy(const std::optional<BattleAct>& next) {
    if (!battle) return {};
    battle::Battle& b = battle->battle;
    game::battle_write_back(game, b);
    for (int steps = 0;;) {
        // Runs at the top of each round, so the game already holds the last step's result at every
        // plain return below.
        game::battle_write_back(game, b);
        if (b.outcome() != battle::Outcome::Ongoing || b.arranging) return {};
        if (!b.active || *b.active >= b.fighters.size()) return {};
        const battle::Fighter& f = b.fighters[*b.active];
        if (f.hp <= 0 || f.team == battle::Team::Player) return {};
        // Moving the enemy here as well would play its turn twice. The exception is a `max_ai`
        // battle with a recorded decision for this point, which is played here.
        if (next && auto_act(*next)) {
            // The recorded auto act moves the enemy itself.
            if (!b.max_ai || !has_decision(b)) return {};
        }
        bool built_in = !b.max_ai;
        if (b.max_ai) {
            auto answer = battle->thinker->poll(b);
            if (const auto* report = std::get_if<battle::max_ai::MaxReport>(&answer)) {
                battle::max_ai::apply_max(b, *report);
            } else if (std::holds_alternative<battle::max_ai::NotYet>(answer)) {
                // Playback does not wait for the thinker to finish, so a pending answer ends it
                // with an error.
                return base::err(std::string(i18n::tr("«Ravirozo» has no recorded move here")));
            } else {
                built_in = true;
            }
        }
        if (built_in) battle::ai_step(b);
        // `steps` starts at 0 on each call, so the bound covers one run of enemy turns, not the
        // whole battle.
        if (++steps >= MAX_ENEMY_STEPS)
            return base::err(std::string(i18n::tr("the battle does not end")));
    }
}

Played<void> Player::battle_act(const BattleAct& act, const std::optional<BattleAct>& next) {
    if (battle && battle->battle.arranging) {
        if (pre_battle_act(act)) {
            actions::apply_battle(battle->battle, act);
            return run_enemy(next);
        }
        battle->battle.begin();
        // The arranging ended without an act of its own, so enemies that come first move now.
        // `act` is passed as the next act so that an auto act still finds its enemy turn unplayed.
        if (auto r = run_enemy(act); !r) return r;
    }
    if (!battle) return base::err(std::string(i18n::tr("a battle's action, none under way")));
    actions::apply_battle(battle->battle, act);
    return run_enemy(next);
}

Played<void> Player::give_back(battle::Battle b, const std::vector<BattleAct>& acts, bool retreat) {
    battle.reset();
    battle.emplace(std::move(b));
    // Enemies may be due before the first act, so that act serves as the lookahead. For acts A and
    // B the runs see A, then B after A, then nothing after B.
    const std::optional<BattleAct> first =
        acts.empty() ? std::nullopt : std::optional<BattleAct>(acts.front());
    if (auto r = run_enemy(first); !r) return r;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        const std::optional<BattleAct> next =
            i + 1 < acts.size() ? std::optional<BattleAct>(acts[i + 1]) : std::nullopt;
        if (auto r = battle_act(acts[i], next); !r) return r;
    }
    if (!battle) return base::err(std::string(i18n::tr("a battle to end, none under way")));
    battle::Battle ended = std::move(battle->battle);
    // The fight is cleared before the game settles the result, so none is under way from here on,
    // even if an error follows.
    battle.reset();
    if (retreat) {
        // `ended` is not used for a retreat; the fight's state reached the game through the
        // write-backs in `run_enemy`.
        if (!game::retreat_battle(game)) {
            return base::err(
                std::string(i18n::tr("the retreat the recording made is not offered")));
        }
        return {};
    }
    if (ended.outcome() == battle::Outcome::Ongoing) {
        return base::err(std::string(i18n::tr("the battle is not over at its recorded end")));
    }
    game::resolve_battle(game, ended);
    return {};
}

Played<Progress> Player::apply_budget(const stream::Entry& entry, float& budget) {
    if (const auto* sh = std::get_if<stream::StateHash>(&entry.item)) {
        auto w = wait(entry.stamp.stretch, budget, false);
        if (!w || *w == Progress::NotYet) return w;
        // The game is settled before hashing: the pause finished, the armies snapped and an open
        // battle written back. Leaving out a step could report drift where play agrees.
        game::finish_pause(game);
        ai::armies_snap(game);
        if (battle) game::battle_write_back(game, battle->battle);
        const auto hash = snapshot::state_hash(game);
        if (hash != sh->hash) {
            return base::err(i18n::fill(
                i18n::tr("drift at {stamp}: the state hashes {hash}, recorded {rechash}"),
                {{"stamp", shown(entry.stamp)},
                 {"hash", hex16(hash)},
                 {"rechash", hex16(sh->hash)}}));
        }
        return Progress::Applied;
    }
    if (const auto* m = std::get_if<stream::Music>(&entry.item)) {
        auto r = reach_exact(entry.stamp.stretch, entry.stamp.ask, budget);
        if (!r || *r == Progress::NotYet) return r;
        // The rotation works from the game's generator, so it has to happen at the exact recorded
        // ask; elsewhere the generator could be in another state and give another track.
        const auto track = music::rotate(last_track, game.rng).first;
        // Passed on before the comparison, so a recorder also gets a track that turns out to
        // differ.
        hook::record_at(now(), stream::Music{static_cast<std::uint8_t>(track)});
        if (track != m->track) {
            return base::err(i18n::fill(i18n::tr("the music track is {track}, recorded {rectrack}"),
                                        {{"track", track}, {"rectrack", m->track}}));
        }
        last_track = track;
        return Progress::Applied;
    }
    const auto* a = std::get_if<stream::Action>(&entry.item);
    if (!a) return Progress::Applied;  // game starts, decisions and battle marks
    const actions::PlayerAction& action = a->action;
    if (const auto* b = std::get_if<actions::Battle>(&action)) {
        // The stamp is not consulted and no budget is spent. `next_act` must already hold the
        // following battle act, if there is one, because `run_enemy` chooses by it.
        if (auto r = battle_act(b->act, next_act); !r) return base::err(std::move(r.error()));
        return Progress::Applied;
    }
    // Returning here on NotYet leaves the action unapplied, so passing the entry again does not
    // apply it twice.
    auto w = wait(entry.stamp.stretch, budget, true);
    if (!w || *w == Progress::NotYet) return w;
    if (std::holds_alternative<actions::StartBattle>(action)) {
        battle::Battle started = start_battle();
        battle.reset();
        battle.emplace(std::move(started));
        if (auto r = run_enemy(next_act); !r) return base::err(std::move(r.error()));
    } else if (std::holds_alternative<actions::ResolveBattle>(action)) {
        if (!battle) return base::err(std::string(i18n::tr("a battle to resolve, none under way")));
        battle::Battle ended = std::move(battle->battle);
        battle.reset();
        game::resolve_battle(game, ended);
    } else if (std::holds_alternative<actions::RetreatBattle>(action)) {
        if (!battle) return base::err(std::string(i18n::tr("a retreat, none under way")));
        battle.reset();
        if (!game::retreat_battle(game)) {
            return base::err(
                std::string(i18n::tr("the retreat the recording made is not offered")));
        }
    } else {
        // The resulting events join those from the ticks in `events`, keeping the order in which
        // they happened.
        auto got = actions::apply_game_events(game, action);
        events.insert(events.end(), std::make_move_iterator(got.begin()),
                      std::make_move_iterator(got.end()));
    }
    return Progress::Applied;
}

// Depends on the calling thread's hook: without a playback installed there the answer is false.
bool recorded_max_move(const battle::Battle& battle) {
    return has_decision(battle);
}

}  // namespace rules::recording::play
