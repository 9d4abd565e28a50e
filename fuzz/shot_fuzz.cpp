// libFuzzer target: shot scripts through the trailer's parser.
#include "shot_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return shot_fuzz::run_one(data, size);
}
