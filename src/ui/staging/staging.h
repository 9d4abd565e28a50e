// Scene staging: the one call before the first frame that turns the staging
// variables into app state (the run switches, the scene named by
// MORVEK_SCENE through the catalogue, then the parameters that act on the
// screen the scene left), with the replay, watch, chronicle and save-slot
// staging the scenes hand over to. Staging never fails the run: a scene that
// cannot be staged leaves one diagnostics line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "rules/content/content.h"
#include "rules/items/pack_order.h"
#include "runtime/local.h"
#include "ui/core/scenario_entry.h"

namespace rules::game {
struct Game;
}

namespace ui {
struct AppContext;
}  // namespace ui

namespace ui::snapshot {

using Staged = base::Result<void, std::string>;

// The staging entry: the switches, the scene, the common parameters.
void stage(AppContext& app);

// --- tables of the staging entry ---

// MORVEK_SCENE_EXPERIMENTAL's words: exactly the rules named are on.
rules::content::ExperimentalRules experimental_from(std::string_view value);
// MORVEK_SCENE_PACK_VIEW's "group[,order]"; none unless both are words.
struct PackView {
    rules::pack_order::ItemGroup group;
    std::uint8_t sort = 0;
};
std::optional<PackView> pack_view_from(std::string_view value);
// MORVEK_SCENE_CONSOLE's commands: cut at ";", trimmed, empty ones skipped.
std::vector<std::string> console_commands(std::string_view value);

// --- the catalogue ---

// Stages the scene of the text; its error text when it cannot.
Staged try_stage(AppContext& app, std::string_view text);
// The first entry of the list named exactly `name`, or "no map {name} in the
// install".
base::Result<std::size_t, std::string> index_of(const std::vector<ScenarioEntry>& list,
                                                std::string_view name);

// --- deferred openings ---

// MORVEK_SCENE_OPEN's first item naming `frame` (the frames finished before
// this one): its screen or window opened; false when none names the frame
// or it cannot be met here (logged).
bool open_later(AppContext& app, std::uint64_t frame);
// MORVEK_SCENE_PRESET's quality preset, in the frame it names.
void preset_later(AppContext& app, std::uint64_t frame);
// MORVEK_SCENE_MOD_LIST and MORVEK_SCENE_LANGUAGE: true once per thread,
// taken by the mod selector and the options' language row as a click.
bool open_mod_list();
bool open_language_list();
inline constinit local::Local<bool> MOD_LIST_OPENED{[] { return false; }};
inline constinit local::Local<bool> LANGUAGE_OPENED{[] { return false; }};

// --- replays, the watch screen, the chronicle and the map's save slot ---

// Plays MORVEK_REPLAY's action list through the harness's runner up to the
// 0-based action `step` (all without one) and shows the result.
Staged stage_replay(AppContext& app, std::optional<std::string_view> step);
// The watch screen over MORVEK_WATCH's replay, driven by the steps.
Staged stage_watch(AppContext& app, std::optional<std::string_view> steps);
// Four days of generated chronicle entries in place of the game's chronicle.
void sample_record(rules::game::Game& game);
// A fresh game of the listed scenario written into its map's save slot.
Staged seed_map_slot(AppContext& app, std::size_t index);

}  // namespace ui::snapshot
