// The services a building gives a world-AI army standing in it: hiring into
// the army, healing and raising its troops, and buying troops for the
// garrison of a building it holds; the prices the building asks of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/content/content.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
struct Location;
struct Troop;
}  // namespace rules::world

namespace rules::ai {

// What a unit kind does best in a fight.
enum class Role : std::uint8_t { Caster, Shooter, Melee };

// The kind's role; none when no attack leads.
std::optional<Role> role_of(const content::Content& content, content::UnitId kind);
// A troop's worth with the defence: its strength scaled by the kind's cost
// multiplier; at least 1.
std::int64_t troop_worth(const content::Content& content, const world::Troop& troop,
                         std::int32_t defence);
// The roles ordered by what the troops already hold of each, the weakest
// first; caster, shooter, melee on ties.
std::array<Role, 3> hiring_order(const content::Content& content,
                                 const std::vector<world::Troop>& troops, std::int32_t defence);

// The building's regard for an army of the army's faction: its attitude for
// faction 1, its relation byte for 2 to 4, else 0.
std::int8_t place_relation(const world::Location& location, const world::Army& army);
// Whether the army owns the building.
bool owns_place(const world::Location& location, const world::Army& army);
// The price the building asks of the army.
std::int32_t place_price(const world::Location& location, const world::Army& army,
                         std::int32_t price);

// The base experience of the army's new troops: the hero's squad's mean
// worth in experience when the army's profile asks for it, else 0.
std::int32_t hire_base_xp(const game::Game& game, std::size_t army);
// The starting experience of one new troop of the kind; draws once from the
// game's generator when there is any to give.
std::int32_t hire_xp(game::Game& game, std::size_t army, content::UnitId kind, std::int32_t base);
// Gives a new troop its starting experience, rising through the levels it
// reaches (at most 200 of them).
void give_start_xp(game::Game& game, world::Troop& troop, std::int32_t xp);

// Hires recruits of the building into the army; whether any was hired.
bool ai_hire(game::Game& game, std::size_t army, std::size_t building);
// Buys troops for the building's garrison with the army's gold, keeping a
// third of it; whether any was bought. The gold may fall below 0.
bool ai_buy_garrison(game::Game& game, std::size_t army, std::size_t building);
// Heals the army's hurt troops and, in a town or church, raises its fallen
// ones; whether any was healed or raised.
bool ai_heal(game::Game& game, std::size_t army, std::size_t building, double now);

}  // namespace rules::ai
