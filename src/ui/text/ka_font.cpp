/*
 * Cuts sheets of blue-framed glyphs into bitmap fonts and draws and measures text with them. A
 * sheet is fetched on the first look_up of its face; its frames are located, paired by position
 * with GLYPH_ORDER, and its colours are reduced to white with alpha. Drawing and measuring split
 * the text with the same pieces and size it with the same scale, so their widths agree. The
 * current face, the mode, the metrics switch and the caches are per-thread slots, and a face
 * replaced by a TrueType font never reaches the sheets.
 */
#include "ui/text/ka_font.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::ka_font {

namespace {

// The character at position i names box i of frame_boxes, so the order must follow the sheet and
// not the alphabet: the digits run from 1 to 9 and then 0, and Ь stands before Ы and Ъ.
constexpr std::u32string_view ORDER =
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    U"abcdefghijklmnopqrstuvwxyz"
    U"1234567890"
    U"\\=-+?!,.'\":;()<>/%"
    U" "
    U"\u0001"
    U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ"
    U"абвгдеёжзийклмнопрстуфхцчшщьыъэюя"
    U"@";
// The sum is 26 + 26 + 10 + 18 + 1 + 1 + 33 + 33 + 1. Only the length is checked here; the
// characters must also differ, since cut keeps just the first box of a repeated one.
static_assert(ORDER.size() == 149);

// kind is the index into the widget kit's OWN_FONTS and FACE_FONTS slots.
struct Names {
    std::string_view sheet;
    std::string_view shadow;
    std::size_t kind;
};
// Indexed by the value of Face, so the rows must keep the order of that enum. Caption and Body
// share their sheets but have different kinds, which lets a TrueType font replace one without the
// other.
constexpr std::array<Names, FACE_COUNT> NAMES{{
    {"Windows/SanSerif.lit", "Windows/SanSerif_Shadow.lit", 0},
    {"Windows/Benguiat.lit", "Windows/Benguiat_Shadow.lit", 2},
    {"Windows/Benguiat.lit", "Windows/Benguiat_Shadow.lit", 3},
    {"Windows/SanSerif_Bold.lit", "Windows/SanSerif_Bold_Shadow.lit", 1},
}};

const Names& names(Face face) {
    return NAMES[static_cast<std::size_t>(face) % FACE_COUNT];
}

// Frames are strong blue with little red and green: (0, 0, 255) is a frame, while (200, 200, 255)
// counts as ink.
bool frame_pixel(const std::uint8_t* p) {
    return p[2] > 150 && p[0] < 100 && p[1] < 100;
}

float round_away(float v) {
    return std::round(v);
}

bool whole(float s) {
    return s == std::floor(s);
}

// At a whole scale each sheet pixel covers a whole number of units, so nearest sampling is used;
// other scales need the linear texture. Clearing the list lets draw_cells flush several times
// within one text.
void flush(const BitmapFont& cells, float s, std::vector<sharp::Sprite>& sprites) {
    if (sprites.empty()) return;
    if (whole(s)) {
        sharp::draw_sprites_plain(cells.nearest, sprites);
    } else {
        sharp::draw_sprites(cells.linear, sprites);
    }
    sprites.clear();
}

}  // namespace

const std::u32string_view GLYPH_ORDER = ORDER;

std::string_view sheet_name(Face face) {
    return names(face).sheet;
}
std::string_view shadow_sheet_name(Face face) {
    return names(face).shadow;
}
std::size_t ttf_kind(Face face) {
    return names(face).kind;
}

