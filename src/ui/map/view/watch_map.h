// The world map for other screens and harnesses: one frame of a replayed
// game's map without the map's interface, and the two pans of the
// performance test.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/types.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::world_view {

struct MapView;

// One frame of the watched map inside WATCH_AREA (set by the caller around
// the call): its own zoom, the tilted view's keys, the hero followed or the
// view free, the lit scene with its fog and weather. `elapsed_ms` is the
// frame time in whole milliseconds.
void watch_map(const rules::game::Game& game, const assets::Assets* assets, MapView& view,
               bool follow, std::int64_t elapsed_ms);

// The view centre the camera allows nearest (x, y), into `view_override`.
void bench_pan_look(const rules::game::Game& game, MapView& view, float x, float y);

// Along the map's middle row at `zoom`: the leftmost and rightmost view
// centre x the camera allows, that row's centre y, and the view's width in
// map units.
std::array<float, 4> bench_pan_path(const rules::game::Game& game, float zoom);

}  // namespace ui::world_view
