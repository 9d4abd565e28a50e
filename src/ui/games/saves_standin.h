// Stand-ins for the save book (`ui::saves`) until it lands: the book's page
// and rows drawn as a styled window with the rows as lines, the rows'
// metadata and time line, and the on-screen keyboard wish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/save/listing.h"

namespace standin::saves {

// "Time: {date}" of seconds since 1970.
std::string time_line(std::uint64_t secs);

// Reads the missing metadata of the rows from `first` on.
void fill_metas(std::vector<rules::save::ListedSave>& rows, std::size_t first);

// One row of the book: a name line with its time, and the scenario line.
struct Row {
    std::string name;
    std::string time;
    std::string scenario;
    bool placeholder = false;  // the name is a hint, drawn dim
    // The selected bytes of the name, marked.
    std::optional<std::pair<std::size_t, std::size_t>> selected;
};
Row row_of(const rules::save::ListedSave& save);

// The book: a window of w x h units centred on the screen at scale k.
struct Book {
    gfx::Rect rect;  // in pixels
    float k = 1;

    static Book at(float w, float h);
    // The page with its title and two labels; true when its close control
    // was clicked.
    bool page(std::string_view title, std::string_view first_label,
              std::string_view second_label) const;
    // Draws the rows from `scroll` (marking row `marked`, counted from 1 with
    // the name row as 0... rows[0] is the name row) and answers the index of
    // a clicked row.
    std::optional<std::size_t> rows(std::span<const Row> rows, std::size_t scroll,
                                    std::size_t marked) const;
    // The line of the name row while it is shown at the top.
    gfx::Rect name_line() const;
    // The strip under the rows for the message line and the buttons.
    gfx::Rect footer() const;
};

// Asks for the on-screen keyboard this frame with the text and caret.
void want_keyboard(std::string_view text, std::size_t caret);

}  // namespace standin::saves
