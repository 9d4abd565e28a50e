// The small steps every unit sheet layout shares: the sheet's colour rule,
// its text scale and face sizes, the baseline of a text size, right-aligned
// and centred shadowed texts, the centred name line, one stat row and the
// band's fit test, and the older game's figure of a unit. All measure and
// draw in the current face.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "ui/battle/sheet/lines.h"
#include "ui/text/ka_font.h"

namespace ui::assets {
class Assets;
}

namespace ui::unit_sheet {

// The text without white space at its end.
void trim_end(std::string& text);

// With the older game's bitmap faces at their native metrics, the palette's
// colour (the gold made the older game's pale gold); else unchanged.
gfx::Color sheet_color(gfx::Color colour);
// The whole number nearest to u when it is at least 1 and within 0.85 u to
// 1.12 u, else u.
float text_scale(float u);
// The face's bitmap cap height, 11 without a bitmap font.
float base_size(ka_font::Face face);
// From a row's top to the baseline of a text of this size.
float baseline_offset(float size);

// Shadowed, right-aligned on x or centred on x; y is the baseline.
void shadow_right(std::string_view text, float x, float y, float size, gfx::Color colour);
void shadow_centered(std::string_view text, float x, float y, float size, gfx::Color colour);

// The name cut to w - 16 scale with an ellipsis, centred in (x, w), its row
// top at `top`.
void name_line(std::string_view name, float x, float w, float top, float scale, float size,
               gfx::Color colour);
// A label left at `left` fitted and cut to the room its value leaves, the
// value right-aligned at `right`; the value takes the label's fitted size
// when it follows the label.
void stat_row(std::string_view label, std::string_view value, float left, float right, float top,
              float scale, float size, gfx::Color colour, bool follows);
// Whether a band w wide at trial scale v holds every row beside its value
// and the name, at the title size of that scale.
bool band_fits(std::span<const StatLine> rows, float w, float k, float v, std::string_view name);

// The older game's figure of the unit at its pixel size times `scale`,
// centred on (cx, cy); false when the install has none.
bool figure_at(const assets::Assets& assets, std::uint32_t unit, float scale, float cx, float cy);

}  // namespace ui::unit_sheet
