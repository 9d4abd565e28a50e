// libFuzzer target: JSON texts through the saved game's record readers.
#include "game_record_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return game_record_fuzz::run_one(data, size);
}
