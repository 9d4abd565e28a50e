// Loading a game into the app: a save file, the quick save, the last save,
// the latest autosave, and a battle again from its start record. A failed
// load leaves the game, the screen and the content as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "rules/save/format.h"
#include "rules/world/marks.h"

namespace rules::game {
struct Game;
}

namespace ui {

struct AppContext;

// A save's game as every load of the app reads it: the built-in content as
// the base, the install with its content (and the package the studio
// played) when both are loaded, else the listed maps. The app is left as
// it was.
rules::save::SaveResult<rules::game::Game> read_save(const AppContext& app,
                                                     const std::filesystem::path& path);
// Success replaces the game and the screen (the battle screen for a pending
// foe, else the world map); a failure leaves its line in `load_error` and
// gives the error.
std::optional<rules::save::SaveError> load(AppContext& app, const std::filesystem::path& path);
// Writes the quick save of the running game and shows its message.
void quick_save(AppContext& app);
// Each ends with its line in `notice` and `load_error` empty.
void quick_load(AppContext& app);
void load_last_save(AppContext& app);
void load_latest_autosave(AppContext& app);
// Rebuilds the game of a battle's start record and starts the battle again;
// a failure only shows its line.
void restart_battle(AppContext& app, const rules::save::SaveMeta& meta, std::string_view bytes);
// The running game's run mark when `next` is on the same map.
std::optional<rules::marks::RunMark> run_mark_of_same_map(const AppContext& app,
                                                          const rules::game::Game& next);
// The newest save of any kind.
std::optional<std::filesystem::path> last_save_path();

}  // namespace ui
