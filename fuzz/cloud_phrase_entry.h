// One input through the recovery phrase reader, and as a key through the
// phrase writer. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/account.h"

namespace cloud_phrase_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "phrase fuzz: %s\n", what);
    std::abort();
}

inline bool is_key(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A key that reads is 64 lower-case digits whose own phrase reads back to it.
inline void check_key(const std::string& key) {
    require(is_key(key), "a phrase gives 64 lower-case hexadecimal digits");
    const auto shown = cloud::account::phrase(key);
    require(shown.has_value(), "a key of a phrase has a phrase");
    require(shown->size() == 66, "a phrase is shown in 66 characters");
    const auto back = cloud::account::key_from_phrase(*shown);
    require(back.has_value() && *back == key, "a shown phrase reads back to its key");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto key = cloud::account::key_from_phrase(text)) {
        check_key(*key);
    } else {
        require(!key.error().empty(), "a refused phrase has a text");
    }
    if (const auto shown = cloud::account::phrase(text)) {
        const auto key = cloud::account::key_from_phrase(*shown);
        require(key.has_value(), "a phrase of a key reads");
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        }
        require(*key == lower, "a phrase of a key gives the key in lower case");
    }
    return 0;
}

}  // namespace cloud_phrase_fuzz
