/*
 * Turns text into textured quads from the glyph pictures in SHEET. rows() packs one character's
 * picture into nine bytes, atlas() paints the whole set into a single texture on first use and
 * again when the graphics context's generation changes, and draw() places one quad of that texture
 * per visible character. measure() and draw() walk the text in the same way and share unit(), so a
 * measured width is the distance the pen travels. Drawing needs a graphics context; measuring
 * works without one, at a scale of 1.
 */
#include "gfx/ascii.h"

#include <cmath>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "gfx/context.h"
#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "runtime/local.h"

namespace gfx::ascii {

namespace {

// The glyphs of U+0020 to U+007E, eight to a band of nine rows, each glyph
// five columns ("#" inked) and a space apart.
// clang-format off
constexpr const char* SHEET[] = {
    "..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#..",
    "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#..",
    "..... ..#.. .#.#. ##### #.#.. ...#. #.#.. .#...",
    "..... ..#.. ..... .#.#. .###. ..#.. .#... .....",
    "..... ..#.. ..... ##### ..#.# .#... #.#.# .....",
    "..... ..... ..... .#.#. ####. #..## #..#. .....",
    "..... ..#.. ..... .#.#. ..#.. ...## .##.# .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "...#. .#... ..... ..... ..... ..... ..... .....",
    "..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#",
    ".#... ...#. #.#.# ..#.. ..... ..... ..... ...#.",
    ".#... ...#. .###. ##### ..... ##### ..... ..#..",
    ".#... ...#. #.#.# ..#.. ..... ..... ..... .#...",
    "..#.. ..#.. ..#.. ..#.. ..##. ..... .##.. #....",
    "...#. .#... ..... ..... ..##. ..... .##.. .....",
    "..... ..... ..... ..... ..#.. ..... ..... .....",
    "..... ..... ..... ..... .#... ..... ..... .....",
    ".###. ..#.. .###. ##### ...#. ##### ..##. #####",
    "#...# .##.. #...# ...#. ..##. #.... .#... ....#",
    "#..## ..#.. ....# ..#.. .#.#. ####. #.... ...#.",
    "#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#..",
    "##..# ..#.. ..#.. ....# ##### ....# #...# .#...",
    "#...# ..#.. .#... #...# ...#. #...# #...# .#...",
    ".###. .###. ##### .###. ...#. .###. .###. .#...",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    ".###. .###. ..... ..... ...#. ..... .#... .###.",
    "#...# #...# .##.. .##.. ..#.. ..... ..#.. #...#",
    "#...# #...# .##.. .##.. .#... ##### ...#. ....#",
    ".###. .#### ..... ..... #.... ..... ....# ...#.",
    "#...# ....# .##.. .##.. .#... ##### ...#. ..#..",
    "#...# ...#. .##.. .##.. ..#.. ..... ..#.. .....",
    ".###. .##.. ..... .#... ...#. ..... .#... ..#..",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    ".###. .###. ####. .###. ###.. ##### ##### .###.",
    "#...# #...# #...# #...# #..#. #.... #.... #...#",
    "....# #...# #...# #.... #...# #.... #.... #....",
    ".##.# ##### ####. #.... #...# ####. ####. #.###",
    "#.#.# #...# #...# #.... #...# #.... #.... #...#",
    "#.#.# #...# #...# #...# #..#. #.... #.... #...#",
    ".###. #...# ####. .###. ###.. ##### #.... .####",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "#...# .###. ..### #...# #.... #...# #...# .###.",
    "#...# ..#.. ...#. #..#. #.... ##.## #...# #...#",
    "#...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#",
    "##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#",
    "#...# ..#.. ...#. #.#.. #.... #...# #..## #...#",
    "#...# ..#.. #..#. #..#. #.... #...# #...# #...#",
    "#...# .###. .##.. #...# ##### #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "####. .###. ####. .#### ##### #...# #...# #...#",
    "#...# #...# #...# #.... ..#.. #...# #...# #...#",
    "#...# #...# #...# #.... ..#.. #...# #...# #...#",
    "####. #...# ####. .###. ..#.. #...# #...# #.#.#",
    "#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.#",
    "#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.#",
    "#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#.",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .....",
    "#...# #...# ##### .###. ..... .###. ..#.. .....",
    "#...# #...# ....# .#... #.... ...#. .#.#. .....",
    ".#.#. #...# ...#. .#... .#... ...#. #...# .....",
    "..#.. .#.#. ..#.. .#... ..#.. ...#. ..... .....",
    ".#.#. ..#.. .#... .#... ...#. ...#. ..... .....",
    "#...# ..#.. #.... .#... ....# ...#. ..... .....",
    "#...# ..#.. ##### .###. ..... .###. ..... .....",
    "..... ..... ..... ..... ..... ..... ..... #####",
    "..... ..... ..... ..... ..... ..... ..... .....",
    ".#... ..... #.... ..... ....# ..... ..##. .....",
    "..#.. ..... #.... ..... ....# ..... .#..# .....",
    "...#. .###. #.##. .###. .##.# .###. .#... .####",
    "..... ....# ##..# #.... #..## #...# ###.. #...#",
    "..... .#### #...# #.... #...# ##### .#... #...#",
    "..... #...# #...# #...# #...# #.... .#... #..##",
    "..... .#### ####. .###. .#### .###. .#... .##.#",
    "..... ..... ..... ..... ..... ..... ..... ....#",
    "..... ..... ..... ..... ..... ..... ..... .###.",
    "#.... ..#.. ...#. #.... .##.. ..... ..... .....",
    "#.... ..... ..... #.... ..#.. ..... ..... .....",
    "#.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.",
    "##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#",
    "#...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#",
    "#...# ..#.. ...#. #.#.. ..#.. #...# #...# #...#",
    "#...# .###. ...#. #..#. .###. #...# #...# .###.",
    "..... ..... #..#. ..... ..... ..... ..... .....",
    "..... ..... .##.. ..... ..... ..... ..... .....",
    "..... ..... ..... ..... .#... ..... ..... .....",
    "..... ..... ..... ..... .#... ..... ..... .....",
    "####. .#### #.##. .#### ###.. #...# #...# #...#",
    "#...# #...# ##..# #.... .#... #...# #...# #...#",
    "#...# #...# #.... .###. .#... #...# #...# #.#.#",
    "##..# #..## #.... ....# .#..# #..## .#.#. #.#.#",
    "#.##. .##.# #.... ####. ..##. .##.# ..#.. .#.#.",
    "#.... ....# ..... ..... ..... ..... ..... .....",
    "#.... ....# ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ...#. ..#.. .#... .....",
    "..... ..... ..... ..#.. ..#.. ..#.. .....",
    "#...# #...# ##### ..#.. ..#.. ..#.. .#...",
    ".#.#. #...# ...#. .#... ..#.. ...#. #.#.#",
    "..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#.",
    ".#.#. #..## .#... ..#.. ..#.. ..#.. .....",
    "#...# .##.# ##### ...#. ..#.. .#... .....",
    "..... ....# ..... ..... ..... ..... .....",
    "..... .###. ..... ..... ..... ..... .....",
};
// clang-format on

constexpr std::size_t BAND = 8;
// Must stay equal to ASCENT + DESCENT and to the length of the array rows() returns: SHEET is
// stepped by this number, while measure() takes the height from the other two.
constexpr std::size_t ROWS = 9;
// U+0020 to U+007E. As 95 is not a multiple of BAND, the last band holds only seven glyphs, and an
// index of 95 would read beyond the end of its strings.
constexpr std::size_t COUNT = 95;

// The atlas: sixteen cells of 6 × 10 texture pixels a row, a transparent
// column and row around each glyph.
constexpr std::int32_t CELL_W = 6;
constexpr std::int32_t CELL_H = 10;
constexpr std::int32_t COLUMNS = 16;

// The texture together with the context generation it was made in. A texture from an earlier
// generation is not used again, even if it still tests as present.
struct Atlas {
    Texture texture;
    std::uint64_t generation = 0;
};

// Starts without a texture, so the first atlas() call builds one whatever the context's generation
// is.
constinit local::Local<Atlas> ATLAS{[] { return Atlas{}; }};

// Position of a character in SHEET and in the atlas, always below COUNT. 'A' (0x41) gives 33;
// anything outside the printable range, such as U+00E9, gives 31, the place of "?".
std::size_t index_of(char32_t c) {
    return c >= 0x20 && c < 0x7F ? static_cast<std::size_t>(c - 0x20) : '?' - 0x20;
}

// Characters that neither print nor move the pen. A newline or tab is among them, so text with
// line breaks comes out as one run on a single line.
bool control(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// Returns the texture for the current context, building it when there is none or when the
// generation differs. The size follows from COUNT: 95 glyphs at 16 a row need (95 + 15) / 16 = 6
// rows, which makes 96 × 60 pixels.
const Texture& atlas() {
    Atlas& a = ATLAS.slot();
    const detail::Context& c = detail::need_context();
    if (a.texture && a.generation == c.generation) return a.texture;
    const std::int32_t w = COLUMNS * CELL_W;
    const std::int32_t h = static_cast<std::int32_t>((COUNT + COLUMNS - 1) / COLUMNS) * CELL_H;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    // Blank pixels are white as well, with alpha left at 0. Ink then differs from its surroundings
    // in alpha alone, and the loop below has one byte per pixel to set.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (std::size_t i = 0; i < COUNT; ++i) {
        const auto glyph = rows(static_cast<char32_t>(0x20 + i));
        const std::int32_t x0 = static_cast<std::int32_t>(i % COLUMNS) * CELL_W;
        const std::int32_t y0 = static_cast<std::int32_t>(i / COLUMNS) * CELL_H;
        for (std::int32_t row = 0; row < static_cast<std::int32_t>(ROWS); ++row) {
            for (std::int32_t col = 0; col < GLYPH_W; ++col) {
                // Column 0 is bit 4 of the row byte, so the shift runs from 4 down to 0 as the
                // column moves right.
                if (!(glyph[row] >> (GLYPH_W - 1 - col) & 1)) continue;
                // The + 3 picks the alpha byte of the RGBA pixel.
                rgba[(static_cast<std::size_t>(y0 + row) * w + x0 + col) * 4 + 3] = 255;
            }
        }
    }
    a.texture = Texture::make(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), rgba,
                              Filter::Nearest);
    // Stored with the texture so that the test at the top succeeds until the context is replaced.
    a.generation = c.generation;
    return a.texture;
}

}  // namespace

