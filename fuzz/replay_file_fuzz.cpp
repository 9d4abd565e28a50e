// libFuzzer target: whole replay files through file::read_bytes.
#include "replay_file_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return replay_file_fuzz::run_one(data, size);
}
