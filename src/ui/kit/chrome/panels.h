// Paper-like pieces placed inside windows: the paper panel behind a unit's
// parchment, darkened scrolling paper, the parchments, the dividers and army
// band, and the ornament the bottom bar draws at its corners. Each falls
// back to a surface or drawn lines without its art.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/gfx.h"

namespace ui::chrome {

// Light paper in mirrored tiles at scale min(k, 1.4).
void paper_panel(gfx::Rect rect);
// "Win-paper" darkened by the colour, tiled at k from texture column
// ox mod width and row oy mod height.
void paper_minus(gfx::Rect rect, float ox, float oy, const std::array<std::int32_t, 3>& colour);
void parchment(gfx::Rect rect, bool border);
void quest_list_parchment(gfx::Rect rect);
void unit_parchment_framed(gfx::Rect panel, gfx::Rect frame);
void divider(gfx::Rect rect);
void army_divider(gfx::Rect rect);
void army_divider_fill(gfx::Rect rect);

// The bottom bar's corner ornament from "Windows/DownCorner.lit", cached as
// "bottom-bar-ornament"; none without the picture.
std::optional<gfx::Texture> bottom_bar_ornament();
// Its tone curve: colours brightened (gain 2, exponent 1 / 0.904), near-black
// pixels made transparent.
void ornament_pixels(ka::gfx::Image& image);

}  // namespace ui::chrome
