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

// Why a folder hub's file was not opened: "{relative}: ..." text, and
// whether the name holds something other than a regular file.
struct FolderRefusal {
    std::string text;
    bool not_regular = false;
};

// A folder hub's file `relative` (a `safe_path`) opened for reading without
// waiting, each part relative to the folder before it and never through a
// link: a link on the way or at the name, or anything but a regular file at
// the end, is refused. The descriptor closes on exec.
base::Result<int, FolderRefusal> open_in_folder(const std::filesystem::path& root,
                                                std::string_view relative);

// Removes the folder (or file) with all it holds, ignoring errors: what is
// left is found and removed again next time.
void remove_tree(const std::filesystem::path& path);

}  // namespace hub
