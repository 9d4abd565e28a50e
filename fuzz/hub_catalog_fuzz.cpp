// libFuzzer target: bytes through the hub catalogue's reading and validation.
#include "hub_catalog_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return hub_catalog_fuzz::run_one(data, size);
}
