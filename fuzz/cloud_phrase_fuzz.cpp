// libFuzzer target: texts through the recovery phrase reader and writer.
#include "cloud_phrase_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return cloud_phrase_fuzz::run_one(data, size);
}
