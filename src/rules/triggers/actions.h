// The story's actions: what a fired trigger does to the running game.
// An action never fails: what it names and cannot find makes it do nothing.
#pragma once

#include "rules/content/units.h"
#include "rules/triggers/runner.h"
#include "rules/triggers/story.h"

#include <array>
#include <optional>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::triggers {

// How long a permanent story spell lasts: 2,000 years of 360 days.
inline constexpr std::uint64_t PERMANENT_SPELL_END = 1'036'800'000;

// Carries out one action of the story; variable changes queue their
// `var_changed` moments on `queue`.
void act(game::Game& game, const Story& story, const Act& action, Queue& queue);

using SpellSlots = std::array<std::optional<units::SpellSlot>, 4>;

// The four spell slots of every unit of the holder, in unit order.
std::vector<SpellSlots*> slots_mut(game::Game& game, const Who& holder);

// After the hero's squad changed its spells: the armies look at the hero
// afresh and the hero's building defence is recomputed. Other holders:
// nothing.
void recount_if_hero(game::Game& game, const Who& holder);

}  // namespace rules::triggers
