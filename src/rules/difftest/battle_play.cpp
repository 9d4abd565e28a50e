// Battles as the battle screen plays them: the player's cards from the
// action list, the enemy's turns by the built-in AI, and the screen's cues.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "rules/battle/ai.h"
#include "rules/day/battle.h"
#include "rules/difftest/runner.h"

namespace difftest {

namespace {

using rules::battle::Team;

// Names the effect in the cue log; kinds 3 and 4 share a word, and any kind not listed reads as
// melee.
std::string_view effect_word(std::uint8_t kind) {
    switch (kind) {
        case 2:
            return "shot";
        case 3:
        case 4:
            return "magic";
        case 5:
            return "cure";
        case 6:
            return "bless";
        default:
            return "melee";
    }
}

}  // namespace

// Side, row and column counted from 1, the numbers battle_act takes: a player's card at row 0,
// column 2 is "1:1:3".
std::string card_ref(const rules::battle::Battle& battle, std::size_t fighter) {
    const rules::battle::Fighter& f = battle.fighter(fighter);
    return fmt::format("{}:{}:{}", f.team == Team::Player ? 1 : 2, f.row + 1, f.col + 1);
}

// Logs the cues of one act in the order they play: sound, the actor's slide, the effect on the
// target. Called after the act has been carried out, so the battle it reads already holds the
// result.
void log_hit(av::AvLog& log, const rules::battle::Battle& battle, std::size_t actor,
             const rules::battle::ActReport& outcome) {
    const auto kind = static_cast<std::uint8_t>(outcome.primary.kind);
    const std::string_view sound = av::BattleSound::of(battle, actor, kind).name();
    const std::string effect = fmt::format("battle_effect:{}", effect_word(kind));
    log.push(av::AvKind::Sfx, sound);
    log.push(av::AvKind::Anim, "battle_slide", card_ref(battle, actor));
    log.push(av::AvKind::Anim, effect, card_ref(battle, outcome.target));
    // The blow struck back repeats the three cues with the cards swapped, but keeps the first
    // actor's sound and effect. It also returns, so an answered act gets no echo.
    if (outcome.hit_back) {
        log.push(av::AvKind::Sfx, sound);
        log.push(av::AvKind::Anim, "battle_slide", card_ref(battle, outcome.target));
        log.push(av::AvKind::Anim, effect, card_ref(battle, actor));
        return;
    }
    if (av::echo(battle, actor, av::action_record(outcome)) == 1) {
        log.push(av::AvKind::Sfx, "Battle-Sorcery");
        log.push(av::AvKind::Anim, "battle_effect:magic", card_ref(battle, actor));
    }
}

void log_move(av::AvLog& log, const rules::battle::Battle& battle, std::size_t fighter) {
    log.push(av::AvKind::Sfx, "Card-Move");
    log.push(av::AvKind::Anim, "card_slide", card_ref(battle, fighter));
}

// True only in an arranged, undecided battle whose active fighter is the player's and alive. The
// active index is checked before it is used, so callers may rely on both the battle and its active
// fighter when this holds.
bool Runner::players_turn() {
    const rules::battle::Battle* b = screen.battle();
    if (!b || b->arranging || b->outcome() != rules::battle::Outcome::Ongoing || !b->active ||
        !b->valid(*b->active)) {
        return false;
    }
    const rules::battle::Fighter& f = b->fighter(*b->active);
    return f.hp > 0 && f.team == Team::Player;
}

// Plays enemy turns until the player is to act, the battle is decided or AI_STEPS run out, then
// closes a decided battle. The player's own moves end here as well, so a blow of his that wins the
// battle is settled by this call.
void Runner::battle_play_ai() {
    rules::battle::Battle* b = screen.battle();
    if (!b) return;
    bool decided = false;
    for (std::uint32_t i = 0; i < AI_STEPS; ++i) {
        // Comes before the outcome test, so the losses of a blow that decided the battle reach the
        // game too.
        rules::game::battle_write_back(*game, *b);
        if (b->fighters.empty() || b->outcome() != rules::battle::Outcome::Ongoing) {
            decided = true;
            break;
        }
        if (b->arranging || !b->active || !b->valid(*b->active)) return;
        const std::size_t a = *b->active;
        const rules::battle::Fighter& f = b->fighter(a);
        if (f.hp <= 0 || f.team == Team::Player) return;
        const auto step = rules::battle::ai_step(*b);
        // No step from the AI skips the turn; the loop then goes on with whoever is active next.
        if (!step) {
            b->skip();
        } else if (const auto* acted = std::get_if<rules::battle::Acted>(&*step)) {
            log_hit(av, *b, acted->fighter, acted->report);
        } else if (const auto* moved = std::get_if<rules::battle::Moved>(&*step)) {
            log_move(av, *b, moved->fighter);
        }
    }
    // A battle decided by the very last permitted step has not been seen by the loop, so the
    // outcome is asked once more. One still going on is left on the screen.
    if (!decided && b->outcome() == rules::battle::Outcome::Ongoing) return;
    // The battle is moved out first because b points into the screen, which the next line
    // overwrites. The map has to be set before finish_battle, which may replace it with the end
    // screen.
    rules::battle::Battle done = std::move(*b);
    screen.now = Screen::Map{};
    finish_battle(done);
}

// A click on a cell of the battle screen. A card there is acted on with the first option it
// offers, an empty cell on the player's side is moved to, and anything else leaves a note and
// changes nothing.
void Runner::battle_act(std::uint8_t side, std::int32_t row, std::int32_t col) {
    const auto refuse = [&](std::string_view reason) {
        note(fmt::format("battle_act {} {} {}: {}", side, row, col, reason));
    };
    rules::battle::Battle* b = screen.battle();
    if (!b) {
        refuse("no battle");
    } else if (!players_turn()) {
        refuse("not the player's turn");
    } else if (side != 1 && side != 2) {
        refuse("side is 1 or 2");
    } else if (row < 1 || row > 3) {
        refuse("row is 1 to 3");
    } else if (col < 1 || col > 6) {
        refuse("col is 1 to 6");
    } else {
        const Team team = side == 1 ? Team::Player : Team::Enemy;
        // The range tests above make the narrowing exact: row 3, column 6 become 2 and 5.
        const auto r = static_cast<std::uint8_t>(row - 1);
        const auto c = static_cast<std::uint8_t>(col - 1);
        // Kept from before the act, since the cues need the fighter who acted even if the turn has
        // passed on by then.
        const std::size_t active = *b->active;
        std::optional<std::size_t> card;
        for (std::size_t i = 0; i < b->fighters.size(); ++i) {
            const rules::battle::Fighter& f = b->fighters[i];
            // Only standing fighters count, so the cell of a fallen one is treated as empty.
            if (f.team == team && f.row == r && f.col == c && f.standing()) {
                card = i;
                break;
            }
        }
        if (card) {
            const auto options = b->options(active, *card);
            if (!options.empty()) {
                const auto report = b->act_with(*card, options.front());
                if (report) {
                    log_hit(av, *b, active, *report);
                } else {
                    refuse("no action on that card");
                }
            } else if (*card == active) {
                // Choosing the active card when it has no option on itself passes the turn.
                b->pass();
                anim("battle_pass");
            } else {
                refuse("no action on that card");
            }
        } else if (team == Team::Enemy) {
            refuse("no action on that card");
        } else if (b->move_active(r, c) == rules::battle::MoveCode::Done) {
            log_move(av, *b, active);
        } else {
            refuse("no action on that card");
        }
    }
    // Runs after a refusal too: it returns at once on the player's turn or without a battle, and
    // otherwise plays the enemy's waiting turns.
    battle_play_ai();
}

void Runner::battle_pass() {
    if (players_turn()) {
        rules::battle::Battle& b = *screen.battle();
        const std::size_t active = *b.active;
        // Passing may still act on the fighter's own cell; a report means it did and is logged as
        // a hit, none means a plain pass.
        const auto report = b.own_cell();
        if (!report) {
            anim("battle_pass");
        } else {
            log_hit(av, b, active, *report);
        }
    } else {
        note("battle_pass: not the player's turn in a battle");
    }
    battle_play_ai();
}

void Runner::battle_auto() {
    rules::battle::Battle* b = screen.battle();
    if (!b) {
        note("battle_auto: no battle");
        return;
    }
    // Plays both sides to the end without logging any blow, so the log shows just the cues of the
    // result.
    rules::battle::Battle done = std::move(*b);
    screen.now = Screen::Map{};
    rules::battle::auto_play_to_end(done);
    finish_battle(done);
}

// Settles the battle in the game, then picks cues and screen by the result. The caller must
// already have put the map on the screen, since a withdrawal, or a win with camps left, does not
// touch it.
void Runner::finish_battle(const rules::battle::Battle& battle) {
    rules::game::Game& g = *game;
    const rules::game::BattleResult result = rules::game::resolve_battle(g, battle);
    music_change = std::holds_alternative<rules::game::Won>(result);
    if (music_change) {
        anim("battle_end_hold", "2500ms");
        music("BkgTriumph");
        const auto& ls = g.world.locations;
        const auto camp = [](const rules::world::Location& l) {
            return l.kind == rules::world::LocationKind::Camp;
        };
        // The any_of is needed because all_of holds for an empty set: on a map without camps the
        // first victory would otherwise end the game.
        const bool all_cleared =
            std::any_of(ls.begin(), ls.end(), camp) &&
            std::all_of(ls.begin(), ls.end(),
                        [&](const rules::world::Location& l) { return !camp(l) || l.cleared; });
        if (all_cleared) {
            screen.now = Screen::Ended{};
        } else {
            dialogs.push_back(QueuedDialog{.chord = true});
        }
    } else if (std::holds_alternative<rules::game::Withdrew>(result)) {
        sfx("InterfaceButtonDown");
    } else {
        music("BkgDefeat");
        screen.now = Screen::Ended{};
    }
}

}  // namespace difftest
