// The one error of the wire messages: which field failed and why, or what
// the frame or the JSON reader refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace morvek_wire::error {

// Field names and reasons are the library's own literal texts (they are
// viewed, never copied); only `Json` owns its text.
struct Empty {
    std::string_view field;
    bool operator==(const Empty&) const = default;
};

// A text's length or a list's or map's count over its limit.
struct TooLong {
    std::string_view field;
    std::size_t found = 0;
    std::size_t limit = 0;
    bool operator==(const TooLong&) const = default;
};

// A number carried in a message over its limit.
struct TooLarge {
    std::string_view field;
    std::uint64_t found = 0;
    std::uint64_t limit = 0;
    bool operator==(const TooLarge&) const = default;
};

struct Invalid {
    std::string_view field;
    std::string_view reason;
    bool operator==(const Invalid&) const = default;
};

struct Frame {
    std::string_view reason;
    bool operator==(const Frame&) const = default;
};

// The JSON reader's or writer's message.
struct Json {
    std::string message;
    bool operator==(const Json&) const = default;
};

using WireError = std::variant<Empty, TooLong, TooLarge, Invalid, Frame, Json>;

// "name: 201 is over the limit 200", "framed body: header cut short",
// "json: missing field `pinned` at line 1 column 310".
std::string text(const WireError& e);

}  // namespace morvek_wire::error
