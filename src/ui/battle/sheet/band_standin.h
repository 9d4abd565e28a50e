// Stands in for the sheet band (the unit sheet laid out sideways) until it
// lands: the sheet's record drawn as a plain panel with the figure, the name
// and a few numbers. The band's own `draw_band` replaces it.
#pragma once

#include "gfx/types.h"
#include "rules/content/content.h"
#include "ui/battle/sheet/record.h"

namespace ui::assets {
class Assets;
}

namespace ui::standin::unit_sheet {

// The band form, in the current face.
void draw_band(const assets::Assets& assets, const rules::content::Content& content, gfx::Rect area,
               const ui::unit_sheet::Sheet& sheet);

}  // namespace ui::standin::unit_sheet
