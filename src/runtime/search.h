// Folded text search behind the find and filter boxes: letter case is
// ignored and "ё" counts as "е".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace search {

// Byte offsets into the unfolded text, both on character boundaries.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Match {
    // The first query word found in the main text; none when every word was
    // found only in the extra texts.
    std::optional<Range> range;
    friend bool operator==(const Match&, const Match&) = default;
};

// The first character of the Unicode lower-case mapping, "ё" then as "е".
char32_t fold_char(char32_t c);
std::string fold(std::string_view text);
// The Unicode upper-case mapping of each character, for headings.
std::string upper(std::string_view text);

// The range of the first occurrence of the folded query in the folded text;
// none for an empty query.
std::optional<Range> find(std::string_view text, std::string_view query);

// A match when every white-space separated word of the query occurs in the
// text or in one of the extra texts; a query without words matches anything.
std::optional<Match> matches(std::string_view query, std::string_view text,
                             std::span<const std::string_view> extra = {});

}  // namespace search
