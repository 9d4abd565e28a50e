// Laying texts into boxes: word wrap (with a per-thread cache for texts
// wrapped every frame), wrap of coloured words, the largest size at which a
// line fits, cutting with an ellipsis, and the small buttons' labels. Widths
// are measured in the current face, so results follow the face, the font
// mode and the UI scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::widgets {

// One cached wrap and its key.
struct WrapEntry {
    std::string text;
    std::vector<std::string> lines;
    float scale = 0.0f;  // the UI scale when bitmap metrics apply, else 0
    std::uint8_t face = 0;
    std::uint8_t mode = 0;
    bool bitmap = false;  // native metrics on in the Original mode
    float width = 0.0f;
    float size = 0.0f;
};

inline constexpr std::size_t WRAPS_CAP = 16;
// Oldest first, at most WRAPS_CAP entries.
inline constinit local::Local<std::vector<WrapEntry>> WRAPS{
    [] { return std::vector<WrapEntry>{}; }};

// The key parts of a wrap but its text, as they stand now.
struct WrapKey {
    float scale = 0.0f;
    std::uint8_t face = 0;
    std::uint8_t mode = 0;
    bool bitmap = false;
};
WrapKey wrap_key();

// Lines of whole words no wider than `width` (a wider word stands alone);
// line feeds break lines, blank lines vanish.
std::vector<std::string> wrap(std::string_view text, float width, float size);
// The lookup and fill behind wrap_cached.
std::vector<std::string> cached_wrap(std::vector<WrapEntry>& entries, const WrapKey& key,
                                     std::string_view text, float width, float size);
std::vector<std::string> wrap_cached(std::string_view text, float width, float size);
// A line still wider than `max_w` cut into the longest prefixes that fit,
// at least one character each, at character boundaries; the rest that fits
// is the last piece.
std::vector<std::string> break_wide(std::string_view text, float max_w, float size);
// As wrap, with every line still wider than `width` (one long word) broken
// into pieces that fit: no line is wider than `width` but a lone character.
std::vector<std::string> wrap_within(std::string_view text, float width, float size);

using ColouredPiece = std::pair<std::string, gfx::Color>;
using ColouredLine = std::vector<ColouredPiece>;
// Words keep their piece's colour; lines as wrap gives them.
std::vector<ColouredLine> wrap_coloured(const std::vector<ColouredPiece>& pieces, float width,
                                        float size);

// Whether a character is white space for wrapping.
bool wrap_space(char32_t c);
// The words of a text split at runs of white space.
std::vector<std::string_view> words(std::string_view text);

// The largest of size, size - 1, ... above max(0.7 size, 9) at which the
// text fits `width`; else the first size not above that floor, unmeasured.
float fit_size(std::string_view text, float width, float size);
// The text, or its longest prefix (trailing white space dropped) and "…"
// that fits; "…" alone, or the empty text when not even that fits.
std::string ellipsize(std::string_view text, float width, float size);
// Fitted, ellipsized and drawn at baseline y.
void text_fit(std::string_view text, float x, float y, float width, float size, gfx::Color colour);

// A small button's or toggle's label, fitted to the box, grown with the
// text-size setting and centred, in `face`.
void compact_label(std::string_view label, const gfx::Rect& box, std::uint8_t face,
                   gfx::Color colour);
// The size compact_label draws at (current face).
float compact_label_size(std::string_view label, const gfx::Rect& box);

}  // namespace ui::widgets
