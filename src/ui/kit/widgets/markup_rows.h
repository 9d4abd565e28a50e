// Drawing the older game's marked-up rows (centred, justified or ragged,
// the underscore shown as an unstretched space), and the other multi-piece
// texts: pieces cut at the older game's line marks, a line of coloured words
// with shadows, and a text with a highlighted byte range.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::widgets {

struct MarkupRow {
    std::string text;     // marks removed; "_" is a space never stretched
    bool left = false;    // false: centred in the width
    bool ragged = false;  // with left: false justifies a row holding a space
    bool spare = false;   // not read when drawing
    bool operator==(const MarkupRow&) const = default;
};

// The rows of an older-game text wrapped to `width` at `size` in the current
// face (glyph_width sums): centred lines centred, paragraph lines left and
// justified but for their last row.
std::vector<MarkupRow> markup_rows(std::string_view text, float width, float size);
// Plain lines wrapped as left, ragged rows.
std::vector<MarkupRow> plain_markup_rows(std::span<const std::string> lines, float width,
                                         float size);

using DrawPiece = std::function<void(std::string_view text, float x, float y)>;

// Lays the row out in `width` from x and calls `draw` once a piece.
void draw_markup_row_in_face(const MarkupRow& row, float x, float y, float width, float size,
                             const DrawPiece& draw);
// In `face` (Original mode only), each piece by text_exact at the native size.
void draw_markup_row_face(std::uint8_t face, const MarkupRow& row, float x, float y, float width,
                          float size, gfx::Color colour);
// The same with chrome::shadow_text.
void draw_markup_row_shadowed(std::uint8_t face, const MarkupRow& row, float x, float y,
                              float width, float size, gfx::Color colour);

// The text cut at each "\r\n" and "#\"; the rest after the last mark is a
// piece even when empty.
std::vector<std::string_view> plain_pieces(std::string_view text);

// One line of coloured words, each with a shadow, placed as in the joined
// line; centred on x when `centred`.
void shadow_coloured(const std::vector<ColouredPiece>& pieces, float x, float y, float size,
                     bool centred);

// A byte range of a text (start to end).
struct Mark {
    std::size_t start = 0;
    std::size_t end = 0;
};
// The text with `mark` highlighted in `mark_colour` on a dark band; a range
// outside the text or cutting a character is ignored.
void text_marked(std::string_view text, std::optional<Mark> mark, float x, float y, float size,
                 gfx::Color colour, gfx::Color mark_colour);

}  // namespace ui::widgets
