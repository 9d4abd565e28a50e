// The app shell's hub seam: the hub folder and its damaged maps for the
// scenario lists, and the start-up map check on the "hub-maps" worker.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/games/scenarios.h"
#include "ui/shell/app/seams.h"

namespace ui {

// What the scenario lists ask of the hub.
class HubMapsSource : public hub_maps::Source {
  public:
    std::optional<std::filesystem::path> local_dir() const override;
    std::vector<std::filesystem::path> damaged(const std::filesystem::path& hub) const override;
    std::map<std::string, std::string> cached_langs(
        const std::filesystem::path& hub) const override;
};

// Makes the program's hub source the one of the calling thread.
void use_hub_maps_source();

class HubSeam : public seams::Hub {
  public:
    // A hub of the folder over the environment's source repairs the damaged
    // maps once: the files it restored, and its failure lines joined.
    std::function<MapRepair()> map_check(const std::filesystem::path& folder) override;
};

}  // namespace ui
