// Crash reports: the next start turns the pending crash record into a
// queued report with the previous run's log tail (paths cleaned), and asks
// the player whether the newest save may follow it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "telemetry/hub.h"
#include "telemetry/sanitize.h"

namespace telemetry::crash {

inline constexpr std::uint64_t SAVE_CAP = 8'388'608;
inline constexpr std::size_t LOG_LINES = 200;
inline constexpr std::size_t LOG_LINE_CHARS = 2000;
inline constexpr std::size_t PANIC_CHARS = 65536;

// The pending question: the report's token, the save offered with it and the
// paths its text is cleaned of.
struct Ask {
    std::string crash_id;
    std::optional<std::filesystem::path> save;
    sanitize::Paths paths;
    bool operator==(const Ask&) const = default;
};
struct AskCell {
    std::mutex lock;
    std::optional<Ask> ask;
};
extern AskCell ASK;

// Reads "crash-pending.json": kept while consent is unanswered, dropped on
// no, reported on yes. Gives the question for the report it queued.
std::optional<Ask> collect(Hub& hub, const std::optional<std::filesystem::path>& previous_log,
                           const sanitize::Paths& paths, const std::string& game,
                           const std::map<std::string, std::string>& settings,
                           const std::optional<std::filesystem::path>& save);

// The folders of the packages the player has worked with: the studio's open
// and recent packages in the settings of the save root, and the package the
// save plays.
std::vector<std::filesystem::path> package_folders(
    const std::optional<std::filesystem::path>& root,
    const std::optional<std::filesystem::path>& save);

using Found = std::pair<std::filesystem::file_time_type, std::filesystem::path>;
// The most recently changed ".mvsave" in the folder and three levels below,
// of those that are regular files within the save bound.
std::optional<Found> newest_save(const std::filesystem::path& folder);
void collect_saves(const std::filesystem::path& folder, int depth, std::vector<Found>& out);

std::optional<Ask> question();
// Takes the question away; with `send` and a save, queues the save.
std::optional<base::Result<std::uint64_t, Refused>> answer(Hub& hub, bool send);
// The save's bytes as they are, or, when it reads as a save whose text names
// a listed path, the cleaned text packed again.
base::Result<std::uint64_t, Refused> queue_save(Hub& hub, const std::string& crash_id,
                                                const std::filesystem::path& save,
                                                const sanitize::Paths& paths);

}  // namespace telemetry::crash
