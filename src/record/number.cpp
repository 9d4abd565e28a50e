/*
 * Turns a finite float into its JSON spelling: std::to_chars yields the shortest round-trip digits
 * in scientific form, and one shared routine places the point. The float version passes its own
 * type through, since widening to double first would bring out extra digits.
 */
#include "record/number.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace record {
namespace {

// Lays out the scientific output of std::to_chars ("-d.ddde-XX").
char* lay_out(const char* sci, const char* sci_end, char* out) {
    const char* p = sci;
    if (*p == '-') *out++ = *p++;
    char digits[24];
    int n = 0;
    for (; p != sci_end && *p != 'e'; ++p) {
        if (*p != '.') digits[n++] = *p;
    }
    int exp10 = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), sci_end, exp10);
    // value = digits x 10^(kk - n)
    const int kk = exp10 + 1;
    // 1.2345678e+03 gives n 8 and kk 4, so the second branch writes 1234.5678; 1e+21 gives kk 22
    // and stays scientific.
    if (n <= kk && kk <= 21) {
        std::memcpy(out, digits, n);
        out += n;
        std::memset(out, '0', kk - n);
        out += kk - n;
        *out++ = '.';
        *out++ = '0';
    } else if (0 < kk && kk <= 21) {
        std::memcpy(out, digits, kk);
        out += kk;
        *out++ = '.';
        std::memcpy(out, digits + kk, n - kk);
        out += n - kk;
    } else if (-5 < kk && kk <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', -kk);
        out += -kk;
        std::memcpy(out, digits, n);
        out += n;
    } else {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, n - 1);
            out += n - 1;
        }
        *out++ = 'e';
        out = std::to_chars(out, out + 8, kk - 1).ptr;
    }
    // No null is appended; the returned end delimits the text.
    return out;
}

}  // namespace

char* format_f64(double v, char* buf) {
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    return lay_out(sci, r.ptr, buf);
}

char* format_f32(float v, char* buf) {
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    return lay_out(sci, r.ptr, buf);
}

}  // namespace record
