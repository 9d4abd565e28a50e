// One input through the unpacking of a cloud save body and then, as a
// received save is listed, through the save's header reader. Shared by the
// libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cloud/pack.h"
#include "save_meta_entry.h"

namespace cloud_body_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "save body fuzz: %s\n", what);
    std::abort();
}

// What unpacks stays within the limit and, when small, packs and unpacks
// back to the same bytes; what does not has one of the two kinds of text.
inline int run_one(const std::uint8_t* data, std::size_t size) {
    const auto save = cloud::pack::unpack({data, size});
    if (!save) {
        require(save.error().starts_with("zstd: ") ||
                    save.error() == "the unpacked save is over the limit",
                "a refused body says why");
        return 0;
    }
    require(save->size() <= cloud::pack::UNPACKED_MAX, "an unpacked save is within the limit");
    // A small cap keeps the fuzzer's memory in bounds; bombs stop at it.
    const std::string_view file(reinterpret_cast<const char*>(save->data()), save->size());
    if (const auto json = rules::save::unpack(file, std::size_t{16} << 20)) {
        save_meta_fuzz::check_text(*json);
    } else {
        require(json.error().kind == rules::save::SaveError::Kind::Damaged, "unpack is Damaged");
    }
    if (save->size() <= (1u << 20)) {
        const auto packed = cloud::pack::pack(*save);
        require(packed.has_value(), "a small save packs");
        const auto back = cloud::pack::unpack(*packed);
        require(back.has_value() && *back == *save, "a packed save unpacks to itself");
    }
    return 0;
}

}  // namespace cloud_body_fuzz
