// Prepared game folders: the base game with a mod's layer chain laid over
// it in hub folder/"mods"/id/"game", reused while its stamp still holds, the
// mod put into use, the folder the install loader loads at start-up, and
// the pruning of folders no longer wanted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace hub::mods {

using Path = std::filesystem::path;

// hub folder/"mods"/id/"game".
Path mod_game_dir(const Path& hub_dir, std::string_view id);

// Renames the built folder into place; empty: `std::filesystem::rename`.
using FolderRename = std::function<std::error_code(const Path& from, const Path& to)>;

// The mod's prepared folder over `base`, reused when its stamp (with the
// folder's own fingerprint) still matches, else built afresh in "game.tmp"
// and renamed into place. The install layer learns the overlay either way.
base::Result<Path, std::string> prepare_mod(const Path& hub_dir, const Path& base,
                                            std::string_view id, const FolderRename& rename = {});

// Makes the mod (none: the base game) the active one and gives the folder
// to load; a failed preparation is tried once more after the base folder's
// picture conversion.
base::Result<Path, std::string> use_mod(const Path& hub_dir, const Path& base,
                                        std::optional<std::string_view> id);

// The folder the install loader loads: the active mod's prepared folder, or
// `base` (logged, the active mod cleared) when it is no installed mod or
// does not build. Never fails.
Path active_install_dir(const std::optional<Path>& hub_dir, const Path& base);

// An active installed mod waits for the base folder's conversion.
bool install_waits_for_conversion(const Path& hub_dir, const Path& base);

// Drops the prepared folders of every mod but the active one and the
// `count` most recently put into use.
void keep_recent_game_folders(const Path& hub_dir, std::size_t count);

// The SHA-256 of the folder's file lines, sorted by bytes: path, size and
// modification time (whole seconds, 0 before 1970) for the base game;
// path and size, less the top-level "stamp.json", for a prepared folder.
base::Result<std::string, std::string> base_fingerprint(const Path& folder);
base::Result<std::string, std::string> game_fingerprint(const Path& folder);

// Removes the file (failure ignored) and writes the bytes as a new file, so
// that a hard link into the base game is replaced, never written through.
base::Result<void, std::string> write_fresh(const Path& path, std::string_view bytes);

}  // namespace hub::mods
