/*
 * Reads JSON in one forward pass straight from the text: callers ask for the type they want and
 * the cursor moves past that value. peek() classifies the next value by its first byte, and the
 * typed reads either consume it or report what stood there instead. Containers are walked by a
 * begin call, then a next call before each item until it returns false, with exactly one value
 * read after each true. The first failure sticks: later reads return false, and error() turns its
 * byte offset into a line and column.
 */
#include "record/reader.h"

#include "base/escape.h"
#include "base/utf8.h"
#include "record/number.h"
#include "record/value.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace record {
namespace {

// Byte classes inside a string.
enum : std::uint8_t { PLAIN, QUOTE, BACKSLASH, CONTROL, HIGH };

// Bytes not set here stay 0, which is PLAIN; that includes 0x7F, as JSON bars only control bytes
// below 0x20.
constexpr std::array<std::uint8_t, 256> STRING_CLASS = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = CONTROL;
    for (int c = 0x80; c < 0x100; ++c) t[c] = HIGH;
    t['"'] = QUOTE;
    t['\\'] = BACKSLASH;
    return t;
}();

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A string as the error texts show it: quoted, with JSON escapes.
std::string quoted(std::string_view s) {
    return base::quoted(s, {.json = true});
}

std::string float_text(double v) {
    char buf[FLOAT_TEXT_MAX];
    return std::string(buf, format_f64(v, buf));
}

}  // namespace

std::string message(const Error& e) {
    if (e.line == 0) return e.text;
    return fmt::format("{} at line {} column {}", e.text, e.line, e.column);
}

// Works the position out on demand by rescanning the text, so successful reads pay nothing for
// counting lines. err_end_ lies just past the last byte blamed, which makes the column one-based
// in bytes: for `[1,x` offset 4 gives column 4.
Error Reader::error() const {
    if (!failed_) return {};
    const std::size_t end = err_end_ < text_.size() ? err_end_ : text_.size();
    const std::size_t nl = text_.substr(0, end).rfind('\n');
    const std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
    std::uint32_t line = 1;
    for (std::size_t i = 0; i < line_start; ++i) line += text_[i] == '\n';
    return Error{err_text_, line, static_cast<std::uint32_t>(end - line_start)};
}

// Keeps the first failure only, so the cause is not overwritten by errors that callers raise while
// unwinding. The constant false lets a caller fail and return in one statement.
bool Reader::fail_here(std::string text, std::size_t end) {
    if (!failed_) {
        failed_ = true;
        err_text_ = std::move(text);
        err_end_ = end;
    }
    return false;
}

// Blames what has just been consumed: pos_ is past the token, so the column is that of its last
// byte.
bool Reader::fail(std::string text) {
    return fail_here(std::move(text), pos_);
}

// For errors about a key once next_key() has moved past the colon. Each later key overwrites
// key_end_, those of nested objects included, so call this before reading an object as the value.
bool Reader::fail_at_key(std::string text) {
    return fail_here(std::move(text), key_end_);
}

// Blames the byte at the cursor, not yet consumed; at the end of the text there is none, so the
// offset is clamped to the size.
bool Reader::fail_peek(std::string text) {
    return fail_here(std::move(text), pos_ < text_.size() ? pos_ + 1 : text_.size());
}

void Reader::skip_spaces() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
}

// Decides by the first byte alone, so `nul` still counts as Null and literal() finds the fault.
// After a failure it answers None, which leads a typed read through invalid_type() to a plain
// false with the first error kept.
Reader::Kind Reader::peek() {
    skip_space();
    if (failed_ || pos_ == text_.size()) return Kind::None;
    switch (text_[pos_]) {
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        case '-':
            return Kind::Number;
        default:
            return is_digit(text_[pos_]) ? Kind::Number : Kind::None;
    }
}

// Fails for a missing value (peek() gave None).
bool Reader::expect_value() {
    if (failed_) return false;
    if (pos_ == text_.size()) return fail_peek("EOF while parsing a value");
    return fail_peek("expected value");
}

