// The player's squad and trade actions: hiring, buying, selling, potions,
// worn items, promotion, moving a unit and changing the formation. Each is
// a recorded player action; refusals are answers, never faults, and change
// nothing.
#pragma once

#include "base/result.h"
#include "record/names.h"
#include "rules/content/formation.h"
#include "rules/game/game.h"
#include "rules/game/hero.h"
#include "rules/items/items.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rules::game {

enum class HireError : std::uint8_t { NotOffered, NotEnoughGold, SquadFull };
constexpr auto record_names(const HireError*) {
    return record::names("HireError", "NotOffered", "NotEnoughGold", "SquadFull");
}

enum class TradeError : std::uint8_t { NoMarket, NotEnoughGold, NoSuchItem, NotForSale };
constexpr auto record_names(const TradeError*) {
    return record::names("TradeError", "NoMarket", "NotEnoughGold", "NoSuchItem", "NotForSale");
}

using items::EquipError;

// The price of hiring the unit kind and whether it is paid in mana; no
// check of place or purse.
std::pair<std::int32_t, bool> hire_price(const Game& game, content::UnitId kind);
// Hires a unit of the kind at the hero's location.
base::Result<void, HireError> hire(Game& game, content::UnitId kind);

// Buys the n-th good of the market at the hero's location: the item bought.
base::Result<content::ItemId, TradeError> buy(Game& game, std::uint64_t good);
// Sells the item of a pack cell at the hero's location's market: the gold
// received.
base::Result<std::int32_t, TradeError> sell(Game& game, std::uint64_t cell);

// Gives the potion in a pack cell to a squad unit.
base::Result<void, EquipError> drink(Game& game, std::uint64_t squad, std::uint64_t cell);
// Puts the item of a pack cell on a squad unit.
base::Result<void, EquipError> equip(Game& game, std::uint64_t squad, std::uint64_t cell);
// Takes a worn item (cell 0 to 5) off into the pack.
base::Result<void, EquipError> unequip(Game& game, std::uint64_t squad, std::uint64_t worn);
// Promotes a squad unit into an open upgrade kind; false, changing nothing,
// for the hero, a unit past the squad or a kind that is not open to it.
bool promote(Game& game, std::uint64_t squad, content::UnitId kind);
// Moves a unit to a slot of the formation, swapping with a unit there.
bool move_unit(Game& game, std::uint64_t squad, formation::Row row, std::uint8_t col);
// Changes the formation unless it is the same or a battle side is set.
void set_formation(Game& game, bool three_rows, std::uint8_t cols);
// Re-seats every group of fighters in the current formation.
void reseat_all(Game& game);

}  // namespace rules::game
