// libFuzzer target: replay entry streams through stream::decode.
#include "replay_stream_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return replay_stream_fuzz::run_one(data, size);
}
