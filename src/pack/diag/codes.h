// The diagnostic codes of package problems, each with a one-line title and
// an explanation that the studio shows next to a coded problem.
#pragma once

#include <span>
#include <string_view>

namespace pack::codes {

struct Entry {
    std::string_view code;  // four characters, such as "T004"
    std::string_view title;
    std::string_view explanation;  // lines joined with "\n", no final one
};

// The twelve entries in table order.
std::span<const Entry> entries();

// The entry of exactly `code` (case matters), or null.
const Entry* find(std::string_view code);

}  // namespace pack::codes