// Call after the outermost value: scan_number() stops at the first byte that is not its own, so
// the `abc` of `12abc` is caught here.
bool Reader::finish() {
    if (failed_) return false;
    skip_space();
    if (pos_ != text_.size()) return fail_peek("trailing characters");
    return true;
}

bool Reader::literal(std::string_view rest) {
    ++pos_;
    for (char c : rest) {
        if (pos_ == text_.size()) return fail_here("EOF while parsing a value", pos_);
        if (text_[pos_] != c) return fail_peek("expected ident");
        ++pos_;
    }
    return true;
}

bool Reader::read_null() {
    if (peek() != Kind::Null) return invalid_type("unit");
    return literal("ull");
}

bool Reader::read_bool(bool& out) {
    if (peek() != Kind::Bool) return invalid_type("a boolean");
    // out is assigned before the remaining letters are checked, so after a false return its value
    // means nothing.
    out = text_[pos_] == 't';
    return literal(out ? "rue" : "alse");
}

// Needs the cursor on a minus or a digit, as peek() ensures with Number. The exact source text is
// kept in n.token for later conversion to float or double.
bool Reader::scan_number(Number& n) {
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* const start = begin + pos_;
    const char* p = start;
    // p runs ahead of pos_, and the fail functions take their position from pos_, so stop() has to
    // come before each of them.
    auto stop = [&](const char* at) { pos_ = static_cast<std::size_t>(at - begin); };
    const bool neg = *p == '-';
    if (neg) ++p;
    if (p == end) {
        stop(p);
        return fail_here("EOF while parsing a value", pos_);
    }
    if (!is_digit(*p)) {
        stop(p);
        return fail_peek("invalid number");
    }
    std::uint64_t u = 0;
    bool overflow = false;
    bool is_float = false;
    if (*p == '0') {
        ++p;
        if (p != end && is_digit(*p)) {
            stop(p);
            return fail_peek("invalid number");
        }
    } else {
        const char* const digits = p;
        while (p != end && is_digit(*p)) ++p;
        // Nineteen digits always fit; a twentieth may; more never do.
        const std::size_t count = static_cast<std::size_t>(p - digits);
        const char* const fit = digits + (count < 19 ? count : 19);
        for (const char* q = digits; q != fit; ++q) u = u * 10 + static_cast<unsigned>(*q - '0');
        if (count == 20) {
            const auto d = static_cast<std::uint64_t>(digits[19] - '0');
            // Tests whether u * 10 + d fits without computing it. For 18446744073709551615, d is 5
            // and the bound 1844674407370955161 equals u, so it fits; a final 6 lowers the bound
            // by one and overflows.
            if (u > (UINT64_MAX - d) / 10) {
                overflow = true;
            } else {
                u = u * 10 + d;
            }
        } else if (count > 20) {
            overflow = true;
        }
    }
    if (p != end && *p == '.') {
        is_float = true;
        ++p;
        if (p == end) {
            stop(p);
            return fail_here("EOF while parsing a value", pos_);
        }
        if (!is_digit(*p)) {
            stop(p);
            return fail_peek("invalid number");
        }
        while (p != end && is_digit(*p)) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        is_float = true;
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (p == end) {
            stop(p);
            return fail_here("EOF while parsing a value", pos_);
        }
        if (!is_digit(*p)) {
            stop(p);
            return fail_peek("invalid number");
        }
        while (p != end && is_digit(*p)) ++p;
    }
    stop(p);
    n.token = std::string_view(start, static_cast<std::size_t>(p - start));
    // Integers beyond the 64-bit ranges are read as floats, and so is -0.
    if (is_float || overflow || (neg && (u > (std::uint64_t{1} << 63) || u == 0))) {
        // As an integer, -0 would lose its sign; read_i64() and read_u64() therefore refuse it as
        // a float.
        n.kind = Number::Kind::Float;
    } else if (neg) {
        n.kind = Number::Kind::Signed;
        // 2^63 has no positive int64 form, so negating it would overflow; the minimum is given
        // directly.
        n.i = u == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(u);
    } else {
        n.kind = Number::Kind::Unsigned;
        n.u = u;
    }
    return true;
}

