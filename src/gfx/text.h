// TrueType text: fonts made from file bytes, glyph lookups and outlines for
// the text faces above, and measuring and drawing a text at a size and
// scale with its glyphs kept in per-font atlas textures. A font is used on
// one thread (the window's, for drawing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"

namespace gfx {

struct FontFace;  // FreeType's face and the font's glyph atlas

// A scalable TrueType (or OpenType) face. Copies share the face.
struct Font {
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
    std::span<const std::uint8_t> bytes;
    std::string family;
    std::string style;
    long glyphs = 0;
    std::shared_ptr<FontFace> face;

    // The face in `bytes`, or FreeType's reason why it is not a usable
    // scalable face. `owned` keeps the bytes alive when given; otherwise they
    // must outlive every copy of the font.
    static base::Result<Font, std::string> from_bytes(
        std::span<const std::uint8_t> bytes,
        std::shared_ptr<const std::vector<std::uint8_t>> owned = nullptr);

    float units_per_em() const;
};

// The glyph of `c` in the face's Unicode map; 0 (the missing glyph) when none.
std::uint32_t glyph_index(const Font& font, char32_t c);

// Whether the face can draw `c`: a subtable of platform Unicode, Windows
// BMP, or Windows full repertoire in formats 12 and 13 (formats 8 and 14
// passed over) maps it to a glyph other than 0, and that glyph has an
// outline; white space and invisible format characters need no outline.
bool has_glyph(const Font& font, char32_t c);

// An outline's bounding box in font units, y upward.
struct GlyphBox {
    float x_min = 0.0f;
    float y_min = 0.0f;
    float x_max = 0.0f;
    float y_max = 0.0f;
};

// The glyph's box; none when it has no outline.
std::optional<GlyphBox> outline_box(const Font& font, std::uint32_t glyph);

// A glyph's coverage: width × height alphas, rows top first; the left edge
// and top edge in pixels from the glyph origin (top upward).
struct GlyphPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float left = 0.0f;
    float top = 0.0f;
    std::vector<std::uint8_t> alpha;
};

// Rasterises the glyph's unhinted outline at `pixels_per_em`, its box
// widened to whole pixels; none without an outline, or when a side is below
// 1 or above `max_side`.
std::optional<GlyphPixels> rasterize_glyph(const Font& font, std::uint32_t glyph,
                                           float pixels_per_em, float max_side = 2048.0f);

// A measured text in the camera's units: the advance width, the height of
// the inked part and the ascent from its top to the baseline.
struct TextSize {
    float width = 0.0f;
    float height = 0.0f;
    float ascent = 0.0f;
    bool operator==(const TextSize&) const = default;
};

// The size of `text` (UTF-8) at `size` × `scale`, rasterised at the window's
// physical pixels. Characters below U+0020 and U+007F take no room.
TextSize measure_text(const Font& font, std::string_view text, float size, float scale = 1.0f);

struct TextParams {
    float size = 16.0f;
    float scale = 1.0f;
    float aspect = 1.0f;    // the horizontal scale over the vertical
    float rotation = 0.0f;  // radians, about the start of the baseline
    Color color = WHITE;
};

// Draws `text` with its baseline starting at (x, y), in the material in use.
// Unrotated, unstretched glyphs land on whole physical pixels.
void draw_text(const Font& font, std::string_view text, float x, float y, const TextParams& params);

// The glyph atlas textures a font has made (for tests and the memory probe).
std::size_t atlas_pages(const Font& font);

// The font files of the system's font configuration (fontconfig's, which
// `FONTCONFIG_FILE` can replace), sorted; nullopt when it cannot be loaded.
std::optional<std::vector<std::string>> system_font_files();

}  // namespace gfx
