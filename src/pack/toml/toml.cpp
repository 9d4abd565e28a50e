/*
 * Parses TOML text and reads typed values out of it, reporting failures as a message with a byte
 * offset where one is known. parse_table first runs too_deep over the raw text, then calls toml++;
 * Doc keeps the resulting table beside a Lines index of the same text. The visitors record, map
 * and array check the shape of a node and pass its parts to a callback, whose first error ends the
 * walk and is returned. The value readers check a node's type and range. Lines turns the line and
 * column that toml++ stores in nodes into the offsets that errors and spans carry.
 */
#include "pack/toml/toml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>

#include "base/utf8.h"
#include "runtime/diag/text.h"

// The header declares node and table itself, inside the inline namespace v3. Those declarations
// name the library's own types only while its major version is 3.
static_assert(TOML_LIB_MAJOR == 3, "pack/toml/toml.h declares toml++ 3's node and table");

namespace pack::toml {

Lines::Lines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts_.push_back(static_cast<std::uint32_t>(i + 1));
}

std::uint32_t Lines::line_of(std::size_t offset) const {
    const std::size_t capped = std::min(offset, text_.size());
    // Starts after the first line that lie at or before `capped`.
    const auto it = std::upper_bound(starts_.begin() + 1, starts_.end(), capped);
    return static_cast<std::uint32_t>(it - starts_.begin());
}

std::uint32_t Lines::offset(std::uint32_t line, std::uint32_t column) const {
    if (line == 0) return 0;
    if (line > starts_.size()) return static_cast<std::uint32_t>(text_.size());
    std::size_t pos = starts_[line - 1];
    // The end is the start of the next line, so a column beyond the line stops there and does not
    // run on into later lines.
    const std::size_t end = line < starts_.size() ? starts_[line] : text_.size();
    // Columns count characters, not bytes, so the walk decodes one character per column: column 3
    // after a two-byte and a one-byte character lies 3 bytes into the line.
    for (std::uint32_t c = 1; c < column && pos < end; ++c)
        (void)base::unicode::next_lossy(text_, pos);
    return static_cast<std::uint32_t>(std::min(pos, end));
}

// The wording follows the number of known keys: none gives `there are no fields`, one is named
// alone, two are joined with `or`, and three or more are listed after `one of`, in the caller's
// order.
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
    std::string out = "unknown field `" + std::string(key) + "`, ";
    if (keys.empty()) return out + "there are no fields";
    out += "expected ";
    if (keys.size() == 1) return out + "`" + std::string(keys[0]) + "`";
    if (keys.size() == 2)
        return out + "`" + std::string(keys[0]) + "` or `" + std::string(keys[1]) + "`";
    out += "one of ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out += ", ";
        out += "`" + std::string(keys[i]) + "`";
    }
    return out;
}

std::string missing_field(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}

namespace {

std::string number(std::int64_t v) {
    return std::to_string(v);
}

// The value as the type errors name it.
std::string unexpected(const ::toml::node& node) {
    switch (node.type()) {
        case ::toml::node_type::string:
            return "string " + ::diag::text::quoted(node.as_string()->get());
        case ::toml::node_type::integer:
            return "integer `" + number(node.as_integer()->get()) + "`";
        case ::toml::node_type::floating_point: {
            // to_chars writes the shortest text that reads back as the same double, at most 24
            // characters, so the buffer is large enough and `r.ec` needs no test. A value of 1.0
            // is shown as 1.
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, node.as_floating_point()->get());
            return "floating point `" + std::string(buf, r.ptr) + "`";
        }
        case ::toml::node_type::boolean:
            return std::string("boolean `") + (node.as_boolean()->get() ? "true" : "false") + "`";
        case ::toml::node_type::array:
            return "sequence";
        case ::toml::node_type::table:
            return "map";
        case ::toml::node_type::date:
            return "date";
        case ::toml::node_type::time:
            return "time";
        case ::toml::node_type::date_time:
            return "date-time";
        case ::toml::node_type::none:
            break;
    }
    return "nothing";
}

// A line feed is not a space here: too_deep and skip_string treat it as the end of a line, and
// counting it would let key_parts carry a key over into the next line.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A byte that may stand in a bare key; the bytes of non-ASCII characters
// count too, so that a reader taking them as key characters is never
// undercounted.
bool is_key_byte(char c) {
    // Where plain char is signed, bytes from 0x80 up are negative; without the cast the last
    // comparison would fail for them.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
           c == '-' || u >= 0x80;
}

