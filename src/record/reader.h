// The strict JSON text reader: a pull reader over UTF-8 text that records
// are read from directly. See record/record.h for how records use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace record {

class Value;

// A reading error: the reader's message and where it happened.
struct Error {
    std::string text;          // what went wrong, without the position
    std::uint32_t line = 0;    // 1-based; 0 when the error has no position
    std::uint32_t column = 0;  // bytes into the line, 1-based; 0 before its first byte

    bool operator==(const Error&) const = default;
};

// "text at line L column C", or the text alone when there is no position.
std::string message(const Error& e);

// "unknown variant `x`, expected one of `A`, `B`".
std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> expected);

// Reads one JSON text. Every operation returns false once reading has failed;
// the first error is kept (`error()`), later ones are ignored.
class Reader {
  public:
    // The text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}
    explicit Reader(const char* text) : text_(text) {}
    Reader(std::string&&) = delete;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads one value of any type with a codec (defined in record/record.h).
    template <class T>
    bool read(T& out);

    // Succeeds when nothing but white space is left.
    bool finish();

    bool ok() const { return !failed_; }
    Error error() const;

    // --- Building blocks for codecs and custom hooks ---

    enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object, None };

    // The kind of the next value, after white space; None at the end of the
    // input or at a byte that starts no value.
    Kind peek();

    bool read_null();
    bool read_bool(bool& out);
    // Integers in [min, max]; `expected` names the type in errors ("u8").
    bool read_i64(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected);
    bool read_u64(std::uint64_t& out, std::uint64_t max, std::string_view expected);
    // Any JSON number, integers included.
    bool read_f64(double& out);
    bool read_f32(float& out);
    // While set, read_f32 reads a number beyond the float range as the infinity
    // of its sign instead of failing. Returns the previous setting.
    bool infinite_f32(bool on) { return std::exchange(infinite_f32_, on); }
    // Any JSON number, kept as an integer when it is one.
    bool read_number(Value& out);
    bool read_string(std::string& out);
    // The view stays valid until the next operation.
    bool read_string_view(std::string_view& out);

    // Arrays:
    //     if (!in.begin_array("a sequence")) return false;
    //     while (in.next_element()) { ...read one element... }
    //     return in.ok();
    bool begin_array(std::string_view expected);
    // True when an element follows; false at the closing bracket (which it
    // consumes) or on an error.
    bool next_element();
    // For fixed-length arrays: the closing bracket must follow.
    bool end_array();

    // Objects:
    //     if (!in.begin_object("a map")) return false;
    //     std::string_view key;
    //     while (in.next_key(key)) { ...read or skip the value... }
    //     return in.ok();
    bool begin_object(std::string_view expected);
    // Reads a key and its colon; the view stays valid until the next operation.
    bool next_key(std::string_view& key);

    // Skips one value of any kind, checking it.
    bool skip();

    // --- Errors ---

    // At the current position (after the last byte read).
    bool fail(std::string text);
    // At the end of the last key read.
    bool fail_at_key(std::string text);
    // "invalid type: <the next value>, expected <expected>"; the value is read
    // to describe it.
    bool invalid_type(std::string_view expected);
    bool invalid_length(std::size_t length, std::string_view expected);
    bool unknown_variant(std::string_view name, std::span<const std::string_view> expected);

    // The maximum nesting of arrays and objects.
    static constexpr std::uint32_t MAX_DEPTH = 128;

  private:
    struct Number {
        enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind;
        std::uint64_t u = 0;
        std::int64_t i = 0;
        std::string_view token;
    };

    void skip_space() {
        // Compact text has none: one test for that.
        if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') return;
        skip_spaces();
    }
    void skip_spaces();
    bool after_open(char open) const;
    bool fail_here(std::string text, std::size_t end);
    bool fail_peek(std::string text);
    bool expect_value();
    bool literal(std::string_view rest);
    bool scan_number(Number& n);
    bool scan_string(std::string* out, std::string_view* view);
    bool scan_escape(std::string& buf);
    bool scan_hex(std::uint32_t& out);
    bool enter();
    bool number_to_f64(std::string_view token, double& out);
    std::string describe_number(const Number& n);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t key_end_ = 0;
    std::uint32_t depth_ = 0;
    bool failed_ = false;
    bool infinite_f32_ = false;
    std::size_t err_end_ = 0;
    std::string err_text_;
    std::string scratch_;
};

}  // namespace record
