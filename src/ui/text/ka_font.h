// The older game's bitmap faces: sheets of framed glyphs cut into fonts at
// run time, the per-thread face caches, and the face scopes with their
// metrics queries. Characters a sheet lacks go to a TrueType fallback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/gfx.h"
#include "runtime/local.h"
#include "settings/choices.h"
#include "ui/draw/sharp_cell.h"

namespace ui::ka_font {

// --- faces --------------------------------------------------------------------

enum class Face : std::uint8_t { Sans = 0, Caption = 1, Body = 2, SansBold = 3 };
inline constexpr std::size_t FACE_COUNT = 4;

// The face's sheet and shadow sheet, under the install's "Graphics/".
std::string_view sheet_name(Face face);
std::string_view shadow_sheet_name(Face face);
// The widget kit's embedded TrueType face standing for `face`.
std::size_t ttf_kind(Face face);

// The characters of a sheet's boxes in reading order (149, all different).
extern const std::u32string_view GLYPH_ORDER;

// The interior of one frame, in sheet pixels.
struct Glyph {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    bool operator==(const Glyph&) const = default;
};

// One piece of a text for one face: a character it has, or a maximal run of
// characters it lacks (a slice of the text).
struct CellPiece {
    struct Cell {
        char32_t c = 0;
        bool operator==(const Cell&) const = default;
    };
    struct Missing {
        std::string_view run;
        bool operator==(const Missing&) const = default;
    };
    std::variant<Cell, Missing> piece;
    bool operator==(const CellPiece&) const = default;
};

// The colour and the offset (in sheet pixels, added to both coordinates) of
// a drawn text.
struct Style {
    gfx::Color colour = gfx::WHITE;
    float offset = 0.0f;
};

// Draws (or only measures) a run of missing characters at pen x and
// baseline y; gives its advance.
using Fallback = std::function<float(std::string_view run, float x, float y)>;
// Measures a run of missing characters.
using FallbackMeasure = std::function<float(std::string_view run)>;

// Width, height (the size) and the distance from the top to the baseline.
struct Measured {
    float width = 0.0f;
    float height = 0.0f;
    float offset = 0.0f;
    bool operator==(const Measured&) const = default;
};

struct BitmapFont {
    std::vector<std::uint8_t> coverage;  // one byte a sheet pixel, rows from the top
    std::uint32_t sheet_width = 0;
    std::uint32_t sheet_height = 0;
    gfx::Texture nearest;
    gfx::Texture linear;
    std::unordered_map<char32_t, Glyph> glyphs;
    float baseline = 0.0f;
    float cap_height = 0.0f;

    // The font of a sheet, textures made; none when the sheet is no font
    // (wrong number of boxes, logged; an "H" without ink; a side above 65535).
    static std::optional<BitmapFont> from_sheet(ka::gfx::Image picture);
    // As from_sheet, without the textures (needs no drawing context).
    static std::optional<BitmapFont> cut(ka::gfx::Image& picture);

    bool covers(std::string_view text) const;
    std::vector<CellPiece> pieces(std::string_view text) const;
    // The tallest glyph box.
    std::uint32_t tallest() const;

