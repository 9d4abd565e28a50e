// libFuzzer target: bytes through the studio's TOML document editor beside
// the package loader's reader.
#include "studio_toml_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return studio_toml_fuzz::run_one(data, size);
}
