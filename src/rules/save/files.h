// The save root, and the store's writes through the one atomic file writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "ka/container.h"

namespace rules::save {

// $MORVEK_SAVE_DIR when set and not empty (used unchanged), else
// "morvek/saves" under the user's configuration folder; none without one.
std::optional<std::filesystem::path> default_dir();

// Writes `bytes` as the whole of `file` through the one atomic writer
// (base/atomic_file.h), with the store's fixed temporary `temp_name` beside
// it: "X.tmp" for a save "X.mvsave", "session.tmp", "session.live.tmp",
// "pinned.txt.tmp", "moved.txt.tmp". A leftover of a killed write at that
// name is taken over by the next write. The error, when it fails, is the
// system's message (what the player may be shown); the step and the path go
// to the log.
std::optional<std::string> store_file(const std::filesystem::path& file, std::string_view bytes,
                                      const std::string& temp_name);

// The atomic writer's options for a settings file of the save folder
// ("settings.json", "audio.json", "marks.json"): the fixed temporary
// "<name>.tmp" beside it, as the store's own files have, so that a killed
// write's leftover is taken over by the next write instead of piling up.
base::WriteOptions beside_tmp(const std::filesystem::path& file);

// The most a settings file or a list ("pinned.txt", "moved.txt") of the save
// folder is read up to: far above any real one, so only a damaged file
// reaches it.
inline constexpr std::uint64_t SETTINGS_CAP = std::uint64_t{16} << 20;

// The most a save file is read up to. A save holds a game and a copy of its
// map, which is never longer than the map bound, so twice that bound is far
// above any save written and only a damaged file or what is no save reaches it.
inline constexpr std::uint64_t SAVE_FILE_CAP = 2 * ka::container::MIN_PAYLOAD_LIMIT;

// The whole save file, up to SAVE_FILE_CAP; a pipe, a folder or a device is
// refused without waiting.
base::Result<std::string, base::ReadError> read_save(const std::filesystem::path& file);

}  // namespace rules::save
