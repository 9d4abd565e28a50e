// The mist's share of the ground's look: the ground's brightness the mist
// colour follows.
#pragma once

#include <optional>

#include "local.h"

namespace ui::mist {

// The mean luminance of the map's ground (Rec. 709 weights of its mean
// colour), written by the minimap when it paints its ground picture; none
// until then.
inline constinit local::Local<std::optional<float>> GROUND_LUMA{
    [] { return std::optional<float>{}; }};

}  // namespace ui::mist
