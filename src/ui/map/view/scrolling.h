// Moving the map view by keys and directions, by the pointer resting at a
// window edge, and by drags; both write the new centre into the view's
// `view_override` through the camera, which keeps it within the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/types.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct Camera;
struct MapView;

// The map point a camera keeps in the middle of its view: its target when
// tilted, else the middle of the view rectangle.
gfx::Vec2 centre_of(const Camera& camera);

// The speed divisor of the "ScrollSpeed" option text: 0.5 at 100, 2.0 at 0;
// a missing text counts as 100.
float scroll_divisor(std::optional<std::string_view> speed);
// The step in screen pixels across and down for `ms` milliseconds.
gfx::Vec2 scroll_pixels(std::int64_t ms, float divisor);
// The edge direction of pointer `p` on a w x h screen with margin `m`; none
// off the screen.
gfx::Vec2 edge_dir(gfx::Vec2 p, gfx::Vec2 screen, float margin);

// One frame's scroll: the caller's direction plus the arrow key held plus
// the screen edge under the pointer, over `ms` milliseconds.
void scroll(const rules::game::Game& game, MapView& view, std::int64_t ms, gfx::Vec2 dir);
// Moves the view by a drag of `drag` screen pixels: the map follows the
// pointer.
void pan(const rules::game::Game& game, MapView& view, gfx::Vec2 drag);

}  // namespace ui::world_view
