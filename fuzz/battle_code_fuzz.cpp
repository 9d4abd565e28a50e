// libFuzzer target: pasted texts through the battle code reader.
#include "battle_code_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return battle_code_fuzz::run_one(data, size);
}
