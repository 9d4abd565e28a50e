#include "record/writer.h"

#include "record/number.h"
#include "record/utf8.h"

#include <charconv>
#include <cmath>

namespace record {

void Writer::newline() {
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

// Before a value: the comma (and line break) that separates it from the one before.
void Writer::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (has_items_) out_.push_back(',');
    if (options_.pretty) newline();
    has_items_ = true;
}

void Writer::open(char c) {
    separate();
    out_.push_back(c);
    ++depth_;
    has_items_ = false;
}

void Writer::close(char c) {
    --depth_;
    if (options_.pretty && has_items_) newline();
    out_.push_back(c);
    has_items_ = true;
}

void Writer::key(std::string_view k) {
    separate();
    append_string(k);
    out_.append(options_.pretty ? ": " : ":");
    after_key_ = true;
}

void Writer::write_i64(std::int64_t v) {
    separate();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void Writer::write_u64(std::uint64_t v) {
    separate();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void Writer::write_f64(double v) {
    separate();
    if (!std::isfinite(v)) {
        out_.append("null");
        return;
    }
    char buf[FLOAT_TEXT_MAX];
    out_.append(buf, format_f64(v, buf));
}

void Writer::write_f32(float v) {
    if (options_.wide_floats) {
        write_f64(static_cast<double>(v));
        return;
    }
    separate();
    if (!std::isfinite(v)) {
        out_.append("null");
        return;
    }
    char buf[FLOAT_TEXT_MAX];
    out_.append(buf, format_f32(v, buf));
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
    out_.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto c = bytes[i];
        if (c >= 0x80) {
            const std::size_t len = utf8_length(bytes + i, v.size() - i);
            if (len != 0) {
                i += len - 1;
                continue;
            }
            out_.append(v.data() + run, i - run);
            out_.append("\xEF\xBF\xBD");
            run = i + 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(v.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '\b':
                out_.append("\\b");
                break;
            case '\t':
                out_.append("\\t");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\f':
                out_.append("\\f");
                break;
            case '\r':
                out_.append("\\r");
                break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 15]};
                out_.append(esc, sizeof esc);
            }
        }
    }
    out_.append(v.data() + run, v.size() - run);
    out_.push_back('"');
}

}  // namespace record
