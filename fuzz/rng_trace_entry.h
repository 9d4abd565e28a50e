// One input through the harness's random-number trace reader. Shared by the
// libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "rules/difftest/trace.h"

namespace rng_trace_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "rng trace fuzz: %s\n", what);
    std::abort();
}

// The lines the reader counts: not empty nor only white space.
inline std::size_t counted_lines(std::string_view text) {
    std::size_t n = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!base::unicode::trim(line).empty()) ++n;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return n;
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto trace = difftest::read_trace(text, "trace");
    if (trace) {
        require(trace->size() == counted_lines(text), "one entry per counted line");
    } else {
        require(trace.error().starts_with("trace: line "), "an error names its line");
    }
    return 0;
}

}  // namespace rng_trace_fuzz
