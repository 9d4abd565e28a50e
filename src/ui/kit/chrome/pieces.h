// Small shared steps of the chrome's frames, windows, panels and icons:
// textures cached under an art key of the window-art cache, and the
// surface, three-slice and tiled draws written to the paint log.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/kit/chrome/surface.h"

namespace ui::chrome {

// The texture stored under `key` in this thread's chrome record, made by
// `make` on the first request; an absent result is stored too. None while
// no install is set.
std::optional<gfx::Texture> cached_art(std::string_view key,
                                       const std::function<std::optional<gfx::Texture>()>& make);
// The same for a list of textures, kept in the record's sheets.
std::optional<std::vector<gfx::Texture>> cached_frames(
    std::string_view key, const std::function<std::optional<std::vector<gfx::Texture>>()>& make);

// A texture of a picture with linear filtering; none above 65535 a side.
std::optional<gfx::Texture> linear_texture(const ka::gfx::Image& picture);

// surface_alpha, three_slice and tile, noted in the paint log.
void surface(const gfx::Rect& rect, SurfaceKind kind, float alpha);
void slice(const gfx::Texture& texture, const gfx::Rect& rect, float cap, gfx::Color colour);
void tiled(const gfx::Texture& texture, const gfx::Rect& rect, float scale, gfx::Color colour);

// The plain outline of a rectangle in the steel grey.
inline constexpr gfx::Color STEEL_GREY{0.8f, 0.8f, 0.84f, 1.0f};

}  // namespace ui::chrome
