// The maps of a game folder: the .KAm files of its "Maps_Rus" folder (with
// the mod overlay merged in).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::kam {
struct Scenario;
}

namespace ka::install {

struct MapEntry {
    std::string name;            // the file name without its extension
    std::filesystem::path path;  // the map file

    base::Result<kam::Scenario, KaError> load() const;

    bool operator==(const MapEntry&) const = default;
};

// The map files of `folder`'s Maps_Rus, sorted by name byte by byte (equal
// names in listing order).
base::Result<std::vector<MapEntry>, KaError> list_maps(const std::filesystem::path& folder);

// A map name trimmed, and without a final ".kam" (any ASCII case) when
// something stands before it.
std::string map_stem(std::string_view name);

}  // namespace ka::install
