/*
 * Drives the map-event engine with the game as its world and turns what each call returns into
 * chronicle notes, journal entries and game events. A player input opens its ActionScope, makes
 * its engine call and passes the outcomes to script_events, which also collects what the
 * operations left in game.effect_events. While a call runs game.script is empty, so code reached
 * from it cannot step the engine again. Between calls the state lives in scan_on_close, the
 * engine's saved window and question, and game.foe. meet_as joins an engine step, the story's
 * triggers and the noon report into one answer to a contact.
 */
#include "rules/script/run.h"

#include "base/utf8.h"
#include "rules/day/day.h"
#include "rules/day/event_world.h"
#include "rules/day/step.h"
#include "rules/game/action.h"
#include "rules/game/game.h"
#include "rules/game/player_actions.h"
#include "rules/game/scripts.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/script/journal_rows.h"
#include "rules/script/labels.h"
#include "rules/triggers/runner.h"

#include <algorithm>
#include <iterator>

namespace rules::script {

namespace {

namespace act = recording::actions;
using events::EventEngine;
using events::EventOutcome;
using game::Event;
using game::Game;

// Puts the engine back into the slot when the call ends, however it ends.
class Borrowed {
  public:
    // The slot must be filled. Moving alone would leave it holding an emptied box that still
    // passes the test for an engine, hence the reset.
    explicit Borrowed(Game& game) : game_(game), engine_(std::move(*game.script)) {
        game.script.reset();
    }
    ~Borrowed() { game_.script = std::move(engine_); }
    // A copy would fill the slot a second time when it ends.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    EventEngine& engine() { return *engine_; }

  private:
    Game& game_;
    game::Boxed<EventEngine> engine_;
};

// One call into the engine with the game as its world, inside an engine
// scope.
template <class F>
std::vector<EventOutcome> engine_call(Game& game, F&& call) {
    if (!game.script) return {};
    // These three unwind in reverse: the world goes first, then the engine returns to its slot,
    // and the recorder's scope ends last.
    recording::hook::EngineScope scope;
    Borrowed borrowed(game);
    GameWorld world(game);
    return call(borrowed.engine(), world);
}

bool squad_alive(const Game& game) {
    return std::any_of(game.squad.begin(), game.squad.end(),
                       [](const units::Unit& u) { return u.hp > 0; });
}

// Null for a fired event without a message as well as for the other outcome kinds, so silent fires
// reach neither the chronicle nor the journal.
const events::Fired* shown_fire(const EventOutcome& o) {
    const auto* f = std::get_if<events::Fired>(&o);
    return f && f->message ? f : nullptr;
}

void chronicle_outcomes(Game& game, std::span<const EventOutcome> outcomes) {
    // One time, read before the loop, serves all outcomes of the step; they are noted in the order
    // the engine gave them.
    const std::uint64_t now = game.clock.whole();
    for (const EventOutcome& o : outcomes) {
        if (const auto* f = shown_fire(o)) {
            game.chronicle.note_text(now, f->event);
        } else if (const auto* q = std::get_if<events::Question>(&o)) {
            game.chronicle.note_text(now, q->event);
        } else if (const auto* a = std::get_if<events::QuestAdded>(&o)) {
            game.chronicle.record(now, chronicle::QuestTaken{a->event});
        } else if (const auto* c = std::get_if<events::QuestCompleted>(&o)) {
            game.chronicle.note_quest_done(now, c->quest);
        }
    }
}

// Whether the newest map-event Quest or Completed entry of the event in the
// current chapter is already its completion.
bool completed_already(const journal::History& journal, std::uint16_t event) {
    // Walks back from the newest entry, and the first Quest or Completed entry of the event
    // decides. After Quest, Completed, Quest the answer is false, so a quest taken again can be
    // completed again.
    for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
        if (it->story || it->event != event || it->chapter != journal.chapter) continue;
        if (it->kind == journal::EntryKind::Completed) return true;
        // Other kinds, such as a Message of the same event, decide nothing and the walk goes on.
        if (it->kind == journal::EntryKind::Quest) return false;
    }
    return false;
}

void journal_outcomes(Game& game, std::span<const EventOutcome> outcomes) {
    using journal::EntryKind;
    const std::uint64_t now = game.clock.whole();
    const auto write = [&](EntryKind kind, std::uint16_t event) {
        const auto [title, text] = journal::event_texts(game, event);
        game.journal.record(kind, event, now, title, text);
    };
    for (const EventOutcome& o : outcomes) {
        if (const auto* a = std::get_if<events::QuestAdded>(&o)) {
            write(EntryKind::Quest, a->event);
        } else if (const auto* c = std::get_if<events::QuestCompleted>(&o)) {
            // A quest reported complete twice in a chapter gets one entry, unless it was taken
            // again in between.
            if (!completed_already(game.journal, c->quest)) write(EntryKind::Completed, c->quest);
        } else if (const auto* f = shown_fire(o)) {
            const auto [title, text] = journal::event_texts(game, f->event);
            if (base::unicode::trim(text).empty()) continue;  // also: no such event
            // Event numbers count from 1, so event 5 sits at index 4. The empty-text test has to
            // come first because it also stops numbers without an event. The engine must be back
            // in its slot by now, which holds once engine_call has returned.
            const std::uint8_t kind = (*game.script)->events[f->event - 1u].kind;
            // Kind 3 is what hall_entries marks as a quest; its text gets no message entry here.
            if (kind == 3) continue;
            game.journal.record(kind == 4 ? EntryKind::Rumour : EntryKind::Message, f->event, now,
                                title, text);
        }
    }
}

void after_first_fire(Game& game) {
    // Army uid 0 loses its whole clean set, the others just the entry under 0, so what they hold
    // about one another stays. Inactive armies are not touched.
    for (world::Army& a : game.world.armies) {
        if (a.uid == 0) {
            a.mind.clean.clear();
        } else {
            a.mind.clean.erase(0);
        }
    }
    game.hero_strength_bd = game::own_building_defence(game);
}

// Positions shift when armies come and go, so callers keep the id and ask for the position again.
// Empty when no active army has the id.
std::optional<std::size_t> army_index(const Game& game, std::uint8_t id) {
    const auto& armies = game.world.armies;
    const auto it = std::find_if(armies.begin(), armies.end(),
                                 [&](const world::Army& a) { return a.id == id; });
    if (it == armies.end()) return std::nullopt;
    return static_cast<std::size_t>(it - armies.begin());
}

// Quest outcomes and silent fires do not count, nor do events that are no engine outcome, such as
// an Encounter.
bool shows_something(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(), [](const Event& e) {
        const auto* o = std::get_if<EventOutcome>(&e);
        return o && (shown_fire(*o) || std::holds_alternative<events::Question>(*o));
    });
}

