/*
 * Measures how far two words lie apart and picks the nearest candidate by that measure.
 */
#include "pack/vocab/closest.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "base/utf8.h"

namespace pack::triggers {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::u32string x = base::unicode::decode_lossy(a), y = base::unicode::decode_lossy(b);
    if (x.empty()) return y.size();
    if (y.empty()) return x.size();
    // Two rows suffice: prev[j] is the distance from the first i characters of x to the first j of
    // y, and the swap makes the finished row prev, where the result is read.
    std::vector<std::size_t> prev(y.size() + 1), row(y.size() + 1);
    std::iota(prev.begin(), prev.end(), std::size_t{0});
    for (std::size_t i = 0; i < x.size(); ++i) {
        row[0] = i + 1;
        for (std::size_t j = 0; j < y.size(); ++j) {
            const std::size_t replace = prev[j] + (x[i] == y[j] ? 0 : 1);
            row[j + 1] = std::min({prev[j + 1] + 1, row[j] + 1, replace});
        }
        std::swap(prev, row);
    }
    return prev[y.size()];
}

std::optional<std::string_view> closest(std::string_view word,
                                        std::span<const std::string_view> candidates) {
    const std::size_t n = base::unicode::decode_lossy(word).size();
    // (n + 2) / 3 rounds up: 7 characters allow 3 edits, 4 allow 2, and an empty word still allows
    // 1.
    const std::size_t limit = std::max<std::size_t>(1, (n + 2) / 3);
    std::optional<std::string_view> best;
    std::size_t best_distance = limit + 1;
    for (const std::string_view c : candidates) {
        const std::size_t d = edit_distance(word, c);
        if (d <= limit && d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    // The view shares the candidate's characters, so it is valid only as long as they are.
    return best;
}

}  // namespace pack::triggers
