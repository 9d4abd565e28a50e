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

// The most a file of each kind of the install is read up to. Each is far above
// any file of that kind the game ships (its whole archive is under 50 MiB), so
// only a damaged or foreign file reaches it, and each leaves a few files read
// at once well inside a 32-bit address space.
//
// A table (an ini file): the largest, the unit table, is a few hundred
// kilobytes of text.
inline constexpr std::uint64_t TABLE_CAP = std::uint64_t{16} << 20;
// The executable, read to test one byte: about a megabyte.
inline constexpr std::uint64_t PROGRAM_CAP = std::uint64_t{64} << 20;
// A picture, plain or as its stored copy's content: an 8192 × 8192 picture of
// four bytes a pixel, a quarter of what the art ahead keeps decoded.
inline constexpr std::uint64_t PICTURE_CAP = std::uint64_t{256} << 20;
// A sound: the samples a sound is played up to (256 MiB, about 25 minutes of
// 44,100 Hz stereo); a longer file holds more than is played.
inline constexpr std::uint64_t SOUND_CAP = std::uint64_t{256} << 20;
// A file of any kind (a mod's file, hashed or compared whatever it holds):
// the largest of the kinds, the map bound (ka::container::MIN_PAYLOAD_LIMIT).
inline constexpr std::uint64_t GAME_FILE_CAP = std::uint64_t{256} << 20;

// The whole regular file, up to `cap` bytes, never waiting on a pipe or a
// device; an error names the path and the reason ("not a regular file", "the
// file is too long" or the system's).
base::Result<std::vector<std::uint8_t>, KaError> read_bytes(const std::filesystem::path& path,
                                                            std::uint64_t cap);

}  // namespace ka::files
