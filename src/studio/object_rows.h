// The [[object]] tables of a map file and the cell of one entry's text, as
// the brush and the workspace's row cache read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace studio::brush {

// One [[object]] table of a map file.
struct ObjectRow {
    std::optional<std::int64_t> sprite;  // its "sprite" when an integer
    std::string kind;
    std::size_t index = 0;  // among all [[object]] tables, those without a row included
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const ObjectRow&) const = default;
};

// The rows of the "object" array of tables, in order: one per table with a
// string "kind" and a "cell" whose first two elements are integers. Empty
// when the text does not parse or has no such array.
std::vector<ObjectRow> object_rows(std::string_view text);
// The "cell" of the first table of the text's first top-level array of
// tables (keys in byte order); none when there is none.
std::optional<std::pair<std::int64_t, std::int64_t>> cell_of_fragment(std::string_view text);

}  // namespace studio::brush