namespace {

// For a token that std::from_chars found out of range: whether its magnitude
// is above 1 (an overflow) rather than below (an underflow to zero).
bool too_large(std::string_view token) {
    // mag + exp is the decimal exponent of the whole number plus one. `123.4e400` has mag 3 and
    // exp 400, so it is too large; `0.001e-400` has two zeros after the point, so mag is -2 and
    // the sum -402, an underflow.
    std::size_t i = token[0] == '-' ? 1 : 0;
    long long mag = 0;  // decimal exponent of the first nonzero digit, plus one
    bool seen = false;
    long long frac_zeros = 0;
    for (; i < token.size() && is_digit(token[i]); ++i) {
        if (token[i] != '0') seen = true;
        if (seen) ++mag;
    }
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && is_digit(token[i]); ++i) {
            if (!seen) {
                if (token[i] != '0') {
                    seen = true;
                } else {
                    ++frac_zeros;
                }
            }
        }
        if (mag == 0) mag = -frac_zeros;
    }
    long long exp = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        const bool neg = token[i] == '-';
        if (token[i] == '+' || token[i] == '-') ++i;
        for (; i < token.size(); ++i) {
            // Stops growing below 10^9, so a very long exponent cannot overflow the sum.
            if (exp < 100000000) exp = exp * 10 + (token[i] - '0');
        }
        if (neg) exp = -exp;
    }
    return mag + exp > 0;
}

// from_chars leaves v alone when the value is out of range, so the token's text decides: an
// underflow such as `1e-400` becomes a zero with the token's sign, while an overflow returns false
// with out untouched, leaving its meaning to the caller.
template <class F>
bool token_to_float(std::string_view token, F& out) {
    F v{};
    const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ec == std::errc{}) {
        out = v;
        return true;
    }
    if (too_large(token)) return false;
    out = token[0] == '-' ? -F{0} : F{0};
    return true;
}

}  // namespace

bool Reader::number_to_f64(std::string_view token, double& out) {
    if (!token_to_float(token, out)) return fail("number out of range");
    return true;
}

std::string Reader::describe_number(const Number& n) {
    switch (n.kind) {
        case Number::Kind::Unsigned:
            return fmt::format("integer `{}`", n.u);
        case Number::Kind::Signed:
            return fmt::format("integer `{}`", n.i);
        case Number::Kind::Float:
            break;
    }
    double v = 0;
    token_to_float(n.token, v);
    return fmt::format("floating point `{}`", float_text(v));
}

// Needs min at most 0 and max at least 0: non-negative input is compared with max only, negative
// input with min only. With -128 and 127, `200` and `-129` are both refused. A point or exponent
// makes the number a float, so `1.0` is refused as a wrong type.
bool Reader::read_i64(std::int64_t& out, std::int64_t min, std::int64_t max,
                      std::string_view expected) {
    if (peek() != Kind::Number) return invalid_type(expected);
    Number n;
    if (!scan_number(n)) return false;
    if (n.kind == Number::Kind::Float) {
        double v = 0;
        if (!number_to_f64(n.token, v)) return false;
        return fail(
            fmt::format("invalid type: floating point `{}`, expected {}", float_text(v), expected));
    }
    if (n.kind == Number::Kind::Unsigned) {
        if (n.u > static_cast<std::uint64_t>(max)) {
            return fail(fmt::format("invalid value: integer `{}`, expected {}", n.u, expected));
        }
        out = static_cast<std::int64_t>(n.u);
        return true;
    }
    if (n.i < min) {
        return fail(fmt::format("invalid value: integer `{}`, expected {}", n.i, expected));
    }
    out = n.i;
    return true;
}

