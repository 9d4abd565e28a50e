// The mod store under the hub folder: where an installed mod's files and
// records lie, the active-mod record, the mod manifest, the prepared game
// folder's stamp, and the list of installed mods.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "hub/catalog.h"
#include "hub/mods/stored_files.h"
#include "record/fwd.h"

namespace hub::mods {

using Path = std::filesystem::path;

// hub folder/"mods"/id, and its "files"; nothing is checked or created.
Path mod_dir(const Path& hub_dir, std::string_view id);
Path mod_files_dir(const Path& hub_dir, std::string_view id);

// "active.json": the mod the game runs on.
struct Active {
    std::string mod;
    bool operator==(const Active&) const = default;
};

// "manifest.json" of a mod: its files as installed, and the hub files it was
// made from.
struct Manifest {
    std::vector<ManifestFile> files;
    std::vector<FileRef> sources;
    bool operator==(const Manifest&) const = default;
};

// One layer of a prepared game folder: the mod, its installed version, and
// (stored relative path, SHA-256) of each of its files.
struct LayerStamp {
    std::string id;
    std::string version;
    std::vector<std::pair<std::string, std::string>> files;
    bool operator==(const LayerStamp&) const = default;
};

// "stamp.json" of a prepared game folder.
struct Stamp {
    std::string base;
    std::string base_files;
    std::vector<LayerStamp> layers;
    std::string game;
    std::uint32_t layout = 0;
    bool operator==(const Stamp&) const = default;
};

void to_json(record::Writer& out, const Active& v);
bool from_json(record::Reader& in, Active& v);
void to_json(record::Writer& out, const Manifest& v);
bool from_json(record::Reader& in, Manifest& v);
void to_json(record::Writer& out, const LayerStamp& v);
bool from_json(record::Reader& in, LayerStamp& v);
void to_json(record::Writer& out, const Stamp& v);
bool from_json(record::Reader& in, Stamp& v);

// The mod's manifest; none when it cannot be read or is not one.
std::optional<Manifest> read_manifest(const Path& hub_dir, std::string_view id);
// "manifest.json: {error}" on failure.
base::Result<void, std::string> write_manifest(const Path& hub_dir, std::string_view id,
                                               const Manifest& manifest);

// (id, title) of every installed item of kind "mod", ids in byte order.
std::vector<std::pair<std::string, Text>> installed_mods(const Path& hub_dir);

// The id of "active.json" when it reads and keeps the id rule (1 to 64
// bytes, each an ASCII letter, digit, "-" or "_"); none else.
std::optional<std::string> active_mod(const Path& hub_dir);
// Writes "active.json" with the id, or deletes it without one (a missing
// file is no failure); "active.json: {error}" on failure.
base::Result<void, std::string> write_active(const Path& hub_dir,
                                             std::optional<std::string_view> id);

// folder/"stamp.json"; none when it cannot be read or is not one.
std::optional<Stamp> read_stamp(const Path& folder);

}  // namespace hub::mods
