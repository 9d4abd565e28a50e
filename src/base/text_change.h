// Where an edit of a text ends, for a caret that follows a change the field
// did not make itself (an undo, a redo, a text read again).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace base {

// The position in `now` just past what differs from `was`, both texts as
// sequences of one character type: the length of `now` less the longest
// ending the two share that leaves their shared beginning whole. None when
// the texts are the same.
template <class C>
constexpr std::optional<std::size_t> change_end(std::span<const C> was, std::span<const C> now) {
    const std::size_t most = was.size() < now.size() ? was.size() : now.size();
    std::size_t prefix = 0;
    while (prefix < most && was[prefix] == now[prefix]) ++prefix;
    if (prefix == most && was.size() == now.size()) return std::nullopt;
    std::size_t suffix = 0;
    while (suffix < most - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    return now.size() - suffix;
}

}  // namespace base
