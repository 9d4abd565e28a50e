// The map canvas's entry in the tile probe: where each map cell's centre
// lies on the screen, as the game's map and the editor's canvas record
// theirs, so a test driving the studio as a modder presses on a cell.
#pragma once

#include <cstdint>

#include "gfx/types.h"
#include "ui/studio/map_tab/canvas.h"

namespace ui::studio::map_tab {

// While the probe is on: its record replaced by the cells of the w × h map
// whose centres lie over the canvas `q` (points), at those centres in
// points; an empty record without a camera or while a window of the tab
// covers the canvas. Nothing while the probe is off.
void record_tiles(const Canvas& canvas, std::uint32_t w, std::uint32_t h, gfx::Rect q);

}  // namespace ui::studio::map_tab
