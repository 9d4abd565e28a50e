/*
 * Loads font faces through FreeType and turns UTF-8 text into measured sizes or textured quads.
 * Drawing looks up each character's glyph and metrics, rasterises a glyph at the needed pixel size
 * on first use, packs it into an atlas page, uploads the changed rows and then emits the quads.
 * Copies of a font share one face, which holds the metrics cache, the atlas and FreeType's single
 * glyph slot, so a glyph load replaces the outline loaded before it. Metrics stay in font units
 * and outlive a window, while the atlas is dropped when the window generation changes. Measuring
 * and drawing use the same rounded pixel size, so their advances agree.
 */
#include "gfx/text.h"

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/utf8.h"
#include "gfx/context.h"
#include "gfx/draw.h"
#include "gfx/raster.h"
#include "gfx/texture.h"
#include "gfx/window.h"

namespace gfx {

namespace {

// Atlas pages are square; a glyph that does not fit one gets a page of its own.
constexpr std::int32_t ATLAS_PAGE = 512;
// Glyphs keep a transparent pixel between them so that filtering never
// reaches a neighbour.
constexpr std::int32_t GLYPH_GAP = 1;
// Past this many cached glyphs or pages the atlas starts again (many sizes
// in use).
constexpr std::size_t MAX_ATLAS_GLYPHS = 4096;
constexpr std::size_t MAX_ATLAS_PAGES = 16;

std::string ft_error(FT_Error error) {
    // FT_Error_String gives null when FreeType is built without its error texts, hence the numeric
    // fallback.
    if (const char* text = FT_Error_String(error)) return text;
    return fmt::format("FreeType error {}", error);
}

bool takes_no_room(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// Characters that has_glyph accepts once they are mapped, even though their glyph has no outline.
bool invisible_format(char32_t c) {
    return c == 0xAD || c == 0x34F || c == 0xFEFF || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E);
}

}  // namespace

namespace text_detail {

// One atlas texture with a copy of its pixels in memory. Glyphs are packed in rows (shelves) from
// the top: shelf_x and shelf_y are the next free corner, shelf_h the tallest glyph in the current
// row. New glyphs are written to rgba first and reach the texture in upload_pages.
struct Page {
    Texture texture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::int32_t shelf_x = GLYPH_GAP;
    std::int32_t shelf_y = GLYPH_GAP;
    std::int32_t shelf_h = 0;
    // The rows changed since the last upload, [dirty_top, dirty_bottom).
    std::int32_t dirty_top = 0;
    std::int32_t dirty_bottom = 0;
};

// Where a glyph lies in the atlas. The page is an index rather than a pointer because the page
// vector can move its elements as it grows; left and top are the offsets from the glyph origin in
// physical pixels, top upward.
struct AtlasGlyph {
    std::size_t page = 0;
    Rect source;  // texture pixels
    float left = 0.0f;
    float top = 0.0f;
};

// Cached metrics of one character, independent of size. Without a box, as for a space, nothing is
// drawn but the advance still moves the pen.
struct CharInfo {
    std::uint32_t glyph = 0;
    float advance = 0.0f;  // font units
    std::optional<GlyphBox> box;
};

}  // namespace text_detail

// Owns the FreeType handles and all that is cached for a font. FreeType reads a memory face from
// the caller's bytes without copying them, so `owned` must live as long as the face; as a member
// it is released only after the destructor's body has closed the face.
struct FontFace {
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float units_per_em = 1.0f;

    std::unordered_map<char32_t, text_detail::CharInfo> chars;
    // Keyed by glyph and pixel size. An empty value records that the glyph cannot be drawn at that
    // size, so it is not tried again.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<text_detail::AtlasGlyph>> atlas;
    std::vector<text_detail::Page> pages;
    std::uint64_t generation = 0;  // the window opening the pages belong to