bool Reader::read_u64(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
    if (peek() != Kind::Number) return invalid_type(expected);
    Number n;
    if (!scan_number(n)) return false;
    if (n.kind == Number::Kind::Float) {
        double v = 0;
        if (!number_to_f64(n.token, v)) return false;
        return fail(
            fmt::format("invalid type: floating point `{}`, expected {}", float_text(v), expected));
    }
    if (n.kind == Number::Kind::Signed) {
        return fail(fmt::format("invalid value: integer `{}`, expected {}", n.i, expected));
    }
    if (n.u > max) {
        return fail(fmt::format("invalid value: integer `{}`, expected {}", n.u, expected));
    }
    out = n.u;
    return true;
}

bool Reader::read_f64(double& out) {
    if (peek() != Kind::Number) return invalid_type("f64");
    Number n;
    if (!scan_number(n)) return false;
    // Integers are accepted too: the conversion works from the token, so a whole number beyond 64
    // bits reads as well.
    return number_to_f64(n.token, out);
}

bool Reader::read_f32(float& out) {
    if (peek() != Kind::Number) return invalid_type("f32");
    Number n;
    if (!scan_number(n)) return false;
    // Straight from the digits, so that the shortest float text reads back exactly.
    if (token_to_float(n.token, out)) return true;
    // Only overflow gets here. infinite_f32_ selects between an error and an infinity with the
    // token's sign: `-1e39` becomes minus infinity when it is set.
    if (!infinite_f32_) return fail("number out of range");
    const float inf = std::numeric_limits<float>::infinity();
    out = n.token[0] == '-' ? -inf : inf;
    return true;
}

// Reads exactly four digits in either case: `00e9` builds 0, 0, 14, 233. Each byte is consumed
// before it is judged, so the error column falls on the bad digit.
bool Reader::scan_hex(std::uint32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
        if (pos_ == text_.size()) return fail_here("EOF while parsing a string", pos_);
        const char c = text_[pos_++];
        std::uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return fail("invalid escape");
        }
        out = out * 16 + d;
    }
    return true;
}

