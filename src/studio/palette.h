// The command palette's fuzzy match: the score of a text against a typed
// query, and items ranked by their best-scoring text. The Map tab's grid
// filter ranks with the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace studio::palette {

// Higher is better; none when the text does not match. Both texts are
// folded (lower case, "ё" as "е") and compared by character; the query is
// trimmed first, and a blank query matches every text with 0. A contiguous
// match scores from 2000 to 2500 less its place and the length difference,
// a scattered one from 1000.
std::optional<std::int32_t> score(std::string_view query, std::string_view text);

// The matching items as (index, score), best first; equal scores keep the
// items' order.
std::vector<std::pair<std::size_t, std::int32_t>> rank(
    std::string_view query, std::span<const std::vector<std::string>> items);
std::vector<std::pair<std::size_t, std::int32_t>> rank(
    std::string_view query, std::span<const std::vector<std::string_view>> items);

}  // namespace studio::palette
