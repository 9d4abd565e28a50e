/*
 * Finds which stretches of a text need their own font, shapes them with HarfBuzz, and draws their
 * glyphs from FreeType outlines rasterised into textures. `runs` returns nothing when the primary
 * face can serve the whole text; otherwise `split` gives each stretch a face index or none, and
 * `draw` takes such an index. The chain holds the faces, shaped texts and glyph textures. Its
 * faces are only appended, because indices into them serve as cache keys and run choices. Embedded
 * fallbacks are asked first, and system fonts are opened only when a character is still not
 * covered.
 */
#include "ui/script_font.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "base/utf8.h"
#include "diag.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/fonts.h"
#include "ui/sharp.h"

namespace ui::script_font {

// One font opened by both FreeType and HarfBuzz over the same bytes. Neither copies them, so the
// bytes must outlive the handles. Copying is disabled because the destructor frees the handles.
struct ParsedFace {
    // Set for fonts read from files and null for embedded ones. Members are destroyed after the
    // destructor's body, so the bytes are still there while the handles are released.
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;

    ParsedFace() = default;
    ParsedFace(const ParsedFace&) = delete;
    ParsedFace& operator=(const ParsedFace&) = delete;
    // The face goes before the library it belongs to. The null checks let a parse that stopped
    // halfway clean up what it had opened.
    ~ParsedFace() {
        if (shaper) hb_font_destroy(shaper);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    float units_per_em() const {
        // The value is a divisor for scaling, so a zero from the font is replaced by 1.
        return face->units_per_EM == 0 ? 1.0f : static_cast<float>(face->units_per_EM);
    }
    // Loads a glyph unscaled; true when it has an outline.
    bool load_outline(FT_UInt glyph) const {
        // FreeType returns nonzero on failure. The outline, in font units, stays in the face's
        // single glyph slot until the next load, so callers must read it before loading another
        // glyph.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            return false;
        return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
               face->glyph->outline.n_contours > 0 && face->glyph->outline.n_points > 0;
    }
};

namespace {

// Format characters such as the soft hyphen, zero-width spaces and direction marks. `has_glyph`
// accepts them without an outline, as they are not meant to leave ink.
bool invisible_format(char32_t c) {
    return c == 0xAD || c == 0x34F || c == 0xFEFF || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E);
}

bool control(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

std::optional<std::vector<std::uint8_t>> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file yields an empty vector rather than none; `Cover::parse` then turns it down.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

// --- faces and coverage ------------------------------------------------------------

bool has_glyph(const ParsedFace& parsed, char32_t c) {
    FT_Face face = parsed.face;
    // Subtables are tried in the font's order, and the first one that maps the character decides.
    // A character missing from a table limited to the basic plane can still be found in a later
    // full one.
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
        // A space has a glyph but no contours. Without this exception it would count as missing
        // and be sent to a fallback font.
        if (base::unicode::is_white_space(c) || invisible_format(c)) return true;
        return parsed.load_outline(glyph);
    }
    return false;
}

bool has_glyph(const Cover& cover, char32_t c) {
    return has_glyph(*cover.face, c);
}

std::optional<Cover> Cover::parse(std::span<const std::uint8_t> bytes,
                                  std::shared_ptr<const std::vector<std::uint8_t>> owned,
                                  bool latin1_letters) {
    // From here on each early return drops `parsed`, whose destructor releases whatever was
    // already opened.
    auto parsed = std::make_shared<ParsedFace>();
    parsed->owned = std::move(owned);
    if (FT_Init_FreeType(&parsed->library)) return std::nullopt;
    // Face index 0 means that only the first font of a `.ttc` collection is used.
    if (bytes.empty() || FT_New_Memory_Face(parsed->library, bytes.data(),
                                            static_cast<FT_Long>(bytes.size()), 0, &parsed->face))
        return std::nullopt;
    // Bitmap-only fonts are turned down, because glyph textures are made from outlines alone.
    if (!FT_IS_SCALABLE(parsed->face)) return std::nullopt;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    // The HarfBuzz font holds its own reference to the face, and the face to the blob, so the
    // local references can be released at once.
    parsed->shaper = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    Cover cover;
    cover.face = std::move(parsed);
    // Coverage of the first 2048 characters is worked out once, so the frequent lookups are a bit
    // test; `covers` asks the font itself for higher ones.
    for (char32_t c = 0; c < 2048; ++c) {
        // Skipped letters keep a clear bit even when the font has them. "é" (U+00E9) then counts
        // as not covered, and `split` looks for it in a fallback.
        if (!latin1_letters && c >= 0xC0 && c <= 0xFF) continue;
        if (has_glyph(*cover.face, c)) cover.bits.set(c);
    }
    return cover;
}

bool Cover::covers(char32_t c) const {
    return c < 2048 ? bits.test(c) : has_glyph(*face, c);
}

// --- the rasteriser ------------------------------------------------------------------

Rasterizer::Rasterizer(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), acc_(static_cast<std::size_t>(width) * height + 4, 0.0f) {}

// Adds one edge to a buffer of coverage changes; `alphas` later sums them from left to right. In
// each row the edge's amounts add up to the signed height it crosses there, and every pixel to its
// right is affected through the sum.
void Rasterizer::line(float x0, float y0, float x1, float y1) {
    // A horizontal edge crosses no row height, and dividing by the difference below would fail.
    if (y0 == y1) return;
    float dir = 1.0f;
    // Edges are walked with y increasing; the sign remembers the original direction, so a
    // contour's two sides cancel beyond its right edge.
    if (y0 > y1) {
        dir = -1.0f;
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    // An edge starting above the bitmap is moved along its slope to where it crosses row 0.
    if (y0 < 0.0f) x -= y0 * dxdy;
    const auto w = static_cast<std::int64_t>(width_);
    const auto last = static_cast<std::int64_t>(acc_.size());
    auto add = [&](std::int64_t at, float v) {
        if (at >= 0 && at < last) acc_[static_cast<std::size_t>(at)] += v;
    };
    const std::int64_t y_end =
        std::min<std::int64_t>(height_, static_cast<std::int64_t>(std::ceil(y1)));
    for (std::int64_t y = std::max<std::int64_t>(0, static_cast<std::int64_t>(y0)); y < y_end;
         ++y) {
        const std::int64_t row = y * w;
        const float fy = static_cast<float>(y);
        // The part of this row the edge spans: from y 1.5 to 3, row 1 gets 0.5 and row 2 gets 1.
        const float dy = std::min(fy + 1.0f, y1) - std::max(fy, y0);
        const float xnext = x + dxdy * dy;
        const float d = dy * dir;
        const float a = std::min(x, xnext);
        const float b = std::max(x, xnext);
        const float a_floor = std::floor(a);
        const auto a_i = static_cast<std::int64_t>(a_floor);
        const float b_ceil = std::ceil(b);
        const auto b_i = static_cast<std::int64_t>(b_ceil);
        // The edge stays within one column. A vertical edge at x 2.25 over a full row adds 0.75 to
        // cell 2 and 0.25 to cell 3, so the sum is 0.75 in pixel 2 and 1 from pixel 3 on.
        if (b_i <= a_i + 1) {
            const float xmf = 0.5f * (x + xnext) - a_floor;
            add(row + a_i, d - d * xmf);
            add(row + a_i + 1, d * xmf);
        } else {
            // The edge crosses several columns, and each cell gets the growth in covered area.
            // From x 0.5 to 2.5 over a full row, the cells get 0.0625, 0.4375, 0.4375 and 0.0625,
            // which add up to 1.
            const float s = 1.0f / (b - a);
            const float a_f = a - a_floor;
            const float a0 = 0.5f * s * (1.0f - a_f) * (1.0f - a_f);
            const float b_f = b - b_ceil + 1.0f;
            const float am = 0.5f * s * b_f * b_f;
            add(row + a_i, d * a0);
            if (b_i == a_i + 2) {
                add(row + a_i + 1, d * (1.0f - a0 - am));
            } else {
                const float a1 = s * (1.5f - a_f);
                add(row + a_i + 1, d * (a1 - a0));
                for (std::int64_t xi = a_i + 2; xi < b_i - 1; ++xi) add(row + xi, d * s);
                const float a2 = a1 + static_cast<float>(b_i - a_i - 3) * s;
                add(row + b_i - 1, d * (1.0f - a2 - am));
            }
            add(row + b_i, d * am);
        }
        x = xnext;
    }
}

void Rasterizer::quad(float x0, float y0, float x1, float y1, float x2, float y2) {
    const float dx = x0 - 2.0f * x1 + x2;
    const float dy = y0 - 2.0f * y1 + y2;
    // The segment count grows with the square root of the curve's bend: a second difference of
    // length 3 gives 4 segments, and a straight, evenly spaced curve gives 1.
    const int n = 1 + static_cast<int>(std::floor(std::sqrt(std::sqrt(dx * dx + dy * dy) * 3.0f)));
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const float qx = u * u * x0 + 2.0f * u * t * x1 + t * t * x2;
        const float qy = u * u * y0 + 2.0f * u * t * y1 + t * t * y2;
        // Each segment starts at the exact point where the previous one ended, so rounding opens
        // no gap in the contour.
        line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

void Rasterizer::cubic(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                       float y3) {
    // The stronger of the cubic's two bends sets the count: a length of 6 gives 7 segments.
    const float d1 = std::hypot(x0 - 2.0f * x1 + x2, y0 - 2.0f * y1 + y2);
    const float d2 = std::hypot(x1 - 2.0f * x2 + x3, y1 - 2.0f * y2 + y3);
    const int n = 1 + static_cast<int>(std::floor(std::sqrt(std::max(d1, d2) * 6.0f)));
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const float qx =
            u * u * u * x0 + 3.0f * u * u * t * x1 + 3.0f * u * t * t * x2 + t * t * t * x3;
        const float qy =
            u * u * u * y0 + 3.0f * u * u * t * y1 + 3.0f * u * t * t * y2 + t * t * t * y3;
        line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

std::vector<std::uint8_t> Rasterizer::alphas() const {
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    std::vector<std::uint8_t> out(n);
    // The sum is not reset at row ends. An edge at x equal to the width writes into the next row's
    // first cell, where it cancels the carried amount before that pixel is output.
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        sum += acc_[i];
        // The absolute value makes either winding direction fill, and the limit of 1 keeps
        // overlapping contours from exceeding full coverage.
        const float a = std::round(std::min(std::fabs(sum), 1.0f) * 255.0f);
        out[i] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
    }
    return out;
}

namespace {

Outline& sink(void* user) {
    return *static_cast<Outline*>(user);
}

// Adds the edge back to the contour's start if the pen is elsewhere. An open contour would leave
// the coverage sum off zero and smear into the following pixels. It runs before each new contour
// and once more after the last.
void close_contour(Outline& o) {
    if (o.cx != o.sx || o.cy != o.sy) o.raster->line(o.cx, o.cy, o.sx, o.sy);
    o.cx = o.sx;
    o.cy = o.sy;
}

int move_to(const FT_Vector* to, void* user) {
    Outline& o = sink(user);
    close_contour(o);
    std::tie(o.cx, o.cy) = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.sx = o.cx;
    o.sy = o.cy;
    // Zero tells FreeType to go on; another value would stop the decomposition. The other
    // callbacks return it for the same reason.
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    Outline& o = sink(user);
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->line(o.cx, o.cy, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    Outline& o = sink(user);
    // Control points are mapped before the curve is split, so the segment count follows the bend
    // in bitmap pixels, not in font units.
    auto [qx, qy] = o.map(static_cast<float>(control->x), static_cast<float>(control->y));
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->quad(o.cx, o.cy, qx, qy, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Outline& o = sink(user);
    auto [ax, ay] = o.map(static_cast<float>(c1->x), static_cast<float>(c1->y));
    auto [bx, by] = o.map(static_cast<float>(c2->x), static_cast<float>(c2->y));
    auto [x, y] = o.map(static_cast<float>(to->x), static_cast<float>(to->y));
    o.raster->cubic(o.cx, o.cy, ax, ay, bx, by, x, y);
    o.cx = x;
    o.cy = y;
    return 0;
}

}  // namespace

// --- the chain -----------------------------------------------------------------------

std::vector<std::string> system_font_files() {
    // The order is the search order: the first file that covers a character serves it. Files
    // absent from the system are skipped by `fallback_for`.
    return {
        "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",   // Devanagari
        "/usr/share/fonts/truetype/noto/NotoSerifDevanagari-Regular.ttf",  // Devanagari
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",          // Chinese
        "/usr/share/fonts/truetype/arphic/uming.ttc",                      // Chinese
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",               // Japanese
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",       // Japanese
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",                 // Korean
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",                 // interface sans
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",                 // interface sans
        "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",     // symbols
        "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",      // symbols
        "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",         // Thai
        "/usr/share/fonts/truetype/tlwg/Garuda.ttf",                       // Thai
        "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf",     // Ethiopic
        "/usr/share/fonts/truetype/abyssinica/AbyssinicaSIL-Regular.ttf",  // Ethiopic
    };
}

Chain Chain::make(std::vector<std::string> system_files, ReadFile read) {
    Chain chain;
    chain.system_files = std::move(system_files);
    chain.read = std::move(read);
    const std::pair<std::span<const std::uint8_t>, const char*> embedded[] = {
        {fonts::main_face(), "PT Sans"},
        {fonts::noto_sans(), "Noto Sans"},
        {fonts::noto_devanagari(), "Noto Sans Devanagari"},
    };
    for (const auto& [bytes, name] : embedded) {
        // The null owner means that the chain relies on the embedded bytes staying in place.
        auto cover = Cover::parse(bytes, nullptr);
        if (!cover) continue;
        // The index is taken before the face is appended, so it names the new entry. A face that
        // fails to parse takes no index.
        chain.fallback_order.push_back(chain.faces.size());
        chain.faces.push_back(Loaded{std::move(*cover), name});
    }
    return chain;
}

Chain Chain::make() {
    return make(system_font_files(), read_whole);
}

std::optional<std::size_t> Chain::primary(std::span<const std::uint8_t> bytes) {
    // Faces are recognised by the address of their bytes, not by content, so a font must stay at
    // one address while the chain is in use. A failed parse is remembered too and not repeated.
    if (auto known = primaries.find(bytes.data()); known != primaries.end()) return known->second;
    // The title face has its accented Latin letters drawn from a fallback.
    const bool title = bytes.data() == fonts::face(2).data();
    std::optional<std::size_t> index;
    if (auto cover = Cover::parse(bytes, nullptr, !title)) {
        index = faces.size();
        // The primary face is not added to `fallback_order`, so it never fills in for characters
        // missing from another primary.
        faces.push_back(Loaded{std::move(*cover), "the current font"});
    }
    primaries[bytes.data()] = index;
    return index;
}

std::vector<std::string> Chain::fallback_names() const {
    std::vector<std::string> names;
    for (std::size_t i : fallback_order) names.push_back(faces[i].font_name);
    return names;
}

std::optional<std::size_t> Chain::fallback_for(char32_t c) {
    // Loaded fallbacks come first, so a system font opened for one character also serves later
    // ones without touching the disk.
    for (std::size_t i : fallback_order) {
        if (faces[i].cover.covers(c)) return i;
    }
    if (unfound.contains(c)) return std::nullopt;
    // Marked before the search, so a fruitless one is not repeated. If the search succeeds, the
    // mark does no harm: the loop above finds the new face first.
    unfound.insert(c);
    for (const std::string& path : system_files) {
        // Each path is tried once, whether it turns out missing, unreadable or usable.
        if (!tried_files.insert({path, 0}).second) continue;
        auto bytes = read ? read(path) : std::nullopt;
        if (!bytes) continue;
        auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        auto cover = Cover::parse(*owned, owned);
        if (!cover) continue;
        diag::log(fmt::format("system font for U+{:04X}: {}", static_cast<std::uint32_t>(c), path));
        const std::size_t index = faces.size();
        // Asked before the cover is moved away. A font without the character is kept as a fallback
        // all the same, and the search goes on to the next file.
        const bool has = cover->covers(c);
        faces.push_back(Loaded{std::move(*cover), path});
        fallback_order.push_back(index);
        if (has) return index;
    }
    return std::nullopt;
}

std::shared_ptr<const Shaped> Chain::shaped(std::size_t face, std::string_view text,
                                            std::uint16_t pixel_size) {
    // A full cache is emptied as a whole. Results already handed out stay valid, because callers
    // share their ownership.
    if (shaped_cache.size() > 4096) shaped_cache.clear();
    auto key = std::make_tuple(face, pixel_size, std::string(text));
    if (auto hit = shaped_cache.find(key); hit != shaped_cache.end()) return hit->second;
    const ParsedFace& parsed = *faces.at(face).cover.face;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // HarfBuzz takes script and direction from the text itself, which is why text should arrive
    // here as runs from `split`.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(parsed.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Positions come in font units. At 16 pixels and 1000 units per em the factor is 0.016, so an
    // advance of 500 moves the pen 8 pixels.
    const float e = static_cast<float>(pixel_size) / parsed.units_per_em();
    auto result = std::make_shared<Shaped>();
    float pen = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        Placed placed;
        // The offset shifts this glyph alone and leaves the pen where it was, as a mark placed
        // over its base letter needs.
        placed.x = pen + static_cast<float>(pos[i].x_offset) * e;
        placed.y = static_cast<float>(pos[i].y_offset) * e;
        placed.cluster = info[i].cluster;
        // After shaping, HarfBuzz's `codepoint` field holds a glyph index, no longer a character.
        placed.glyph = static_cast<std::uint16_t>(info[i].codepoint);
        pen += static_cast<float>(pos[i].x_advance) * e;
        // Glyphs without an outline, such as spaces, advance the pen but leave the vertical extent
        // alone.
        if (parsed.load_outline(info[i].codepoint)) {
            FT_BBox box;
            FT_Outline_Get_BBox(&parsed.face->glyph->outline, &box);
            const float offset = static_cast<float>(pos[i].y_offset);
            result->bottom = std::min(result->bottom, (static_cast<float>(box.yMin) + offset) * e);
            result->top = std::max(result->top, (static_cast<float>(box.yMax) + offset) * e);
        }
        result->glyphs.push_back(placed);
    }
    hb_buffer_destroy(buffer);
    result->advance = pen;
    shaped_cache[std::move(key)] = result;
    return result;
}

std::optional<std::shared_ptr<const GlyphTex>> Chain::glyph(std::size_t face, std::uint16_t glyph,
                                                            std::uint16_t pixel_size) {
    if (glyph_cache.size() > 8192) glyph_cache.clear();
    const auto key = std::make_tuple(face, glyph, pixel_size);
    if (auto hit = glyph_cache.find(key); hit != glyph_cache.end()) return hit->second;
    // Stays empty for a glyph without ink or with an unsuitable size; that answer is cached as
    // well, so the glyph is not loaded again for each draw.
    std::optional<std::shared_ptr<const GlyphTex>> made;
    const ParsedFace& parsed = *faces.at(face).cover.face;
    if (parsed.load_outline(glyph)) {
        FT_Outline& outline = parsed.face->glyph->outline;
        FT_BBox box;
        FT_Outline_Get_BBox(&outline, &box);
        const float e = static_cast<float>(pixel_size) / parsed.units_per_em();
        // The box is widened to whole pixels so that no edge is cut off: 1.3 to 7.2 becomes 1 to
        // 8, a width of 7.
        const float left = std::floor(static_cast<float>(box.xMin) * e);
        const float right = std::ceil(static_cast<float>(box.xMax) * e);
        const float bottom = std::floor(static_cast<float>(box.yMin) * e);
        const float top = std::ceil(static_cast<float>(box.yMax) * e);
        const float width = right - left;
        const float height = top - bottom;
        // Keeps empty boxes and oversized textures out, and makes the casts to unsigned below well
        // defined.
        if (width >= 1.0f && width <= 2048.0f && height >= 1.0f && height <= 2048.0f) {
            const auto w = static_cast<std::uint32_t>(width);
            const auto h = static_cast<std::uint32_t>(height);
            Rasterizer raster(w, h);
            Outline sink{&raster};
            sink.scale = e;
            sink.left = left;
            sink.top = top;
            FT_Outline_Funcs funcs{};
            funcs.move_to = move_to;
            funcs.line_to = line_to;
            funcs.conic_to = conic_to;
            funcs.cubic_to = cubic_to;
            FT_Outline_Decompose(&outline, &funcs, &sink);
            close_contour(sink);
            const std::vector<std::uint8_t> alpha = raster.alphas();
            // Each pixel is white and only the alpha varies, so the draw colour tints the glyph,
            // and linear filtering brings in no dark fringe.
            std::vector<std::uint8_t> rgba(alpha.size() * 4, 255);
            for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
            auto tex = std::make_shared<GlyphTex>();
            tex->texture = gfx::Texture::make(w, h, rgba, gfx::Filter::Linear);
            tex->left = left;
            tex->top = top;
            tex->width = width;
            tex->height = height;
            made = std::move(tex);
        }
    }
    glyph_cache[key] = made;
    return made;
}

// --- splitting -------------------------------------------------------------------------

bool is_complex(char32_t c) {
    // Blocks from Hebrew and Arabic through the Indic and Southeast Asian scripts to the Arabic
    // presentation forms. `split` gives these a face to be shaped with even when the primary
    // covers them.
    return (c >= 0x0590 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) ||
           (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x18AF) ||
           (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_joining(char32_t c) {
    // White space, variation selectors, joiners and combining marks, which belong with the
    // character before them; a run break there would part a mark from its base.
    return base::unicode::is_white_space(c) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D ||
           (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF);
}

std::vector<ScriptRun> split(std::string_view text, Chain& chain,
                             std::optional<std::size_t> primary) {
    std::vector<ScriptRun> out;
    auto primary_covers = [&](char32_t c) {
        return primary && chain.faces[*primary].cover.covers(c);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (!out.empty()) {
            ScriptRun& last = out.back();
            // Control characters always extend the current run, since no font needs to cover them.
            bool joins = control(c);
            if (!joins && is_joining(c)) {
                // A joining character stays only if the run's own face has it; otherwise it gets a
                // choice of its own below.
                joins = last.font ? chain.faces[*last.font].cover.covers(c)
                                  : primary_covers(c) && !is_complex(c);
            }
            if (joins) {
                last.end = pos;
                continue;
            }
        }
        // None stands for plain text the primary covers, for a leading control character, and for
        // a character no font has.
        std::optional<std::size_t> choice;
        if (control(c)) {
            choice.reset();
        } else if (primary_covers(c)) {
            if (is_complex(c)) choice = primary;
        } else {
            choice = chain.fallback_for(c);
        }
        // Neighbours with the same choice merge, so shaping sees them together. If the primary
        // lacks Devanagari and a fallback has it, "ab क" gives bytes 0 to 3 without a face and 3
        // to 6 with the fallback.
        if (!out.empty() && out.back().font == choice) {
            out.back().end = pos;
        } else {
            out.push_back(ScriptRun{start, pos, choice});
        }
    }
    return out;
}

std::vector<ScriptRun> runs(Chain& chain, std::span<const std::uint8_t> primary_bytes,
                            std::string_view text) {
    const auto primary = chain.primary(primary_bytes);
    // An empty result covers two cases: the primary could not be parsed, or it can serve the text
    // without splitting.
    if (!primary) return {};
    bool whole = true;
    for (std::size_t pos = 0; pos < text.size() && whole;) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (control(c)) continue;
        whole = chain.faces[*primary].cover.covers(c) && !is_complex(c);
    }
    if (whole) return {};
    return split(text, chain, primary);
}

// --- drawing ---------------------------------------------------------------------------

std::uint16_t pixel_size(float size, float dpi) {
    // Rounds up, so 14 at a scale of 1.25 gives 18. The clamp comes before the cast, because a
    // value outside 16 bits would not convert properly.
    return static_cast<std::uint16_t>(std::clamp(std::ceil(size * dpi), 0.0f, 65535.0f));
}

float draw(std::size_t face, std::string_view text, float x, float y, std::uint16_t size,
           gfx::Color colour) {
    const float d = gfx::dpi_scale();
    // Shaping and glyph textures use physical pixels for sharpness; dividing by `d` turns each
    // result back into the caller's units.
    const std::uint16_t px = pixel_size(static_cast<float>(size), d);
    auto cell = CHAIN.slot().borrow();
    // The chain is built at the first draw that finds the slot empty, then reused with its caches.
    if (!*cell) *cell = Chain::make();
    Chain& chain = **cell;
    const auto shaped = chain.shaped(face, text, px);
    for (const Placed& placed : shaped->glyphs) {
        auto tex = chain.glyph(face, placed.glyph, px);
        // Spaces have no texture, yet the gap remains, because the following glyphs' positions
        // already include their advance.
        if (!tex || !*tex) continue;
        const GlyphTex& g = **tex;
        sharp::plain_draw();
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{g.width / d, g.height / d};
        // Glyph offsets point up from the baseline while screen y grows downwards, hence the
        // subtraction.
        gfx::draw_texture_ex(g.texture, x + (placed.x + g.left) / d, y - (placed.y + g.top) / d,
                             colour, params);
    }
    return shaped->advance / d;
}

}  // namespace ui::script_font
