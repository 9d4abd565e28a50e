// libFuzzer target: save files (and their unpacked texts) through decode and
// restore over the demo content.
#include "save_load_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return save_load_fuzz::run_load(data, size);
}