// The end of the string that opens at `i` (a quote): basic strings skip
// their escapes, literal ones have none; a one-line string stops at the end
// of its line, and a multi-line one takes up to two more quotes before its
// closing three.
std::size_t skip_string(std::string_view t, std::size_t i) {
    const char q = t[i];
    const bool basic = q == '"';
    const std::string_view three = basic ? std::string_view("\"\"\"") : std::string_view("'''");
    // Three quotes are tested first, since they would otherwise read as an empty string followed
    // by a new opening quote. Two quotes alone fail this test and are handled by the one-line loop
    // as an empty string.
    if (t.substr(i, 3) == three) {
        i += 3;
        while (i < t.size()) {
            // Skipping two bytes keeps an escaped quote from closing the string. It can carry `i`
            // past the end of the text, which is why the results below are bounded by t.size().
            if (basic && t[i] == '\\') {
                i += 2;
            } else if (t.substr(i, 3) == three) {
                i += 3;
                // The content may end in quotes of its own: five in a row are two of content and
                // the closing three, so the end lies after the fifth.
                for (int extra = 0; extra < 2 && i < t.size() && t[i] == q; ++extra) ++i;
                return i;
            } else {
                ++i;
            }
        }
        return t.size();
    }
    ++i;
    while (i < t.size() && t[i] != '\n') {
        if (basic && t[i] == '\\') {
            i += 2;
        } else if (t[i] == q) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return std::min(i, t.size());
}

// The number of parts of the dotted key that starts at `i`, and its end.
std::pair<std::size_t, std::size_t> key_parts(std::string_view t, std::size_t i) {
    // A dot adds a part, but one inside quotes does not, since skip_string jumps over it:
    // `a."b.c"` has 2 parts. The scan stops at the first byte that cannot belong to a key, such as
    // `=` or `]`. When no key starts at `i`, the end returned equals `i`, which too_deep tests
    // for.
    std::size_t parts = 1;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            i = skip_string(t, i);
        } else if (c == '.') {
            ++parts;
            ++i;
        } else if (is_space(c) || is_key_byte(c)) {
            ++i;
        } else {
            break;
        }
    }
    return {parts, i};
}

