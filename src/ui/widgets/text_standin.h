// Stand-in for the text drawing of the widget kit and the chrome's label and
// button-frame pieces, until they land: the same names and arguments, with
// a plain measure (the main font when loaded, else half the size a
// character) and plain shapes for the button frames. Replaced as a whole by
// ui::widgets text drawing, fitting and ellipsis, ui::chrome::shadow_text,
// label_size, marble_frame and defeat_button.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/text.h"
#include "gfx/types.h"

namespace standin::text_drawing {

using TextSize = gfx::TextSize;

// Text drawing and measuring, in the current face.
TextSize measure(std::string_view text, float size);
void text_exact(std::string_view text, float x, float y, float size, gfx::Color colour);
// Wrapping, fitting and ellipsis.
float fit_size(std::string_view text, float width, float size);
std::string ellipsize(std::string_view text, float width, float size);
// Chrome text effects.
void shadow_text(std::string_view text, float x, float y, float size, gfx::Color colour);
float label_size(float row_height, float factor);
// The marble and defeat button frames and the marble button's label: centred
// in the rectangle, shortened with an ellipsis to fit.
void marble_frame(const gfx::Rect& rect, bool enabled, bool pressed, bool hovered);
void defeat_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed);
// The marble label in face 2: fitted to the height and grown by the text size.
void button_label(const gfx::Rect& rect, std::string_view label, gfx::Color colour);
// The kit's compact label in `face`: fitted to w - 6 at 17, grown by the
// text-size factor up to floor(0.75 h), ellipsized, centred.
void compact_label(std::string_view label, const gfx::Rect& box, std::uint8_t face,
                   gfx::Color colour);

// Popup placement: on a desktop the rectangle unchanged (touch placement
// comes with the real one).
gfx::Rect placed(const gfx::Rect& rect, gfx::Vec2 anchor, float w, float h);

}  // namespace standin::text_drawing
