// libFuzzer target: save files and their unpacked texts through the header reader.
#include "save_meta_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return save_meta_fuzz::run_one(data, size);
}