bool has_encounter(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const Event& e) { return std::holds_alternative<game::Encounter>(e); });
}

void append(std::vector<Event>& to, std::vector<Event> from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::vector<Event> run_script(Game& game) {
    if (!squad_alive(game)) return {};
    const std::vector<EventOutcome> outcomes =
        engine_call(game, [](EventEngine& e, GameWorld& w) { return e.tick(w); });
    // A silent fire counts here, unlike in shown_fire.
    const bool raised = std::any_of(outcomes.begin(), outcomes.end(), [](const EventOutcome& o) {
        return std::holds_alternative<events::Fired>(o) ||
               std::holds_alternative<events::Question>(o);
    });
    // A step that raised something leaves the flag as it was; if it was set, closing the next
    // window runs another step, until a quiet one ends the chain.
    if (!raised) game.scan_on_close = false;
    return script_events(game, outcomes);
}

std::vector<Event> script_events(Game& game, std::span<const EventOutcome> outcomes) {
    chronicle_outcomes(game, outcomes);
    journal_outcomes(game, outcomes);
    // One reset serves the whole batch, however many events fired.
    if (std::any_of(outcomes.begin(), outcomes.end(),
                    [](const EventOutcome& o) { return std::holds_alternative<events::Fired>(o); }))
        after_first_fire(game);

    std::vector<Event> out(outcomes.begin(), outcomes.end());
    bool encounter = false;
    // The list is emptied as it is taken, so a later call cannot hand out the same events again.
    for (Event& e : std::exchange(game.effect_events, {})) {
        if (std::holds_alternative<game::Encounter>(e)) {
            encounter = true;
        } else {
            out.push_back(std::move(e));
        }
    }
    // The index comes from the foe and not from the raised events, as later operations may have
    // changed the foe. Encounters with 2 and then 5, with the foe at 5, give a single Encounter of
    // 5.
    if (encounter && game.foe) {
        if (const auto* a = std::get_if<game::Army>(&*game.foe))
            out.emplace_back(game::Encounter{a->army});
    }
    return out;
}

std::vector<Event> drain_events(Game& game) {
    if (game.pending.empty()) return {};
    game::ActionScope scope(game, act::DrainEvents{});
    return std::exchange(game.pending, {});
}

std::vector<Event> window_closed(Game& game) {
    game::ActionScope scope(game, act::WindowClosed{});
    if (!game.scan_on_close) return {};
    return run_script(game);
}

std::vector<Event> event_window_closed(Game& game) {
    game::ActionScope scope(game, act::EventWindowClosed{});
    // What the engine goes on to run sees the game with the pause already finished.
    game::finish_pause(game);
    const std::vector<EventOutcome> outcomes =
        engine_call(game, [](EventEngine& e, GameWorld& w) { return e.window_closed(w); });
    return script_events(game, outcomes);
}

std::vector<Event> answer_question(Game& game, bool answer) {
    game::ActionScope scope(game, act::AnswerQuestion{answer});
    game::finish_pause(game);
    if (game.script) {
        // Noted ahead of the engine call, so the answer stands in the chronicle before whatever it
        // sets off. A number outside 1 to count leaves no note, yet the answer still goes to the
        // engine.
        const auto pending = (*game.script)->saved.pending;
        if (pending && *pending >= 1 && *pending <= (*game.script)->count())
            game.chronicle.note_answer(game.clock.whole(), *pending, answer);
    }
    const std::vector<EventOutcome> outcomes =
        engine_call(game, [answer](EventEngine& e, GameWorld& w) { return e.answer(w, answer); });
    return script_events(game, outcomes);
}

std::vector<Event> release_unshown_window(Game& game, bool shown) {
    game::ActionScope scope(game, act::ReleaseUnshownWindow{shown});
    if (shown || !game.pending.empty() || !game.held.empty() || !game.script ||
        !(*game.script)->saved.window)
        return {};
    // Takes the ordinary way of closing, so the pause and the outcomes are handled just as for a
    // window the player closed.
    return event_window_closed(game);
}

std::vector<Event> force_event(Game& game, std::uint16_t event) {
    game::ActionScope scope(game, act::ForceEvent{event});
    // Valid numbers run from 1 to the count: with 40 events, both 0 and 41 come back empty.
    if (!game.script || event == 0 || event > (*game.script)->count()) return {};
    const std::vector<EventOutcome> outcomes =
        engine_call(game, [event](EventEngine& e, GameWorld& w) { return e.force(w, event); });
    return script_events(game, outcomes);
}

base::Result<std::vector<Event>, town::ServiceError> take_hall_entry(Game& game,
                                                                     std::uint16_t entry) {
    game::ActionScope scope(game, act::TakeHallEntry{entry});
    if (!game.script || (*game.script)->saved.pending)
        return base::err(town::ServiceError::NotHere);
    // The offers are worked out anew, since a list shown earlier may no longer hold. This needs
    // the engine in its slot and so comes before engine_call.
    const std::vector<std::uint16_t> offers = hall_here(game);
    if (std::find(offers.begin(), offers.end(), entry) == offers.end())
        return base::err(town::ServiceError::NotHere);
    const std::vector<EventOutcome> outcomes =
        engine_call(game, [entry](EventEngine& e, GameWorld& w) { return e.take(w, entry); });
    return script_events(game, outcomes);
}

std::vector<std::uint16_t> hall_here(Game& game) {
    if (!game.script) return {};
    // Asks the engine in place, without borrowing it, and yields no outcomes to turn into events.
    GameWorld world(game);
    return (*game.script)->hall(world);
}

std::vector<std::pair<bool, std::uint16_t>> hall_entries(Game& game) {
    std::vector<std::pair<bool, std::uint16_t>> out;
    const auto& infos = game.world.event_infos;
    for (const std::uint16_t n : hall_here(game)) {
        // Offer 3 reads infos[2]. A number outside the table stays in the list, marked false.
        const bool quest = n >= 1 && n <= infos.size() && infos[n - 1u].kind == 3;
        out.emplace_back(quest, n);
    }
    return out;
}

std::optional<content::UnitId> last_met_leader(const Game& game) {
    if (!game.script || !(*game.script)->saved.last_met) return std::nullopt;
    const std::uint8_t id = *(*game.script)->saved.last_met;
    const auto find = [id](const std::vector<world::Army>& list) -> const world::Army* {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const world::Army& a) { return a.id == id; });
        return it == list.end() ? nullptr : &*it;
    };
    const world::Army* army = find(game.world.armies);
    // The army may have left the active list since the meeting.
    if (!army) army = find(game.world.inactive);
    if (!army || army->troops.empty()) return std::nullopt;
    const content::UnitId kind = army->troops.front().unit;
    if (!game.content->try_unit(kind)) return std::nullopt;
    return kind;
}