std::vector<Glyph> frame_boxes(const ka::gfx::Image& picture) {
    std::vector<Glyph> boxes;
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    // The smallest frame is 3 by 3, around a single inner pixel.
    if (w < 3 || h < 3) return boxes;
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        return frame_pixel(&picture.rgba[(static_cast<std::size_t>(y) * w + x) * 4]);
    };
    for (std::uint32_t y = 0; y + 2 < h; ++y) {
        for (std::uint32_t x = 0; x + 2 < w; ++x) {
            // A top-left corner has frame pixels at itself, to its right and below, but not
            // diagonally inside.
            if (!at(x, y) || !at(x + 1, y) || !at(x, y + 1) || at(x + 1, y + 1)) continue;
            std::optional<std::uint32_t> width;
            // Follows the top edge until the pixel beneath it is frame too, which is the right
            // side. With the corner at x = 10 and the right side at x = 15, n stops at 4, the
            // inner columns 11 to 14. A gap in the edge leaves the width unset and drops the
            // corner.
            for (std::uint32_t n = 0; x + 1 + n < w; ++n) {
                if (!at(x + 1 + n, y)) break;
                if (at(x + 1 + n, y + 1)) {
                    width = n;
                    break;
                }
            }
            if (!width) continue;
            std::optional<std::uint32_t> height;
            // The same walk down the left edge gives the inner height.
            for (std::uint32_t m = 0; y + 1 + m < h; ++m) {
                if (!at(x, y + 1 + m)) break;
                if (at(x + 1, y + 1 + m)) {
                    height = m;
                    break;
                }
            }
            if (!height) continue;
            boxes.push_back(Glyph{x + 1, y + 1, *width, *height});
        }
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Glyph& a, const Glyph& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return boxes;
}

// Rewrites the picture in place, so the caller must make its textures from it afterwards and not
// from an earlier copy.
std::optional<BitmapFont> BitmapFont::cut(ka::gfx::Image& picture) {
    const std::vector<Glyph> boxes = frame_boxes(picture);
    if (boxes.size() != GLYPH_ORDER.size()) {
        diag::log(fmt::format("Kovendar Ages font: {} glyph boxes, expected {}", boxes.size(),
                              GLYPH_ORDER.size()));
        return std::nullopt;
    }
    BitmapFont font;
    for (std::size_t i = 0; i < boxes.size(); ++i) font.glyphs.emplace(GLYPH_ORDER[i], boxes[i]);

    // The letter H gives the metrics, as it stands on the baseline and has full capital height.
    // This has to precede the pixel loop below, which turns every colour white and would make all
    // rows look inked.
    const Glyph& hbox = font.glyphs.at(U'H');
    std::optional<std::uint32_t> first;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < hbox.h; ++i) {
        bool ink = false;
        for (std::uint32_t c = 0; c < hbox.w && !ink; ++c) {
            const std::uint8_t* p =
                &picture
                     .rgba[(static_cast<std::size_t>(hbox.y + i) * picture.width + hbox.x + c) * 4];
            ink = std::max({p[0], p[1], p[2]}) > 128;
        }
        if (!ink) continue;
        if (!first) first = i;
        last = i;
    }
    if (!first) return std::nullopt;
    // With ink in rows 3 to 14 of the box, the baseline is 15 and the capital height 12. The
    // height is at least 1, so scale can divide by it.
    font.baseline = static_cast<float>(last + 1);
    font.cap_height = static_cast<float>(last + 1 - *first);

    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    font.coverage.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = &picture.rgba[i * 4];
        // The brightest channel becomes the opacity. Frame pixels become transparent, so linear
        // filtering at a cell's edge does not pull in the frame.
        const std::uint8_t alpha = frame_pixel(p) ? 0 : std::max({p[0], p[1], p[2]});
        font.coverage[i] = alpha;
        p[0] = p[1] = p[2] = 255;
        p[3] = alpha;
    }
    if (picture.width > 65535 || picture.height > 65535) return std::nullopt;
    font.sheet_width = picture.width;
    font.sheet_height = picture.height;
    return font;
}

std::optional<BitmapFont> BitmapFont::from_sheet(ka::gfx::Image picture) {
    auto font = cut(picture);
    if (font) {
        // Made after cut, from the rewritten pixels. flush picks between the two by scale.
        font->nearest =
            gfx::Texture::make(picture.width, picture.height, picture.rgba, gfx::Filter::Nearest);
        font->linear =
            gfx::Texture::make(picture.width, picture.height, picture.rgba, gfx::Filter::Linear);
    }
    return font;
}

// Empty text counts as covered even by a font without glyphs.
bool BitmapFont::covers(std::string_view text) const {
    if (text.empty()) return true;
    if (glyphs.empty()) return false;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!glyphs.contains(base::unicode::next_lossy(text, pos))) return false;
    }
    return true;
}

