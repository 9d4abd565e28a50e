// The map gates of the scenario lists: which hub maps belong to the game in
// play, which are the base game's beside an active mod and which are not
// shown; built afresh for each list and never cached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hub::mods {

enum class MapGroup : std::uint8_t {
    Current,   // the map belongs to the game in play
    BaseGame,  // a mod is active and the map needs none: the base game's
    Hidden,    // not listed
};

enum class MapOrigin : std::uint8_t {
    Base,     // byte for byte one of the base game's maps of that name
    Changed,  // anything else
};

struct MapGate {
    // The active mod's layer chain, the mod last; empty without one or when
    // it cannot be built.
    std::vector<std::string> chain;
    // The mods each hub map needs, by its stem key.
    std::map<std::string, std::vector<std::string>> needs;

    static MapGate read(const std::filesystem::path& hub_dir);
    // `same`: the loaded install has a map with the same bytes.
    MapGroup group(const std::filesystem::path& map, bool same) const;
};

// The loaded install's maps with their sizes.
struct InstallMaps {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> maps;

    static InstallMaps make(const std::vector<std::filesystem::path>& paths);
    // Some listed map has the file's size and bytes.
    bool has_same(const std::filesystem::path& path) const;
};

// The base game's maps by file key, with their sizes.
struct BaseMaps {
    struct Map {
        std::string key;
        std::uint64_t size = 0;
        std::filesystem::path path;
    };
    std::vector<Map> maps;

    static BaseMaps make(const std::vector<std::filesystem::path>& paths);
    // Contents are compared only for a base map of the same key and size.
    MapOrigin origin(const std::filesystem::path& path) const;
};

}  // namespace hub::mods
