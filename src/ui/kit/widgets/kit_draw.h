// The few drawing steps the fields, popups and scrollbars share: plain
// fills and outlines, and their text in the kit's faces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/types.h"

namespace ui::widgets::kit {

// The kit's recurring colours: field fill, bright text and hover outline,
// idle outline and dim text, gold.
inline constexpr gfx::Color FIELD_FILL{0.07f, 0.07f, 0.065f, 1.0f};
inline constexpr gfx::Color BRIGHT{0.93f, 0.9f, 0.82f, 1.0f};
inline constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1.0f};
inline constexpr gfx::Color GOLD{0.95f, 0.78f, 0.3f, 1.0f};

// The point is in the rectangle, its right and bottom edges included.
inline bool inside_closed(gfx::Vec2 p, gfx::Rect r) {
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

// A number in decimal.
std::string decimal(std::int64_t v);

void fill(gfx::Rect r, gfx::Color c);
// An outline of `width` pixels drawn inside the rectangle.
void outline(gfx::Rect r, float width, gfx::Color c);
void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour);
// A text on its baseline at exactly `size`.
void text_exact(std::string_view text, float x, float baseline, float size, gfx::Color c);
// A shadowed chrome text at `size`.
void shadow_text(std::string_view text, float x, float baseline, float size, gfx::Color c);
// The width of a text measured at the current face's native size for `size`.
float measure(std::string_view text, float size);
// The width of a text measured at exactly `size`.
float measure_exact(std::string_view text, float size);
// Records a window drawn this frame (for the outside-tap test).
void note_window(gfx::Rect r);

// The text with whole characters dropped from its end until `width_of` it
// is at most `width` (or it is empty).
template <class F>
std::string_view cut_to(std::string_view text, float width, F&& width_of);

}  // namespace ui::widgets::kit

#include "ui/kit/widgets/kit_draw_inl.h"
