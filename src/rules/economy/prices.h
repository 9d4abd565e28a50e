// The economy's prices: how a place's regard for the hero scales a price,
// what the hero pays for an item and gets for one, what healing and raising
// a squad unit cost, and the ability checks they stand on. All only read.
#pragma once

#include "ka/data/bonus.h"
#include "rules/content/content.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
}

namespace rules::economy {

// The price scaled by the place's attitude (-3 to +3; a place the player
// owns counts as +3): 1.7, 1.45, 1.25, 1.1, unchanged, 0.9, 0.75. Any other
// attitude leaves it unchanged. The product is exact, rounded to 64
// significant bits and then to a whole number, ties to even both times.
std::int32_t relation_price(std::int32_t price, std::int8_t attitude, bool owned);

// Whether any squad unit, fallen ones included, has the ability with its
// worn items, potions and spells.
bool squad_has_any(const game::Game& game, const ka::data::Bonus& bonus);
// Whether a troop of the army has the ability at its level, without items.
bool army_has(const content::Content& content, const world::Army& army,
              const ka::data::Bonus& bonus);

// The trade bonus: a squad unit is a Merchant, or with the merchant_item
// rule an item in the pack carries Merchant.
bool trade_bonus(const game::Game& game);

// What the hero pays for the item at his location (outside any, as at a
// place of his own); 30% off with the trade bonus.
std::int32_t buy_price(const game::Game& game, content::ItemId item);
// What a shop pays for the item; half again with the trade bonus.
std::int32_t sell_price(const game::Game& game, content::ItemId item);
// Whether the item may be sold: the content knows it and it costs above 1.
bool can_sell(const game::Game& game, content::ItemId item);

// (price, paid in mana) of healing a hurt, living squad unit to full.
std::optional<std::pair<std::int32_t, bool>> heal_price(const game::Game& game,
                                                        std::uint64_t squad);
// (price, paid in mana) of raising a fallen squad unit.
std::optional<std::pair<std::int32_t, bool>> resurrect_price(const game::Game& game,
                                                             std::uint64_t squad);

}  // namespace rules::economy
