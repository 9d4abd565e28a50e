// One-bit opacity masks of the sprite textures, for picking map objects by
// their visible pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "runtime/local.h"

namespace ui::sprite_alpha {

struct AlphaMask {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;  // bytes a row: (width + 7) / 8
    std::vector<std::uint8_t> bits;
    bool operator==(const AlphaMask&) const = default;

    // Bit (x mod 8) of byte y * stride + x / 8; false outside.
    bool opaque(std::uint32_t x, std::uint32_t y) const;
};

inline constexpr std::size_t MAX_MASKS = 64;

// (key, mask), oldest first.
using Masks = std::vector<std::pair<std::uint64_t, std::shared_ptr<const AlphaMask>>>;
inline constinit local::Local<Masks> MASKS{[] { return Masks{}; }};

// A stable 64-bit hash of the texture's process-unique identity.
std::uint64_t key_of(const gfx::Texture& texture);
std::uint64_t key_of(gfx::TextureId id);

// Makes and stores the texture's mask from its picture (RGBA bytes); a
// picture whose whole pixels do not number width x height stores nothing.
void register_mask(const gfx::Texture& texture, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba);

// The newest mask stored under the key, or null.
std::shared_ptr<const AlphaMask> find(std::uint64_t key);

}  // namespace ui::sprite_alpha
