// libFuzzer target: a unit table and a map file, each damaged as it comes,
// made into a game (or a campaign's next map) through the check before it.
#include "game_start_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return game_start_fuzz::run_one(data, size);
}
