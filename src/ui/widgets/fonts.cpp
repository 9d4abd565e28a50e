/*
 * Tests with FreeType whether a block of bytes is a usable scalable font and records its names and
 * glyph count; the library and the face exist only during the call.
 */
#include "ui/widgets/fonts.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace ui::widgets {

namespace {

std::string ft_error(FT_Error error) {
    // The text is null when FreeType is built without its error strings, so the number stands in.
    if (const char* text = FT_Error_String(error)) return text;
    return fmt::format("FreeType error {}", error);
}

}  // namespace

base::Result<Font, std::string> Font::from_bytes(
    std::span<const std::uint8_t> bytes, std::shared_ptr<const std::vector<std::uint8_t>> owned) {
    FT_Library library = nullptr;
    if (FT_Error e = FT_Init_FreeType(&library)) return base::err(ft_error(e));
    FT_Face face = nullptr;
    FT_Error e =
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    if (e) {
        FT_Done_FreeType(library);
        return base::err(ft_error(e));
    }
    Font font;
    bool usable = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0;
    if (usable) {
        font.owned = std::move(owned);
        font.bytes = bytes;
        font.family = face->family_name ? face->family_name : "";
        font.style = face->style_name ? face->style_name : "";
        font.glyphs = face->num_glyphs;
    }
    // Frees the face before its library. Its name pointers end here, so they are read above.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!usable) return base::err(std::string("not a scalable TrueType face"));
    return font;
}

}  // namespace ui::widgets
