/*
 * Adapts the hub's modules to the interfaces the scenario lists and the install loader call.
 * HubMapsSource answers the lists, handing out Gate and BaseMaps objects that own the hub data
 * they were built from, while ModStore answers the loader. The two functions at the end register
 * these adapters, and the second also gives telemetry its lookup of the active mod.
 */
#include "ui/shell/hub_seam.h"

#include "hub/installed.h"
#include "hub/mods/gates.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "hub/repair.h"
#include "hub/source.h"
#include "telemetry/hub.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

class Gate : public hub_maps::Gate {
  public:
    explicit Gate(hub::mods::MapGate gate) : gate_(std::move(gate)) {}
    // Not zero only while a mod is active: the install's maps are then told
    // apart from the base game's.
    std::size_t maps() const override { return gate_.chain.size(); }
    // Turns the hub's group into the list's number: 2 for hidden, 1 for a map of the active mod, 0
    // for the base game. With an empty chain Current also gives 0, so without a mod the visible
    // maps share one group.
    std::uint8_t group(std::string_view file_name, bool install_has_same) const override {
        switch (gate_.group(fs::path(std::string(file_name)), install_has_same)) {
            case hub::mods::MapGroup::Hidden:
                return 2;
            case hub::mods::MapGroup::Current:
                return gate_.chain.empty() ? 0 : 1;
            case hub::mods::MapGroup::BaseGame:
                return 0;
        }
        // Reached only by a value outside the three cases, which then counts as hidden.
        return 2;
    }

  private:
    hub::mods::MapGate gate_;
};

class BaseMaps : public hub_maps::BaseMaps {
  public:
    explicit BaseMaps(hub::mods::BaseMaps maps) : maps_(std::move(maps)) {}
    bool is_base(const fs::path& map) const override {
        return maps_.origin(map) == hub::mods::MapOrigin::Base;
    }

  private:
    hub::mods::BaseMaps maps_;
};

class ModStore : public ka::install::ModStore {
  public:
    std::optional<fs::path> hub_dir() const override { return hub::local_dir(); }
    bool install_waits_for_conversion(const fs::path& hub, const fs::path& install) const override {
        return hub::mods::install_waits_for_conversion(hub, install);
    }
    fs::path active_install_dir(const fs::path& install) const override {
        // The hub folder is asked for again on each call instead of being kept in the store.
        return hub::mods::active_install_dir(hub::local_dir(), install);
    }
};

}  // namespace

std::optional<std::filesystem::path> HubMapsSource::local_dir() const {
    return hub::local_dir();
}

std::unique_ptr<hub_maps::Gate> HubMapsSource::gate(const fs::path& hub) const {
    // Reads the gate from the hub folder on each call; the caller owns the result.
    return std::make_unique<Gate>(hub::mods::MapGate::read(hub));
}

std::unique_ptr<hub_maps::BaseMaps> HubMapsSource::base_maps(
    const std::vector<ka::install::MapEntry>& base) const {
    // The hub side works on bare paths, so the other fields of the entries are left behind.
    std::vector<fs::path> paths;
    for (const auto& map : base) paths.push_back(map.path);
    return std::make_unique<BaseMaps>(hub::mods::BaseMaps::make(paths));
}

bool HubMapsSource::install_has_same(const fs::path& file,
                                     const std::vector<fs::path>& install) const {
    // The lookup is built from the whole install list for each question, so asking about many
    // files repeats that work.
    return hub::mods::InstallMaps::make(install).has_same(file);
}

std::vector<std::filesystem::path> HubMapsSource::damaged(const std::filesystem::path& hub) const {
    return hub::damaged_map_files(hub);
}

std::map<std::string, std::string> HubMapsSource::cached_langs(
    const std::filesystem::path& hub) const {
    return hub::cached_file_langs(hub);
}

void use_hub_maps_source() {
    // Static because set_source gets a plain pointer, which has to stay valid after this function
    // returns.
    static const HubMapsSource source;
    hub_maps::set_source(&source);
}

void use_hub_mod_store() {
    ka::install::set_mod_store(std::make_shared<const ModStore>());
    // Reports name the game the active mod makes.
    telemetry::set_active_mod_lookup([]() -> std::optional<std::string> {
        // Runs whenever the lookup is called, not at registration, so a hub folder or mod that
        // appears later can still be found. Without a hub folder there is no active mod to name.
        const auto hub = hub::local_dir();
        if (!hub) return std::nullopt;
        return hub::mods::active_mod(*hub);
    });
}

}  // namespace ui
