/*
 * Turns marked-up or plain text into rows and places the pieces of each row. Both wrappers drain a
 * row stream through one collector, and both row-drawing entry points share one layout routine
 * that computes positions and hands the pieces to a callback. Rows must be drawn with the width,
 * size and face they were wrapped for, since the layout sums glyph widths again. The functions
 * after them work without rows: they split text at line marks, or place several pieces along one
 * baseline.
 */
#include "ui/kit/widgets/markup_rows.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/draw.h"
#include "ka/markup.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::widgets {

namespace {

float row_native(float size) {
    return ka_font::native_size(ka_font::FACE.slot(), size);
}

std::vector<MarkupRow> collect(ka::markup::RowStream stream, bool plain) {
    std::vector<MarkupRow> out;
    while (auto row = stream.next()) {
        MarkupRow r;
        r.text = std::move(row->text);
        r.left = row->paragraph;
        // Plain rows are never justified; in marked-up text only rows flagged as last are exempt.
        r.ragged = plain || row->last;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

std::vector<MarkupRow> markup_rows(std::string_view text, float width, float size) {
    return collect(ka::markup::markup_rows_by(
                       text, [width](std::size_t) { return width; },
                       [size](char32_t c) { return glyph_width(c, size); }),
                   false);
}

std::vector<MarkupRow> plain_markup_rows(std::span<const std::string> lines, float width,
                                         float size) {
    return collect(
        ka::markup::plain_rows(lines, width, [size](char32_t c) { return glyph_width(c, size); }),
        true);
}

void draw_markup_row_in_face(const MarkupRow& row, float x, float y, float width, float size,
                             const DrawPiece& draw) {
    // Underscores become spaces only in this copy. Widths and the space count are read from
    // row.text, so an underscore keeps its own glyph width and takes no share of the stretching.
    // The swap is byte for byte, so offsets found in one string hold in the other.
    std::string shown = row.text;
    for (char& c : shown) {
        if (c == '_') c = ' ';
    }
    if (!row.left) {
        if (row.text.empty()) {
            // An empty centred row still calls draw once, at the middle, so the callback sees
            // every row.
            draw("", x + std::trunc(width / 2.0f), y);
            return;
        }
        float w = 0.0f;
        for (std::size_t pos = 0; pos < row.text.size();) {
            w += glyph_width(base::unicode::next_lossy(row.text, pos), size);
        }
        // The offset is cut to a whole number: width 101 with glyphs of 40 gives 30.5, so the text
        // starts 30 from x.
        draw(shown, x + std::trunc((width - w) / 2.0f), y);
        return;
    }
    const std::size_t spaces =
        static_cast<std::size_t>(std::count(row.text.begin(), row.text.end(), ' '));
    // A row with no space has to leave here, because the gap below divides by the number of
    // spaces.
    if (row.ragged || spaces == 0) {
        draw(shown, x, y);
        return;
    }
    // Justified: the widths of the characters, then the spaces share what is left.
    struct Char {
        std::size_t start;
        std::size_t end;
        bool space;
        float width;
    };
    std::vector<Char> chars;
    float glyphs = 0.0f;
    for (std::size_t pos = 0; pos < row.text.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(row.text, pos);
        const bool space = c == U' ';
        const float w = space ? 0.0f : glyph_width(c, size);
        glyphs += w;
        chars.push_back(Char{start, pos, space, w});
    }
    // Width 100, glyphs totalling 79 and two spaces give a gap of 10.5 each.
    const float gap = (width - glyphs) / static_cast<float>(spaces);
    float p = 0.0f;
    float a = 0.0f;
    bool in_word = false;
    float word_x = 0.0f;
    std::size_t word_start = 0;
    // Draws the word collected so far, up to byte `end`. In a run of spaces only the first has a
    // word to draw; the later ones just widen the gap.
    auto flush = [&](std::size_t end) {
        if (!in_word) return;
        draw(std::string_view(shown).substr(word_start, end - word_start), x + word_x, y);
        in_word = false;
    };
    for (const Char& ch : chars) {
        const float at = p;
        if (ch.space) {
            flush(ch.start);
            a += gap;
            // `a` keeps the exact position while `p`, where words are placed, is rounded after
            // each space, so rounding errors do not add up. With gaps of 10.5 and words 30, 20 and
            // 29 wide, the second starts at 41 (from 40.5) and the third at 71, ending at exactly
            // 100.
            const float whole = std::trunc(a);
            const float tenth = std::trunc((a - whole) * 10.0f);
            p = tenth >= 5.0f ? whole + 1.0f : whole;
        } else {
            if (!in_word) {
                in_word = true;
                word_x = at;
                word_start = ch.start;
            }
            a += ch.width;
            p += ch.width;
        }
    }
    // The last word has no space after it to trigger its drawing.
    flush(shown.size());
}

void draw_markup_row_face(std::uint8_t face, const MarkupRow& row, float x, float y, float width,
                          float size, gfx::Color colour) {
    // Only the low two bits choose the face, so 5 selects the same one as 1.
    ka_font::with_original_face(static_cast<ka_font::Face>(face & 3u), [&] {
        draw_markup_row_in_face(row, x, y, width, size,
                                [&](std::string_view t, float px, float py) {
                                    text_exact(t, px, py, row_native(size), colour);
                                });
    });
}

void draw_markup_row_shadowed(std::uint8_t face, const MarkupRow& row, float x, float y,
                              float width, float size, gfx::Color colour) {
    ka_font::with_original_face(static_cast<ka_font::Face>(face & 3u), [&] {
        draw_markup_row_in_face(row, x, y, width, size,
                                [&](std::string_view t, float px, float py) {
                                    chrome::shadow_text(t, px, py, size, colour);
                                });
    });
}

// The pieces are views into the caller's text, which must outlive them.
std::vector<std::string_view> plain_pieces(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t crlf = text.find("\r\n");
        const std::size_t hash = text.find("#\\");
        // npos is the largest size_t, so the minimum is the nearer mark and equals npos only when
        // neither is found. Both marks are two bytes long, which is why the cut below skips 2.
        const std::size_t at = std::min(crlf, hash);
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(0, at));
        text = text.substr(at + 2);
    }
    out.push_back(text);
    return out;
}

void shadow_coloured(const std::vector<ColouredPiece>& pieces, float x, float y, float size,
                     bool centred) {
    if (centred) {
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) joined.push_back(' ');
            joined.append(pieces[i].first);
        }
        x -= measure(joined, row_native(size)).width / 2.0f;
    }
    std::string prefix;
    for (const ColouredPiece& piece : pieces) {
        // Measuring the piece together with everything before it, then taking off its own width,
        // gives its start inside the joined line. If both measure 50 and the piece alone 20, it
        // starts at x + 30.
        const float w1 = measure(prefix + piece.first, size).width;
        const float w2 = measure(piece.first, size).width;
        chrome::shadow_text(piece.first, x + w1 - w2, y, size, piece.second);
        prefix.append(piece.first).push_back(' ');
    }
}

