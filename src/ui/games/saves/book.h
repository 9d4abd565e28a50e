// The save book: the styled window in which the load and save screens show
// their saves, with two column titles, a page of up to twelve rows with a
// scrollbar and, on the load screen, a load sign and pin and delete buttons
// on the selected row. Immediate mode: nothing is kept between frames but
// the caller's first visible row and the pin pictures' textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "ui/games/saves/save_list.h"

namespace ui::saves {

// The book's width in units.
inline constexpr float BOOK_W = 594;

// The book's height in units for this display (`grow`: room for a second
// line of bottom text when the text is enlarged).
float book_height(bool grow);

struct Book {
    float dp = 0;
    float portrait_scale = 1;
    std::uint8_t layout = 2;  // 2 desktop; in portrait the variant
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float k = 1;
    float text_factor = 1;
    float extra_height = 0;
    float list_height = 0;
    float line_y = 0;
    float buttons_y = 0;
    float button_height = 0;
    std::uint8_t tab_room = 0;
    std::uint8_t close_clicked = 0;

    // Places the book for this screen (variant 0: save screen, 1: load
    // screen with tabs) without drawing it.
    static Book place(bool in_game, bool grow, std::uint8_t variant);
    // Places and draws the window with its outlines.
    static Book at(std::string_view title, bool in_game, bool grow, std::uint8_t variant);

    bool portrait() const { return layout != 2; }
    // The rows a page shows.
    std::size_t shown() const;
    // The rectangle of page row i.
    gfx::Rect row_rect(std::size_t i) const;

    // The page with its two column titles.
    void page(std::string_view first_title, std::string_view second_title) const;

    struct Clicks {
        std::optional<std::size_t> clicked;
        std::optional<std::size_t> deleted;
        std::optional<std::size_t> pinned;
    };
    // Draws the rows from `first_row` (moved by the wheel, swipe and
    // scrollbar) and answers this frame's clicks. `buttons`: the selected
    // row shows its pin and delete buttons. A `note` stands in the slot
    // after the last row.
    Clicks rows(std::span<const Row> rows, std::optional<std::size_t> selected,
                std::size_t& first_row, bool buttons, std::string_view note = {}) const;
    // The two halves of `rows`, for callers that make only the page's rows:
    // the wheel, swipe and scrollbar over `total` rows, then the page's rows
    // (`page[i]` is row first_row + i).
    void scroll(std::size_t& first_row, std::size_t total) const;
    Clicks page_rows(std::span<const Row> page, std::size_t first_row,
                     std::optional<std::size_t> selected, bool buttons) const;
    // One line of text across the row slot `at` when the page from
    // `first_row` shows it; the scroll counts the slot as a row.
    void note_row(std::string_view text, std::size_t at, std::size_t first_row) const;
};

// The pin picture stretched over the rectangle.
void draw_pin(gfx::Rect rect, bool pinned, bool held);

// The part of `text` to show in `width` with the caret (in characters) in
// view.
std::string caret_window(std::string_view text, std::size_t caret, float width, float size);

}  // namespace ui::saves
