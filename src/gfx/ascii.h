// The built-in ASCII font: the project's own 5 × 9 bitmap glyphs, drawn
// when no TrueType face could be loaded. Texts in any other script are
// turned into ASCII by the caller; a character outside printable ASCII is
// drawn as "?".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/text.h"
#include "gfx/types.h"

namespace gfx::ascii {

// A glyph's cell in font pixels: 5 columns inked and one of spacing; seven
// rows above the baseline and two below.
inline constexpr std::int32_t GLYPH_W = 5;
inline constexpr std::int32_t ADVANCE = 6;
inline constexpr std::int32_t ASCENT = 7;
inline constexpr std::int32_t DESCENT = 2;
// A text of size s draws one font pixel as max(1, round(s / EM)) physical
// pixels, so that every glyph stays sharp.
inline constexpr float EM = 10.0f;

// The nine rows of a printable character (bit 4 the left column); the rows
// of "?" for any other.
std::array<std::uint8_t, 9> rows(char32_t c);

// The size of one font pixel, in the camera's units, at text size `size`.
float unit(float size);

// The advance of every character but those below U+0020 and U+007F (which
// take no room); the cell's ascent and height.
TextSize measure(std::string_view text, float size);

// Draws `text` with its baseline starting at (x, y) in the material in use.
void draw(std::string_view text, float x, float y, float size, Color color);

}  // namespace gfx::ascii
