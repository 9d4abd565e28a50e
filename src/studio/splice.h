// Entry edits applied to the text of a map file. The fast paths splice only
// the edited entry's lines and keep the caller's span list current, or
// decline (never failing); `apply_to_text` edits the whole text and gives a
// new text or an error text for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "studio/edit.h"

namespace studio::edit {

// What an in-place operation did to one entry.
struct Shift {
    enum class Code : std::uint8_t { Removed = 0, Inserted = 1, Changed = 2 };
    Code code = Code::Changed;
    Kind kind = Kind::Hero;
    std::size_t index = 0;
    // Inserted: the inserted text (after line-end conversion); Changed: the
    // entry's new slice, from its header to the end of its last value's line.
    std::string text;
    bool operator==(const Shift&) const = default;
};

struct Spliced {
    std::string text;
    std::size_t at = 0;     // the insertion offset in the old text
    std::size_t start = 0;  // where the inserted text begins in the new text
};

template <class T>
using InPlace = std::optional<std::pair<std::string, T>>;

// One edit in place; nothing when it declines. `has_cr` tells, when known,
// whether the text holds a carriage return; else it is looked for when it
// matters.
InPlace<Shift> edit_in_place(std::string_view text, std::vector<Span>& spans, const Edit& edit,
                             std::optional<bool> has_cr = std::nullopt);
// The `Add` fast path.
InPlace<Shift> insert_fast(std::string_view text, std::vector<Span>& spans, const Locator& loc,
                           std::string_view entry);
// A list of field edits in one pass; the `Changed` records in file order.
InPlace<std::vector<Shift>> edit_batch_in_place(std::string_view text, std::vector<Span>& spans,
                                                std::span<const Edit> edits);
// Deletes the entries in the order given (indexes as they stand after the
// deletions before).
InPlace<std::vector<Shift>> remove_all_in_place(std::string_view text, std::vector<Span>& spans,
                                                std::span<const Locator> locators);
// The whole-text edit: the new text, or an error text.
base::Result<std::string, std::string> apply_to_text(std::string_view text, const Edit& edit);
// The line and message of the text's first parse error; none when it parses.
std::optional<std::pair<std::uint32_t, std::string>> parse_error(std::string_view text);

// Where new entries of `loc`'s kind go: after the kind's last entry (and a
// "# --- end generated" line right after it), else at the end.
base::Result<Spliced, std::string> splice_table(std::string_view text, std::span<const Span> spans,
                                                const Locator& loc, std::string_view entry);
// The whole lines of [start, end), with one of two blank lines around them.
std::pair<std::size_t, std::size_t> removed_lines(std::string_view text, std::size_t start,
                                                  std::size_t end);
std::string remove_lines(std::string_view text, std::size_t start, std::size_t end);
// The edit aimed at `loc` (`Add` and `Delete` are never re-targeted).
Edit with_locator(const Edit& edit, const Locator& loc);

}  // namespace studio::edit
