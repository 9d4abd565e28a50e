// Finding and restoring damaged files of installed hub items: the map files
// the scenario lists leave out, the start-up repair of maps and campaigns,
// and the repair of one mod before it is prepared again. The `Hub` members
// are declared in hub/source.h.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hub {

// One map repair run: the ids restored (in id order) and "{id}: {reason}"
// for each item that could not be.
struct MapRepair {
    std::vector<std::string> repaired;
    std::vector<std::string> failed;
    bool operator==(const MapRepair&) const = default;
};

// The full paths of the damaged or missing files of installed maps and
// campaigns: files with a catalogue record checked by size and SHA-256,
// older ones by reading them to the end.
std::vector<std::filesystem::path> damaged_map_files(const std::filesystem::path& hub_dir);

}  // namespace hub
