// The file side of the map editor: the user's maps folder, listing a
// folder's maps, turning a typed name into a file name, planning a save with
// the questions it needs, and writing a file whole or not at all.
//
// Only base/ and the runtime services are included here, so the hub, the mod
// store, the updater and the studio use these without the rest of the editor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "base/result.h"

namespace editor::files {

using Path = std::filesystem::path;

// $MORVEK_MAPS_DIR when set and not empty, else "morvek/maps" in the user's
// configuration folder; none without one. The folder need not exist.
std::optional<Path> user_maps_dir();

// Writes `bytes` to `target` through the shared atomic writer, with the
// hidden sibling ".{name}.morvek-tmp" as its temporary, after creating the
// target's missing folders; a target with no folder is written in the working
// folder. Returns the system's error of the first step that failed; the
// target is then untouched and the temporary removed. Writes to one target
// from several threads take turns.
base::Result<void, std::error_code> write_atomically(const Path& target,
                                                     std::span<const std::uint8_t> bytes);

// A map file of a folder: its name without the extension, and its path.
struct ListedMap {
    std::string name;
    Path path;
    bool operator==(const ListedMap&) const = default;
};

// The folder's regular files with the extension "KAm" in any letter case,
// by name (bytes); empty when the folder cannot be read.
std::vector<ListedMap> list_dir(const Path& folder);

// Why a planned save cannot happen yet. BadName and NoFolder end the
// attempt; the others are questions, and a yes plans again with that answer.
namespace save_block {
struct BadName {
    std::string message;  // translated already
    bool operator==(const BadName&) const = default;
};
struct NoFolder {
    bool operator==(const NoFolder&) const = default;
};
struct IntoGameFolder {
    Path path;
    bool operator==(const IntoGameFolder&) const = default;
};
struct ReplaceInGameFolder {
    Path path;
    bool operator==(const ReplaceInGameFolder&) const = default;
};
struct Replace {
    Path path;
    bool operator==(const Replace&) const = default;
};
}  // namespace save_block

using SaveBlock =
    std::variant<save_block::BadName, save_block::NoFolder, save_block::IntoGameFolder,
                 save_block::ReplaceInGameFolder, save_block::Replace>;

// The block's text or question, translated.
std::string display(const SaveBlock& block);

// The answers given so far to the questions of `plan_save`.
struct Confirmed {
    bool into_game_folder = false;   // yes to IntoGameFolder
    bool replace_game_file = false;  // yes to ReplaceInGameFolder
    bool replace_file = false;       // yes to Replace
    bool operator==(const Confirmed&) const = default;
};

// The typed name, trimmed, without one ".KAm" ending (any case), followed by
// ".KAm"; refused when empty, "." or "..", or holding a control character or
// one of " * / : < > ? \ |.
base::Result<std::string, save_block::BadName> file_name(std::string_view typed);

// Whether `path` lies in `folder` (or is it), component by component, both
// made canonical when they can be.
bool is_inside(const Path& path, const Path& folder);

// `folder` / `name` when that exists, else the first entry of the folder whose
// name equals `name` ignoring letter case.
std::optional<Path> existing_case(const Path& folder, std::string_view name);

// The target of a save of the typed name into the game's maps folder or the
// user's, or what must be answered first. Saving over the document's own
// file in the user's folder asks nothing; in the game's folder it asks.
base::Result<Path, SaveBlock> plan_save(std::string_view typed, bool into_game_folder,
                                        const std::optional<Path>& user_dir,
                                        const std::optional<Path>& game_dir,
                                        const std::optional<Path>& save_path,
                                        const Confirmed& confirmed);

}  // namespace editor::files
