/*
 * Packs a picture's alpha channel into one bit per pixel and answers whether a pixel is solid.
 * register_mask files the mask under a hash of the texture's id; find takes the same hash and
 * hands back the shared mask to query. The store is bounded, so find can return null for a texture
 * registered earlier.
 */
#include "ui/draw/sprite_alpha.h"

#include <algorithm>

namespace ui::sprite_alpha {

bool AlphaMask::opaque(std::uint32_t x, std::uint32_t y) const {
    if (x >= width || y >= height) return false;
    // With width 12 a row takes 2 bytes, so pixel (10, 2) is bit 2 of byte 5.
    const std::size_t at = std::size_t{y} * stride + x / 8;
    return at < bits.size() && (bits[at] >> (x % 8) & 1) != 0;
}

std::uint64_t key_of(gfx::TextureId id) {
    // splitmix64's finaliser.
    std::uint64_t z = id + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t key_of(const gfx::Texture& texture) {
    return key_of(texture.id());
}

void register_mask(const gfx::Texture& texture, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba) {
    auto mask = std::make_shared<AlphaMask>();
    mask->width = width;
    mask->height = height;
    mask->stride = (width + 7) / 8;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (rgba.size() / 4 != pixels) return;
    mask->bits.assign(std::size_t{mask->stride} * height, 0);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Alpha 127 leaves the bit clear, 128 sets it.
        if (rgba[i * 4 + 3] < 128) continue;
        const std::size_t x = i % width;
        const std::size_t y = i / width;
        mask->bits[y * mask->stride + x / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
    }
    const std::uint64_t key = key_of(texture);
    Masks& masks = MASKS.slot();
    // Erasing first moves a re-registered texture to the newest end and keeps its replacement from
    // evicting another entry when the list is full.
    std::erase_if(masks, [key](const auto& entry) { return entry.first == key; });
    if (masks.size() >= MAX_MASKS) masks.erase(masks.begin());
    masks.emplace_back(key, std::move(mask));
}

std::shared_ptr<const AlphaMask> find(std::uint64_t key) {
    const Masks& masks = MASKS.slot();
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
        if (it->first == key) return it->second;
    }
    return nullptr;
}

}  // namespace ui::sprite_alpha
