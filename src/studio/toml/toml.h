// The studio's TOML document editor: TOML 1.0 text parsed into a tree that
// remembers how it was written, so that rendering an untouched document gives
// back its text byte for byte and an edited one changes only what was edited.
//
// Every table, key and value of a parsed document carries its byte range in
// the source text. Tables keep their header's decoration (the lines above
// it, the text inside the brackets, the spacing and comment behind it) and a
// remembered position; key-value lines keep the lines above them, the key as
// written, the spacing around "=" and the spacing and comment behind the
// value. Rendering orders header tables by position; a table without one is
// rendered right after the table visited before it in document order, depth
// first. Key-value lines of one table body are ordered the same way.
//
// The parser accepts exactly what the package loader accepts (toml++ 3 with
// the loader's nesting bound), and reads the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace studio::toml {

// A byte range [start, end) of a source text.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
};

// A parse failure: a short message and the byte offset where it was found.
struct ParseError {
    std::string message;
    std::optional<std::size_t> offset;
};

// A heap cell with value semantics (copies copy what it holds), for the
// tree's recursion; empty when default-made.
template <class T>
class Box {
  public:
    Box() = default;
    Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    explicit operator bool() const { return p_ != nullptr; }
    Box& operator=(Box&&) noexcept = default;
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

  private:
    std::unique_ptr<T> p_;
};

struct Table;

// A date, a time, or both, with an optional offset from UTC in minutes.
struct DateTime {
    struct Date {
        std::uint16_t year = 0;
        std::uint8_t month = 0;
        std::uint8_t day = 0;
        bool operator==(const Date&) const = default;
    };
    struct Time {
        std::uint8_t hour = 0;
        std::uint8_t minute = 0;
        std::uint8_t second = 0;
        std::uint32_t nanosecond = 0;
        bool operator==(const Time&) const = default;
    };
    std::optional<Date> date;
    std::optional<Time> time;
    std::optional<std::int16_t> offset;
    bool operator==(const DateTime&) const = default;
};

// One TOML value with its decoration: `prefix` is what stands before it (the
// spacing after "=", or before an array element), `suffix` what stands after
// it (spacing and a comment behind a value of a line). Absent decoration
// renders in the default layout.
struct Value {
    enum class Type : std::uint8_t {
        String,
        Integer,
        Float,
        Boolean,
        DateTime,
        Array,
        InlineTable
    };

    Type type = Type::Integer;
    std::string string;  // the decoded text of a string
    std::int64_t integer = 0;
    double floating = 0;
    bool boolean = false;
    DateTime date_time;
    std::vector<Value> items;  // an array's elements
    bool trailing_comma = false;
    std::optional<std::string> trailing;  // an array's text after its last element or comma
    std::optional<Box<Table>> table;      // an inline table
    // The value's own text as written; none for a made value, which renders
    // in the default form. Arrays and inline tables render from their parts.
    std::optional<std::string> repr;
    std::optional<std::string> prefix;
    std::optional<std::string> suffix;
    std::optional<Range> span;

    static Value of_string(std::string s);
    static Value of_integer(std::int64_t v);
    static Value of_float(double v);
    static Value of_boolean(bool v);
    static Value of_array(std::vector<Value> items);
    static Value of_table(Table table);

    bool is_array() const { return type == Type::Array; }
    // The value rendered without its own decoration.
    std::string text() const;
    // Drops what the value remembers of the text it was read from (its
    // decoration and spans, its elements' too); its own `repr` stays.
    void clear_decor();
};

// A key = value line of a table's body, or an entry of an inline table.
struct KeyValue {
    // Everything before the key: blank lines, comment lines, indentation (in
    // an inline table, the spacing after "{" or ",").
    std::optional<std::string> lead;
    std::optional<std::string> key_repr;    // the key as written, dotted parts included
    std::optional<std::string> key_suffix;  // between the key and "="
    Value value;
    std::optional<std::string> eol;  // the line's end; "" at the end of the text
    std::optional<std::size_t> position;
    // The header whose body the line was read in (its `body_id`); a line
    // without one renders in the body of the header table above it.
    std::optional<std::size_t> body;
    std::optional<Range> key_span;
};

struct ArrayOfTables;
struct Item;

// A table: a header table, a table made implicitly by a longer header, a
// table made by dotted keys, or an inline table's contents.
struct Table {
    enum class Kind : std::uint8_t { Header, Implicit, Dotted, Inline };

    Kind kind = Kind::Header;
    std::optional<std::string> lead;         // lines above the header
    std::optional<std::string> header_repr;  // the text between the brackets
    std::optional<std::string> suffix;       // behind the closing bracket
    std::optional<std::string> eol;
    std::optional<std::size_t> position;
    // Names a parsed header table for the lines read in its body.
    std::optional<std::size_t> body_id;
    std::optional<Range> span;  // the header, from "[" to its closing bracket
    // An inline table's text between its last entry and "}".
    std::optional<std::string> trailing;

    Table();
    explicit Table(Kind k);
    Table(const Table&);
    Table(Table&&) noexcept;
    Table& operator=(const Table&);
    Table& operator=(Table&&) noexcept;
    ~Table();

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const std::string& key_at(std::size_t i) const;
    const Item& item_at(std::size_t i) const;
    Item& item_at(std::size_t i);
    const Item* get(std::string_view key) const;
    Item* get(std::string_view key);
    // Inserts after the existing keys; false when the key is taken.
    bool insert(std::string key, Item item);
    bool remove(std::string_view key);

  private:
    struct Entries;
    std::unique_ptr<Entries> entries_;
    Entries& entries();
};

struct ArrayOfTables {
    std::vector<Table> tables;
};

// What a key of a table holds.
struct Item {
    enum class Type : std::uint8_t { Value, Table, Array };
    Type type = Type::Value;
    KeyValue kv;          // Type::Value
    Box<Table> table;     // Type::Table
    ArrayOfTables array;  // Type::Array

    static Item of_value(Value v);
    static Item of_table(Table t);
    static Item of_array(ArrayOfTables a);
    bool is_value() const { return type == Type::Value; }
    bool is_table() const { return type == Type::Table; }
    bool is_array_of_tables() const { return type == Type::Array; }
};

// A parsed document.
class Document {
  public:
    static base::Result<Document, ParseError> parse(std::string_view text);

    Table& root() { return *root_; }
    const Table& root() const { return *root_; }
    std::string render() const;
    // The line end new lines take: CR LF when the text's first line ends so.
    const std::string& eol() const { return eol_; }

  private:
    Box<Table> root_{Table(Table::Kind::Header)};
    // The text of a document without keys or tables (blank lines and
    // comments), which stays above whatever is added.
    std::string preamble_;
    // The text after the last key or table.
    std::string trailing_;
    std::string eol_ = "\n";
};

// How many documents the calling thread has parsed: what a cache of parsed
// results saves is measured with it.
std::size_t parse_count();

// Parses one value standing alone in `text` (no blanks around it).
base::Result<Value, ParseError> parse_value(std::string_view text);

// A string as a TOML basic string: quoted, with `"`, `\` and control
// characters escaped.
std::string quote(std::string_view s);
// A key part as written in a key: bare when it may be, else quoted.
std::string key_text(std::string_view part);

}  // namespace studio::toml
