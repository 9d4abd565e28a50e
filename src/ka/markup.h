// The older game's rich-text markup of dialog, event and description texts.
//
// "\r\n" and "#\" end a line. Anywhere in a line, '*', '|' and '@' choose its
// colour style (1, 2, 3; '@' over '|' over '*') and '^' makes it a centred
// line; these characters and every '#' are removed. Other lines are paragraph
// lines and begin with six underscores, a space that never breaks.
//
// Wrapping measures characters through a function passed in, so this module
// knows nothing of fonts; widths are 32-bit floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ka::markup {

inline constexpr std::string_view INDENT = "______";

struct Line {
    std::string text;  // markers removed; paragraph lines begin with INDENT
    bool paragraph = true;
    std::uint8_t style = 0;  // 0 plain, 1 '*', 2 '|', 3 '@'
    friend bool operator==(const Line&, const Line&) = default;
};

struct Row {
    std::string text;  // trailing spaces removed
    bool last = false;
    friend bool operator==(const Row&, const Row&) = default;
};

// One drawable row of a whole text: the row's text and flag with its line's.
struct MarkupRow {
    std::string text;
    bool paragraph = true;
    bool last = false;
    std::uint8_t style = 0;
    friend bool operator==(const MarkupRow&, const MarkupRow&) = default;
};

// The advance width of one character.
using Measure = std::function<float(char32_t)>;
// The widest that row number k (from 0) may be.
using WidthFn = std::function<float(std::size_t)>;

std::vector<Line> parse(std::string_view text);
// One line's raw text, without separators.
Line line(std::string_view piece);

// Word-wraps at spaces: a row takes characters while their summed widths do
// not exceed its width, then breaks after the latest space. A word wider than
// its row is cut where it overflows (a row takes one character at least). The
// final row, and only it, is `last`; an empty text gives one empty row.
std::vector<Row> wrap_by(std::string_view text, const WidthFn& width, const Measure& measure);
std::vector<Row> wrap(std::string_view text, float width, const Measure& measure);

// The rows of a whole text, wrapped one line at a time as they are asked for.
// An underscore is measured as a space.
class RowStream {
  public:
    std::optional<MarkupRow> next();
    std::vector<MarkupRow> collect();

  private:
    friend RowStream markup_rows_by(std::string_view, WidthFn, Measure);
    friend RowStream plain_rows(std::span<const std::string>, float, Measure);
    RowStream(std::vector<Line> lines, WidthFn width, Measure measure);

    std::vector<Line> lines_;
    WidthFn width_;
    Measure measure_;
    std::size_t line_ = 0;         // the next line to wrap
    std::size_t rows_before_ = 0;  // rows of the lines before the current one
    std::vector<Row> rows_;        // the current line's rows
    std::size_t row_ = 0;          // the next of them
};

// `parse`, then each line wrapped to `width`.
RowStream markup_rows(std::string_view text, float width, Measure measure);
// As markup_rows, with the width asked by the row's index over the whole text.
RowStream markup_rows_by(std::string_view text, WidthFn width, Measure measure);
// Lines already split, as paragraph rows of style 0.
RowStream plain_rows(std::span<const std::string> lines, float width, Measure measure);

}  // namespace ka::markup
