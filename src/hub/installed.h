// What the hub has installed: one record, "installed.json" in the hub
// folder, read and saved whole by the installs, removals and repairs, and
// read by the mod store, the scenario lists, the cloud and the missing-mod
// box.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hub/catalog.h"
#include "hub/source.h"
#include "record/fwd.h"

namespace hub {

// One installed item.
struct InstalledEntry {
    std::string version;
    Kind kind = Kind::Map;
    // "ru" or "en" for language-bound files; empty when all were neutral.
    std::string lang;
    Text title;
    std::vector<std::string> requires_;  // the key "requires"
    // Relative to the hub folder, "/"-separated: "maps/NAME" or
    // "mods/ID/files/PATH".
    std::vector<std::string> files;
    // The catalogue records installed, for maps and campaigns; a mod keeps
    // its sources in its manifest.
    std::vector<FileRef> sources;
    bool operator==(const InstalledEntry&) const = default;
};

struct Installed {
    std::map<std::string, InstalledEntry> entries;  // by id, in byte order

    bool has(std::string_view id) const;
    bool operator==(const Installed&) const = default;
};

void to_json(record::Writer& out, const InstalledEntry& v);
bool from_json(record::Reader& in, InstalledEntry& v);
void to_json(record::Writer& out, const Installed& v);
bool from_json(record::Reader& in, Installed& v);

// The record of the hub folder; empty when "installed.json" is missing,
// unreadable or wrong anywhere. Logs nothing.
Installed read_installed(const std::filesystem::path& hub_dir);

// The language of each file of the cached catalogue, by file name with
// A-Z lower-cased (a later file of the same name winning; nothing from the
// folder and mock sources or without a usable cache), then of the installed
// maps' own files, which win over the catalogue's.
std::map<std::string, std::string> cached_file_langs(const std::filesystem::path& hub_dir);

}  // namespace hub
