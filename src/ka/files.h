// File lookups inside the older game's install: a case-insensitive find and
// a directory listing with the active mod overlay merged in. The install
// subsystem provides the real lookup; `plain()` serves a bare folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::files {

class Files {
  public:
    virtual ~Files() = default;

    // The full path of `relative` (parts separated by "/") inside `root`,
    // each part matched ignoring ASCII letter case. A name that could leave
    // the root (see `safe_parts`) is refused like a missing file.
    virtual base::Result<std::filesystem::path, std::string> find_path(
        const std::filesystem::path& root, std::string_view relative) const = 0;

    // The entries of `root`, with those of the active overlay merged in.
    virtual base::Result<std::vector<std::filesystem::path>, std::string> read_dir_overlaid(
        const std::filesystem::path& root) const = 0;
};

// The parts of a relative name from a table or a caller, split at "/" and
// "\"; empty and "." parts are left out. None when the name is empty, absolute
// (a leading separator or a drive such as "C:"), holds a ".." part or a NUL
// byte: such a name could reach outside the install.
std::optional<std::vector<std::string_view>> safe_parts(std::string_view relative);

// The folder itself, no overlay; entries listed in byte order of their names.
const Files& plain();

// The whole file; an I/O error names the path and the system's reason.
base::Result<std::vector<std::uint8_t>, KaError> read_bytes(const std::filesystem::path& path);

}  // namespace ka::files