// For "A€€B" this gives the cell A, the missing run "€€" and the cell B. Missing runs are views
// into the text, which must outlive the result.
std::vector<CellPiece> BitmapFont::pieces(std::string_view text) const {
    std::vector<CellPiece> out;
    if (text.empty()) return out;
    if (glyphs.empty()) {
        out.push_back({CellPiece::Missing{text}});
        return out;
    }
    std::optional<std::size_t> run;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (glyphs.contains(c)) {
            // The run ends where the current character starts. In the example it began at byte 1
            // and B starts at byte 7, so the slice is 6 bytes long.
            if (run) out.push_back({CellPiece::Missing{text.substr(*run, start - *run)}});
            run.reset();
            out.push_back({CellPiece::Cell{c}});
        } else if (!run) {
            run = start;
        }
    }
    if (run) out.push_back({CellPiece::Missing{text.substr(*run)}});
    return out;
}

std::uint32_t BitmapFont::tallest() const {
    std::uint32_t h = 0;
    for (const auto& [c, g] : glyphs) h = std::max(h, g.h);
    return h;
}

// Capitals are to be 0.72 of the size high. With a capital height of 12, size 16 gives 0.96, which
// snaps to 1. Size 24 gives 1.44, and 1 lies below 0.85 of that, so 1.44 stays.
float scale(float size, float cap_height, bool native) {
    const float s = size * 0.72f / cap_height;
    if (native) return s;
    const float c = round_away(s);
    if (c >= 1.0f && 0.85f * s <= c && c <= 1.12f * s) return c;
    return s;
}

void BitmapFont::draw_cells(const BitmapFont& font, const BitmapFont& cells, std::string_view text,
                            float x, float y, float size, const Style& style,
                            const Fallback& fallback) {
    const float s = scale(size, font.cap_height, NATIVE_METRICS.slot());
    // The offset is added after rounding, so a shadow keeps an exact distance from its text.
    const float top = round_away(y - font.baseline * s) + style.offset * s;
    float pen = round_away(x);
    std::vector<sharp::Sprite> sprites;
    for (const CellPiece& piece : font.pieces(text)) {
        if (const auto* missing = std::get_if<CellPiece::Missing>(&piece.piece)) {
            // Draws the waiting glyphs first, so that the fallback's output follows them in text
            // order.
            flush(cells, s, sprites);
            pen += fallback(missing->run, pen, y);
            continue;
        }
        const char32_t c = std::get<CellPiece::Cell>(piece.piece).c;
        if (c != U' ') {
            // A character that only cells lacks draws nothing, yet the pen still moves by the
            // width in font, which keeps a shadow aligned with its text.
            if (auto box = cells.glyphs.find(c); box != cells.glyphs.end()) {
                const Glyph& g = box->second;
                sharp::Sprite sprite;
                sprite.x = pen + style.offset * s;
                sprite.y = top;
                sprite.color = style.colour;
                sprite.params.dest_size =
                    gfx::Vec2{static_cast<float>(g.w) * s, static_cast<float>(g.h) * s};
                sprite.params.source = gfx::Rect{static_cast<float>(g.x), static_cast<float>(g.y),
                                                 static_cast<float>(g.w), static_cast<float>(g.h)};
                sprites.push_back(sprite);
            }
        }
        // The lookup cannot fail, because pieces makes cells only of characters that font has.
        pen += static_cast<float>(font.glyphs.at(c).w) * s;
    }
    flush(cells, s, sprites);
}

Measured measure(const BitmapFont& font, std::string_view text, float size, bool native,
                 const FallbackMeasure& fallback) {
    const float s = scale(size, font.cap_height, native);
    float width = 0.0f;
    for (const CellPiece& piece : font.pieces(text)) {
        if (const auto* missing = std::get_if<CellPiece::Missing>(&piece.piece)) {
            width += fallback(missing->run);
        } else {
            width +=
                static_cast<float>(font.glyphs.at(std::get<CellPiece::Cell>(piece.piece).c).w) * s;
        }
    }
    // The offset runs from the top of the capitals to the baseline, not from the top of the glyph
    // box as in cell_baseline.
    return {width, size, font.cap_height * s};
}

// --- caches ---------------------------------------------------------------------

