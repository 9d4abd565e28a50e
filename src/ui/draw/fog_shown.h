// The darkness shown over each fog cell, kept current as the fog changes, and
// the fog textures made from it: black, with the darkness as alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/core/cell_box.h"

namespace rules::fog {
struct Fog;
}

namespace ui::minimap {

using rules::map::Tile;

struct TileHash {
    std::size_t operator()(const Tile& t) const {
        return std::hash<std::uint64_t>{}(
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.x)) << 32 |
            static_cast<std::uint32_t>(t.y));
    }
};
using TileSet = std::unordered_set<Tile, TileHash>;

// A box of cells, x1 and y1 exclusive.
using Box = CellBox;

// One byte a cell, row by row: 0 fully shown, 255 black. Unexplored cells are
// dark; so are hidden ones, and for `darkness_of` cells outside the fog.
std::vector<std::uint8_t> darkness(const rules::fog::Fog& fog);
std::vector<std::uint8_t> darkness_of(std::int32_t w, std::int32_t h, const rules::fog::Fog& fog,
                                      const TileSet& hidden);

// 0 for no cells, else SipHash-1-3 of the count and the cells.
std::uint64_t held_key(std::span<const Tile> hidden);

struct FogLayer {
    gfx::Texture texture;
    std::optional<Box> any_dark;   // cells with some darkness
    std::optional<Box> not_black;  // cells not fully dark
};

struct FogShown {
    std::vector<std::uint8_t> darkness;
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint32_t> table;  // summed dark counts, (W + 1) x (H + 1)
    std::vector<std::uint64_t> hidden;
    std::vector<std::uint64_t> visible;  // explored and not hidden, last update
    std::vector<std::uint64_t> next;     // the same, being built
    std::vector<float> values;           // the darkness as floats
    std::vector<std::uint8_t> plain;     // RGBA: black, the darkness as alpha
    std::vector<std::uint8_t> merged;
    std::optional<gfx::Texture> plain_texture;
    std::optional<gfx::Texture> merged_texture;
    std::uint64_t key = 0;
    std::optional<Box> any_dark;
    std::optional<Box> not_black;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool enabled = false;
    bool changed = false;  // plain pixels changed since the last upload
    // Cells recomputed and plain texture uploads, for the tests and the
    // benchmark.
    std::uint64_t recomputed = 0;
    std::uint64_t uploads = 0;

    // Brings the darkness and the plain pixels up to date; whether the
    // pixels changed since this was last asked.
    bool track(const rules::fog::Fog& fog, std::span<const Tile> hidden);
    // `track`, then the plain texture, uploaded when the pixels changed;
    // none for an empty grid.
    std::optional<FogLayer> layer(const rules::fog::Fog& fog, std::span<const Tile> hidden);
};

// This thread's record.
inline constinit local::Local<FogShown> SHOWN{[] { return FogShown{}; }};

// The plain texture and its box of darkness; none when the fog is off or
// the grid empty.
std::optional<std::pair<gfx::Texture, std::optional<Box>>> fog_layer_box(
    const rules::fog::Fog& fog, std::span<const Tile> hidden);
// The fog over a screen rectangle the whole grid spans.
void draw_fog_boxed(const rules::fog::Fog& fog, std::span<const Tile> hidden, float left, float top,
                    float right, float bottom);
// The darkness merged with one extra cover a cell (0..1), as its own texture.
std::optional<std::pair<gfx::Texture, std::optional<Box>>> fog_layer_over(
    const rules::fog::Fog& fog, std::span<const Tile> hidden, std::span<const float> extra);
// The plain texture from a source rectangle in cells, which may reach past
// the grid (its edge cells repeat), into the destination.
void draw_fog_extended(const rules::fog::Fog& fog, std::span<const Tile> hidden, gfx::Rect dest,
                       gfx::Rect source);

}  // namespace ui::minimap
