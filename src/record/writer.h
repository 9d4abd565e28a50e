// The JSON text writer: compact (no spaces) or pretty, appending to a
// caller's buffer. See record/record.h for how records use it.
#pragma once

#include <cstdint>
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

class Writer {
  public:
    explicit Writer(std::string& out, const WriteOptions& options = {})
        : out_(out), options_(options) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    const WriteOptions& options() const { return options_; }

    // Writes one value of any type with a codec (defined in record/record.h).
    template <class T>
    void write(const T& v);

    // --- Building blocks for codecs and custom hooks ---

    void write_null() {
        separate();
        out_.append("null");
    }
    void write_bool(bool v) {
        separate();
        out_.append(v ? "true" : "false");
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
    void separate();
    void open(char c);
    void close(char c);
    void newline();
    void append_string(std::string_view v);

    std::string& out_;
    WriteOptions options_;
    std::uint32_t depth_ = 0;
    bool has_items_ = false;  // the open container has a value already
    bool after_key_ = false;
};

}  // namespace record
