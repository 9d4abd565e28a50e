// The map checks: what a map folder may hold, and every map against its
// terrain, dates, relations, victory, story and walks.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/load/package.h"

namespace pack::map_check {

// The unit numbers of an install: a troop's ka: unit is checked against them.
using InstallUnits = std::set<std::uint32_t>;

// The map folders of the package, then check_map for each map.
void check_maps(const load::Package& package, diag::Report& report,
                const InstallUnits* install_units = nullptr);
// One map; an entry whose map.toml did not parse is skipped.
void check_map(const load::Package& package, const map::MapEntry& entry, diag::Report& report,
               const InstallUnits* install_units = nullptr);

// The first line (from 1) whose text, trimmed, is "[name]".
std::optional<std::uint32_t> table_line(std::string_view text, std::string_view name);

// One placement finding: reported at once, or gathered on an imported map.
struct MapFinding {
    std::string message;
    std::optional<std::uint32_t> line;
    std::string kind;  // the plural phrase that groups it
    std::string hint;
    std::string where;     // "(x, y)"
    bool warning = false;  // its severity on a map that is not imported
};
void imported_warn(diag::ImportedWarnings* gathered, diag::Report& report, bool imported,
                   std::string_view map_file, const MapFinding& finding);

// A text key of a map with its file and line.
struct MapText {
    std::string text;
    std::string file;
    std::optional<std::uint32_t> line;
    bool operator==(const MapText&) const = default;
};
std::vector<MapText> text_keys(const load::Package& package);

}  // namespace pack::map_check