// After a backslash: decodes one escape into `buf`.
bool Reader::scan_escape(std::string& buf) {
    ++pos_;
    if (pos_ == text_.size()) return fail_here("EOF while parsing a string", pos_);
    const char c = text_[pos_++];
    switch (c) {
        case '"':
            buf.push_back('"');
            return true;
        case '\\':
            buf.push_back('\\');
            return true;
        case '/':
            buf.push_back('/');
            return true;
        case 'b':
            buf.push_back('\b');
            return true;
        case 'f':
            buf.push_back('\f');
            return true;
        case 'n':
            buf.push_back('\n');
            return true;
        case 'r':
            buf.push_back('\r');
            return true;
        case 't':
            buf.push_back('\t');
            return true;
        case 'u':
            break;
        default:
            return fail("invalid escape");
    }
    std::uint32_t cp;
    if (!scan_hex(cp)) return false;
    // A trailing half is valid only straight after a leading one, which the branch below consumes,
    // so meeting it first is an error.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (pos_ == text_.size()) return fail_here("EOF while parsing a string", pos_);
        if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
            return fail("lone leading surrogate in hex escape");
        }
        pos_ += 2;
        std::uint32_t low;
        if (!scan_hex(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    base::unicode::append(buf, cp);
    return true;
}

// At a quotation mark: reads the string into `out` (appending) or, when `out`
// is null, into `view` (pointing into the text, or into the scratch buffer
// when the string has escapes).
bool Reader::scan_string(std::string* out, std::string_view* view) {
    // Plain bytes are copied in runs. For `ab\ncd` the escape flushes `ab` and adds a newline, run
    // restarts at `cd`, and the closing quote flushes that. A view of a string without escapes
    // copies nothing. A view into scratch_ lasts only until the next key, string view or skipped
    // string, as each clears the buffer.
    ++pos_;
    std::size_t run = pos_;  // start of the bytes not yet copied
    bool escaped = false;
    std::string& buf = out != nullptr ? *out : scratch_;
    if (out == nullptr) scratch_.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    for (;;) {
        while (pos_ < size && STRING_CLASS[bytes[pos_]] == PLAIN) ++pos_;
        if (pos_ == size) return fail_here("EOF while parsing a string", pos_);
        switch (STRING_CLASS[bytes[pos_]]) {
            case QUOTE: {
                if (out != nullptr) {
                    out->append(text_.data() + run, pos_ - run);
                } else if (escaped) {
                    scratch_.append(text_.data() + run, pos_ - run);
                    *view = scratch_;
                } else {
                    *view = text_.substr(run, pos_ - run);
                }
                ++pos_;
                return true;
            }
            case BACKSLASH:
                buf.append(text_.data() + run, pos_ - run);
                escaped = true;
                if (!scan_escape(buf)) return false;
                run = pos_;
                break;
            case CONTROL:
                return fail_peek(
                    "control character (\\u0000-\\u001F) found while parsing a string");
            default: {  // HIGH
                const std::size_t len = base::unicode::sequence_length(bytes + pos_, size - pos_);
                if (len == 0) return fail_peek("invalid UTF-8 in string");
                pos_ += len;
            }
        }
    }
}

bool Reader::read_string(std::string& out) {
    if (peek() != Kind::String) return invalid_type("a string");
    // scan_string() appends, so old contents must go first; after a failure out may hold part of
    // the string.
    out.clear();
    return scan_string(&out, nullptr);
}

bool Reader::read_string_view(std::string_view& out) {
    if (peek() != Kind::String) return invalid_type("a string");
    return scan_string(nullptr, &out);
}

bool Reader::enter() {
    // Arrays and objects share this count, which is lowered where their closing bracket is
    // consumed. It bounds the recursion of skip().
    if (++depth_ > MAX_DEPTH) return fail_peek("recursion limit exceeded");
    ++pos_;
    return true;
}

// Whether the last byte read, white space aside, is the opening `open`: no
// value ends in a bracket or brace that opens.
bool Reader::after_open(char open) const {
    // Reading this off the text replaces a flag per nesting level. White space is passed over
    // because peek() may already have skipped some.
    std::size_t i = pos_;
    while (i > 0 && is_space(text_[i - 1])) --i;
    return i > 0 && text_[i - 1] == open;
}

bool Reader::begin_array(std::string_view expected) {
    if (peek() != Kind::Array) return invalid_type(expected);
    return enter();
}

// False means either the end or a failure, so the caller checks ok() after its loop. A value must
// be consumed after each true, or the next call finds the cursor where it was and misjudges the
// separator.
bool Reader::next_element() {
    if (failed_) return false;
    const bool first = after_open('[');
    skip_space();
    if (pos_ == text_.size()) return fail_peek("EOF while parsing a list");
    char c = text_[pos_];
    if (c == ']') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') return fail_peek("expected `,` or `]`");
        ++pos_;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ']') return fail_peek("trailing comma");
    }
    return true;
}

// Closes an array whose elements the caller has counted. After two of `[1,2,3]` it steps over the
// comma so that the error lands on the 3, column 6.
bool Reader::end_array() {
    if (failed_) return false;
    skip_space();
    if (pos_ == text_.size()) return fail_peek("EOF while parsing a list");
    if (text_[pos_] == ']') {
        ++pos_;
        --depth_;
        return true;
    }
    if (text_[pos_] == ',') {
        ++pos_;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ']') return fail_peek("trailing comma");
    }
    return fail_peek("trailing characters");
}

bool Reader::begin_object(std::string_view expected) {
    if (peek() != Kind::Object) return invalid_type(expected);
    return enter();
}

// Duplicate keys are handed over as they come. The key may lie in scratch_, so compare or copy it
// before reading its value. On true the cursor is past the colon; false means the closing brace or
// a failure, told apart by ok().
bool Reader::next_key(std::string_view& key) {
    if (failed_) return false;
    const bool first = after_open('{');
    skip_space();
    if (pos_ == text_.size()) return fail_peek("EOF while parsing an object");
    const char c = text_[pos_];
    if (c == '}') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') return fail_peek("expected `,` or `}`");
        ++pos_;
        skip_space();
        if (pos_ == text_.size()) return fail_peek("EOF while parsing a value");
        if (text_[pos_] == '}') return fail_peek("trailing comma");
    }
    if (text_[pos_] != '"') return fail_peek("key must be a string");
    if (!scan_string(nullptr, &key)) return false;
    key_end_ = pos_;
    skip_space();
    if (pos_ == text_.size()) return fail_peek("EOF while parsing an object");
    if (text_[pos_] != ':') return fail_peek("expected `:`");
    ++pos_;
    return true;
}

