// Which files are saves, the save lists and their orders, pins, the moves
// that bring saves into a games folder, and deletion.
#pragma once

#include "rules/save/meta_cache.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rules::save {

struct SaveEntry {
    SaveMeta meta;
    std::filesystem::path path;
    bool pinned = false;
};

enum class MetaState : std::uint8_t { Ready, Pending, Failed };

// One row of the load and save screens.
struct ListedSave {
    std::optional<SaveMeta> meta;  // none while pending
    std::filesystem::path path;
    FileStamp stamp;
    std::uint64_t modified_secs = 0;
    bool pinned = false;

    // Takes the header from the cache when it has come.
    MetaState fill();
};

// The ".mvsave" files of games/sub with their stamps, newest first.
std::vector<StampedFile> files_of(const std::filesystem::path& games, SaveKind kind);
// The saves with headers, newest saved_at first; uncached headers are read
// in parallel first.
std::vector<SaveEntry> by_time(const std::filesystem::path& games, SaveKind kind);
// by_time after the pending writes, pinned first.
std::vector<SaveEntry> list(const std::filesystem::path& games, SaveKind kind);
// Rows for the screens, never reading a save: headers come from the cache.
// `unlisted`: the entries left out as damaged (a header that failed to read
// at the file's stamp, a dangling link), each logged once.
std::vector<ListedSave> list_files(const std::filesystem::path& games, SaveKind kind,
                                   std::size_t* unlisted = nullptr);
// Pinned first, then saved_at (or the modification second), then the
// modification time, then the path, each descending but the first.
void sort_listed(std::vector<ListedSave>& rows);

// The names in folder/"pinned.txt" that name regular files of the folder.
std::set<std::string> pins(const std::filesystem::path& folder);
bool is_pinned(const std::filesystem::path& save);
// Rewrites the folder's "pinned.txt"; the write error's text.
std::optional<std::string> set_pinned(const std::filesystem::path& save, bool on);

// Removes the save, its pin and the replay it links when no other save of
// the games folder (manual, auto or map slots) links it.
std::optional<std::string> delete_save(const std::filesystem::path& save);

// The install's maps as (file name, FNV-1a 64 of the bytes).
using MapHashes = std::vector<std::pair<std::string, std::uint64_t>>;
// How the claim and the adoption learn the install's maps.
using MapLister = std::function<MapHashes(const std::filesystem::path& install)>;
// The lister in use (by default ka::install::list_maps with each file's
// hash); for tests.
void set_map_lister(MapLister lister);
MapHashes install_maps(const std::filesystem::path& install);

// Moves the install's saves of root/"manual" and root/"auto" into games.
void claim_old_saves(const std::filesystem::path& root, const std::filesystem::path& games,
                     const std::filesystem::path& install);
// Adopts the install's saves of the folders that "moved.txt" lists.
void adopt_moved(const std::filesystem::path& root, const std::filesystem::path& games,
                 const std::filesystem::path& install);
std::vector<std::string> waiting_folders(const std::filesystem::path& root);
std::optional<std::string> write_waiting(const std::filesystem::path& root,
                                         const std::vector<std::string>& lines);
// The number of saves in folder/"manual" and folder/"auto".
std::size_t remaining(const std::filesystem::path& folder);

}  // namespace rules::save
