// One file read out of a zip archive on disk, by its exact name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace archive {

// The largest member read (256 MiB).
inline constexpr std::uint64_t MEMBER_CAP = 268'435'456;

// Not empty, no ":" or "\", no leading "/", and no part between slashes
// empty, "." or "..".
bool plain_member(std::string_view name);

// The bytes of the member `name` of the zip at `zip`, at most MEMBER_CAP.
base::Result<std::vector<std::uint8_t>, std::string> member(const std::filesystem::path& zip,
                                                            std::string_view name);

}  // namespace archive
