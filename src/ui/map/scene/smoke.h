// Chimney smoke and the holiday glows at the end of the scene pass. Each
// chimney sends up puffs whose ages follow a six-second cycle from a phase
// hashed from the building's cell and the chimney's index, so the smoke is
// a pure function of the map's animation time; the puffs of the whole view
// go out in a few large meshes. The garlands are drawn by the garland
// closure, handed its inputs here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/map/camera/camera.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
struct Atlas;
}

namespace ui::world_view {

struct Layer;
struct Shade;

namespace smoke {

inline constexpr std::uint64_t GOLDEN = 0x9e3779b97f4a7c15ULL;
// The SplitMix64 mix without its last xor-shift, and whole.
std::uint64_t m(std::uint64_t z);
std::uint64_t mix(std::uint64_t z);
// [0, 1) from the top 24 bits.
double uniform(std::uint64_t v);

// The seed of the building on cell (col, row), of its chimney j, and the
// chimney's phase at base phase b.
std::uint64_t building_seed(std::int32_t col, std::int32_t row);
std::uint64_t chimney_seed(std::uint64_t building, std::size_t j);
double chimney_phase(std::uint64_t chimney, double b);

// Puffs a chimney shows: 7, or 4 on a touch display.
std::uint32_t puffs_per_chimney();

// One puff on the flat screen: its centre, half its side, its alpha.
struct Puff {
    gfx::Vec2 centre;
    float half = 0.0f;
    float alpha = 0.0f;
};
// Puff i of n of a chimney of seed `chimney` and phase o rising from `source`
// with sway w, T pixels a cell, under shade k; none when too faint.
std::optional<Puff> puff(std::uint64_t chimney, std::uint32_t i, std::uint32_t n, double o,
                         double w, gfx::Vec2 source, float tile_px, float shade);

// A puff's four corners: top-left, top-right, bottom-right, bottom-left,
// through `model` when given.
std::array<gfx::Vertex, 4> puff_quad(const Puff& puff, const std::optional<gfx::Mat4>& model);

// The meshes of the quads, at most 2000 quads a mesh, two triangles each, in
// order, textured with `texture`.
inline constexpr std::size_t MESH_QUADS = 2000;
std::vector<gfx::Mesh> puff_meshes(std::span<const std::array<gfx::Vertex, 4>> quads,
                                   const gfx::Texture& texture);
// Draws the meshes in order, each through as many batcher calls as it needs
// (a call takes fewer quads than a mesh holds).
void draw_puff_meshes(std::span<const gfx::Mesh> meshes);

}  // namespace smoke

// The garlands' strength: 0.35 without a light frame, up to 1.0 at night.
float garland_strength();

namespace layers {
void chimney_smoke(const Layer& layer, std::span<const std::uint32_t> locations);
}  // namespace layers

}  // namespace ui::world_view
