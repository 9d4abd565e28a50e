// Moving the hero's items with the pointer: a press on a pack cell or on a
// worn cell of a squad unit picks its item up, puts the held item down or
// swaps the two; the held item can be given to a unit or dropped back into
// the pack. Refusals are answers that leave the game unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "rules/game/game.h"
#include "rules/items/items.h"

namespace rules::items {

// The cell's item is now held.
struct PickedUp {
    ItemId item;
    bool operator==(const PickedUp&) const = default;
};
// The held item went into the cell; nothing is held.
struct PutDown {
    ItemId item;
    bool operator==(const PutDown&) const = default;
};
// The held item went into the cell and the cell's item is held now.
struct Swapped {
    ItemId put;
    ItemId taken;
    bool operator==(const Swapped&) const = default;
};
struct Nothing {
    bool operator==(const Nothing&) const = default;
};
// The unit cannot take the held item; nothing changed.
struct Refused {
    EquipError error;
    bool operator==(const Refused&) const = default;
};
using PressOutcome = std::variant<PickedUp, PutDown, Swapped, Nothing, Refused>;

// The potion was drunk: the change of hit points.
struct Drunk {
    std::int32_t change = 0;
    bool operator==(const Drunk&) const = default;
};
// The item went into the pack (given to the hero).
struct Packed {
    bool operator==(const Packed&) const = default;
};
// The unit put the item on.
struct Worn {
    bool operator==(const Worn&) const = default;
};
using GiveOutcome = std::variant<Drunk, Packed, Worn, Refused>;

// Presses past this pack cell change nothing, so that no index can grow the
// pack without bound.
inline constexpr std::uint32_t PACK_CELL_LIMIT = 65536;

// A press on pack cell `cell`. With an item held, a cell past the end grows
// the pack up to it. Never refuses.
PressOutcome press_pack(game::Game& game, std::uint32_t cell);
// A press on worn cell `cell` (0 to 5) of squad unit `squad`. A living
// unit's personal cells cannot be emptied; the unit's old item comes off
// before the held one is checked, so like replaces like.
PressOutcome press_worn(game::Game& game, std::uint32_t squad, std::uint32_t cell);
// Gives the held item to a squad unit: a potion is drunk, anything else goes
// into the hero's pack (squad 0) or is worn where it fits.
GiveOutcome give_held(game::Game& game, std::uint32_t squad);
// Puts the held item, if any, into the first empty pack cell.
void drop_held(game::Game& game);
// What give_held would refuse for the unit; changes nothing.
std::optional<EquipError> held_refusal(const game::Game& game, std::uint32_t squad);

}  // namespace rules::items
