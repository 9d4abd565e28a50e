// Stands in for the item filter field of the windows' item filter until it
// lands: a plain one-line search field with a placeholder, answering what a
// list screen needs to keep its own keys apart from the field's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "gfx/types.h"

namespace standin::item_filter {

struct FieldAnswer {
    // Enter in the focused field while its text, trimmed, is not empty.
    bool enter = false;
    // The field took this frame's keys: it has focus, or it just cleared its
    // text on Escape, the Back key or a tap outside.
    bool took_keys = false;
};

// The field `key` names, editing `text` inside `rect` (pixels); the
// placeholder shows while it is empty and unfocused. `found` of `all` is
// shown at the right while a filter is typed.
FieldAnswer field_hinted(std::string_view key, std::string& text, gfx::Rect rect, std::size_t found,
                         std::size_t all, std::string_view placeholder);

}  // namespace standin::item_filter