// Checks the syntax of what it passes, strings and nesting included, but converts no number, so a
// skipped `1e400` is accepted.
bool Reader::skip() {
    switch (peek()) {
        case Kind::Null:
            return literal("ull");
        case Kind::Bool:
            return literal(text_[pos_] == 't' ? "rue" : "alse");
        case Kind::Number: {
            Number n;
            return scan_number(n);
        }
        case Kind::String: {
            std::string_view v;
            return scan_string(nullptr, &v);
        }
        case Kind::Array:
            if (!enter()) return false;
            while (next_element()) {
                if (!skip()) return false;
            }
            return ok();
        case Kind::Object: {
            if (!enter()) return false;
            std::string_view k;
            while (next_key(k)) {
                if (!skip()) return false;
            }
            return ok();
        }
        case Kind::None:
            break;
    }
    return expect_value();
}

// Consumes a scalar so the message can quote it, which puts the error on its last byte: asking for
// a boolean at `12` reports integer `12` at column 2. A malformed scalar reports its own syntax
// error instead. Arrays and objects are not entered, so there the position is just before the
// bracket.
bool Reader::invalid_type(std::string_view expected) {
    std::string what;
    switch (peek()) {
        case Kind::Null:
            if (!literal("ull")) return false;
            what = "null";
            break;
        case Kind::Bool: {
            const bool t = text_[pos_] == 't';
            if (!literal(t ? "rue" : "alse")) return false;
            what = t ? "boolean `true`" : "boolean `false`";
            break;
        }
        case Kind::Number: {
            Number n;
            if (!scan_number(n)) return false;
            double v = 0;
            if (n.kind == Number::Kind::Float && !number_to_f64(n.token, v)) return false;
            what = describe_number(n);
            break;
        }
        case Kind::String: {
            std::string_view v;
            if (!scan_string(nullptr, &v)) return false;
            what = "string " + quoted(v);
            break;
        }
        case Kind::Array:
            what = "sequence";
            break;
        case Kind::Object:
            what = "map";
            break;
        case Kind::None:
            return expect_value();
    }
    return fail(fmt::format("invalid type: {}, expected {}", what, expected));
}

bool Reader::invalid_length(std::size_t length, std::string_view expected) {
    return fail(fmt::format("invalid length {}, expected {}", length, expected));
}

// With names a and b, x gives: unknown variant `x`, expected one of `a`, `b`.
std::string unknown_variant_text(std::string_view name,
                                 std::span<const std::string_view> expected) {
    std::string text = fmt::format("unknown variant `{}`, ", name);
    if (expected.empty()) {
        text += "there are no variants";
    } else if (expected.size() == 1) {
        text += fmt::format("expected `{}`", expected[0]);
    } else {
        text += "expected one of ";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i > 0) text += ", ";
            text += fmt::format("`{}`", expected[i]);
        }
    }
    return text;
}

bool Reader::unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
    return fail(unknown_variant_text(name, expected));
}

// Keeps the number kinds apart in the Value: `1` is stored unsigned, `-1` signed and `1.0` as a
// double. Integers beyond the 64-bit ranges become doubles and may lose low digits.
bool Reader::read_number(Value& out) {
    if (peek() != Kind::Number) return invalid_type("a number");
    Number n;
    if (!scan_number(n)) return false;
    switch (n.kind) {
        case Number::Kind::Unsigned:
            out = Value(n.u);
            return true;
        case Number::Kind::Signed:
            out = Value(n.i);
            return true;
        case Number::Kind::Float:
            break;
    }
    double v = 0;
    if (!number_to_f64(n.token, v)) return false;
    out = Value(v);
    return true;
}

}  // namespace record
