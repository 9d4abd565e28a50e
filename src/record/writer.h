// The JSON text writer: compact (no spaces) or pretty, appending to a
// caller's buffer. See record/record.h for how records use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace record {

struct WriteOptions {
    // Line breaks and two-space indents, "key": value.
    bool pretty = false;
    // 32-bit floats written as their 64-bit widening (the value-tree form:
    // 0.1f comes out as 0.10000000149011612).
    bool wide_floats = false;
    // The caller's hashing mode, read by the keys that are left out while
    // hashing; 0 is "not hashing".
    std::uint32_t hashing = 0;
};

// Appends to a caller's string. While the writer works the string has spare
// room at its end; the text is complete in it once the writer is gone.
class Writer {
  public:
    explicit Writer(std::string& out, const WriteOptions& options = {})
        : out_(out), options_(options), start_(out.size()), len_(out.size()) {}
    ~Writer() { out_.resize(len_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    const WriteOptions& options() const { return options_; }

    // Writes one value of any type with a codec (defined in record/record.h).
    template <class T>
    void write(const T& v);

    // --- Building blocks for codecs and custom hooks ---

    void write_null() {
        separate();
        put("null", 4);
    }
    void write_bool(bool v) {
        separate();
        if (v) {
            put("true", 4);
        } else {
            put("false", 5);
        }
    }
    void write_i64(std::int64_t v);
    void write_u64(std::uint64_t v);
    // Non-finite values are written as null.
    void write_f64(double v);
    void write_f32(float v);
    void write_string(std::string_view v);

    void begin_array() { open('['); }
    void end_array() { close(']'); }
    void begin_object() { open('{'); }
    // The key of the next value.
    void key(std::string_view k);
    void end_object() { close('}'); }

  private:
    template <class T, class... K>
    friend class Table;

    // Before a value: the comma (and in the pretty form the line break) that
    // separates it from the one before. Writing the structure wrongly (a value
    // without its key, a key outside an object, closing the wrong bracket)
    // is a programming fault and panics rather than writing broken text.
    void separate() {
        if (after_key_) {
            after_key_ = false;
        } else if (depth_ == 0) {
            if (top_done_) misuse("a second value at the top level");
            top_done_ = true;
        } else {
            if (in_object()) misuse("a value inside an object without its key");
            comma();
        }
    }
    void comma() {
        if (options_.pretty) {
            pretty_break();
        } else if (has_items_) {
            put(',');
        }
        has_items_ = true;
    }
    // Whether the innermost container is an object (known to 64 levels).
    bool in_object() const { return depth_ <= 64 && ((objects_ >> (depth_ - 1)) & 1) != 0; }
    void open(char c) {
        separate();
        put(c);
        ++depth_;
        if (depth_ <= 64) {
            const std::uint64_t bit = std::uint64_t{1} << (depth_ - 1);
            objects_ = c == '{' ? objects_ | bit : objects_ & ~bit;
        }
        has_items_ = false;
    }
    void close(char c) {
        if (depth_ == 0) misuse("closing a container that is not open");
        if (after_key_) misuse("a key without its value");
        if (depth_ <= 64 && in_object() != (c == '}')) misuse("closing the wrong container");
        --depth_;
        if (options_.pretty && has_items_) newline();
        put(c);
        has_items_ = true;
    }
    void start_key() {
        if (depth_ == 0 || after_key_ || (depth_ <= 64 && !in_object())) {
            misuse("a key outside an object, or two keys in a row");
        }
        comma();
    }
    [[noreturn]] static void misuse(const char* what);
    // A key of printable ASCII without quotes or backslashes (table keys).
    void plain_key(std::string_view k);
    char* room(std::size_t n) {
        if (out_.size() - len_ < n) grow(n);
        return out_.data() + len_;
    }
    void put(char c) {
        *room(1) = c;
        ++len_;
    }
    void put(const char* s, std::size_t n) {
        std::memcpy(room(n), s, n);
        len_ += n;
    }
    void grow(std::size_t n);
    void pretty_break();
    void newline();
    void append_string(std::string_view v);

    std::string& out_;
    WriteOptions options_;
    std::size_t start_;  // the text's length before this writer
    std::size_t len_;    // the text's length; `out_` is longer while writing
    std::uint32_t depth_ = 0;
    bool has_items_ = false;  // the open container has a value already
    bool after_key_ = false;
    bool top_done_ = false;
    std::uint64_t objects_ = 0;  // bit d: the container at depth d + 1 is an object
};

}  // namespace record