// Packs each row of "#" and "." into the low five bits of a byte. The top row of 'A', ".###.",
// becomes 01110, or 14, and the row below it, "#...#", becomes 17.
std::array<std::uint8_t, 9> rows(char32_t c) {
    const std::size_t i = index_of(c);
    std::array<std::uint8_t, 9> out{};
    for (std::size_t row = 0; row < ROWS; ++row) {
        // The band picks a group of nine strings and the remainder a column offset within them.
        // 'A' is index 33: band 4 starts at string 36, and slot 1 starts at character 6, past one
        // glyph and its space.
        const char* line = SHEET[i / BAND * ROWS + row] + (i % BAND) * (GLYPH_W + 1);
        for (std::int32_t col = 0; col < GLYPH_W; ++col) {
            out[row] = static_cast<std::uint8_t>(out[row] << 1 | (line[col] == '#' ? 1 : 0));
        }
    }
    return out;
}

float unit(float size) {
    const float d = detail::context() ? dpi_scale() : 1.0f;
    const float px = std::round(size * d / EM);
    // The comparison is written so that a tiny, negative or NaN size falls to one pixel. The upper
    // bound of 4096 keeps a huge size finite.
    return (px >= 1.0f ? std::min(px, 4096.0f) : 1.0f) / d;
}