    // Draws `text` with the metrics, advances and presence of `font` and the
    // textures and boxes of `cells`; x is the left edge, y the baseline.
    static void draw_cells(const BitmapFont& font, const BitmapFont& cells, std::string_view text,
                           float x, float y, float size, const Style& style,
                           const Fallback& fallback);
};

// The frame boxes of a sheet, sorted by top, then left.
std::vector<Glyph> frame_boxes(const ka::gfx::Image& picture);

// The screen units per sheet pixel for a text size; snapped to a whole
// number close by unless native.
float scale(float size, float cap_height, bool native);

// A text's measure in `font`; missing runs measured by `fallback`.
Measured measure(const BitmapFont& font, std::string_view text, float size, bool native,
                 const FallbackMeasure& fallback);

// --- caches -------------------------------------------------------------------

// Per face: not yet looked up, or the font (none: no bitmap font).
using FaceCache = std::array<std::optional<std::optional<BitmapFont>>, FACE_COUNT>;
inline constinit local::Local<sharp::Cell<FaceCache>> FONTS{
    [] { return sharp::Cell<FaceCache>{}; }};
inline constinit local::Local<sharp::Cell<FaceCache>> SHADOWS{
    [] { return sharp::Cell<FaceCache>{}; }};

// Where sheets come from: a picture by its name under "Graphics/", or none
// (the source logs its own failures).
using SheetSource = std::function<std::optional<ka::gfx::Image>(std::string_view name)>;
// This thread's source: the pictures of the install the window chrome reads,
// handed by its set_install; empty (no sheets) while no install is set.
inline constinit local::Local<SheetSource> SHEETS{[] { return SheetSource{}; }};

// The face's entry in a borrowed cache, looked up (and cut) on first use.
const std::optional<BitmapFont>& look_up(FaceCache& cache, Face face, bool shadow);

// --- per-thread state and scopes ----------------------------------------------

inline constinit local::Local<Face> FACE{[] { return Face::Sans; }};
inline constinit local::Local<FontMode> MODE{[] { return FontMode::Original; }};
inline constinit local::Local<bool> NATIVE_METRICS{[] { return false; }};

namespace detail {
template <class T, class F>
decltype(auto) with_slot(const local::Local<T>& slot, T value, F&& f) {
    struct Restore {
        const local::Local<T>& slot;
        T saved;
        ~Restore() { slot.slot() = saved; }
    } restore{slot, slot.slot()};
    slot.slot() = value;
    return std::forward<F>(f)();
}
}  // namespace detail

template <class F>
decltype(auto) with_face(Face face, F&& f) {
    return detail::with_slot(FACE, face, std::forward<F>(f));
}
template <class F>
decltype(auto) with_original_face(Face face, F&& f) {
    if (MODE.slot() != FontMode::Original) return std::forward<F>(f)();
    return detail::with_slot(FACE, face, std::forward<F>(f));
}
template <class F>
decltype(auto) with_native_metrics(F&& f) {
    return detail::with_slot(NATIVE_METRICS, true, std::forward<F>(f));
}
template <class F>
decltype(auto) with_legacy_metrics(F&& f) {
    return detail::with_slot(NATIVE_METRICS, false, std::forward<F>(f));
}
template <class F>
decltype(auto) legacy_metrics_if(bool flag, F&& f) {
    if (!flag) return std::forward<F>(f)();
    return detail::with_slot(NATIVE_METRICS, false, std::forward<F>(f));
}

// Whether the widget kit replaces `face` by one of its TrueType faces in
// the current mode.
bool replaced(Face face);

// Runs f with the current face's bitmap font and gives its result; none
// when the current face is not a bitmap face. The font cache stays borrowed.
template <class F>
auto with_current(F&& f) -> std::optional<std::invoke_result_t<F, const BitmapFont&>> {
    const Face face = FACE.slot();
    if (replaced(face)) return std::nullopt;
    auto cache = FONTS.slot().borrow();
    const auto& font = look_up(*cache, face, false);
    if (!font) return std::nullopt;
    return std::forward<F>(f)(*font);
}
// Whether the current face is a bitmap face.
bool with_current();
// Draws a text in the current bitmap face (missing runs by `fallback`);
// false when the current face is not a bitmap face.
bool with_current(std::string_view text, float x, float y, float size, gfx::Color colour,
                  const Fallback& fallback);
// Measures a text in the current bitmap face (missing runs by the TrueType
// measure at the same size).
std::optional<Measured> with_current(std::string_view text, float size);

// As with_current, only in the Original mode.
template <class F>
auto with_sheet(F&& f) -> std::optional<std::invoke_result_t<F, const BitmapFont&>> {
    if (MODE.slot() != FontMode::Original) return std::nullopt;
    return with_current(std::forward<F>(f));
}

// The baseline below the text's top in the current bitmap face.
std::optional<float> cell_baseline(float size);

// The size at which `face` draws at the chrome scale, with native metrics
// in the Original mode; otherwise `size`.
float native_size(Face face, float size);
float native_line_height(Face face, float height);

// Draws the shadow of a text in the current face; false when it has none.
bool draw_shadow(std::string_view text, float x, float y, float size, float alpha);

// The mode named by MORVEK_FONT_MODE ("modern" or "original", white space
// around allowed); none for anything else.
std::optional<FontMode> font_mode_from_env();
std::optional<FontMode> font_mode_from(std::optional<std::string_view> value);

}  // namespace ui::ka_font
