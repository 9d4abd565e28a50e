// libFuzzer target: frames and message texts through the wire readers.
#include "wire_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return wire_fuzz::run_one(data, size);
}
