/*
 * Shortens a text from its end, one decoded character at a time, until the caller's measure fits.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "base/utf8.h"

namespace ui::widgets::kit {

template <class F>
std::string_view cut_to(std::string_view text, float width, F&& width_of) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        base::unicode::next_lossy(text, pos);
    }
    // The negated test makes a NaN width count as too wide.
    while (!text.empty() && !(width_of(text) <= width)) {
        text = text.substr(0, starts.back());
        starts.pop_back();
    }
    return text;
}

}  // namespace ui::widgets::kit