bool meet_as(Game& game, const Event& contact, std::vector<Event>& out, bool attack) {
    const auto* encounter = std::get_if<game::Encounter>(&contact);
    const auto* met = std::get_if<game::Met>(&contact);
    // The fallback 0 is never used as an index, because army_known is false then.
    const std::uint64_t index = encounter ? encounter->army : met ? met->army : 0;
    const bool army_known = (encounter || met) && index < game.world.armies.size();
    const std::uint8_t g = army_known ? game.world.armies[index].id : 0;
    // Id 0 doubles as "no such army", so an active army whose id is 0 also has its contact passed
    // on unchanged.
    if (g == 0 || (!game.story && !game.script) || !squad_alive(game)) {
        out.push_back(contact);
        return false;
    }
    game.met_armies.insert(g);

    std::vector<Event> raised;
    // Set before the step, so the events it tests already find this army as the one being met.
    if (game.script) {
        (*game.script)->saved.meeting = g;
        (*game.script)->saved.last_met = g;
        const std::vector<EventOutcome> outcomes =
            engine_call(game, [](EventEngine& e, GameWorld& w) { return e.tick(w); });
        raised = script_events(game, outcomes);
    }
    bool fired = false;
    if (game.story) {
        const std::shared_ptr<const triggers::Story> story = game.story;  // alive through the run
        triggers::RunResult run = triggers::run_queue_counted(
            game, *story, triggers::Queue{triggers::Moment{triggers::HeroMeetsArmy{g}, {}}});
        fired = run.fired;
        append(raised, std::move(run.events));
        // script_events has emptied this list, so what it holds now came from the story run. These
        // events are added as they are, without folding encounters.
        append(raised, std::exchange(game.effect_events, {}));
    }
    // The step and the story may have added or removed armies, so the contact's index may now name
    // another one. Empty means the army is no longer active.
    const std::optional<std::size_t> now_at = army_index(game, g);

    // A story trigger that fired counts even when it raised no event.
    const bool show = shows_something(raised) || fired;
    bool paid = false;
    const std::uint64_t day = game.noon_due    ? *game.noon_due
                              : game.noon_from ? *game.noon_from
                                               : game.start_day + 1;
    // A day has 1440 minutes and noon is at 720, so for day 3 the report falls due at minute 5040.
    if (game.clock.minutes >= static_cast<double>(day * 1440 + 720)) {
        if (show) {
            // Something is on show, so the report is put off; a day already waiting is kept.
            if (!game.noon_due) game.noon_due = day;
        } else if (!has_encounter(raised) && !game.reading) {
            game::pay_noon_report(game, day, out);
            paid = true;
        }
    }
    const bool answer = show || paid;

    // An encounter raised by the meeting itself takes the place of the contact, and the foe is
    // left as it is.
    if (encounter && !has_encounter(raised)) {
        if (answer) {
            // The meeting was answered, so no battle follows from the contact.
            game.foe.reset();
            if (attack && now_at) {
                world::Army& a = game.world.armies[*now_at];
                a.talk = -500;
                a.path.clear();
            }
        } else if (now_at && (attack || game.world.armies[*now_at].attitude < 0)) {
            // The foe and the event both get the fresh index: an army that moved from position 4
            // to 3 is named as 3 in each.
            game.foe = game::Army{*now_at};
            out.emplace_back(game::Encounter{*now_at});
        } else {
            // The army is gone, or nobody attacked and its attitude is 0 or more.
            game.foe.reset();
        }
    } else if (met && now_at) {
        out.emplace_back(game::Met{*now_at});
    }
    // Raised events follow the contact and any noon report already in the list.
    append(out, std::move(raised));
    return answer;
}

namespace {
// Fills the game's script table before main. The replay of recorded actions
// (recording/actions.cpp) and the screens call into this file, which keeps
// it linked; game::scripts() ends the program if it is not.
[[maybe_unused]] const bool SCRIPTS_FILLED = [] {
    game::install_scripts({.run_script = &run_script,
                           .meet_as = &meet_as,
                           .force_event = &force_event,
                           .unit_label = &unit_label,
                           .squad_label = &squad_label,
                           .fill_text = &fill_text});
    // The value carries nothing; initializing the variable is what makes the call run.
    return true;
}();
}  // namespace

}  // namespace rules::script
