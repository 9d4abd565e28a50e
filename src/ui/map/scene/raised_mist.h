// The war fog of the tilted view's billows look raised above the ground as
// three translucent sheets of mist: flat sheets over a plane ground, meshes
// that follow the bend over a bent one, thinning out towards the horizon.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/draw.h"
#include "gfx/types.h"
#include "ui/core/cell_box.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/fog.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// The sheets' heights above the ground, by sheet number (0 unused).
inline constexpr std::array<float, 4> MIST_HEIGHTS{0.0f, 0.35f, 0.75f, 1.2f};
inline constexpr std::uint32_t MIST_COLUMNS = 65;  // vertices across a mesh
inline constexpr std::uint32_t MIST_STRIPS = 8;    // meshes a sheet

// Where the sheets lie: on the flat screen and in fog cells (none: the
// whole texture).
struct MistPlace {
    gfx::Rect dest;
    std::optional<gfx::Rect> source;
    bool operator==(const MistPlace&) const = default;
};
// The sheets' place for the map box, the view's cells, a fog of w x h cells
// and its box of any darkness.
MistPlace mist_place(const MapBox& box, gfx::Rect view, gfx::Rect cells, std::int32_t w,
                     std::int32_t h, const std::optional<CellBox>& dark, bool extend_edge);

// The alpha of a mesh vertex at ground distance d with the horizon at
// `reach`, and the factor of its rise (both from the 3-unit fade).
float mist_fade(float d, float reach);

// The 8 meshes of one sheet at height h over a bent ground.
std::vector<gfx::Mesh> mist_meshes(const Camera& camera, const view25::Bend& bend,
                                   const MistPlace& place, gfx::Vec2 texture_size, float h);

// Draws the raised sheets for the camera and PASS: nothing flat, outside the
// billows look, while baking the bent sheet, or without a fog.
void draw_raised_mist(const Camera& camera, const rules::game::Game& game, Shows shows, double now);

}  // namespace ui::world_view
