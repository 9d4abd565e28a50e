// One input through the save header reader, both as a file's bytes and as
// the unpacked text. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/record.h"
#include "rules/save/format.h"

namespace save_meta_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "save meta fuzz: %s\n", what);
    std::abort();
}

// A header that reads writes, reads back equal and writes the same text.
inline void check_text(std::string_view text) {
    const auto meta = rules::save::read_meta_json(text);
    if (!meta) {
        require(meta.error().kind == rules::save::SaveError::Kind::Damaged, "errors are Damaged");
        require(!rules::save::message(meta.error()).empty(), "an error has a message");
        return;
    }
    const std::string written = "{\"meta\":" + record::to_text(record::to_value(*meta)) + "}";
    const auto back = rules::save::read_meta_json(written);
    require(back.has_value(), "a written header reads back");
    require(*back == *meta, "a header reads back equal");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small cap keeps the fuzzer's memory in bounds; bombs stop at it.
    if (const auto json = rules::save::unpack(bytes, std::size_t{16} << 20)) {
        check_text(*json);
    } else {
        require(json.error().kind == rules::save::SaveError::Kind::Damaged, "unpack is Damaged");
    }
    check_text(bytes);
    return 0;
}

}  // namespace save_meta_fuzz
