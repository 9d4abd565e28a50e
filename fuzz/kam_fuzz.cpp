// libFuzzer target: map files through Scenario::from_file_bytes.
#include "kam_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kam_fuzz::run_one(data, size);
}
