// libFuzzer target: file texts through the settings reader.
#include "settings_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return settings_fuzz::run_one(data, size);
}
