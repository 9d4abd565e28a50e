// What a game was started from: the built-in demo, a map file or a package map.
#pragma once

#include "record/fwd.h"
#include "record/names.h"

#include <cstdint>
#include <string>
#include <variant>

namespace rules::save {

struct Demo {
    bool operator==(const Demo&) const = default;
};
struct MapRef {
    std::string file;        // the map's file name without extension
    std::uint64_t hash = 0;  // FNV-1a 64 of the whole map file
    bool operator==(const MapRef&) const = default;
};
struct PackRef {
    std::string id;
    std::string version;
    std::uint64_t hash = 0;  // the package's content hash
    std::string path;        // stored, never compared
    std::string map;
    bool operator==(const PackRef&) const = default;
};
using ScenarioRef = std::variant<Demo, MapRef, PackRef>;
constexpr auto record_names(const ScenarioRef*) {
    return record::names("ScenarioRef", "Demo", "Map", "Pack");
}

void to_json(record::Writer& out, const MapRef& v);
bool from_json(record::Reader& in, MapRef& v);
void to_json(record::Writer& out, const PackRef& v);
bool from_json(record::Reader& in, PackRef& v);

}  // namespace rules::save
