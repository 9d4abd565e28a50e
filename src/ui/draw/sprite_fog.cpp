/*
 * Combines the minimap's darkness with a caller's cover into one visibility value per map cell and
 * mirrors the values into a texture. State::sync works in stages, each skipped when its inputs are
 * unchanged: the cover values in base, then the table, then the upload. Drawing code looks up a
 * cell's coordinate with Table::at and samples the texture there.
 */
#include "ui/draw/sprite_fog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rules/map/fog.h"
#include "runtime/frame_probe.h"
#include "ui/draw/fog_shown.h"

namespace ui::sprite_fog {

std::optional<std::array<float, 2>> Table::at(std::int32_t x, std::int32_t y, bool clamp) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    const bool outside = x < 0 || y < 0 || x >= width || y >= height;
    if (outside) {
        if (!clamp) return std::nullopt;
        // With width 100, x = -1 becomes column 0 and yields u = 0.005, the centre of the first
        // texel.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
    }
    const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(width) * y;
    if (i >= cells.size() || cells[i] == 0) return std::nullopt;
    return std::array<float, 2>{(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                (static_cast<float>(y) + 0.5f) / static_cast<float>(height)};
}

// The visible share is (1 - a)(1 - b), put through a smoothstep from 0.15 to 0.85. With b = 0, a =
// 0.9 leaves 0.1 and gives 0, a = 0.1 leaves 0.9 and gives 65535, and a = 0.5 lands about halfway.
std::uint16_t cell_value(float a, float b) {
    const float cover = 1.0f - (1.0f - a) * (1.0f - b);
    const float v = std::clamp(1.0f - cover, 0.0f, 1.0f);
    const float t = std::clamp((v - 0.15f) / 0.7f, 0.0f, 1.0f);
    const float s = std::round(t * t * (3.0f - 2.0f * t) * 65535.0f);
    return static_cast<std::uint16_t>(std::clamp(s, 0.0f, 65535.0f));
}

gfx::Texture make_texture(std::uint16_t width, std::uint16_t height,
                          std::span<const std::uint8_t> bytes) {
    // The layer's textures are clamped at the edges on both axes.
    return gfx::Texture::make(width, height, bytes, gfx::Filter::Nearest);
}

namespace {

std::uint16_t side(std::int32_t n) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(n, 0, 65535));
}

}  // namespace

void State::sync(const rules::fog::Fog& fog, bool enabled, std::uint64_t key, bool force,
                 const Cover& cover) {
    const std::int32_t w = fog.width;
    const std::int32_t h = fog.height;
    if (!enabled || w <= 0 || h <= 0) {
        // Only the table goes; base and texture stay, so switching back on with the same key and
        // size does not call cover again.
        table.reset();
        valid = false;
        return;
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const minimap::FogShown& shown = minimap::SHOWN.slot();
    if (force || !base || base->key != key || base->width != w || base->height != h) {
        Base fresh{key, w, h, {}};
        fresh.values.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            fresh.values[i] = cover(static_cast<std::int32_t>(i % static_cast<std::size_t>(w)),
                                    static_cast<std::int32_t>(i / static_cast<std::size_t>(w)));
        }
        base = std::move(fresh);
        valid = false;
    } else if (valid && shown.key == shown_key && shown_width == shown.width &&
               shown_height == shown.height && table && table->width == w && table->height == h) {
        // Darkness is not compared cell by cell here, so a change to it is noticed only through
        // shown.key or the size.
        return;
    }

    // Darkness of another map size cannot be matched to these cells; it then counts as 0 and cover
    // alone decides.
    const bool same_map = shown.width == static_cast<std::uint32_t>(w) &&
                          shown.height == static_cast<std::uint32_t>(h);
    Table fresh{{}, w, h};
    fresh.cells.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = same_map && i < shown.darkness.size()
                            ? static_cast<float>(shown.darkness[i]) / 255.0f
                            : 0.0f;
        const float b = i < base->values.size() ? base->values[i] : 0.0f;
        fresh.cells[i] = cell_value(a, b);
    }

    const bool same_size = texture && texture->width() == side(w) && texture->height() == side(h);
    // Even a forced rebuild uploads nothing when the cells come out equal, so UPLOADS counts
    // actual uploads by sync.
    if (!(table && *table == fresh && same_size)) {
        ++UPLOADS.slot();
        std::vector<std::uint8_t> bytes(n * 4);
        for (std::size_t i = 0; i < n; ++i) {
            // Red holds the high byte and green the low one: 32768 is stored as 128, 0.
            bytes[i * 4] = static_cast<std::uint8_t>(fresh.cells[i] >> 8);
            bytes[i * 4 + 1] = static_cast<std::uint8_t>(fresh.cells[i] & 255);
            bytes[i * 4 + 2] = 0;
            bytes[i * 4 + 3] = 255;
        }
        if (same_size) {
            texture->update(bytes);
        } else {
            texture = make_texture(side(w), side(h), bytes);
        }
        frame_probe::tex_rebuilt();
    }
    table = std::move(fresh);
    valid = true;
    shown_key = shown.key;
    shown_width = shown.width;
    shown_height = shown.height;
}

gfx::Texture texture_or_placeholder() {
    auto state = STATE.slot().borrow();
    if (!state->texture) {
        // Red and green at 255 read back as 65535. A later sync has no table to compare with, so
        // it always replaces these contents.
        static constexpr std::uint8_t WHITE[4] = {0xff, 0xff, 0xff, 0xff};
        state->texture = make_texture(1, 1, WHITE);
    }
    return *state->texture;
}

}  // namespace ui::sprite_fog
