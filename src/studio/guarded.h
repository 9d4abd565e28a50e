// Files under the package's `.editor` folder, which only the studio uses.
// The package is the user's and may hold links: every step below `.editor`
// is opened relative to the folder before it and refused when it is a link,
// so nothing is read or written through one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace studio::guarded {

template <class T = void>
using Result = base::Result<T, std::string>;

// The parts of an editor path (relative to `.editor`, "/" between parts);
// else the path quoted and " is not a path under .editor/".
Result<std::vector<std::string>> parts_of(std::string_view path);
// Whether `folder` is a real folder, looked at without following a link;
// with `create` a missing one is made (its parent must exist).
Result<bool> real_dir(const std::filesystem::path& folder, bool create);
// The package folder resolved, and that joined with ".editor".
Result<std::pair<std::filesystem::path, std::filesystem::path>> canonical(
    const std::filesystem::path& root);

// Whether `.editor` and each folder of the editor path are real folders.
bool real_folder(const std::filesystem::path& root, std::string_view path);
// The file's bytes; none when refused, missing, not a regular file (a pipe
// is never waited on), longer than a package file may be or not readable.
std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& root,
                                              std::string_view path);
// Writes the file whole through a temporary "." + name + "." + pid + ".tmp"
// beside it, making missing folders one level at a time.
Result<> write(const std::filesystem::path& root, std::string_view path,
               std::span<const std::uint8_t> bytes);

struct File {
    std::string path;  // an editor path
    std::span<const std::uint8_t> bytes;
};
// Writes every file to its temporary first and puts them in place only when
// all are written, in order; a failure before that removes the temporaries
// and leaves the old files as they were. The first error is the result,
// with the index of its file in `failed` when given.
Result<> write_all(const std::filesystem::path& root, std::span<const File> files,
                   std::size_t* failed = nullptr);

}  // namespace studio::guarded
