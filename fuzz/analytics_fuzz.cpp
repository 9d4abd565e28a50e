// libFuzzer target: texts through the battle outcome and device readers.
#include "analytics_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return analytics_fuzz::run_one(data, size);
}
