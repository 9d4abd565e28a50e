// The older game's marble buttons (Btn1 to Btn3 by width, up and down
// pictures) and the defeat window's buttons, with drawn fallbacks. These
// only draw: the caller passes the button's states.
#pragma once

#include <span>
#include <string_view>

#include "gfx/types.h"

namespace ui::chrome {

inline constexpr gfx::Color LABEL_ENABLED{1.0f, 0.98f, 0.94f, 1.0f};
inline constexpr gfx::Color LABEL_DISABLED{0.6f, 0.6f, 0.58f, 1.0f};

// "Btn1" below 110 pixels, "Btn2" below 145, else "Btn3".
std::string_view marble_art(float width);

void marble_frame(const gfx::Rect& rect, bool enabled, bool pressed, bool hovered);
void marble_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed);
void marble_button_sized(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed,
                         float size);
// The label on up to two lines; else as marble_button.
void marble_button_wrapped(const gfx::Rect& rect, std::string_view label, bool enabled,
                           bool pressed);
void defeat_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed);
void defeat_button_art(const gfx::Rect& rect, std::string_view base, std::string_view label,
                       bool pressed);

// The size a button label is drawn at (face 2), grown with the text size.
float button_label_size(const gfx::Rect& rect, std::string_view label);
// The label centred in the button with its shadow, in face 2.
void button_label(const gfx::Rect& rect, std::string_view label, gfx::Color colour);
// One size for a bar of buttons: the smallest `button_label_size` of them.
float bar_label_size(std::span<const gfx::Rect> rects, std::span<const std::string_view> labels);
// The label at a bar's size, centred and cut to the button as button_label.
void button_label_at(const gfx::Rect& rect, std::string_view label, float size, gfx::Color colour);

}  // namespace ui::chrome
