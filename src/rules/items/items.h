// What items do to one unit: its stats with worn items, drunk potions and
// active spells, which cell an item may go to or why it may not (the reasons
// and the worn-cell codec are in content/worn.h), putting an item on and
// drinking a potion.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "record/fwd.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "rules/content/worn.h"

namespace rules::items {

using content::ItemId;

// The message shown for the error, in the language in force.
std::string_view message(EquipError e);

// What the drunk potions of one unit add together.
struct PotionBlock {
    std::map<ka::data::Stat, std::int32_t> flat;     // stats Hits to Manevres
    std::map<ka::data::Stat, std::int32_t> percent;  // percent, or points from ProtectLife on

    // Potions unknown to the content are skipped.
    static PotionBlock of(const content::Content& content, std::span<const ItemId> potions);

    bool operator==(const PotionBlock&) const = default;
};

// The unit's stats: its kind at its level, then its worn items, drunk
// potions and the given spells. Unknown ids in the cells and potions are
// skipped; the unit's own kind must be in the content.
units::Stats rebuild_stats(const content::Content& content, const units::Unit& unit,
                           std::span<const ka::data::SpellDef* const> spells);

// The cell (0 to 5) the item would go to on the unit, or why it cannot be
// worn. Changes nothing.
base::Result<std::uint8_t, EquipError> slot_for(const content::Content& content,
                                                const units::Unit& unit, ItemId item);

// Puts the item into the cell (0 to 5), replacing what was there, and lets
// the hit points follow the new maximum. No checks: ask slot_for first.
void put_on(const content::Content& content, units::Unit& unit, std::uint8_t cell, ItemId item);

// Drinks a potion at the given game minute: the change of hit points, or why
// it cannot be drunk (the unit is then unchanged).
base::Result<std::int32_t, EquipError> drink(const content::Content& content, units::Unit& unit,
                                             ItemId item, std::uint64_t now);

// The potion's fixed "Hits" value, 0 when it has none.
std::int32_t heal_amount(const ka::data::ArtefactDef& item);

}  // namespace rules::items