// The offset of the first header, key or bracket that nests tables and
// arrays deeper than `limit`, found lexically in one pass: headers, dotted
// keys, arrays and inline tables count; strings and comments are skipped. A
// text that is not TOML is left to the parser, which stops at its first
// fault before nesting any further.
std::optional<std::size_t> too_deep(std::string_view t, std::size_t limit) {
    // The open arrays and inline tables, innermost last: the closing byte and
    // the container's depth.
    struct Open {
        char close;
        std::size_t depth;
    };
    std::vector<Open> open;
    // What comes next: a header or a key at the start of a line, a key of an
    // inline table, a value, or the rest of a value or header.
    enum class Want : std::uint8_t { Line, Key, Value, Rest };
    Want want = Want::Line;
    std::size_t table = 0;  // the depth of the current [table]
    std::size_t value = 0;  // the containers around the value to come
    // A leading UTF-8 byte order mark is stepped over; its bytes would otherwise count as key
    // bytes and a header after it would be taken for an array.
    std::size_t i = t.starts_with("\xef\xbb\xbf") ? 3 : 0;
    // Each turn either moves `i` on or changes `want` to a state that will, so the scan also ends
    // on malformed text.
    while (i < t.size()) {
        const char c = t[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') {
            ++i;
            // Inside an open array or inline table a line feed changes nothing, so a value may go
            // on in the next line; outside, it starts a new statement.
            if (open.empty()) want = Want::Line;
            continue;
        }
        if (!open.empty() && (c == ']' || c == '}')) {
            // Either closing byte closes the innermost container, matching or not; a mismatch is
            // left for the parser to refuse.
            open.pop_back();
            ++i;
            want = Want::Rest;
            continue;
        }
        if (!open.empty() && c == ',') {
            ++i;
            // The container decides what follows its comma: a key in an inline table, another
            // value at the same depth in an array.
            if (open.back().close == '}') {
                want = Want::Key;
            } else {
                want = Want::Value;
                value = open.back().depth;
            }
            continue;
        }
        switch (want) {
            case Want::Line:
                if (c == '[') {
                    // `[[` counts one level more than `[`, for the array around the table.
                    const bool array = i + 1 < t.size() && t[i + 1] == '[';
                    const auto [parts, end] = key_parts(t, i + (array ? 2 : 1));
                    table = parts + (array ? 1 : 0);
                    if (table > limit) return i;
                    i = end;
                    want = Want::Rest;
                    break;
                }
                [[fallthrough]];
            case Want::Key: {
                // A dotted key wraps its value in parts - 1 further tables. Below `[t]`, the value
                // of `a.b.c = 1` lies at 1 + 3 - 1 = 3.
                const std::size_t around = open.empty() ? table : open.back().depth;
                const auto [parts, end] = key_parts(t, i);
                // No key starts here, so step over the byte; staying on it would repeat this state
                // for ever.
                if (end == i) {
                    ++i;
                    want = Want::Rest;
                    break;
                }
                value = around + parts - 1;
                if (value > limit) return i;
                i = end;
                if (i < t.size() && t[i] == '=') ++i;
                want = Want::Value;
                break;
            }
            case Want::Value:
                if (c == '[' || c == '{') {
                    if (value + 1 > limit) return i;
                    // A container lies one level below what surrounds it. For `x = [[[1]]]` the
                    // brackets open at 1, 2 and 3, since each one's depth becomes `value` for the
                    // next.
                    open.push_back({c == '[' ? ']' : '}', value + 1});
                    ++i;
                    if (c == '[')
                        value = open.back().depth;
                    else
                        want = Want::Key;
                } else if (c == '"' || c == '\'') {
                    i = skip_string(t, i);
                    want = Want::Rest;
                } else {
                    // A number, a date or a boolean, up to the next delimiter.
                    while (i < t.size() && !is_space(t[i]) && t[i] != '\n' && t[i] != '#' &&
                           t[i] != ',' && t[i] != ']' && t[i] != '}')
                        ++i;
                    want = Want::Rest;
                }
                break;
            case Want::Rest:
                // Quoted text is skipped whole here too, so that a bracket, a comma or a `#`
                // inside it is not taken for syntax.
                i = c == '"' || c == '\'' ? skip_string(t, i) : i + 1;
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string invalid_type(const ::toml::node& node, std::string_view expected) {
    return "invalid type: " + unexpected(node) + ", expected " + std::string(expected);
}

Doc::Doc(std::string_view text, std::unique_ptr<::toml::table> root)
    : root_(std::move(root)), lines_(text) {}
// These are defined here, where toml++ is included, because destroying the unique_ptr needs the
// complete table type and the header only declares it. A move keeps the table at its heap address,
// so node references taken from root() stay valid.
Doc::Doc(Doc&&) noexcept = default;
Doc& Doc::operator=(Doc&&) noexcept = default;
Doc::~Doc() = default;

Read<std::unique_ptr<::toml::table>> parse_table(std::string_view text) {
    if (const auto at = too_deep(text, Doc::MAX_NESTING))
        return base::err(
            Error{"tables and arrays nest more than " + std::to_string(Doc::MAX_NESTING) + " deep",
                  static_cast<std::uint32_t>(*at)});
    try {
        return std::make_unique<::toml::table>(::toml::parse(text));
    } catch (const ::toml::parse_error& e) {
        // parse_error derives from std::exception, so its handler has to stand before the general
        // one, or the position would be lost.
        const auto& begin = e.source().begin;
        std::optional<std::uint32_t> at;
        if (begin.line > 0) at = Lines(text).offset(begin.line, begin.column);
        return base::err(Error{std::string(e.description()), at});
    } catch (const std::exception& e) {
        return base::err(Error{e.what(), std::nullopt});
    }
}

Read<Doc> Doc::parse(std::string_view text) {
    auto root = parse_table(text);
    if (!root) return base::err(std::move(root.error()));
    return Doc(text, std::move(*root));
}

const ::toml::table& Doc::root() const {
    return *root_;
}

std::optional<std::uint32_t> Doc::at(const ::toml::node& node) const {
    const auto& begin = node.source().begin;
    if (begin.line == 0) return std::nullopt;
    return lines_.offset(begin.line, begin.column);
}

Span Doc::span(const ::toml::node& node) const {
    const auto& src = node.source();
    // Without a position the span is 0 to 0, which looks the same as an empty range at the start
    // of the text; at() keeps the two apart.
    if (src.begin.line == 0) return {};
    return Span{lines_.offset(src.begin.line, src.begin.column),
                lines_.offset(src.end.line, src.end.column)};
}

Error Doc::error(const ::toml::node& where, std::string message) const {
    return Error{std::move(message), at(where)};
}

Read<void> Doc::record(const ::toml::node& node, std::string_view name, std::span<const Key> keys,
                       const Field& field, std::optional<std::size_t> least) const {
    if (const auto* arr = node.as_array()) {
        // In the array form a value's place is its key's index, and the length is the only test of
        // presence: `required` is not consulted. With four keys and `least` 2, an array of three
        // calls `field` for 0, 1 and 2; with no `least` it is refused. A `least` above the number
        // of keys is lowered to that number.
        const std::size_t fewest = std::min(least.value_or(keys.size()), keys.size());
        if (arr->size() < fewest)
            return base::err(error(node, "invalid length " + std::to_string(arr->size()) +
                                             ", expected " + std::string(name) + " with " +
                                             (fewest < keys.size() ? "at least " : "") +
                                             std::to_string(fewest) + " elements"));
        for (std::size_t i = 0; i < std::min(arr->size(), keys.size()); ++i)
            if (auto r = field(i, *arr->get(i)); !r) return r;
        return {};
    }
    std::vector<std::string_view> names;
    names.reserve(keys.size());
    for (const Key& k : keys) names.push_back(k.name);
    // Dates and times are tested ahead of the table check, which would otherwise refuse them as an
    // invalid type.
    if (node.is_date() || node.is_time() || node.is_date_time())
        return base::err(error(node, unknown_field(DATETIME_MARKER, names)));
    const auto* table = node.as_table();
    if (!table) return base::err(error(node, invalid_type(node, name)));
    std::vector<bool> seen(keys.size(), false);
    // The table keeps its keys in byte order.
    for (auto&& [key, value] : *table) {
        const auto it = std::find(names.begin(), names.end(), key.str());
        if (it == names.end()) {
            // Point at the key itself; a key without a position falls back to the place of its
            // value.
            const auto& begin = key.source().begin;
            std::optional<std::uint32_t> at;
            if (begin.line > 0)
                at = lines_.offset(begin.line, begin.column);
            else
                at = this->at(value);
            return base::err(Error{unknown_field(key.str(), names), at});
        }
        const auto index = static_cast<std::size_t>(it - names.begin());
        seen[index] = true;
        if (auto r = field(index, value); !r) return r;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].required && !seen[i])
            return base::err(error(node, missing_field(keys[i].name)));
    return {};
}

Read<void> Doc::map(const ::toml::node& node, const Entry& entry) const {
    const auto* table = node.as_table();
    if (!table) return base::err(error(node, invalid_type(node, "a map")));
    for (auto&& [key, value] : *table)
        if (auto r = entry(key.str(), value); !r) return r;
    return {};
}

Read<void> Doc::array(const ::toml::node& node, const Element& element) const {
    const auto* arr = node.as_array();
    if (!arr) return base::err(error(node, invalid_type(node, "a sequence")));
    for (const ::toml::node& value : *arr)
        if (auto r = element(value); !r) return r;
    return {};
}

Read<std::string> Doc::string(const ::toml::node& node) const {
    if (const auto* s = node.as_string()) return s->get();
    return base::err(error(node, invalid_type(node, "a string")));
}

Read<std::int64_t> Doc::integer(const ::toml::node& node, std::int64_t min, std::int64_t max,
                                std::string_view expected) const {
    // as_integer gives null for a float, so 3.0 is refused for its type, while 300 in a range of 0
    // to 255 is refused for its value. Both bounds are themselves accepted.
    const auto* i = node.as_integer();
    if (!i) return base::err(error(node, invalid_type(node, expected)));
    const std::int64_t v = i->get();
    if (v < min || v > max)
        return base::err(error(
            node, "invalid value: integer `" + number(v) + "`, expected " + std::string(expected)));
    return v;
}

Read<std::int32_t> Doc::i32(const ::toml::node& node) const {
    // integer has already refused what does not fit, so the cast keeps the value.
    return integer(node, INT32_MIN, INT32_MAX, "i32").map([](std::int64_t v) {
        return static_cast<std::int32_t>(v);
    });
}

Read<std::uint32_t> Doc::u32(const ::toml::node& node) const {
    return integer(node, U32).map([](std::int64_t v) { return static_cast<std::uint32_t>(v); });
}

Read<std::vector<std::string>> Doc::strings(const ::toml::node& node) const {
    std::vector<std::string> out;
    // An error keeps the place of the element that caused it, and the strings gathered before it
    // are dropped.
    auto r = array(node, [&](const ::toml::node& v) -> Read<void> {
        auto s = string(v);
        if (!s) return base::err(std::move(s.error()));
        out.push_back(std::move(*s));
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

}  // namespace pack::toml