// Width is the number of characters that take room times the advance, so it includes the blank
// column after the last one. "Hi" at size 20 and scale 1 has a unit of 2: width 2 × 6 × 2 = 24,
// ascent 14, height 18.
TextSize measure(std::string_view text, float size) {
    TextSize out;
    if (text.empty()) return out;
    const float u = unit(size);
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // next_lossy moves pos forward itself, which is why the loop has no step of its own.
        // Counting decoded characters rather than bytes gives a multi-byte character the width of
        // its single "?".
        if (!control(base::unicode::next_lossy(text, pos))) ++count;
    }
    out.width = static_cast<float>(count * ADVANCE) * u;
    out.ascent = static_cast<float>(ASCENT) * u;
    out.height = static_cast<float>(ASCENT + DESCENT) * u;
    return out;
}

// Empty text returns before atlas() is reached, so it needs no context and builds no texture.
void draw(std::string_view text, float x, float y, float size, Color color) {
    if (text.empty()) return;
    const Texture& texture = atlas();
    const float d = dpi_scale();
    const float u = unit(size);
    // The pen starts on a whole physical pixel; every step is whole pixels.
    const float left = std::round(x * d) / d;
    // y is the baseline, whereas a quad is placed by its top edge, so the seven rows above the
    // baseline are taken off. The baseline is rounded first; as the unit is a whole number of
    // physical pixels, the top then lands on one too.
    const float top = std::round(y * d) / d - static_cast<float>(ASCENT) * u;
    float pen = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (control(c)) continue;
        const std::size_t i = index_of(c);
        // Index 0 is the space, which has no ink. It gets no quad, but the pen still advances
        // below.
        if (i != 0) {
            DrawTextureParams params;
            // Takes the 5 × 9 glyph without the blank column and row of its cell. 'A', index 33,
            // sits in column 1 of row 2, so its source starts at (6, 20).
            params.source =
                Rect{static_cast<float>(static_cast<std::int32_t>(i % COLUMNS) * CELL_W),
                     static_cast<float>(static_cast<std::int32_t>(i / COLUMNS) * CELL_H),
                     static_cast<float>(GLYPH_W), static_cast<float>(ROWS)};
            params.dest_size = Vec2{static_cast<float>(GLYPH_W) * u, static_cast<float>(ROWS) * u};
            draw_texture_ex(texture, left + pen, top, color, params);
        }
        // Must match the advance measure() counts, or text laid out by its measured width would
        // drift from what is drawn.
        pen += static_cast<float>(ADVANCE) * u;
    }
}

}  // namespace gfx::ascii
