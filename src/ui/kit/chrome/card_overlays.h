// Overlays of unit cards and the map: the red wound tint, round badges, the
// fade over the unit panel and frame-by-frame window effects. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/gfx.h"
#include "runtime/local.h"

namespace ui::chrome {

// 1 x 128 pixels from white at the top to (128, 89, 0) at the bottom, made
// on first use and kept for the run.
inline constinit local::Local<std::optional<gfx::Texture>> UNIT_PANEL_FADE{
    [] { return std::optional<gfx::Texture>{}; }};
ka::gfx::Image unit_panel_fade_pixels();

// The lost share of the card's height, from the bottom, tinted red.
void wounds(gfx::Rect rect, std::int32_t hp, std::int32_t max);
// The window picture centred on (x, y) at size x size; without it a dark
// ring around a disc of the colour.
void badge(std::string_view name, float x, float y, float size, gfx::Color colour);
void unit_panel_fade(gfx::Rect rect);

// The frames of Graphics/<name>, cached per name until the install changes;
// frames made for additive drawing get their alpha from brightness. A name
// that leaves the Graphics folder is never looked up.
std::optional<std::vector<gfx::Texture>> effect_frames(std::string_view name);
// The frame of a progress 0 .. 1 among n frames.
std::size_t effect_frame(std::size_t n, float progress);
// The frame of `progress`, `width` wide, centred on (x, y).
void effect(std::string_view name, float x, float y, float width, float progress,
            gfx::Color colour);

}  // namespace ui::chrome
