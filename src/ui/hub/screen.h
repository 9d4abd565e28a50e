// The hub screen as the app runs it: opened on a tab, one frame at a time
// until it closes with what it updated and changed; its staging; and the
// hub folder's mods and map check the app reads at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/map_repair.h"
#include "ui/core/screen.h"

namespace ui {
struct AppContext;
struct FrameContext;
}  // namespace ui

namespace ui::hub_view {

// The screen as it opens, on the Mods tab or as it was left.
screens::Hub open(bool on_mods);
// One frame; on leaving, what was updated and whether any mod changed.
void frame(AppContext& app, FrameContext& ctx, screens::Hub& hub);
// Staging: the screen on the tab (clamped) with the pick and the search text.
ui::Screen stage(std::uint64_t tab, std::optional<std::string> pick,
                 std::optional<std::string> search);
// A hub of the folder over the environment's source repairs the damaged maps
// once: the files it restored, and its failure lines joined. It owns what it
// needs, for the "hub-maps" worker.
std::function<MapRepair()> map_check(const std::filesystem::path& folder);
// (id, title in the interface language) of the store's mods, and the active one.
std::vector<std::pair<std::string, std::string>> installed_mods(const std::filesystem::path& hub);
std::optional<std::string> active_mod(const std::filesystem::path& hub);

// What the app reads of the hub folder at start-up and after a mod change:
// the folder (none without a place for it), its mods and its map check.
struct Port {
    std::function<std::optional<std::filesystem::path>()> local_dir;
    std::function<std::vector<std::pair<std::string, std::string>>(const std::filesystem::path&)>
        installed_mods;
    std::function<std::optional<std::string>(const std::filesystem::path&)> active_mod;
    std::function<std::function<MapRepair()>(const std::filesystem::path&)> map_check;
};
// The port over the functions above.
Port own_port();

// Makes the hub's mod store the one the install loader asks which folder to
// load, and telemetry's game id the active mod; before the install is
// located.
void use_mod_store();

}  // namespace ui::hub_view
