/*
 * Supplies the army window's texts: Russian ones come from the "Army" section of the window texts,
 * while in other languages army_text() translates the English and the other two functions return
 * none.
 */
#include "ui/windows/army_text.h"

#include "runtime/i18n.h"
#include "ui/kit/chrome/window_texts.h"

namespace ui::items_view {

namespace {

constexpr std::string_view SECTION = "Army";

bool russian() {
    return i18n::lang() == i18n::Lang::Ru;
}

}  // namespace

std::string army_text(std::string_view key, std::string_view english) {
    if (russian())
        if (std::optional<std::string> t = chrome::window_text(SECTION, key)) return *t;
    return std::string(i18n::tr(english));
}

std::optional<std::string> army_line(std::size_t n, std::string_view label) {
    if (!russian()) return std::nullopt;
    std::optional<std::string> line = chrome::section_line(SECTION, n);
    if (!line) return std::nullopt;
    constexpr std::string_view mark = "#NAME1";
    const std::string quoted = "\"" + std::string(label) + "\"";
    std::string out;
    std::size_t from = 0;
    // The search resumes in the source line after each mark, not in the output, so a label that
    // itself contains the mark is not expanded again.
    for (std::size_t at = line->find(mark); at != std::string::npos; at = line->find(mark, from)) {
        out.append(*line, from, at - from);
        out += quoted;
        from = at + mark.size();
    }
    out.append(*line, from);
    return out;
}

std::optional<std::string> row_text(const rules::formation::Formation& formation,
                                    rules::formation::Row row, std::uint8_t column) {
    if (!russian()) return std::nullopt;
    const auto [dr, dc] = formation.display(row, column);
    // Numbers the displayed cells six to a row: row 1, column 2 gives 8, so "Line2". Columns 0 and
    // 5 of the first two rows fall through to "Line3".
    const std::uint64_t d = std::uint64_t{dr} * 6 + dc;
    std::string_view key = "Line3";
    if (d >= 1 && d <= 4)
        key = "Line1";
    else if (d >= 7 && d <= 10)
        key = "Line2";
    return chrome::window_text(SECTION, key);
}

}  // namespace ui::items_view
