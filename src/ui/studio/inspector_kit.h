// The Inspector's reusable pieces, also used by other studio tabs: a muted
// note, the entry header, the search box, the folded match of a query, the
// label column of a field row and a titled section that collapses normally
// and, while a search is active, shows only its matching rows and hides
// once none matched. What they keep between frames lives in the toolkit's
// per-widget memory of the current area. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::studio::inspector_kit {

// A row's result: nothing when the row was not drawn (hidden by the
// search), else what its editor produced.
template <class T>
using Outcome = std::optional<T>;

// A wrapping label at size 12 in the muted colour.
void note(std::string_view text);
// In a row that wraps: puts the next item, `width` wide, after the last one
// when it fits in what is left of the line, else at the start of the next
// line. `spacing` as for the toolkit's same-line call.
void next_in_row(float width, float spacing = -1.0f);
// A framed block across the width: the icon in a badge, the title and the
// subtitle under it. True while hovered.
bool header(std::string_view icon, std::string_view title, std::string_view subtitle);
// The search box under "studio-inspector-search", hint "Search fields".
std::string search();
// A search box: icon, field and clear button; the raw text is kept under
// `id` and returned trimmed.
std::string search_with(std::string_view id, std::string_view hint);
// Empties every search box and forgets the sections' counts, as at the
// program's start.
void forget_searches();
// Whether the folded query is found in the folded label or key; an empty
// query matches anything.
bool matches(std::string_view query, std::string_view label, std::string_view key);
// Counts one shown row for the section being drawn while searching.
void count_shown(std::string_view search_text);
// Whether keys are shown under the labels, and where that flag is set.
bool inline_keys();
void set_inline_keys(bool on);
// The label column's width at zoom `z`: 108 points at 1 and above.
float label_width(float z);
// The left column of a field row: the label (bright when set, with a dot),
// the key under it when `inline_keys`, the key as the tooltip.
void label_column(std::string_view label, std::string_view key, bool set, bool inline_keys);

// A section being drawn; `section_end` closes it.
struct Open {
    std::optional<std::string> filtered;  // the section key while searching
    std::optional<std::pair<std::string, int>> before;
};
// Draws the section's title; nothing when it is closed or hidden by the search.
std::optional<Open> section_begin(std::string_view id, std::string_view key, std::string_view title,
                                  bool default_open, std::string_view search_text);
void section_end(const Open& open);

template <class Body>
void section(std::string_view id, std::string_view key, std::string_view title, bool default_open,
             std::string_view search_text, Body&& body) {
    if (const auto open = section_begin(id, key, title, default_open, search_text)) {
        body();
        section_end(*open);
    }
}

}  // namespace ui::studio::inspector_kit
