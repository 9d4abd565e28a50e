// Reading a file whole; writing a file the hub keeps: missing folders made, then the file replaced
// whole through the program's one atomic writer; and removing a folder the
// hub made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// Removes the folder (or file) with all it holds, ignoring errors: what is
// left is found and removed again next time.
void remove_tree(const std::filesystem::path& path);

}  // namespace hub
