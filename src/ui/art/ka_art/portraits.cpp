// Per-unit and per-item textures, the minimap's ground colours and the
// building mask of the map-object atlas.
#include <fmt/format.h>

#include "ka/atlas.h"
#include "ka/cards.h"
#include "ka/windows.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/state.h"
#include "ui/kit/chrome/treat.h"

namespace ui::ka_art {

namespace {

constexpr std::string_view PORTRAITS = "Graphics/Objects/Icons.ugs";
constexpr std::string_view FIGURES = "Graphics/Objects/Persones.ugs";
constexpr std::string_view ITEMS = "Graphics/Objects/Items.ugs";

}  // namespace

// Fills the cell on first use and keeps whatever `sheet` gave, so each sheet is asked for once per
// holder. The cell must be the one that belongs to the label and path, since a filled cell ignores
// both.
Pictures KaArt::loaded_sheet(std::optional<Pictures>& cell, std::string_view label,
                             std::string_view relative) const {
    if (!cell) cell = sheet(label, relative);
    return *cell;
}

// The builder captures its arguments by reference, so it has to run before this call returns. A
// missing frame number or one past the end of the sheet gives no texture.
OptTexture KaArt::frame_texture(const TexKey& key, const Pictures& frames,
                                std::optional<std::size_t> frame, bool opaque, bool locked,
                                std::string_view label) const {
    return cached_texture(key, [&]() -> OptTexture {
        if (!frame || *frame >= frames->size()) return std::nullopt;
        // A copy, because the alpha and lock changes below must not reach the cached sheet: the
        // plain and the locked portrait are cut from the same frames.
        ka::gfx::Image picture = (*frames)[*frame];
        if (opaque) {
            // Alpha is every fourth byte, starting at index 3.
            for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
        }
        if (locked) chrome::lock_portrait(picture);
        return make_texture(label, picture.width, picture.height, picture.rgba);
    });
}

OptTexture KaArt::unit_portrait(std::uint32_t id) const {
    const TexKey key = TexKey::portrait(id);
    // Looked up before the sheet is touched, so a hit never loads a sheet. An entry that holds no
    // texture is a hit too and is returned as it is.
    if (auto it = state_->textures.find(key); it != state_->textures.end()) return it->second;
    const Pictures frames = loaded_sheet(state_->portraits, "unit portraits", PORTRAITS);
    return frame_texture(key, frames, install.unit_picture_frame(id), true, false,
                         "unit portraits");
}

OptTexture KaArt::unit_portrait_locked(std::uint32_t id) const {
    // The locked look has a key of its own, so both versions of one unit can be cached side by
    // side.
    const TexKey key = TexKey::locked_portrait(id);
    if (auto it = state_->textures.find(key); it != state_->textures.end()) return it->second;
    const Pictures frames = loaded_sheet(state_->portraits, "unit portraits", PORTRAITS);
    return frame_texture(key, frames, install.unit_picture_frame(id), true, true, "unit portraits");
}

OptTexture KaArt::unit_figure(std::uint32_t id) const {
    const TexKey key = TexKey::figure(id);
    if (auto it = state_->textures.find(key); it != state_->textures.end()) return it->second;
    const Pictures frames = loaded_sheet(state_->figures, "unit figures", FIGURES);
    // Figures share the portraits' frame number but come from another sheet, and they keep their
    // own alpha instead of being made opaque.
    return frame_texture(key, frames, install.unit_picture_frame(id), false, false, "unit figures");
}

OptTexture KaArt::item_icon(std::uint32_t id) const {
    const TexKey key = TexKey::item_icon(id);
    if (auto it = state_->textures.find(key); it != state_->textures.end()) return it->second;
    const Pictures frames = loaded_sheet(state_->item_icons, "item icons", ITEMS);
    return frame_texture(key, frames, ka::gfx::artefact_icon_frame(install, id), false, false,
                         "item icons");
}

// The average colour of 16 samples from the ground picture of this code, taken around the point
// where cell (x, y) falls on the repeating texture. None for a code of 16 or more, or one whose
// picture is absent or empty.
std::optional<std::array<std::uint8_t, 3>> KaArt::minimap_ground(std::uint8_t code, std::int32_t x,
                                                                 std::int32_t y) const {
    if (!state_->ground_pictures) {
        // The array is put in place before loading, so a picture that fails stays empty and is not
        // tried again.
        auto& pictures = state_->ground_pictures.emplace();
        for (std::size_t c = 0; c < pictures.size(); ++c) {
            auto picture = ka::atlas::terrain_texture(install, static_cast<std::uint8_t>(c));
            if (picture && picture->width > 0 && picture->height > 0)
                pictures[c] = std::move(*picture);
        }
    }
    if (code >= state_->ground_pictures->size()) return std::nullopt;
    const std::optional<ka::gfx::Image>& picture = (*state_->ground_pictures)[code];
    if (!picture) return std::nullopt;
    const std::int64_t w = picture->width;
    const std::int64_t h = picture->height;
    // The remainder is made non-negative, since C++ keeps the sign of the dividend. For x = -1 and
    // a width of 64 the value is -16, and the result is (-16 + 64) % 64 = 48.
    const auto rem = [](std::int64_t v, std::int64_t m) { return ((v % m) + m) % m; };
    // A cell counts as 32 by 22 pixels and the sample starts at its middle. The 64-bit product
    // keeps large coordinates from overflowing.
    const std::int64_t cx = rem(32 * std::int64_t{x} + 16, w);
    const std::int64_t cy = rem(22 * std::int64_t{y} + 11, h);
    std::array<std::uint32_t, 3> sum{};
    for (std::int64_t j = 0; j < 4; ++j) {
        for (std::int64_t i = 0; i < 4; ++i) {
            // Samples lie 3 pixels apart in a 4 by 4 grid, and each coordinate wraps on its own so
            // the grid may cross the picture's edge.
            const std::uint32_t px = picture->pixel(static_cast<std::uint32_t>(rem(cx + 3 * i, w)),
                                                    static_cast<std::uint32_t>(rem(cy + 3 * j, h)));
            // Channels are taken from the lowest byte up. A sum reaches at most 16 * 255 = 4080,
            // so dividing by 16 fits a byte again.
            for (std::size_t c = 0; c < 3; ++c) sum[c] += (px >> (8 * c)) & 0xFF;
        }
    }
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(sum[0] / 16),
                                       static_cast<std::uint8_t>(sum[1] / 16),
                                       static_cast<std::uint8_t>(sum[2] / 16)};
}

