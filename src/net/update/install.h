// Installing a release over the running program: its checksum list, the
// download (plain or inside a zip), the digest check, the staged file and
// the swap; the clean-up at start and the restart at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/result.h"
#include "net/update/feed.h"

namespace update {

inline constexpr std::uint64_t PROGRAM_CAP = 268'435'456;
inline constexpr std::uint32_t SUMS_LIMIT_SECONDS = 60;

// ".morvek.update" and ".morvek.zip.update" in the program's folder.
std::filesystem::path staged_path(const std::filesystem::path& program);
std::filesystem::path zip_path(const std::filesystem::path& program);
// The program's own file name followed by ".old", beside it.
std::filesystem::path old_path(const std::filesystem::path& program);

// Starts the thread "update download" for the release unless an install is
// under way or done; the status goes to Downloading.
void install(Release release);

// Yes when handed to a system installer (never here), no when the new
// program is in place; the error text otherwise. After a failure no staged
// file or zip is left.
base::Result<bool, std::string> install_now(const Release& release);
base::Result<bool, std::string> install_now(const Release& release,
                                            const std::optional<std::filesystem::path>& program);

// Moves the program to its ".old" name and the staged file into its place;
// a failed second move puts the program back.
base::Result<void, std::error_code> swap(const std::filesystem::path& staged,
                                         const std::filesystem::path& program);

// Removes the ".old" program and the staged file the last update left.
void init();

// The new program starts when this one exits.
void request_restart();
// At exit: starts the program again with this process's arguments but the
// first, when a restart was asked for; not waited for.
void restart();
// This process's arguments as the system holds them.
std::vector<std::string> own_arguments();

namespace testing {
// Forgets a restart request.
void reset_restart();
}  // namespace testing

}  // namespace update
