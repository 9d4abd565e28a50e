// One input through the reading and validation of a hub catalogue file.
// Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hub/validate.h"
#include "record/record.h"

namespace hub_catalog_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "hub catalog fuzz: %s\n", what);
    std::abort();
}

// A refused file says so after "index.json: "; a catalogue that passes
// writes, in either layout, a file that reads back to itself.
inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto catalog = hub::Catalog::parse(bytes);
    if (!catalog) {
        require(catalog.error().starts_with("index.json: ") &&
                    catalog.error().size() > std::string_view("index.json: ").size(),
                "a refused catalogue says why");
        return 0;
    }
    require(catalog->format == 1, "only format 1 passes");
    for (const bool pretty : {false, true}) {
        const std::string text = record::to_text(*catalog, {.pretty = pretty});
        const auto back = hub::Catalog::parse(text);
        require(back.has_value(), "a checked catalogue passes again");
        require(*back == *catalog, "a checked catalogue reads back to itself");
    }
    return 0;
}

}  // namespace hub_catalog_fuzz
