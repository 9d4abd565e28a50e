// The app shell's hub seam: the hub screen, the hub folder and its damaged
// maps for the scenario lists, and the start-up map check on the
// "hub-maps" worker.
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
#include "ui/shell/app/seams.h"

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

class HubSeam : public seams::Hub {
  public:
    bool present() const override { return true; }
    // The screen as it opens, on the Mods tab or as it was left.
    screens::Hub open(bool on_mods) override;
    // One frame; on leaving, what was updated and whether any mod changed.
    void frame(App& app, screens::Hub& hub) override;
    void reload_maps(App& app) override;
    // Staging: the screen on the tab with the pick and the search text.
    Screen stage(App& app, std::uint64_t tab, std::optional<std::string> pick,
                 std::optional<std::string> search) override;
    // A hub of the folder over the environment's source repairs the damaged
    // maps once: the files it restored, and its failure lines joined.
    std::function<MapRepair()> map_check(const std::filesystem::path& folder) override;
    // The seasonal switch on the main menu, and the holiday pack's poller.
    void holiday_step(App& app) override;
    void holiday_files_tick(App& app, bool install, bool import_busy) override;
    // (id, title in the interface language) of the store's mods, and the
    // active one.
    std::vector<std::pair<std::string, std::string>> installed_mods(
        const std::filesystem::path& hub) override;
    std::optional<std::string> active_mod(const std::filesystem::path& hub) override;
};

}  // namespace ui
