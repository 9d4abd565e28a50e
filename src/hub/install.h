// Putting catalogue items on disk, replacing them and taking them off: maps
// and campaigns as files in "maps", mods as a folder of the mod store, each
// recorded in "installed.json" once it is on disk; and the update test. The
// `Hub` members are declared in hub/source.h.
//
// Every operation that changes the hub folder (installs, removals, repairs)
// holds the one writer lock of the process for its whole run and reads the
// record again inside it, so that concurrent workers never remove each
// other's downloads or record entries.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hub/catalog.h"
#include "hub/installed.h"

namespace hub {

// Holds the process's hub writer lock until the guard ends.
std::unique_lock<std::mutex> writer_lock();

// The files an install of the entry takes for the language code: those of
// the code, else of "ru", else of the first language its files name, each
// with the language-neutral files; in catalogue order.
std::vector<const FileRef*> install_files(const Entry& entry, std::string_view lang);

// Whether the installed item is listed and its kept file records differ
// from the catalogue's current ones (or none are kept).
bool update_available(const std::filesystem::path& hub_dir, const Catalog& catalog,
                      const Installed& installed, std::string_view id, std::string_view lang);

// The file records the item was installed from: a mod's manifest sources,
// else the entry's `sources`; none when there are none.
std::optional<std::vector<FileRef>> installed_sources(const std::filesystem::path& hub_dir,
                                                      const Installed& installed,
                                                      std::string_view id);

// Whether the sorted lower-case digests of the entry's files for the
// language differ from those of the records; yes without records.
bool entry_needs_update(const Entry& entry, std::string_view lang,
                        const std::optional<std::vector<FileRef>>& records);

}  // namespace hub
