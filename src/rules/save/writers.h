// Every save the store writes: the save command's dispatch, quick saves,
// autosaves and their limits, map slots, the background autosave thread and
// the session save.
#pragma once

#include "rules/save/format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rules::game {
struct Game;
}

namespace rules::save {

inline constexpr std::string_view QUICK_SAVE_NAME = "Quick save";
inline constexpr std::string_view SESSION_NAME = "Last session";
inline constexpr std::size_t QUICK_SAVES = 5;
inline constexpr std::size_t AUTOSAVES = 30;
inline constexpr std::size_t MANUAL_SAVES = 50;

using Path = std::filesystem::path;

// Autosave, quick save or manual save by the flag and the name.
SaveResult<Path> write(const Path& games, bool autosave, std::string_view name,
                       const game::Game& game);
SaveResult<Path> quick_save(const Path& games, const game::Game& game);
std::optional<Path> quick_save_path(const Path& games);

SaveResult<Path> write_autosave(const Path& games, std::string_view name, const game::Game& game,
                                std::optional<std::string> foe);
SaveResult<Path> store_autosave(const Path& games, const SaveMeta& meta, std::string_view bytes,
                                bool battle);
SaveResult<Path> store_slot(const Path& games, std::string_view key, const SaveMeta& meta,
                            std::string_view bytes);
SaveResult<Path> write_map_slot(const Path& games, std::string_view name, const game::Game& game);
std::optional<std::pair<Path, SaveMeta>> map_slot(const Path& games, std::string_view key);

// Encodes on this thread, packs and writes on the "autosave" thread.
SaveResult<void> write_autosave_in_background(const Path& games, std::string_view name,
                                              const game::Game& game);
// Waits for the background autosave, if one runs.
void finish_pending_writes();

SaveResult<std::pair<SaveMeta, std::string>> session_json(const game::Game& game);
// Writes auto/"session.mvsave" through "session.tmp", then the marker "session.live"
// (through "session.live.tmp"; a link at either name is replaced, never followed).
SaveResult<Path> write_session(const Path& games, const SaveMeta& meta, std::string_view json);

}  // namespace rules::save