const std::optional<BitmapFont>& look_up(FaceCache& cache, Face face, bool shadow) {
    // The outer optional records that the face was looked up and the inner one whether it has a
    // font. A failed lookup, even one with no source set, is stored and not tried again. The
    // returned reference points into the cache, so the caller must hold its borrow.
    auto& entry = cache[static_cast<std::size_t>(face) % FACE_COUNT];
    if (!entry) {
        std::optional<BitmapFont> font;
        const SheetSource& source = SHEETS.slot();
        if (source) {
            if (auto picture = source(shadow ? shadow_sheet_name(face) : sheet_name(face))) {
                font = BitmapFont::from_sheet(std::move(*picture));
            }
        }
        entry = std::move(font);
    }
    return *entry;
}

// --- scopes and queries -----------------------------------------------------------

bool replaced(Face face) {
    const std::size_t kind = ttf_kind(face);
    // The player's own font wins in both modes; an embedded face replaces the sheet only in Modern
    // mode and only if it loaded.
    if (widgets::OWN_FONTS.slot()[kind]) return true;
    return MODE.slot() == FontMode::Modern && widgets::FACE_FONTS.slot()[kind].has_value();
}

bool with_current() {
    return with_current([](const BitmapFont&) { return true; }).has_value();
}

bool with_current(std::string_view text, float x, float y, float size, gfx::Color colour,
                  const Fallback& fallback) {
    // The fallback runs while the font cache is still borrowed.
    return with_current([&](const BitmapFont& font) {
               BitmapFont::draw_cells(font, font, text, x, y, size, Style{colour, 0.0f}, fallback);
               return true;
           })
        .has_value();
}

std::optional<Measured> with_current(std::string_view text, float size) {
    return with_current([&](const BitmapFont& font) {
        return measure(font, text, size, NATIVE_METRICS.slot(),
                       [&](std::string_view run) { return widgets::measure_ttf(run, size).width; });
    });
}

std::optional<float> cell_baseline(float size) {
    return with_current([&](const BitmapFont& font) {
        return font.baseline * scale(size, font.cap_height, NATIVE_METRICS.slot());
    });
}

// Inverts scale: with a capital height of 12 and a chrome scale of 2 the size is 33.3, and 33.3 *
// 0.72 / 12 gives 2 again. The size comes back unchanged when the face has no bitmap font.
float native_size(Face face, float size) {
    if (!NATIVE_METRICS.slot() || MODE.slot() != FontMode::Original) return size;
    auto cap = with_face(
        face, [] { return with_current([](const BitmapFont& font) { return font.cap_height; }); });
    return cap ? *cap * chrome::k() / 0.72f : size;
}

float native_line_height(Face face, float height) {
    if (!NATIVE_METRICS.slot() || MODE.slot() != FontMode::Original) return height;
    auto tallest = with_face(
        face, [] { return with_current([](const BitmapFont& font) { return font.tallest(); }); });
    return tallest ? static_cast<float>(*tallest) * chrome::k() : height;
}

bool draw_shadow(std::string_view text, float x, float y, float size, float alpha) {
    const Face face = FACE.slot();
    // Computed before the borrow below, since native_size borrows the same font cache.
    const float sized = native_size(face, size);
    if (replaced(face)) return false;
    auto fonts = FONTS.slot().borrow();
    const auto& font = look_up(*fonts, face, false);
    if (!font) return false;
    auto shadows = SHADOWS.slot().borrow();
    const auto& shadow = look_up(*shadows, face, true);
    if (!shadow) return false;
    // The shadow lies one sheet pixel off in both directions, multiplied by the scale. The
    // fallback only measures, so missing runs cast no shadow here but keep their space.
    BitmapFont::draw_cells(
        *font, *shadow, text, x, y, sized, Style{gfx::Color{0.0f, 0.0f, 0.0f, alpha}, 1.0f},
        [&](std::string_view run, float, float) { return widgets::measure_ttf(run, sized).width; });
    return true;
}

// The comparison is case-sensitive, so "Modern" gives none, as does text that is not valid UTF-8.
std::optional<FontMode> font_mode_from(std::optional<std::string_view> value) {
    if (!value || !base::unicode::is_valid(*value)) return std::nullopt;
    const std::string_view word = base::unicode::trim(*value);
    if (word == "modern") return FontMode::Modern;
    if (word == "original") return FontMode::Original;
    return std::nullopt;
}

std::optional<FontMode> font_mode_from_env() {
    const char* value = std::getenv("MORVEK_FONT_MODE");
    // A string_view must not be built from a null pointer.
    if (!value) return std::nullopt;
    return font_mode_from(std::string_view(value));
}

}  // namespace ui::ka_font
