// The battle frame's drawing shortcuts, each giving the same pixels as the
// plain way: the backdrop's copy leaves out what the window's opaque surface
// paints over, and that surface layer (with the board's empty cells where
// they give the same pixels there) and the side sheet's parchment are
// copied from kept pictures. Tests turn them off to compare.
#pragma once

#include <optional>
#include <span>

#include "gfx/batch.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/kit/chrome/surface.h"

namespace ui::battle_view {

inline constinit local::Local<bool> KEEP_WINDOW_HOLE{[] { return true; }};
inline constinit local::Local<bool> KEEP_SURFACE{[] { return true; }};

// The pixels a surface of `kind` over `panel` paints with opaque colour
// whatever lies under them, a pixel in from each side (physical pixels, rows
// from the top). None when the surface is not known to be opaque there (its
// art, a blend or fog in force, the touch lift, a panned or clipped window,
// a drawing that only notes).
std::optional<gfx::IRect> opaque_interior(gfx::Rect panel,
                                          chrome::SurfaceKind kind = chrome::SurfaceKind::Marble);

// Whether triangles in constant colours on these vertices (window pixels)
// give the same pixels drawn top row first into a target as on the window:
// no vertex lies on a row of pixel centres within the rasteriser's rounding
// (1/256 px), where a level edge takes the row on the other side; any other
// edge gives the same pixels.
bool rows_down_same(std::span<const gfx::Vertex> vertices);

}  // namespace ui::battle_view
