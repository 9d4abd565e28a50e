// An integer entry: a value box between a minus and a plus button, changed
// by the buttons, the wheel over the box or typed digits, within a range
// the caller gives. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui::widgets {

struct NumberAnswer {
    bool changed = false;
    std::int64_t value = 0;
};

// The field, 24 pixels high; `min` <= `max`.
NumberAnswer number_field(std::string_view label, float x, float y, float w, std::int64_t value,
                          std::int64_t min, std::int64_t max);

// Typed digits read as a number: trimmed, an optional sign and digits only;
// none for anything else or an overflow.
std::optional<std::int64_t> read_number(std::string_view text);

}  // namespace ui::widgets