void text_marked(std::string_view text, std::optional<Mark> mark, float x, float y, float size,
                 gfx::Color colour, gfx::Color mark_colour) {
    // A position is a boundary unless its byte is a UTF-8 continuation byte (10xxxxxx). The end of
    // the text is tested first so that text[at] is never read past it.
    const auto boundary = [&](std::size_t at) {
        return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    };
    const float s = row_native(size);
    // The order matters: both ends are known to lie within the text before boundary() indexes it.
    if (!mark || mark->start > mark->end || mark->end > text.size() || !boundary(mark->start) ||
        !boundary(mark->end)) {
        text_exact(text, x, y, s, colour);
        return;
    }
    const std::string_view before = text.substr(0, mark->start);
    const std::string_view marked = text.substr(mark->start, mark->end - mark->start);
    const std::string_view after = text.substr(mark->end);
    const float xm = x + measure(before, size).width;
    const float wm = measure(marked, size).width;
    // Drawn before the text so the glyphs lie on top. At size 20 the band runs from 17 above the
    // baseline to 5 below it, with one pixel spare on each side.
    gfx::draw_rectangle(xm - 1.0f, y - 0.85f * size, wm + 2.0f, 1.1f * size,
                        gfx::Color{0.35f, 0.22f, 0.02f, 0.9f});
    text_exact(before, x, y, s, colour);
    text_exact(marked, xm, y, s, mark_colour);
    text_exact(after, xm + wm, y, s, colour);
}

}  // namespace ui::widgets
