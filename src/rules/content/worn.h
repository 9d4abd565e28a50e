// Why an item cannot be worn, given or drunk, and a unit's worn cells as
// saves keep them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "record/fwd.h"
#include "rules/content/content.h"

namespace rules::items {

// Why an item cannot be worn, given or drunk.
enum class EquipError : std::uint8_t {
    NoFreeSlot,
    SameType,
    SecondWeapon,
    WrongClass,
    Unholy,
    WrongSchool,
    NotAllowed,
    NotWearable,
    Dead,
    NotAPotion,
    PotionLimit,
    PackFull,
    NoSuchItem,
};

// A unit's saved worn cells: at most six item ids or nulls, a shorter list
// leaving the other cells empty.
bool deserialize_cells(record::Reader& in, std::array<std::optional<content::ItemId>, 6>& cells);
// The six cells as item ids or nulls.
void serialize_cells(record::Writer& out,
                     const std::array<std::optional<content::ItemId>, 6>& cells);

}  // namespace rules::items
