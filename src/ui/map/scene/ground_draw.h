// The ground under the world scene: the terrain layer's quad with its
// screen-sized ground cache on square-row maps (filled, scrolled, refreshed
// or copied as the layer plans, water and border fog drawn over it), and
// the older game's terrain cell by cell, or flat colours without art,
// wherever the layer is missing. A ground step is laid on a tilted view
// through the tilted dispatch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/flow.h"
#include "ui/map/camera/camera.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/frame_ctx.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The ground of the flat view and of the tilted view without bend, into the
// current target; `live` for the interactive map (the ground cache and the
// GPU stage boundaries).
void draw_ground(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                 bool live);

// The terrain layer's quad over the visible part of the map in one pass.
void terrain_quad(const rules::game::Game& game, terrain::TerrainLayer& layer, const Camera& camera,
                  terrain::TerrainPass pass, std::span<const rules::flow::Dir> flow);

// One piece of a wrapped texture: its source rectangle, where it is drawn
// and at what size.
struct WrappedPiece {
    gfx::Rect source;
    gfx::Vec2 at;
    gfx::Vec2 size;
    bool operator==(const WrappedPiece&) const = default;
};

// The pieces showing, in `dest`, the window (ax, ay, sx, sy) of a tw × th
// texture repeated without end: rows top down, each left to right, every
// piece drawn 0.6 pixel larger to hide the seams. None for a span of 0.
std::vector<WrappedPiece> wrapped_pieces(float tw, float th, gfx::Rect dest, float ax, float ay,
                                         float sx, float sy);
// Draws those pieces of the texture, sharp and untinted.
void draw_wrapped(const gfx::Texture& texture, gfx::Rect dest, float ax, float ay, float sx,
                  float sy);

// The visible cells from the art's terrain textures, or in flat colours.
void draw_terrain(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera);

// The terrain of a bent view's terrain-then-scene step: the layer's quad in
// pass Full on square rows when the layer exists, else the cells.
void scene_terrain(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera);

// Runs a ground-attached drawing step: flat as it is; tilted laid on the
// ground through the footprint camera (bent: into the bent view target and
// its sheet), under the pass rule. SCREEN_VIEW is back afterwards.
void ground_step(const Camera& camera, StepRef step);

// --- the facts of the terrain-layer ground, for the drawing and its tests ---

// The key of everything the land picture shows except the flat scroll.
std::uint64_t ground_view_key(const rules::game::Game& game, const Camera& camera);
// The flat view's scroll in whole device pixels; none when tilted.
std::optional<terrain::Scroll> pixel_scroll(const Camera& camera);
// Whether the ground runs on past the map's edges: EXTEND_EDGE, with no
// trailer shot keeping the edges and no trailer fog switch.
bool ground_edge();
// The baked water frame of this frame; none when water is not baked.
std::optional<std::uint32_t> baked_water_frame();
// The scroll-check line of a frame: "ground step <plan> origin <scroll>".
std::string ground_step_line(const std::optional<terrain::GroundPlan>& plan,
                             std::optional<terrain::Scroll> scroll);

}  // namespace ui::world_view
