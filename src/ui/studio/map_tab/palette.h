// The Palette and Stamps docks: choosing a pick (the current and the last
// one), the section that follows the tool, the terrain and picture rows,
// the grids of objects, buildings and armies with their filter, and the
// stamps with their pictures and cards.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/region.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/viewer.h"

namespace gfx {
class TextureFactory;
}

namespace ui::studio::map_tab {

// The pick becomes current (the old one the last, unless they are equal)
// and is applied.
void choose(Canvas& canvas, const Pick& pick);
// "swap-picks": the current and the last pick exchanged, the new one applied.
void swap_picks(Canvas& canvas);
// The section the palette shows for the tool; 6 is the Stamps tab's body.
std::uint8_t section_for(Tool tool, std::uint8_t current);
// Points per cell of a stamp's picture.
float stamp_scale(std::uint32_t width, std::uint32_t height);
// The section's heading: its name translated, upper-cased.
std::string heading(std::uint8_t section);

// The Palette tab's body for the current tool; the filter is the canvas's.
void palette_dock(Viewer& viewer, gfx::TextureFactory& textures);
// The Stamps tab's body: the listed stamps with their pictures and cards.
void stamps_dock(Viewer& viewer);
void stamp_picture(const ::studio::region::Clip& clip);

}  // namespace ui::studio::map_tab

namespace ui::studio::grid {

// Columns of cells of `cell_width` in `available` points: at least two.
std::uint32_t columns(float available, float cell_width);
// The indices of the labels that match the query, best first; all of them
// for a blank query.
std::vector<std::size_t> filter(std::string_view query, std::span<const std::string> labels);
// The label cut with "…" to fit `width` points as the toolkit measures it.
std::string elide(std::string_view label, float width);

struct Cell {
    std::optional<gfx::Texture> texture;
    std::string label;
    std::string icon;  // a glyph as text
    bool selected = false;
};
// The cells in rows; the index of the one clicked this frame.
std::optional<std::size_t> grid(std::span<const Cell> cells, float cell_width);

}  // namespace ui::studio::grid
