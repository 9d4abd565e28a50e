/*
 * Searches text without regard to letter case, with ё equal to е. find folds both sides into code
 * points and compares them at each position, while matches splits a query at white space and asks
 * find for each word, first in the text and then in the extra strings. One word found nowhere
 * fails the whole query.
 */
#include "search.h"

#include <utf8proc.h>

#include <vector>

#include "i18n/unicode.h"

namespace search {

namespace {

struct Folded {
    // Where the character starts in the unfolded text. Folding may change a character's byte
    // length, so positions in folded text would not fit the original.
    std::size_t offset;
    char32_t c;
};

}  // namespace

char32_t fold_char(char32_t c) {
    const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    // Tested after lowering, so that capital Ё becomes е as well.
    return lower == U'ё' ? U'е' : lower;
}

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) i18n::unicode::append(out, fold_char(i18n::unicode::next(text, pos)));
    return out;
}

std::optional<Range> find(std::string_view text, std::string_view query) {
    std::vector<char32_t> q;
    for (std::size_t pos = 0; pos < query.size();)
        q.push_back(fold_char(i18n::unicode::next(query, pos)));
    if (q.empty()) return std::nullopt;
    std::vector<Folded> t;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        t.push_back({at, fold_char(i18n::unicode::next(text, pos))});
    }
    if (t.size() < q.size()) return std::nullopt;
    for (std::size_t i = 0; i + q.size() <= t.size(); ++i) {
        std::size_t k = 0;
        while (k < q.size() && t[i + k].c == q[k]) ++k;
        if (k == q.size()) {
            // The match ends where the next character starts, or at the text's end. In UTF-8 "Ёж",
            // the query "е" gives the bytes 0 to 2.
            const std::size_t end = i + k < t.size() ? t[i + k].offset : text.size();
            return Range{t[i].offset, end};
        }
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
            std::size_t next_pos = end;
            if (i18n::unicode::is_white_space(i18n::unicode::next(query, next_pos))) break;
            end = next_pos;
        }
        pos = end;
        const std::string_view word = query.substr(start, end - start);
        if (auto r = find(text, word)) {
            // The first query word found in the text sets the range, even if a later word stands
            // further left.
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
        if (!found) return std::nullopt;
    }
    // A blank query also gets here, as does one found only in the extra strings; the range is then
    // left as Match creates it.
    return match;
}

}  // namespace search
