/*
 * Splits marked-up text into styled lines and wraps these into rows that fit a width. parse cuts
 * the text and line strips the markers from each piece; RowStream then feeds one line at a time to
 * wrap_by and joins each row with its line's style and paragraph flag. The stream counts the rows
 * of finished lines, so a width function can go by the row's place in the whole text.
 */
#include "ka/markup.h"

#include <algorithm>
#include <utility>

#include "runtime/i18n/unicode.h"

namespace ka::markup {

namespace {

// A decoded character with the byte position where it starts, so that rows can be cut from the
// text between whole characters.
struct Char {
    std::size_t offset;
    char32_t c;
};

}  // namespace

std::vector<Line> parse(std::string_view text) {
    std::vector<Line> lines;
    if (text.empty()) return lines;
    std::string_view rest = text;
    while (true) {
        const std::size_t crlf = rest.find("\r\n");
        const std::size_t hash = rest.find("#\\");
        // npos is the largest value, so the minimum is the nearer separator, or npos when there is
        // neither. Both separators are two bytes long, hence the fixed step below.
        const std::size_t cut = std::min(crlf, hash);
        if (cut == std::string_view::npos) {
            // The rest is added even when empty: "a\r\n" gives two lines, the second with nothing
            // but the indent.
            lines.push_back(line(rest));
            return lines;
        }
        lines.push_back(line(rest.substr(0, cut)));
        rest.remove_prefix(cut + 2);
    }
}

Line line(std::string_view piece) {
    Line out;
    bool centred = false;
    bool star = false, bar = false, at = false;
    std::string text;
    text.reserve(piece.size());
    // Going byte by byte is enough, since all bytes of a longer UTF-8 character are 0x80 or above
    // and never equal a marker. "^*Hi#" gives a centred "Hi" of style 1.
    for (char c : piece) {
        switch (c) {
            case '*':
                star = true;
                break;
            case '|':
                bar = true;
                break;
            case '@':
                at = true;
                break;
            case '^':
                centred = true;
                break;
            case '#':
                break;
            default:
                text.push_back(c);
        }
    }
    out.style = at ? 3 : bar ? 2 : star ? 1 : 0;
    out.paragraph = !centred;
    out.text = centred ? std::move(text) : std::string(INDENT) + text;
    return out;
}

std::vector<Row> wrap_by(std::string_view text, const WidthFn& width, const Measure& measure) {
    std::vector<Char> chars;
    chars.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        chars.push_back({at, i18n::unicode::next(text, pos)});
    }
    const std::size_t n = chars.size();
    if (n == 0) return {Row{"", true}};

    // The index n stands for the end of the text, so a row may reach up to it.
    const auto offset = [&](std::size_t i) { return i < n ? chars[i].offset : text.size(); };
    std::vector<Row> rows;
    std::size_t pos = 0;
    while (true) {
        const float limit = width(rows.size());
        float sum = 0.0f;
        std::optional<std::size_t> space;
        std::size_t i = pos;
        bool over = false;
        for (; i < n; ++i) {
            // Noted before measuring, so a space that itself overflows is still a place to break.
            // With widths of 1 and a limit of 3, "abc d" overflows at the space and gives "abc"
            // and "d".
            if (chars[i].c == U' ') space = i;
            sum += measure(chars[i].c);
            if (sum > limit) {
                over = true;
                break;
            }
        }
        std::size_t end = n;  // one past the last character taken
        // Without a space the row ends before the character that overflowed. If that is the row's
        // first, it is taken anyway, or the loop would never advance.
        if (over) end = space ? *space + 1 : std::max(i, pos + 1);
        std::string_view taken = text.substr(offset(pos), offset(end) - offset(pos));
        while (!taken.empty() && taken.back() == ' ') taken.remove_suffix(1);
        rows.push_back(Row{std::string(taken), !over});
        if (!over) return rows;
        pos = end;
        // The overflow came with the last character, so that row was stored as not last. An empty
        // row follows to carry the flag.
        if (pos == n) {
            rows.push_back(Row{"", true});
            return rows;
        }
    }
}

std::vector<Row> wrap(std::string_view text, float width, const Measure& measure) {
    return wrap_by(
        text, [width](std::size_t) { return width; }, measure);
}

RowStream::RowStream(std::vector<Line> lines, WidthFn width, Measure measure)
    : lines_(std::move(lines)), width_(std::move(width)), measure_(std::move(measure)) {}

std::optional<MarkupRow> RowStream::next() {
    while (row_ == rows_.size()) {
        if (line_ == lines_.size()) return std::nullopt;
        // Must run before rows_ is replaced, as it adds the rows of the line just finished.
        rows_before_ += rows_.size();
        const std::size_t before = rows_before_;
        // wrap_by numbers rows from 0 for each line, and `before` turns that into the number over
        // the whole text. The underscore changes only in measuring; wrap_by still sees it as
        // itself and does not break there.
        rows_ = wrap_by(
            lines_[line_].text, [&](std::size_t k) { return width_(before + k); },
            [&](char32_t c) { return measure_(c == U'_' ? U' ' : c); });
        row_ = 0;
        ++line_;
    }
    const Line& l = lines_[line_ - 1];
    // The text is moved out of the stored row, which works because row_ only goes forward and each
    // row is handed out once.
    Row& r = rows_[row_++];
    return MarkupRow{std::move(r.text), l.paragraph, r.last, l.style};
}

std::vector<MarkupRow> RowStream::collect() {
    std::vector<MarkupRow> out;
    while (auto r = next()) out.push_back(std::move(*r));
    return out;
}

RowStream markup_rows(std::string_view text, float width, Measure measure) {
    return markup_rows_by(
        text, [width](std::size_t) { return width; }, std::move(measure));
}

RowStream markup_rows_by(std::string_view text, WidthFn width, Measure measure) {
    return RowStream(parse(text), std::move(width), std::move(measure));
}

RowStream plain_rows(std::span<const std::string> lines, float width, Measure measure) {
    std::vector<Line> plain;
    plain.reserve(lines.size());
    // The lines go in as they are: no markers are interpreted and no indent is added.
    for (const std::string& l : lines) plain.push_back(Line{l, true, 0});
    return RowStream(
        std::move(plain), [width](std::size_t) { return width; }, std::move(measure));
}

}  // namespace ka::markup
