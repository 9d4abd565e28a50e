// Ground shadows of the world map's figures: shadow pictures from a sprite's
// alpha, meshes that lay a depth card or a flat picture down along the
// light's direction with a fading weight, a frame's batch of shadow meshes in
// chunks, and the coverage and multiply materials that draw them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/batch.h"
#include "gfx/draw.h"
#include "gfx/types.h"
#include "ka/gfx.h"
#include "runtime/local.h"
#include "ui/draw/sharp.h"

namespace ui::shadow {

// Every shadow vertex's colour; its alpha carries the weight.
inline constexpr std::array<std::uint8_t, 3> COLOR{122, 127, 158};

// A chunk's limits, below the batcher's per-call limits.
inline constexpr std::size_t CHUNK_VERTICES = 9600;
inline constexpr std::size_t CHUNK_INDICES = 4800;

// Which way the weight fades: the far ramp from 1 at the picture's top, the
// near ramp towards 1 at the ramp's end.
enum class Ramp : std::uint8_t { Far, Near };

// A depth card as the shadow reads it: outline points in picture pixels
// (y downward), triangle indices and the ground line's y.
struct Card {
    std::span<const gfx::Vec2> points;
    std::span<const std::uint16_t> indices;
    float ground = 0.0f;
};

// A shadow mesh; the texture it samples is given when it is drawn.
struct Mesh {
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    bool operator==(const Mesh&) const = default;
};

// A box of a flat picture, in picture pixels.
struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct Projection {
    gfx::Vec2 origin;  // where the picture's top-left lands on the screen
    gfx::Vec2 dir;     // the direction heights are laid down in
    float scale = 1.0f;
    float base = 0.0f;  // the picture's ground line, pixels from the top
    float length = 0.0f;

    Mesh card_mesh_ramp(const Card& card, gfx::Vec2 atlas_offset, float texture_width,
                        float texture_height, float strength, float factor, Ramp ramp) const;

    // None when the ramp (`base` clamped to 0..limit) is not above 0 or the
    // box lies wholly below it. The third factor of the three-factor forms
    // multiplies in after the other two.
    std::optional<Mesh> picture_mesh_ramp_box(float limit, const Box& box, gfx::Vec2 atlas_offset,
                                              float texture_width, float texture_height,
                                              float strength, float factor, Ramp ramp) const;
    std::optional<Mesh> picture_mesh_ramp_box(float limit, const Box& box, gfx::Vec2 atlas_offset,
                                              float texture_width, float texture_height,
                                              float strength, float factor, float extra,
                                              Ramp ramp) const;
};

// One byte per pixel: the alpha at or above 204 as a hard silhouette,
// blurred by a five-tap kernel across and down. Empty for an empty picture.
std::vector<std::uint8_t> silhouette(const ka::gfx::Image& picture);

// Blurs the alpha bytes in place by a three-tap kernel across and down, the
// given number of times; nothing when the size is 0 or the buffer short.
void blur_alpha(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                std::uint32_t passes);

struct Chunk {
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A frame's shadow meshes merged into few chunks.
struct Batch {
    std::vector<Chunk> chunks;

    // Indices count from the mesh's first vertex.
    void push(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices);
    // Draw each chunk with the coverage material into the current target,
    // and empty the batch.
    void draw_coverage(const gfx::Texture& texture);
    // Draw each chunk multiplied onto the scene, and empty the batch.
    void draw(const gfx::Texture& texture);
};

// Draws one mesh multiplied onto the scene.
void draw_multiply(const gfx::Mesh& mesh);

inline constinit local::Local<sharp::MaterialCell> COVERAGE_MATERIAL{
    [] { return sharp::MaterialCell{}; }};
inline constinit local::Local<sharp::MaterialCell> MULTIPLY_MATERIAL{
    [] { return sharp::MaterialCell{}; }};

// The materials, built at first use; none when building failed.
std::optional<gfx::Material> coverage_material();
std::optional<gfx::Material> multiply_material();

}  // namespace ui::shadow
