// The save root and the one atomic file write every save-store writer uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rules::save {

// $MORVEK_SAVE_DIR when set and not empty (used unchanged), else
// "morvek/saves" under the user's configuration folder; none without one.
std::optional<std::filesystem::path> default_dir();

// Writes `bytes` to `temp` (by default `file` + ".tmp"), flushes it to disk,
// renames it over `file` and syncs the folder. The previous file stays whole
// until the rename. The error text of the first step that failed, or none.
std::optional<std::string> write_atomically(const std::filesystem::path& file,
                                            std::string_view bytes);
std::optional<std::string> write_atomically(const std::filesystem::path& file,
                                            std::string_view bytes,
                                            const std::filesystem::path& temp);

// The whole file, or none when it cannot be read.
std::optional<std::string> read_whole(const std::filesystem::path& file);

}  // namespace rules::save
