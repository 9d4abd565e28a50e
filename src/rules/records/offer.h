// The kinds of offer a village can make to the hero.
#pragma once

#include "record/names.h"

#include <cstdint>

namespace rules::economy {

enum class VillageOffer : std::uint8_t { Blessing, Priest, Furs, Witch, Innkeeper };
constexpr auto record_names(const VillageOffer*) {
    return record::names("VillageOffer", "Blessing", "Priest", "Furs", "Witch", "Innkeeper");
}

}  // namespace rules::economy
