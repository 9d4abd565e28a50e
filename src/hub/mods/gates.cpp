/*
 * Sorts maps into current, base game or hidden by the mods their hub items require, and tells by
 * size and bytes whether a map file equals a known one. MapGate::read gathers the needs and the
 * active mod's chain, and group then answers from those two without touching the disk. InstallMaps
 * and BaseMaps are filled by make and then asked about single files. A file whose size cannot be
 * read is left out of both lists and matches nothing when asked about.
 */
#include "hub/mods/gates.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "hub/installed.h"
#include "hub/mods/layers.h"
#include "hub/mods/store.h"
#include "hub/mods/unpack.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

std::optional<std::uint64_t> size_of(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

}  // namespace

MapGate MapGate::read(const fs::path& hub_dir) {
    MapGate gate;
    const Installed installed = read_installed(hub_dir);
    for (const auto& [id, entry] : installed.entries) {
        if (entry.kind == Kind::Mod || entry.requires_.empty()) continue;
        for (const auto& file : entry.files) {
            if (file.size() < 5 || !file.starts_with("maps/")) continue;
            // group looks up with stem_key too, so "maps/Big.MAP" files its needs under "big".
            // When several items hold a map of that stem, their lists are joined.
            auto& ids = gate.needs[stem_key(fs::path(file.substr(5)))];
            ids.insert(ids.end(), entry.requires_.begin(), entry.requires_.end());
        }
    }
    if (const auto active = active_mod(hub_dir)) {
        // A chain that fails leaves the gate's chain empty, and group then answers as if no mod
        // were active.
        if (auto chain = layer_chain(installed, *active)) gate.chain = std::move(*chain);
    }
    return gate;
}

MapGroup MapGate::group(const fs::path& map, bool same) const {
    if (same) return MapGroup::Hidden;
    const auto it = needs.find(stem_key(map));
    const bool needs_mod = it != needs.end() && !it->second.empty();
    if (chain.empty()) return needs_mod ? MapGroup::Hidden : MapGroup::Current;
    if (!needs_mod) return MapGroup::BaseGame;
    // One needed mod in the chain is enough: needs {b, c} with chain {a, b} gives Current.
    for (const auto& id : it->second) {
        if (std::find(chain.begin(), chain.end(), id) != chain.end()) return MapGroup::Current;
    }
    return MapGroup::Hidden;
}

InstallMaps InstallMaps::make(const std::vector<fs::path>& paths) {
    InstallMaps out;
    for (const auto& path : paths) {
        if (const auto size = size_of(path)) out.maps.emplace_back(*size, path);
    }
    return out;
}

bool InstallMaps::has_same(const fs::path& path) const {
    const auto size = size_of(path);
    if (!size) return false;
    // The size test comes first, so contents are compared only for maps of equal size.
    return std::any_of(maps.begin(), maps.end(), [&](const auto& map) {
        return map.first == *size && same_bytes(map.second, path);
    });
}

BaseMaps BaseMaps::make(const std::vector<fs::path>& paths) {
    BaseMaps out;
    for (const auto& path : paths) {
        auto key = file_key(path);
        const auto size = size_of(path);
        if (key && size) out.maps.push_back({std::move(*key), *size, path});
    }
    return out;
}

MapOrigin BaseMaps::origin(const fs::path& path) const {
    const auto key = file_key(path);
    const auto size = size_of(path);
    if (!key || !size) return MapOrigin::Changed;
    for (const auto& map : maps) {
        if (map.key == *key && map.size == *size && same_bytes(map.path, path))
            return MapOrigin::Base;
    }
    return MapOrigin::Changed;
}

}  // namespace hub::mods
