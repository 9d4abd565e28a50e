// Drawing and measuring every text of the screens, in the current face: its
// bitmap sheet or its TrueType face, runs another script needs handed to the
// fallback chain, and with no font at all the built-in ASCII font over a
// transliteration. Texts are UTF-8 and placed by their baseline; x is the
// left end. Nothing here fails: an empty text draws nothing, measures 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/text.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"

namespace ui::widgets {

// Width, height and ascent (top to baseline) in logical pixels.
using TextSize = gfx::TextSize;

// The face slot (0 to 3) of each face number 0 to 3.
inline constexpr std::uint8_t FACE_SLOTS[4] = {0, 2, 3, 1};
// The face slot of the current face.
std::size_t current_slot();

// The font of a face slot: the player's file, else (not in the Original
// mode) the embedded face; none for an empty slot or one above 3.
std::optional<Font> face_font(std::size_t slot, bool original_mode);

// The size a TrueType run is drawn at: clamped to 1..65535 and truncated;
// from 15 up rounded down to an even number.
std::uint16_t run_size(float size);

// The text with the current slot's missing glyphs replaced ("→" by "->" in
// slots 0 and 1); unchanged in the Original mode or when nothing applies.
std::string with_missing(std::string_view text);

// Lower-cased Russian letters spelt in Latin, an initial capital kept;
// other ASCII kept, "·" as "-", anything else "?".
std::string transliterate(std::string_view text);

// The summed measure of a text's runs in `font` at run size `s`.
TextSize joined(std::span<const script_font::ScriptRun> runs, std::string_view text,
                const Font& font, std::uint16_t s);

TextSize measure_ttf(std::string_view text, float size);
void text_ttf(std::string_view text, float x, float y, float size, gfx::Color colour);

// At ka_font::native_size of the current face.
TextSize measure(std::string_view text, float size);
void text(std::string_view text, float x, float y, float size, gfx::Color colour);
// At exactly this size, the colour through the palette; recorded by the text
// probe while it is on.
void text_exact(std::string_view text, float x, float y, float size, gfx::Color colour);
// Centred on `cx`, same baseline.
void text_centered(std::string_view text, float cx, float y, float size, gfx::Color colour);
// The measured width of one character; "_" is measured as a space.
float glyph_width(char32_t c, float size);

// Stands in for the faces while set (tests): measures and draws every text
// of this Part and the parts built on it. The size given is the one the
// faces would use.
struct TextSeam {
    std::function<TextSize(std::string_view text, float size)> measure;
    std::function<void(std::string_view text, float x, float y, float size, gfx::Color colour)>
        draw;
};
inline constinit local::Local<const TextSeam*> SEAM{
    [] { return static_cast<const TextSeam*>(nullptr); }};

}  // namespace ui::widgets
