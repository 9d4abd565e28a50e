// The chrome's lowest drawing pieces: the steel-line outline of every framed
// window and panel, the silver frame and line built on it, the glow around a
// highlighted card and the three framed text boxes. Measures are screen
// pixels; art comes from the window-art cache with drawn fallbacks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace ui::chrome {

// One draw of an outline edge: `length` ring pixels from ring position
// `position`, starting `offset` pixels into the edge's walk.
struct SteelRun {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t position = 0;
    bool operator==(const SteelRun&) const = default;
};

// The runs of an edge of `n` ring pixels from ring position `start` on a
// strip of w x h pixels: none crosses the end of a picture row.
std::vector<SteelRun> steel_runs(std::uint64_t start, std::uint32_t n, std::uint32_t w,
                                 std::uint32_t h);

// "SteelLine" with rows and columns swapped, cached as
// "Windows/SteelLine.lit#transposed" (linear filtering).
std::optional<gfx::Texture> steel_line_transposed();

// A steel outline just inside the rectangle; `px` is the on-screen size of
// one art pixel, weight 2 and more doubles the thickness.
void steel_outline(gfx::Rect rect, float px, std::uint8_t weight, float thickness);
// The steel outline at the art pixel size, `thickness` thick (at least 1).
void silver_frame(gfx::Rect rect, float thickness);
// A steel line between two points; a slanted one is a plain grey line.
void silver_line(float x1, float y1, float x2, float y2, float thickness);
// Three widening outlines around a card.
void glow_frame(gfx::Rect rect, gfx::Color colour, bool strong);
// Silver frame and the four Corner_Frame pieces.
void text_box_frame(gfx::Rect rect);
// The two Big_Frame side bars tiled down the box, under the subtractive blend.
void text_box_sides(gfx::Rect rect);
// Box paper, side bars and silver frame.
void text_box_no_corners(gfx::Rect rect);
// A dark translucent fill, silver frame and corners sized to the box.
void shaded_text_box(gfx::Rect rect, float opacity);

}  // namespace ui::chrome
