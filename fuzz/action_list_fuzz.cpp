// libFuzzer target: action lists through the harness's action reader.
#include "action_list_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return action_list_fuzz::run_one(data, size);
}
