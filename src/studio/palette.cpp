/*
 * Fuzzy search for a list of items, each with several texts. Query and text are folded to code
 * points, scored as a substring or else as scattered letters in order, and an item ranks by its
 * best text.
 */
#include "studio/palette.h"

#include <utf8proc.h>

#include <algorithm>

#include "base/utf8.h"
#include "runtime/search.h"

namespace studio::palette {

namespace {

// One code point out for each one read, so positions in the result count characters, not bytes.
std::u32string folded(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(search::fold_char(base::unicode::next_lossy(text, pos)));
    return out;
}

bool alphanumeric(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

template <class Text>
std::vector<std::pair<std::size_t, std::int32_t>> rank_items(
    std::string_view query, std::span<const std::vector<Text>> items) {
    std::vector<std::pair<std::size_t, std::int32_t>> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<std::int32_t> best;
        // `best` is optional because a weak match may score below zero and must still differ from
        // no match.
        for (const Text& text : items[i])
            if (const auto s = score(query, text); s && (!best || *s > *best)) best = s;
        if (best) out.emplace_back(i, *best);
    }
    // Stable, so ties keep their given order; with an empty query every text scores 0 and the list
    // stays as it was.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace

std::optional<std::int32_t> score(std::string_view query, std::string_view text) {
    const std::u32string q = folded(base::unicode::trim(query));
    if (q.empty()) return 0;
    const std::u32string t = folded(text);
    // Also keeps the subtraction below from wrapping.
    if (t.size() < q.size()) return std::nullopt;
    const auto d = static_cast<std::int32_t>(std::min<std::size_t>(t.size() - q.size(), 200));
    const auto word_start = [&](std::size_t p) { return p == 0 || !alphanumeric(t[p - 1]); };
    // Takes the first occurrence, even if a later one starts a word. "map" in "open map" is at 5
    // with 5 spare characters: 2300 - 5 - 10 = 2285.
    if (const std::size_t p = t.find(q); p != std::u32string::npos) {
        const std::int32_t base = p == 0 ? 2500 : alphanumeric(t[p - 1]) ? 2000 : 2300;
        return base - d - 2 * static_cast<std::int32_t>(p);
    }
    std::int32_t s = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        // Greedy: each letter takes its earliest place after the previous one, with no going back.
        // "mp" in "map" scores 1000 - 1 + 40 for the m, then -2 for the gap of one: 1037.
        const std::size_t p = t.find(q[i], i == 0 ? 0 : at + 1);
        if (p == std::u32string::npos) return std::nullopt;
        if (i == 0) {
            s = 1000 - 3 * static_cast<std::int32_t>(p) - d;
        } else {
            const auto gap = static_cast<std::int32_t>(p - at - 1);
            s += gap == 0 ? 15 : -2 * gap;
        }
        if (word_start(p)) s += 40;
        at = p;
    }
    return s;
}

std::vector<std::pair<std::size_t, std::int32_t>> rank(
    std::string_view query, std::span<const std::vector<std::string>> items) {
    return rank_items(query, items);
}

std::vector<std::pair<std::size_t, std::int32_t>> rank(
    std::string_view query, std::span<const std::vector<std::string_view>> items) {
    return rank_items(query, items);
}

}  // namespace studio::palette
