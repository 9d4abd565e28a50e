// Writing a file the hub keeps: missing folders made, then the file replaced
// whole through the program's one atomic writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace hub {

// The writer's or the folder creation's error text on failure.
base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::span<const std::uint8_t> bytes);
base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::string_view bytes);

}  // namespace hub
