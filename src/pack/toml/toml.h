// The strict record reader over toml++ that every package file is read with.
//
// A record declares its keys once (name, required or not, in declared
// order). Its table's keys are visited in ascending byte order and the first
// problem ends the reading: a key the record does not declare ("unknown
// field"), a value of the wrong kind or range, then the first missing
// required key in declared order ("missing field"). A record may also be
// written as an array of its values in declared order; an array shorter
// than the record allows is refused, the keys it leaves out keep their
// defaults, and values past the last key are not read. Errors are placed at
// the key, at the innermost value known to be wrong, or at the record's
// table. No exception leaves a reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace toml {
inline namespace v3 {
class node;
class table;
}  // namespace v3
}  // namespace toml

namespace pack::toml {

// A byte range of a text.
struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool operator==(const Span&) const = default;
};

// A value read with the span of its table.
template <class T>
struct Spanned {
    T value;
    Span span;
    bool operator==(const Spanned&) const = default;
};

// A reading failure: the message, and the byte offset of its place when the
// reader can place it.
struct Error {
    std::string message;
    std::optional<std::uint32_t> at;
    bool operator==(const Error&) const = default;
};

template <class T>
using Read = base::Result<T, Error>;

// A text with the start of each of its lines: turns the parser's positions
// (line, and column in characters) into byte offsets, and offsets into lines.
class Lines {
  public:
    explicit Lines(std::string_view text);
    // 1 plus the line feeds among the first min(offset, size) bytes.
    std::uint32_t line_of(std::size_t offset) const;
    // The byte offset of a 1-based line and column; clamped to the text.
    std::uint32_t offset(std::uint32_t line, std::uint32_t column) const;

  private:
    std::string_view text_;
    std::vector<std::uint32_t> starts_;
};

// The record messages.
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
std::string missing_field(std::string_view key);
// "invalid type: {the value}, expected {expected}".
std::string invalid_type(const ::toml::node& node, std::string_view expected);

// The key a date-time given where a record is wanted is refused under, as an
// unknown field of that record.
inline constexpr std::string_view DATETIME_MARKER = "$__toml_private_datetime";

// The range a whole number is read within, and its name in the
// out-of-range message ("u32").
struct Whole {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::string_view name;
};
inline constexpr Whole U8{0, 255, "u8"};
inline constexpr Whole U16{0, 65535, "u16"};
inline constexpr Whole U32{0, 4294967295, "u32"};

// One declared key of a record; a whole-number key with the range its
// value is read within.
struct Key {
    std::string_view name;
    bool required = false;
    std::optional<Whole> whole;
};

// Parses `text` as a bare table under Doc::parse's nesting bound, with the
// same errors; for readers that walk the raw table.
Read<std::unique_ptr<::toml::table>> parse_table(std::string_view text);

// The reading of one text: its parsed document and its line index.
class Doc {
  public:
    // How deep tables and arrays may nest below the root table: `[a.b]`
    // nests 2, `[[a]]` 2 (the array and its table), `a.b.c = 1` 2 and
    // `x = [[1]]` 2. The parser itself bounds only arrays and inline tables,
    // and releases what it built by recursion.
    static constexpr std::size_t MAX_NESTING = 256;

    // Parses `text`, which must outlive the Doc; a syntax error is placed
    // where the parser stopped. A text that nests deeper than MAX_NESTING is
    // refused at the header, key or bracket that goes too deep, before the
    // parser sees it.
    static Read<Doc> parse(std::string_view text);
    Doc(Doc&&) noexcept;
    Doc& operator=(Doc&&) noexcept;
    ~Doc();

    const ::toml::table& root() const;
    const Lines& lines() const { return lines_; }
    // The byte offset where a node starts, or none when it has no position.
    std::optional<std::uint32_t> at(const ::toml::node& node) const;
    Span span(const ::toml::node& node) const;
    Error error(const ::toml::node& where, std::string message) const;

    // Visits a record at `node` (a table, or an array of its values in
    // declared order): calls `field` with the index of each key present and
    // its value, then checks the required keys. `name` is the record's name
    // in messages ("struct UnitSpec"); a date-time in place of the record is
    // its unknown field DATETIME_MARKER. An array needs its first `least`
    // values, all of them when none is given.
    using Field = std::function<Read<void>(std::size_t index, const ::toml::node& value)>;
    Read<void> record(const ::toml::node& node, std::string_view name, std::span<const Key> keys,
                      const Field& field, std::optional<std::size_t> least = std::nullopt) const;
    // Visits every entry of a table whose keys are the caller's (an open
    // map), in ascending byte order.
    using Entry = std::function<Read<void>(std::string_view key, const ::toml::node& value)>;
    Read<void> map(const ::toml::node& node, const Entry& entry) const;
    // Visits each element of an array in order.
    using Element = std::function<Read<void>(const ::toml::node& value)>;
    Read<void> array(const ::toml::node& node, const Element& element) const;

    // Value readers: the value, or an error placed at it.
    Read<std::string> string(const ::toml::node& node) const;
    Read<std::int64_t> integer(const ::toml::node& node, std::int64_t min, std::int64_t max,
                               std::string_view expected) const;
    Read<std::int64_t> integer(const ::toml::node& node, const Whole& range) const {
        return integer(node, range.min, range.max, range.name);
    }
    Read<std::int32_t> i32(const ::toml::node& node) const;
    Read<std::uint32_t> u32(const ::toml::node& node) const;
    Read<std::vector<std::string>> strings(const ::toml::node& node) const;

  private:
    Doc(std::string_view text, std::unique_ptr<::toml::table> root);
    std::unique_ptr<::toml::table> root_;
    Lines lines_;
};

// Runs a reader, turning any exception it lets out into an error without a
// place (an allocation failure, a fault of the library).
template <class T>
Read<T> guarded(const std::function<Read<T>()>& read) noexcept {
    try {
        return read();
    } catch (const std::exception& e) {
        return base::err(Error{e.what(), std::nullopt});
    } catch (...) {
        return base::err(Error{"the file cannot be read", std::nullopt});
    }
}

}  // namespace pack::toml
