// What the watch view needs of the world map screen until it lands: the
// watched map drawn as a plain tile picture. Replaced by ui::world_view
// (MapView, WATCH_AREA, watch_map). UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gfx/types.h"
#include "local.h"
#include "rules/game/events.h"
#include "rules/game/game.h"

namespace ui::watch::standin {

// The watched map's camera: the tile at the middle of the area.
struct MapView {
    std::optional<std::pair<float, float>> centre;
};

// The screen area the watched map may use; none outside the watch view.
inline constinit local::Local<std::optional<gfx::Rect>> WATCH_AREA{
    [] { return std::optional<gfx::Rect>{}; }};

// Draws the replayed game's map inside WATCH_AREA, the camera on the hero
// when `follow` is set.
void watch_map(const rules::game::Game& game, MapView& view, bool follow, std::uint32_t ms);

}  // namespace ui::watch::standin
