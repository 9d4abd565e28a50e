// STAND-IN for the shared atomic file writer of src/base/, which is not in
// the tree yet. Every file the network layer keeps (the kept copies of
// cached requests, the remote configuration's cache) is written through
// `write_kept_copy`, and this file gives way to that writer once it lands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace update {

// A fresh file beside `path`, written, synced and renamed over it, then the
// folder synced; the system's error text on a failure, the fresh file gone.
base::Result<void, std::string> write_kept_copy(const std::filesystem::path& path,
                                                std::string_view text);

}  // namespace update
