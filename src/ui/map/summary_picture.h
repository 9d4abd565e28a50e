// The minimap picture in the summary window: the world map screen sets it
// once it has built the minimap, and the summary leaves its box black until
// then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gfx/types.h"
#include "runtime/local.h"

namespace rules::game {
struct Game;
}

namespace ui::summary {

// First column, first row, end column, end row; the ends exclusive.
using Bounds = std::array<std::uint32_t, 4>;

// The world map's minimap picture of the bounds in the rectangle.
using MinimapPicture =
    std::function<void(const rules::game::Game&, gfx::Rect target, const Bounds& bounds)>;
inline constinit local::Local<MinimapPicture> MINIMAP{[] { return MinimapPicture{}; }};

}  // namespace ui::summary
