// Reachability on foot: the places a map and its story expect somebody to
// walk to, the walkable ground of the map, and the places no walk reaches.
// Map and trigger files are read as raw TOML, so an entry of the wrong shape
// only counts as absent.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"
#include "rules/map/map.h"

namespace toml {
inline namespace v3 {
class node;
class table;
}  // namespace v3
}  // namespace toml

namespace pack::reach {

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    auto operator<=>(const Cell&) const = default;
};
struct Area {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};
using Place = std::variant<Cell, Area>;

// One place to reach; without an origin the walker starts at the hero's.
struct Site {
    std::string label;
    std::string file;
    Place place;
    std::optional<Cell> origin;
    bool exact = true;  // the cell itself; else any cell of its 3 × 3 block
    bool operator==(const Site&) const = default;
};

// A site whose walker is an army named by id, or the hero.
struct Raw {
    std::string label;
    std::string file;
    std::optional<std::string> army;
    Place place;
    bool exact = true;
    bool operator==(const Raw&) const = default;
};

struct Story {
    std::vector<Site> sites;
    Cell start;
};

// The parsed document of a file; "{path} is missing" or "{path}: {error}".
base::Result<std::shared_ptr<::toml::table>, std::string> parse(const files::Files& files,
                                                                std::string_view path);

// The sites of map `map_id` and its story.
base::Result<Story, std::string> story(const load::Package& package, std::string_view map_id);

// The armies a story spawns, with their cells where given.
using Spawned = std::map<std::string, std::optional<Cell>, std::less<>>;
void walk_table(const ::toml::table& table, std::string_view file, std::string_view label,
                std::vector<Raw>& raws, Spawned& spawned);
void walk_value(const ::toml::node& value, std::string_view file, std::string_view label,
                std::vector<Raw>& raws, Spawned& spawned);

// The scatter of a tree, dead tree or thicket: offset, frame and phase.
struct Scatter {
    std::int32_t offset = 0;
    std::int32_t frame = 0;
    std::int32_t phase = 0;
    bool operator==(const Scatter&) const = default;
};
Scatter scatter(std::int32_t x, std::int32_t y, std::uint8_t kind, std::uint8_t sprite);

// The walkable ground: terrain, objects, and buildings open at cost 3.
base::Result<rules::map::TileMap, std::string> foot_map(const load::Package& package,
                                                        std::string_view map_id,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> codes);

// The sites no walk reaches, in their order.
std::vector<Site> unreached(const rules::map::TileMap& map, Cell start,
                            std::span<const Site> sites);

// The warnings of one map's unreached sites; an imported map's buildings
// and armies are gathered.
void check_map(const load::Package& package, std::string_view map_id,
               const terrain::TerrainGrid& terrain, diag::Report& report,
               diag::ImportedWarnings* gathered);

}  // namespace pack::reach
