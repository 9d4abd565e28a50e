// The war fog over the world map in its three looks (a box with black
// margins, the edge cells stretched past the map, or the mist), the
// darkness a show keeps over the cells it has not revealed yet, and the
// ring that marks a show of an already known place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/types.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/showing.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

using Shows = std::span<const std::shared_ptr<const Showing>>;

// A mist look is in force.
bool mist_on();
// The row height of the camera's grid in map units.
float row_of(const Camera& camera);

// The fog is drawn: no trailer run has switched it off.
bool fog_wanted();

// Where the map lies on the flat screen: left, top, right, bottom.
struct MapBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool operator==(const MapBox&) const = default;
};
MapBox map_box(const Camera& camera, std::int32_t width, std::int32_t height);
// The view's rectangle on the flat screen and in fog cells.
gfx::Rect view_rect(const Camera& camera);
gfx::Rect view_cells(const Camera& camera);
// The camera with its view grown to all the ground a tilted plane view
// sees (its footprint, the bar's too), in the same flat coordinates; any
// other camera as it is.
Camera seen_ground(const Camera& camera);
// The strips of the view outside the map box, each wider and taller than 0.
std::vector<gfx::Rect> margins(gfx::Rect view, const MapBox& box);

// The fog for the camera: flat as it is, tilted through the view's pass.
void draw_fog(const Camera& camera, const rules::game::Game& game, Shows shows, double now);
// The fog in the flat screen's pixels, over all the ground in view.
void draw_fog_flat(const Camera& camera, const rules::game::Game& game, Shows shows, double now);

// The alpha a veil pixel takes for a cell whose darkness was `before` and
// is `after`, at a front `f` of 0 (revealed) to 1 (still dark).
std::uint8_t veil_alpha_at(std::uint8_t before, std::uint8_t after, float f);
// A show's veil pixels at ring progress p (0 < p < 1).
std::vector<std::uint8_t> veil_at(const Showing& show, double p);

// The shows' overlays for the camera through the pass.
void draw_showing(const Camera& camera, const rules::game::Game& game, Shows shows, double now);
// The shows' overlays in flat pixels; drawn only with the mist off.
void draw_showing_flat(const Camera& camera, const rules::game::Game& game, Shows shows,
                       double now);

// The strength of the known-place ring (0 to 1) and its pulse factor;
// none while it is not drawn.
struct RingLook {
    float fade = 0.0f;
    float pulse = 0.0f;
};
std::optional<RingLook> ring_look(const Showing& show, double now);
// The ring of a show that opened no cells, through the pass.
void draw_known_place(const Showing& show, double now, const Camera& camera);
void draw_known_place_flat(const Showing& show, double now, const Camera& camera);

}  // namespace ui::world_view
