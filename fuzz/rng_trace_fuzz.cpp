// libFuzzer target: random-number traces through the harness's trace reader.
#include "rng_trace_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return rng_trace_fuzz::run_one(data, size);
}
