// libFuzzer target: snapshot bodies (packed, and as texts packed here)
// through the snapshot restore over the demo content.
#include "save_load_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return save_load_fuzz::run_snapshot(data, size);
}
