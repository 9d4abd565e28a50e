// The edit distance and the closest-word lookup behind the "did you mean"
// hints of package files.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pack::triggers {

// The Levenshtein distance counted on characters (Unicode scalar values, a
// stray byte counting as one): insert, delete or replace one costs 1.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to `word` within a third of its length in
// characters, rounded up, and at least 1; the earliest of equally near ones;
// none when every candidate is farther.
std::optional<std::string_view> closest(std::string_view word,
                                        std::span<const std::string_view> candidates);

}  // namespace pack::triggers
