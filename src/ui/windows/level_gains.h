// A unit kind's growth per level as short texts ("+2 melee", "+10% life
// prot."), which the barracks' hover lines join.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ka/data/types.h"
#include "ka/data/units.h"

namespace ui::items_view {

// One text for each key with a non-zero gain, in the order of the keys;
// magic only for a kind with a magic direction. The protections,
// regeneration and vampirism are percentages.
std::vector<std::string> level_gains(const ka::data::UnitDef& kind,
                                     std::span<const ka::data::Stat> keys);

}  // namespace ui::items_view
