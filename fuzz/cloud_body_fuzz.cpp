// libFuzzer target: bytes through the cloud save body's unpacking.
#include "cloud_body_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return cloud_body_fuzz::run_one(data, size);
}
