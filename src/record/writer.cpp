#include "record/writer.h"

#include "base/panic.h"
#include "record/number.h"
#include "record/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace record {

// The room grows with what this writer has written, not with the whole text:
// writers appending one line each to a long text stay linear.
void Writer::grow(std::size_t n) {
    out_.resize(len_ + std::max({n, len_ - start_, std::size_t{256}}));
}

void Writer::newline() {
    const std::size_t n = static_cast<std::size_t>(depth_) * 2;
    char* p = room(n + 1);
    *p = '\n';
    std::memset(p + 1, ' ', n);
    len_ += n + 1;
}

void Writer::pretty_break() {
    if (has_items_) put(',');
    newline();
}

void Writer::misuse(const char* what) {
    base::panic(std::string("record::Writer: ") + what);
}

void Writer::key(std::string_view k) {
    start_key();
    append_string(k);
    if (options_.pretty) {
        put(": ", 2);
    } else {
        put(':');
    }
    after_key_ = true;
}

void Writer::plain_key(std::string_view k) {
    if (options_.pretty || after_key_ || depth_ == 0 || depth_ > 64 || !in_object()) {
        key(k);
        return;
    }
    // Comma, quoted key and colon in one piece.
    char* const start = room(k.size() + 4);
    char* p = start;
    if (has_items_) *p++ = ',';
    has_items_ = true;
    *p++ = '"';
    std::memcpy(p, k.data(), k.size());
    p += k.size();
    *p++ = '"';
    *p++ = ':';
    len_ += static_cast<std::size_t>(p - start);
    after_key_ = true;
}

void Writer::write_i64(std::int64_t v) {
    separate();
    char* p = room(24);
    len_ += static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p);
}

void Writer::write_u64(std::uint64_t v) {
    separate();
    char* p = room(24);
    len_ += static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p);
}

void Writer::write_f64(double v) {
    separate();
    if (!std::isfinite(v)) {
        put("null", 4);
        return;
    }
    char* p = room(FLOAT_TEXT_MAX);
    len_ += static_cast<std::size_t>(format_f64(v, p) - p);
}

void Writer::write_f32(float v) {
    if (options_.wide_floats) {
        write_f64(static_cast<double>(v));
        return;
    }
    separate();
    if (!std::isfinite(v)) {
        put("null", 4);
        return;
    }
    char* p = room(FLOAT_TEXT_MAX);
    len_ += static_cast<std::size_t>(format_f32(v, p) - p);
}

void Writer::write_string(std::string_view v) {
    separate();
    append_string(v);
}

// Escapes only the quotation mark, the backslash and the controls below U+0020.
// A byte that is not part of well-formed UTF-8 is written as U+FFFD, so that
// whatever is written reads back.
void Writer::append_string(std::string_view v) {
    static constexpr char HEX[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
    // At most six bytes out for each byte in, and the quotation marks.
    char* p = room(v.size() * 6 + 2);
    *p++ = '"';
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        std::memcpy(p, v.data() + run, end - run);
        p += end - run;
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto c = bytes[i];
        if (c >= 0x80) {
            const std::size_t len = utf8_length(bytes + i, v.size() - i);
            if (len != 0) {
                i += len - 1;
                continue;
            }
            flush(i);
            std::memcpy(p, "\xEF\xBF\xBD", 3);
            p += 3;
            run = i + 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        flush(i);
        run = i + 1;
        *p++ = '\\';
        switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\t':
                *p++ = 't';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\r':
                *p++ = 'r';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = HEX[c >> 4];
                *p++ = HEX[c & 15];
        }
    }
    flush(v.size());
    *p++ = '"';
    len_ = static_cast<std::size_t>(p - out_.data());
}

}  // namespace record
