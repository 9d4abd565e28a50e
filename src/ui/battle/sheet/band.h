// The sheet band: the unit sheet laid out sideways for wide, low places,
// the figure and worn cells in a column on the left, the title, level, stat
// lines and the description and traits to its right, at the largest text
// scale (1.00 to 2.00) at which everything fits. UI thread only.
#pragma once

#include <cstddef>
#include <optional>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "ui/battle/sheet/record.h"
#include "ui/battle/sheet/sheet.h"

namespace ui::assets {
class Assets;
}

namespace ui::unit_sheet {

// The band's room for its list: the description rows kept, the trait rows,
// the rows shown and how far the list scrolls (pixels).
struct BandRoom {
    bool described = false;  // the description (and its blank row) is listed
    std::size_t shown = 0;   // rows shown
    float most = 0;          // the scroll's maximum
};
// With `avail` free rows of height h, `desc` description and `traits` trait
// rows.
BandRoom band_room(std::size_t desc, std::size_t traits, std::size_t avail, float h);

// The best trial scale 1.00 .. 2.00 of a band for the area; 1.00 when none
// fits.
float band_scale(const rules::content::Content& content, gfx::Rect area, const Sheet& sheet);

// The band in the current face; the parchment spans the area.
std::optional<CellHit> draw_band_in_face(const assets::Assets& assets,
                                         const rules::content::Content& content, gfx::Rect area,
                                         const Sheet& sheet, bool interactive,
                                         std::optional<std::uint32_t>& hovered);
// The band in face 0 with the native metrics off.
std::optional<CellHit> draw_band(const assets::Assets& assets,
                                 const rules::content::Content& content, gfx::Rect area,
                                 const Sheet& sheet, bool interactive,
                                 std::optional<std::uint32_t>& hovered);

}  // namespace ui::unit_sheet
