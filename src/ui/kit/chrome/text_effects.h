// The chrome's text effects: a drop shadow under light text, the engraved
// title, text darkened into a surface, hint lines sized to their row; and the
// sizing rules of labels and window titles.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"

namespace ui::chrome {

// The text over its shadow: the bitmap face's shadow sheet, or the text in
// black offset by min(max(s / 14, 1), 2) at 0.75 of the alpha.
void shadow_text(std::string_view text, float x, float y, float size, gfx::Color colour);
void shadow_centered(std::string_view text, float cx, float y, float size, gfx::Color colour);

// An engraved title in the title face, a capital H `cap` high centred on
// (cx, cy), no wider than max_w: five engraving copies and the face, each
// twice (+ bold).
void engraved_centered(std::string_view text, float cx, float cy, float cap, float max_w,
                       float spread, float bold, gfx::Color face_colour, gfx::Color engrave_colour);

// Centred in the box, darkening what lies under it.
void subtractive_text(std::string_view text, const gfx::Rect& box, float size, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue);

// A one-line hint fitted, cut and centred in the row (in the current face).
void hint_text_in_face(const gfx::Rect& row, std::string_view text, gfx::Color colour);

// A label's text size for a row height.
float label_size(float row_height, float factor);
// The pixels a 26-unit window title grows by on touch screens and with a
// larger text size.
float title_grow();

// The chrome's label placements (in the current face; y is the baseline).
// A window title fitted and cut to max_w, centred in the title box.
void title_label(std::string_view title, const gfx::Rect& box, float max_w, float size,
                 gfx::Color colour);
// A pill button's label: sized to the height, fitted to w - 8 and grown with
// the text size; white when enabled.
void pill_label(std::string_view label, const gfx::Rect& rect, bool enabled);
// The size pill_label draws at and whether it grew above the fitted size.
std::pair<float, bool> pill_label_size(std::string_view label, const gfx::Rect& rect);
// The battle exit frame's text, centred on the box, baseline 19 u down.
void exit_frame_label(std::string_view text, const gfx::Rect& box, float size, float u,
                      gfx::Color colour);

// The whole text wrapped as one paragraph.
std::vector<std::string> wrap_words(std::string_view text, float width, float size);

}  // namespace ui::chrome
