// The war-fog visibility of every map cell for the map sprites: a table of
// 16-bit values and its texture, `FogVis`, read by the sharp materials.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace rules::fog {
struct Fog;
}

namespace ui::sprite_fog {

// One value per map cell, row by row: 0 fully hidden, 65535 fully visible.
struct Table {
    std::vector<std::uint16_t> cells;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Table&) const = default;

    // The texture coordinate of the cell's texel centre; none outside the
    // table (unless clamped to it) and for a fully hidden cell.
    std::optional<std::array<float, 2>> at(std::int32_t x, std::int32_t y, bool clamp) const;
};

// The caller's per-cell cover values and the key they were made for.
struct Base {
    std::uint64_t key = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<float> values;
};

using Cover = std::function<float(std::int32_t x, std::int32_t y)>;

struct State {
    bool valid = false;
    // The minimap darkness the table was made from.
    std::uint64_t shown_key = 0;
    std::uint32_t shown_width = 0;
    std::uint32_t shown_height = 0;
    std::optional<Base> base;
    std::optional<Table> table;
    std::optional<gfx::Texture> texture;

    // Brings the table and its texture up to date for this frame.
    void sync(const rules::fog::Fog& fog, bool enabled, std::uint64_t key, bool force,
              const Cover& cover);
};

inline constinit local::Local<sharp::Cell<State>> STATE{[] { return sharp::Cell<State>{}; }};
// Uploads of the fog texture's contents on this thread.
inline constinit local::Local<std::uint64_t> UPLOADS{[] { return std::uint64_t{0}; }};

// One cell from the minimap's cover a and the caller's cover b (both 0..1).
std::uint16_t cell_value(float a, float b);

// A fog texture from RGBA bytes: nearest filtering, clamped edges.
gfx::Texture make_texture(std::uint16_t width, std::uint16_t height,
                          std::span<const std::uint8_t> bytes);

// The state's texture; a 1 x 1 fully visible texture is made and kept when
// there is none yet.
gfx::Texture texture_or_placeholder();

}  // namespace ui::sprite_fog