OptTexture build_building_mask(const KaArt& art) {
    const Atlas* atlas = art.atlas();
    if (!atlas) return std::nullopt;
    const std::uint32_t W = atlas->width;
    const std::uint32_t H = atlas->height;
    ka::gfx::Image mask;
    mask.width = W;
    mask.height = H;
    mask.rgba.assign(std::size_t{W} * H * 4, 0);
    // Everything outside the buildings stays black and opaque.
    for (std::size_t i = 3; i < mask.rgba.size(); i += 4) mask.rgba[i] = 255;
    for (const ka::gfx::ObjectSprite& sprite : art.object_sprites().sprites) {
        if (sprite.kind != 1) continue;
        const Slot* slot = atlas->rects.get(triple_of(sprite));
        if (!slot) continue;
        const std::vector<std::uint8_t> glow = ka::windows::emissive(
            sprite.image, ka::windows::boxes_of(ka::cards::sprite_key(sprite.image)));
        const auto x0 = static_cast<std::uint32_t>(slot->origin[0]);
        const auto y0 = static_cast<std::uint32_t>(slot->origin[1]);
        const auto rw = static_cast<std::uint32_t>(slot->full_size[0]);
        const auto rh = static_cast<std::uint32_t>(slot->full_size[1]);
        // Both loops also stop at the atlas edge, so a slot reaching past it cannot write outside
        // the mask.
        for (std::uint32_t y = 0; y < rh && y0 + y < H; ++y) {
            for (std::uint32_t x = 0; x < rw && x0 + x < W; ++x) {
                std::uint8_t* px = &mask.rgba[((std::size_t{y0} + y) * W + x0 + x) * 4];
                const std::size_t at = std::size_t{y} * rw + x;
                // Red marks the sprite's whole rectangle, transparent pixels included; green
                // carries the glow, with 0 where the glow data ends early.
                px[0] = 255;
                px[1] = at < glow.size() ? glow[at] : 0;
            }
        }
    }
    if (W > MAX_SIDE || H > MAX_SIDE) return std::nullopt;
    return art.make_texture("building mask", W, H, mask.rgba);
}

const OptTexture& KaArt::building_mask() const {
    // The outer optional records that the build has run, so a mask that came out as none is kept
    // and not built again on each call.
    if (!state_->building_mask) state_->building_mask = build_building_mask(*this);
    return *state_->building_mask;
}

}  // namespace ui::ka_art
