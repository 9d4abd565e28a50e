// The placement checks of one map: the hero, objects, buildings with their
// footprints, armies, leaders and lanterns.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/map/map.h"
#include "pack/story_check/check_map.h"
#include "pack/terrain/terrain.h"

namespace pack::map_check {

using UnitIds = std::map<std::string_view, std::uint32_t, std::less<>>;

// What one map's check knows while it runs.
struct MapContext {
    std::string_view file;  // the map's map.toml
    std::string_view text;  // its text, empty when unreadable
    bool imported = false;
    diag::ImportedWarnings* gathered = nullptr;  // exactly when imported
    const UnitIds* units = nullptr;
    const terrain::TerrainGrid* grid = nullptr;  // none when the terrain did not decode
    std::uint32_t width = 50;
    std::uint32_t height = 50;
    diag::Report* report = nullptr;
    // The unit numbers of the install the package is played on, when known.
    const std::set<std::uint32_t>* install_units = nullptr;
};

// Troop slots of `owner` ("the hero", "building `id`", "army `id`"); every
// finding is an error at `file` and `line`. With `install_units`, a ka: unit
// the install lacks is one.
void check_troops(const std::vector<map::TroopSpec>& slots, const UnitIds& units,
                  std::string_view file, std::optional<std::uint32_t> line, std::string_view owner,
                  diag::Report& report, const std::set<std::uint32_t>* install_units = nullptr);

// The hero's start, classes and troops, then every object.
void check_hero_and_objects(const MapContext& context, const map::MapFile& map);

// A cell of a footprint, which may lie past the top or left edge.
struct SignedCell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    auto operator<=>(const SignedCell&) const = default;
};

// What the building and army checks leave for the victory and greeting checks.
struct Placement {
    std::map<std::string, std::size_t> building_ids;  // id -> index of its last building
    std::map<SignedCell, std::string> footprints;     // cell -> the last building claiming it
    std::map<std::string, std::size_t> army_ids;      // id -> index of its last army
    std::vector<triggers::Greeter> placed;            // armies inside the map, in order
    std::size_t leaders = 0;
};

// The buildings, the hero and objects against the footprints, the armies,
// the leader count and the lanterns.
Placement check_placement(const MapContext& context, const map::MapFile& map);

}  // namespace pack::map_check
