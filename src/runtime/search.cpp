/*
 * Searches text character by character in folded form while reporting offsets into the text as
 * given. `matches` cuts the query into words and asks `find` about each one. All decoding goes
 * through `i18n::unicode::next`, which moves on by at least one byte, so the loops also end on
 * malformed UTF-8.
 */
#include "search.h"

#include <utf8proc.h>

#include "i18n/unicode.h"

namespace search {

char32_t fold_char(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    // Comparing after lower-casing catches the capital too: "Ёлка" folds to "елка".
    return lower == U'ё' ? U'е' : lower;
}

std::string fold(std::string_view text) {
    std::string out;
    // Only a first guess: a stray byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) i18n::unicode::append(out, fold_char(i18n::unicode::next(text, pos)));
    return out;
}

std::string upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = i18n::unicode::next(text, pos);
        i18n::unicode::append(
            out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    }
    return out;
}

std::optional<Range> find(std::string_view text, std::string_view query) {
    // Folds as it compares, so no call allocates: the lists are made again
    // every frame and search every row.
    if (query.empty()) return std::nullopt;
    // The query's first character is folded once, and `q0` marks where the rest begins for each
    // attempt.
    std::size_t q0 = 0;
    const char32_t first = fold_char(i18n::unicode::next(query, q0));
    for (std::size_t start = 0; start < text.size();) {
        std::size_t pos = start;
        const bool head = fold_char(i18n::unicode::next(text, pos)) == first;
        const std::size_t after_head = pos;
        if (head) {
            std::size_t q = q0;
            while (q < query.size() && pos < text.size()) {
                std::size_t qn = q;
                std::size_t tn = pos;
                if (fold_char(i18n::unicode::next(text, tn)) !=
                    fold_char(i18n::unicode::next(query, qn)))
                    break;
                q = qn;
                pos = tn;
            }
            // Both offsets count bytes: "елка" in "Моя Ёлка" gives {7, 15}.
            if (q == query.size()) return Range{start, pos};
            // The text ran out first: later starts hold fewer characters.
            if (pos == text.size()) return std::nullopt;
        }
        // Retries one character on, not after the compared part, so that "aab" is found in "aaab"
        // at 1.
        start = after_head;
    }
    return std::nullopt;
}

std::optional<Match> matches(std::string_view query, std::string_view text,
                             std::span<const std::string_view> extra) {
    Match match;
    bool ranged = false;
    std::size_t pos = 0;
    while (pos < query.size()) {
        // Skip white space, then take the word up to the next white space.
        std::size_t start = pos;
        std::size_t after = pos;
        if (i18n::unicode::is_white_space(i18n::unicode::next(query, after))) {
            pos = after;
            continue;
        }
        std::size_t end = after;
        while (end < query.size()) {
            // Decodes from a copy of the position, so `end` stops before the white space and not
            // after it.
            std::size_t next_pos = end;
            if (i18n::unicode::is_white_space(i18n::unicode::next(query, next_pos))) break;
            end = next_pos;
        }
        pos = end;
        const std::string_view word = query.substr(start, end - start);
        // Words are tried in query order, so "b a" on the text "a b" reports the range of "b", {2,
        // 3}.
        if (auto r = find(text, word)) {
            if (!ranged) {
                match.range = *r;
                ranged = true;
            }
            continue;
        }
        bool found = false;
        for (std::string_view e : extra) {
            if (find(e, word)) {
                found = true;
                break;
            }
        }
        // One word found nowhere rejects the whole query, whatever the earlier words matched.
        if (!found) return std::nullopt;
    }
    return match;
}

}  // namespace search
