/*
 * Edits a string through a caret and an anchor counted in characters, turning them into byte
 * offsets only at the moment the string is cut. Counting, offsets, cleaning and caret stops all
 * step with the same lossy decoder, so an index from one means the same place in the others. Typed
 * characters are filtered and then go through `replace`, which alone changes the text and enforces
 * the limit.
 */
#include "ui/kit/text_edit.h"

#include <algorithm>

#include "base/utf8.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::text_edit {

namespace {

bool is_control(char32_t c) {
    return c < 32 || (c >= 127 && c <= 159);
}

// The width of one character at the face's native size.
float char_width(std::string_view ch, float size) {
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    if (const std::optional<ka_font::Measured> m = ka_font::with_current(ch, native)) {
        return m->width;
    }
    return widgets::measure_ttf(ch, native).width;
}

}  // namespace

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) base::unicode::next_lossy(text, pos);
    return n;
}

std::size_t byte_of(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    // Stops at the end of the text, so an index that is too large gives its length.
    for (std::size_t i = 0; i < index && pos < text.size(); ++i) {
        base::unicode::next_lossy(text, pos);
    }
    return pos;
}

std::string clean(std::string_view text, bool multi_line) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines.push_back(text[i]);
        } else {
            lines.push_back('\n');
            // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    // Trailing breaks must go before the others become blanks: a pasted "abc" with a line end
    // gives "abc", not "abc" and a blank.
    if (!multi_line) {
        while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    }
    std::string out;
    out.reserve(lines.size());
    for (std::size_t pos = 0; pos < lines.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(lines, pos);
        if (c == U'\t' || (c == U'\n' && !multi_line)) {
            out.push_back(' ');
        } else if (c == U'\n') {
            out.push_back('\n');
        } else if (!is_control(c)) {
            // Copies the original bytes, not the decoded character, so a stray byte passes through
            // unchanged.
            out.append(lines, start, pos - start);
        }
    }
    return out;
}

bool TextEdit::replace(std::string& text, std::string_view with, std::size_t limit) {
    const std::size_t c = char_count(text);
    cursor = std::min(cursor, c);
    anchor = std::min(anchor, c);
    const std::size_t lo = std::min(cursor, anchor);
    const std::size_t hi = std::max(cursor, anchor);
    const std::size_t kept = c - (hi - lo);
    // With 8 characters, 3 of them selected and a limit of 10, 5 are kept and 5 may come in. The
    // test prevents unsigned wrap-around when the text is already over the limit.
    const std::size_t room = limit > kept ? limit - kept : 0;
    const std::string_view cut = with.substr(0, byte_of(with, room));
    // An empty insertion with a selection goes on and deletes the selection.
    if (lo == hi && cut.empty()) return false;
    const std::size_t b_lo = byte_of(text, lo);
    const std::size_t b_hi = byte_of(text, hi);
    // Compared before the cut, while the old bytes still exist. Replacing a selection with equal
    // text moves the caret but reports no change.
    const bool changed = std::string_view(text).substr(b_lo, b_hi - b_lo) != cut;
    text.replace(b_lo, b_hi - b_lo, cut);
    cursor = anchor = lo + char_count(cut);
    return changed;
}

bool TextEdit::type_chars(std::string& text, std::u32string_view chars, std::size_t limit) {
    std::string joined;
    for (const char32_t ch : chars) {
        if (!is_control(ch)) base::unicode::append(joined, ch);
    }
    // When only control characters were typed, the selection must survive, so `replace` is not
    // called with an empty string.
    if (joined.empty()) return false;
    return replace(text, joined, limit);
}

std::pair<std::size_t, std::size_t> TextEdit::selected_bytes(std::string_view text) const {
    // Clamps through `byte_of` without altering the stored positions.
    return {byte_of(text, std::min(cursor, anchor)), byte_of(text, std::max(cursor, anchor))};
}

void TextEdit::fit(std::string_view text) {
    const std::size_t c = char_count(text);
    cursor = std::min(cursor, c);
    anchor = std::min(anchor, c);
}

std::vector<float> caret_xs(std::string_view text, float size) {
    std::vector<float> xs{0.0f};
    float x = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        base::unicode::next_lossy(text, pos);
        x += char_width(text.substr(start, pos - start), size);
        xs.push_back(x);
    }
    return xs;
}

}  // namespace ui::text_edit
