// The hub folder and its damaged maps for the scenario lists, and the hub's
// mod store for the install loader.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/games/scenarios.h"

namespace ui {

// What the scenario lists ask of the hub: its folder and damaged maps, and
// the active mod's map gates.
class HubMapsSource : public hub_maps::Source {
  public:
    std::optional<std::filesystem::path> local_dir() const override;
    std::unique_ptr<hub_maps::Gate> gate(const std::filesystem::path& hub) const override;
    std::unique_ptr<hub_maps::BaseMaps> base_maps(
        const std::vector<ka::install::MapEntry>& base) const override;
    bool install_has_same(const std::filesystem::path& file,
                          const std::vector<std::filesystem::path>& install) const override;
    std::vector<std::filesystem::path> damaged(const std::filesystem::path& hub) const override;
    std::map<std::string, std::string> cached_langs(
        const std::filesystem::path& hub) const override;
};

// Makes the program's hub source the one of the calling thread.
void use_hub_maps_source();
// Makes the hub's mod store the one the install loader asks which folder to
// load, and telemetry's game id the active mod; before the install is
// located.
void use_hub_mod_store();

}  // namespace ui
