// The story runner: plays the attached package story against the game.
//
// Every happening a story can react to becomes one story event (a moment).
// A run matches each queued moment against the story's triggers in story
// order, tests their conditions, rolls their chances and carries out the
// actions of those that fire; actions may queue further moments. A run
// handles at most 200 moments. Draws come only from the story's own
// generator in the trigger state.
#pragma once

#include "rules/game/events.h"
#include "rules/triggers/story.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::triggers {

// One story event as the game raises it. For `HeroEnters` the place is the
// hero's new cell; for `ArmyArrives` the `where` is the cell reached and
// `building` the building reached, if any.
struct Moment {
    When when;
    std::optional<std::uint16_t> building;
    bool operator==(const Moment&) const = default;
};

using Queue = std::deque<Moment>;

// How many moments one run handles at most.
inline constexpr std::size_t RUN_LIMIT = 200;

struct RunResult {
    std::vector<game::Event> events;  // one Package event per opened dialog
    bool fired = false;               // whether any trigger fired
};

// Attaches a compiled story. A story with neither triggers nor dialogs
// detaches any story and changes nothing else; otherwise missing variables
// take their initial values, a zero generator state is seeded and the story
// replaces any earlier one.
void attach_story(game::Game& game, std::shared_ptr<const Story> story);

// Runs the attached story for one moment; the events of the run. Without a
// story nothing happens.
std::vector<game::Event> story_events(game::Game& game, const When& when,
                                      std::optional<std::uint16_t> building = std::nullopt);

// The run itself, over the queue.
RunResult run_queue_counted(game::Game& game, const Story& story, Queue queue);

// Whether a trigger's event matches a raised moment.
bool matches(const When& trigger, const Moment& moment);

// Tests one condition; `random` conditions draw from the story generator.
bool holds(game::Game& game, const Story& story, const Cond& cond);

// The variable's current value: the trigger state's, else the story's
// initial value.
std::optional<::pack::triggers::VarValue> var_value(const game::Game& game, const Story& story,
                                                    const std::string& name);

// Stores a variable and queues `var_changed`, unless it already holds an
// equal value of the same kind.
void set_var(game::Game& game, const Story& story, const std::string& name,
             ::pack::triggers::VarValue value, Queue& queue);

// Appends a trace record at the current minute while the trace is kept.
void note(game::Game& game, Trace trace);

// The attached story's text for the key; the key itself when there is none.
std::string story_text(const game::Game& game, const std::string& key);

// The game clock as whole minutes.
std::uint64_t current_minute(const game::Game& game);

// Hands the trigger state's pending arrivals and lost buildings to the
// story (arrivals first, each with the clock at its minute), emptying both
// lists; the events of the runs go to `out`.
void drain_story_moments(game::Game& game, std::vector<game::Event>& out);

}  // namespace rules::triggers