    FontFace() = default;
    // A copy would free the same FreeType handles twice.
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace() {
        // The face goes before its library, as FT_Done_FreeType also destroys the faces still open
        // in it. Either handle can be null when from_bytes stopped early.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Loads a glyph unscaled; true when it has an outline.
    bool load_outline(std::uint32_t glyph) const {
        // FT_Load_Glyph returns nonzero on failure. On success the outline sits in face->glyph, in
        // font units, until the next load.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            return false;
        return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
               face->glyph->outline.n_contours > 0 && face->glyph->outline.n_points > 0;
    }

    // Looks a character up once and keeps the result, even when loading failed and the advance
    // stays 0. The reference remains valid as more characters are added, since unordered_map never
    // moves its elements.
    const text_detail::CharInfo& info(char32_t c) {
        if (auto hit = chars.find(c); hit != chars.end()) return hit->second;
        text_detail::CharInfo made;
        // has_glyph walks the subtables, so the Unicode map is chosen again.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            made.glyph = FT_Get_Char_Index(face, c);
        }
        // An unmapped character keeps glyph 0, so the face's missing glyph is measured and drawn
        // in its place.
        if (FT_Load_Glyph(face, made.glyph,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            made.advance = static_cast<float>(face->glyph->advance.x);
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                face->glyph->outline.n_contours > 0 && face->glyph->outline.n_points > 0) {
                FT_BBox box;
                FT_Outline_Get_BBox(&face->glyph->outline, &box);
                made.box = GlyphBox{static_cast<float>(box.xMin), static_cast<float>(box.yMin),
                                    static_cast<float>(box.xMax), static_cast<float>(box.yMax)};
            }
        }
        return chars.emplace(c, made).first->second;
    }
};

namespace {

// The user pointer is the Outline that rasterize_glyph hands to FT_Outline_Decompose.
Outline& outline_sink(void* user) {
    return *static_cast<Outline*>(user);
}

// Draws the edge back to the contour's start if the pen is not there already. Before the first
// contour both points are (0, 0), so nothing is added.
void close_contour(Outline& o) {
    if (o.cx != o.sx || o.cy != o.sy) o.raster->line(o.cx, o.cy, o.sx, o.sy);
    o.cx = o.sx;
    o.cy = o.sy;
}

// Ends the contour before and starts a new one. These callbacks return 0 because any other value
// makes FT_Outline_Decompose stop.
int ft_move_to(const FT_Vector* to, void* user) {
    Outline& o = outline_sink(user);
    close_contour(o);
    std::tie(o.cx, o.cy) = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.sx = o.cx;
    o.sy = o.cy;
    return 0;
}

int ft_line_to(const FT_Vector* to, void* user) {
    Outline& o = outline_sink(user);
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->line(o.cx, o.cy, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

int ft_conic_to(const FT_Vector* control_point, const FT_Vector* to, void* user) {
    Outline& o = outline_sink(user);
    auto [qx, qy] =
        o.map(static_cast<float>(control_point->x), static_cast<float>(control_point->y));
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->quad(o.cx, o.cy, qx, qy, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

int ft_cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Outline& o = outline_sink(user);
    auto [ax, ay] = o.map(static_cast<float>(c1->x), static_cast<float>(c1->y));
    auto [bx, by] = o.map(static_cast<float>(c2->x), static_cast<float>(c2->y));
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->cubic(o.cx, o.cy, ax, ay, bx, by, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

// Physical pixels per camera unit; 1 without a window (measuring only).
float dots_per_unit() {
    return detail::context() ? dpi_scale() : 1.0f;
}

// The physical pixel size a text is rasterised at.
std::uint32_t text_pixel_size(float size, float scale) {
    // Rounds up to whole pixels, so nearby sizes share atlas entries: 15 at scale 1.1 and one dot
    // per unit is 16.5 and becomes 17.
    const float px = std::ceil(size * scale * dots_per_unit());
    // Written as a negation so that NaN also ends up as 1, before the conversion to an integer.
    if (!(px >= 1.0f)) return 1;
    return px >= 65535.0f ? 65535u : static_cast<std::uint32_t>(px);
}

// A place for a w × h glyph; a new page when the last is full.
std::optional<std::pair<std::size_t, IRect>> place_glyph(FontFace& f, std::int32_t w,
                                                         std::int32_t h) {
    // Takes the next spot on the shelf, or opens a new shelf below when the row is full. On an
    // empty page a 10 × 12 glyph goes to (1, 1) and the next one to x = 12; the following shelf
    // starts at y = 1 + 12 + 1 = 14. The cursor may move to a new shelf even when the answer is
    // none.
    const auto fits = [&](text_detail::Page& p) -> std::optional<IRect> {
        if (p.shelf_x + w + GLYPH_GAP > p.width) {
            p.shelf_y += p.shelf_h + GLYPH_GAP;
            p.shelf_x = GLYPH_GAP;
            p.shelf_h = 0;
        }
        if (p.shelf_x + w + GLYPH_GAP > p.width || p.shelf_y + h + GLYPH_GAP > p.height)
            return std::nullopt;
        IRect at{p.shelf_x, p.shelf_y, w, h};
        p.shelf_x += w + GLYPH_GAP;
        p.shelf_h = std::max(p.shelf_h, h);
        return at;
    };
    // Only the last page is tried, and not if it was widened for a large glyph.
    if (!f.pages.empty() && f.pages.back().width == ATLAS_PAGE) {
        if (auto at = fits(f.pages.back())) return std::pair{f.pages.size() - 1, *at};
    }
    text_detail::Page page;
    // A 600 pixel wide glyph gets a page 602 wide, with a gap on both sides, so the placement
    // below finds room.
    page.width = std::max(ATLAS_PAGE, w + 2 * GLYPH_GAP);
    page.height = std::max(ATLAS_PAGE, h + 2 * GLYPH_GAP);
    page.rgba.assign(static_cast<std::size_t>(page.width) * page.height * 4, 0);
    // Every texel is white and starts transparent; only alpha changes later. Black here would
    // darken glyph edges when filtering mixes neighbouring texels.
    for (std::size_t i = 0; i < page.rgba.size(); i += 4) {
        page.rgba[i] = page.rgba[i + 1] = page.rgba[i + 2] = 255;
    }
    page.texture = Texture::make(static_cast<std::uint32_t>(page.width),
                                 static_cast<std::uint32_t>(page.height), page.rgba);
    f.pages.push_back(std::move(page));
    auto at = fits(f.pages.back());
    if (!at) return std::nullopt;
    return std::pair{f.pages.size() - 1, *at};
}

// Finds the glyph's place at this pixel size, rasterising and packing it on first use. The texture
// itself is not touched here, so upload_pages must run before the glyph is drawn. The reference
// stays valid until the atlas is cleared, because std::map keeps its elements in place.
const std::optional<text_detail::AtlasGlyph>& atlas_glyph(FontFace& f, const Font& font,
                                                          std::uint32_t glyph, std::uint32_t px) {
    const auto key = std::pair{glyph, px};
    if (auto hit = f.atlas.find(key); hit != f.atlas.end()) return hit->second;
    std::optional<text_detail::AtlasGlyph> made;
    if (auto pixels = rasterize_glyph(font, glyph, static_cast<float>(px))) {
        const auto w = static_cast<std::int32_t>(pixels->width);
        const auto h = static_cast<std::int32_t>(pixels->height);
        if (auto spot = place_glyph(f, w, h)) {
            auto& [index, at] = *spot;
            text_detail::Page& page = f.pages[index];
            for (std::int32_t row = 0; row < h; ++row) {
                for (std::int32_t col = 0; col < w; ++col) {
                    // The + 3 picks the alpha byte of the RGBA texel: for a glyph at (12, 1) on a
                    // 512 wide page the first one is (512 + 12) × 4 + 3 = 2099.
                    const std::size_t to =
                        (static_cast<std::size_t>(at.y + row) * page.width + at.x + col) * 4 + 3;
                    page.rgba[to] = pixels->alpha[static_cast<std::size_t>(row) * w + col];
                }
            }
            // Equal bounds mean that nothing is waiting. The first glyph then sets the range,
            // since taking the minimum with the resting 0 would upload every row from the top.
            if (page.dirty_top == page.dirty_bottom) {
                page.dirty_top = at.y;
                page.dirty_bottom = at.y + h;
            } else {
                page.dirty_top = std::min(page.dirty_top, at.y);
                page.dirty_bottom = std::max(page.dirty_bottom, at.y + h);
            }
            made = text_detail::AtlasGlyph{index,
                                           Rect{static_cast<float>(at.x), static_cast<float>(at.y),
                                                static_cast<float>(w), static_cast<float>(h)},
                                           pixels->left, pixels->top};
        }
    }
    return f.atlas.emplace(key, made).first->second;
}

void upload_pages(FontFace& f) {
    for (text_detail::Page& page : f.pages) {
        if (page.dirty_top == page.dirty_bottom) continue;
        const std::size_t row = static_cast<std::size_t>(page.width) * 4;
        // Sends whole rows, so the source is one unbroken slice of rgba: from row 14 of a 512 wide
        // page it starts at byte 14 × 2048 = 28672.
        page.texture.update_part(
            0, page.dirty_top, page.width, page.dirty_bottom - page.dirty_top,
            std::span(page.rgba).subspan(row * static_cast<std::size_t>(page.dirty_top)));
        page.dirty_top = page.dirty_bottom = 0;
    }
}

}  // namespace

// Each early return drops the only reference to the FontFace, whose destructor then frees whatever
// was opened so far.
base::Result<Font, std::string> Font::from_bytes(
    std::span<const std::uint8_t> bytes, std::shared_ptr<const std::vector<std::uint8_t>> owned) {
    auto face = std::make_shared<FontFace>();
    if (FT_Error e = FT_Init_FreeType(&face->library)) return base::err(ft_error(e));
    if (bytes.empty()) return base::err(ft_error(FT_Err_Invalid_Stream_Operation));
    if (FT_Error e = FT_New_Memory_Face(face->library, bytes.data(),
                                        static_cast<FT_Long>(bytes.size()), 0, &face->face)) {
        return base::err(ft_error(e));
    }
    FT_Face ft = face->face;
    // Glyphs are scaled from outlines later on, so bitmap-only faces and formats without SFNT
    // tables are refused.
    if (!FT_IS_SFNT(ft) || !FT_IS_SCALABLE(ft) || ft->num_glyphs <= 0) {
        return base::err(std::string("not a scalable TrueType face"));
    }
    // Pixel scales are divided by this value, so a face that states 0 units gets 1.
    face->units_per_em = ft->units_per_EM == 0 ? 1.0f : static_cast<float>(ft->units_per_EM);
    // The face takes its share of the bytes before the next lines move `owned` into the font,
    // which leaves the parameter empty.
    face->owned = owned;
    Font font;
    font.owned = std::move(owned);
    font.bytes = bytes;
    font.family = ft->family_name ? ft->family_name : "";
    font.style = ft->style_name ? ft->style_name : "";
    font.glyphs = ft->num_glyphs;
    font.face = std::move(face);
    return font;
}

float Font::units_per_em() const {
    return face ? face->units_per_em : 1.0f;
}

// Goes through the metrics cache, so a first lookup also loads the glyph.
std::uint32_t glyph_index(const Font& font, char32_t c) {
    return font.face ? font.face->info(c).glyph : 0;
}

// Tries the face's character maps in order, and the first one that maps `c` to a glyph decides the
// answer, even if that glyph turns out to have no outline. It bypasses the cache and leaves
// another map selected in the shared face.
bool has_glyph(const Font& font, char32_t c) {
    if (!font.face) return false;
    FT_Face face = font.face->face;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        const FT_Long format = FT_Get_CMap_Format(map);
        const bool unicode = map->platform_id == 0;
        const bool windows_bmp = map->platform_id == 3 && map->encoding_id == 1;
        const bool windows_full =
            map->platform_id == 3 && map->encoding_id == 10 && (format == 12 || format == 13);
        if (!unicode && !windows_bmp && !windows_full) continue;
        if (format != 0 && format != 2 && format != 4 && format != 6 && format != 10 &&
            format != 12 && format != 13)
            continue;
        if (FT_Set_Charmap(face, map)) continue;
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        // FreeType answers 0 both for no mapping and for a mapping to the
        // missing glyph; either way this subtable gives no glyph.
        if (glyph == 0) continue;
        if (base::unicode::is_white_space(c) || invisible_format(c)) return true;
        return font.face->load_outline(glyph);
    }
    return false;
}

std::optional<GlyphBox> outline_box(const Font& font, std::uint32_t glyph) {
    if (!font.face || !font.face->load_outline(glyph)) return std::nullopt;
    FT_BBox box;
    // Gives the exact extent of the curves, not the box around their control points.
    FT_Outline_Get_BBox(&font.face->face->glyph->outline, &box);
    return GlyphBox{static_cast<float>(box.xMin), static_cast<float>(box.yMin),
                    static_cast<float>(box.xMax), static_cast<float>(box.yMax)};
}

std::optional<GlyphPixels> rasterize_glyph(const Font& font, std::uint32_t glyph,
                                           float pixels_per_em, float max_side) {
    if (!font.face || !font.face->load_outline(glyph)) return std::nullopt;
    FT_Outline& outline = font.face->face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_BBox(&outline, &box);
    const float e = pixels_per_em / font.face->units_per_em;
    // Rounding outward keeps the whole outline inside the bitmap. At 16 pixels for 1000 units, x
    // from 50 to 700 is 0.8 to 11.2 and becomes 0 to 12; y from -200 to 700 is -3.2 to 11.2 and
    // becomes -4 to 12, giving 12 × 16 pixels.
    const float left = std::floor(static_cast<float>(box.xMin) * e);
    const float right = std::ceil(static_cast<float>(box.xMax) * e);
    const float bottom = std::floor(static_cast<float>(box.yMin) * e);
    const float top = std::ceil(static_cast<float>(box.yMax) * e);
    const float width = right - left;
    const float height = top - bottom;
    // Checked while still float and as a negation, so NaN and oversized values never reach the
    // integer conversions.
    if (!(width >= 1.0f && width <= max_side && height >= 1.0f && height <= max_side)) {
        return std::nullopt;
    }
    GlyphPixels out;
    out.width = static_cast<std::uint32_t>(width);
    out.height = static_cast<std::uint32_t>(height);
    out.left = left;
    out.top = top;
    Rasterizer raster(out.width, out.height);
    Outline o{&raster};
    // With these values Outline::map puts the box's top left corner at pixel (0, 0) and turns y
    // downward.
    o.scale = e;
    o.left = left;
    o.top = top;
    // Zeroed, so that FreeType's shift and delta leave the coordinates unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = ft_move_to;
    funcs.line_to = ft_line_to;
    funcs.conic_to = ft_conic_to;
    funcs.cubic_to = ft_cubic_to;
    FT_Outline_Decompose(&outline, &funcs, &o);
    // A move closes only the contour before it, so the last one is closed here. An open contour
    // would leave the coverage sum above or below zero and smear alpha over the pixels that
    // follow.
    close_contour(o);
    out.alpha = raster.alphas();
    return out;
}

TextSize measure_text(const Font& font, std::string_view text, float size, float scale) {
    TextSize out;
    if (!font.face || text.empty()) return out;
    FontFace& f = *font.face;
    const float d = dots_per_unit();
    // Uses the rounded pixel size and divides by the dots per unit at the end. At size 16 with 2
    // dots per unit the text is 32 pixels; an advance of 500 in 1000 units is 16 pixels, or 8
    // camera units.
    const float e = static_cast<float>(text_pixel_size(size, scale)) / f.units_per_em;
    float pen = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    bool inked = false;
    for (std::size_t pos = 0; pos < text.size();) {
        // next_lossy moves pos past the character it reads, which is why the loop has no step of
        // its own.
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (takes_no_room(c)) continue;
        const text_detail::CharInfo& info = f.info(c);
        if (info.box) {
            // The first box sets the range instead of being compared with 0, so top and bottom are
            // the true extremes of the ink.
            top = inked ? std::max(top, info.box->y_max) : info.box->y_max;
            bottom = inked ? std::min(bottom, info.box->y_min) : info.box->y_min;
            inked = true;
        }
        pen += info.advance * e;
    }
    out.width = pen / d;
    if (inked) {
        // The box always reaches the baseline: ink from 400 to 700 in 1000 units, at 10 pixels and
        // one dot per unit, gives an ascent of 7 and a height of 7, not 3.
        out.ascent = std::max(top, 0.0f) * e / d;
        out.height = out.ascent - std::min(bottom, 0.0f) * e / d;
    }
    return out;
}

void draw_text(const Font& font, std::string_view text, float x, float y,
               const TextParams& params) {
    if (!font.face || text.empty()) return;
    detail::Context& c = detail::need_context();
    FontFace& f = *font.face;
    // Starts the atlas afresh for another window or past the limits. This happens only here,
    // before any glyph is looked up, because the quads below hold pointers into the atlas; a
    // single text may therefore exceed the limits until the next draw. The character metrics are
    // kept.
    if (f.generation != c.generation || f.atlas.size() > MAX_ATLAS_GLYPHS ||
        f.pages.size() > MAX_ATLAS_PAGES) {
        f.atlas.clear();
        f.pages.clear();
        f.generation = c.generation;
    }
    const float d = dpi_scale();
    const std::uint32_t px = text_pixel_size(params.size, params.scale);
    const float e = static_cast<float>(px) / f.units_per_em;
    struct Quad {
        const text_detail::AtlasGlyph* glyph;
        float pen;
    };
    // First every glyph into the atlas, uploaded at once; then the quads, so
    // that a text makes no batch break of its own.
    std::vector<Quad> quads;
    quads.reserve(text.size());
    float pen = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t ch = base::unicode::next_lossy(text, pos);
        if (takes_no_room(ch)) continue;
        const text_detail::CharInfo& info = f.info(ch);
        if (info.box) {
            // The pointer into the atlas map survives later insertions. A glyph that could not be
            // rasterised or placed gets no quad, but the pen still moves on.
            if (const auto& g = atlas_glyph(f, font, info.glyph, px)) quads.push_back({&*g, pen});
        }
        pen += info.advance * e;
    }
    upload_pages(f);
    const bool plain = params.rotation == 0.0f && params.aspect == 1.0f;
    // Both turn physical pixels into camera units; aspect stretches only the horizontal one, for
    // glyph widths and pen positions alike.
    const float sx = params.aspect / d;
    const float sy = 1.0f / d;
    for (const Quad& q : quads) {
        const text_detail::AtlasGlyph& g = *q.glyph;
        DrawTextureParams draw;
        draw.source = g.source;
        draw.dest_size = Vec2{g.source.w * sx, g.source.h * sy};
        float gx = x + (q.pen + g.left) * sx;
        float gy = y - g.top * sy;
        if (plain) {
            // Rounds the glyph origin to a whole physical pixel; the offset added after it is
            // whole already. With x = 10.3, 2 dots per unit, a pen of 5.2 and an offset of 1, 25.8
            // becomes 26 and the left edge lies at 27 / 2 = 13.5.
            gx = (std::round(x * d + q.pen) + g.left) / d;
            gy = (std::round(y * d) - g.top) / d;
        } else {
            draw.rotation = params.rotation;
            // All glyphs turn about the start of the baseline, so the text rotates as one piece.
            draw.pivot = Vec2{x, y};
        }
        draw_texture_ex(f.pages[g.page].texture, gx, gy, params.color, draw);
    }
}

std::size_t atlas_pages(const Font& font) {
    return font.face ? font.face->pages.size() : 0;
}

std::optional<std::vector<std::string>> system_font_files() {
    // A configuration of its own each time, so that a changed FONTCONFIG_FILE
    // is read afresh and nothing is shared with other threads.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::nullopt;
    std::vector<std::string> files;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    // The result lists only file paths, as that is the one property asked for. If no list comes
    // back, the function returns an empty vector, not nullopt.
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            // The path belongs to the font set, so it is copied into a string before the set is
            // destroyed.
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

}  // namespace gfx
