// The editing state and text operations behind every text field: a caret
// and an anchor counted in characters (never bytes), cleaning of pasted
// text, replacing the selection within a character limit, and the caret
// stops of a text. Keys and drawing live in the widget kit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::text_edit {

// The caret and the other end of the selection. Either may lie past the
// text: every operation first clamps both to its character count, so a
// field starting at the largest value behaves as a caret at the end.
struct TextEdit {
    std::size_t cursor = 0;
    std::size_t anchor = 0;

    // Replaces the selection by as much of `with` as `limit` characters
    // allow and puts the caret after it; false when the text is unchanged.
    bool replace(std::string& text, std::string_view with, std::size_t limit);
    // Joins the typed characters and replaces the selection by them.
    bool type_chars(std::string& text, std::u32string_view chars, std::size_t limit);
    // The selection as a byte range of `text`.
    std::pair<std::size_t, std::size_t> selected_bytes(std::string_view text) const;
    // Clamps both positions to the text's character count.
    void fit(std::string_view text);

    bool operator==(const TextEdit&) const = default;
};

// Pasted text made fit for a field: CR LF and lone CR become LF; a
// one-line field loses its trailing LFs and turns the others into blanks;
// tabs become blanks; other control characters (0-31, 127-159) go.
std::string clean(std::string_view text, bool multi_line);

// The characters of a text (a stray byte counts as one character).
std::size_t char_count(std::string_view text);
// The byte offset of character `index`; the text's length past its end.
std::size_t byte_of(std::string_view text, std::size_t index);

// The x offset of every caret stop of `text` at `size`: one more than its
// characters, from 0, each character measured on its own at the current
// face's native size.
std::vector<float> caret_xs(std::string_view text, float size);

}  // namespace ui::text_edit
