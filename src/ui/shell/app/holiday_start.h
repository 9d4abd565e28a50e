// The seasonal mod and the holiday pack: in the season (or when the player
// turns the look on) the "holiday-switch" worker installs or updates the
// hub's Christmas mod and the app switches the game to it, returning to the
// mod before when the look goes off; the "holiday-files" worker fetches the
// pack's music, hover sound and sleigh. The App's side is
// `App::holiday_switch_tick`, run on main-menu frames.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"
#include "base/result.h"
#include "hub/catalog.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "runtime/local.h"

namespace ui::holiday_start {

// The switch worker's result on success.
struct Start {
    std::string id;              // the Christmas mod's id
    bool installed_now = false;  // installed by this run
    bool updated = false;        // downloaded again since it differed
    bool waited = false;         // only the cached catalogue was here
    bool operator==(const Start&) const = default;
};
using Outcome = base::Result<Start, std::string>;

// The pack worker's count of files written, or its error.
using FilesOutcome = base::Result<std::uint32_t, std::string>;
struct Files {
    struct Idle {};
    struct Running {
        std::shared_ptr<base::Channel<FilesOutcome>> rx;
    };
    struct Done {};
    std::variant<Idle, Running, Done> state;
};

inline constinit local::Local<Files> FILES{[] { return Files{}; }};
// The switch worker runs.
inline constinit std::atomic<bool> START_RUNNING{false};
// Held around every install of the holiday pack.
std::mutex& files_lock();

// The year of the season `today` lies in, none out of season: the remote
// window when there is one, else 1 December to 15 January.
std::optional<std::int64_t> season_year(const remote_config::Holiday& holiday,
                                        const remote_config::Date& today);
// The season's automatic switch-on is due: in season, and `asked` is not
// its year.
bool due(const remote_config::Holiday& holiday, const remote_config::Date& today,
         std::optional<std::int64_t> asked);

// The "holiday-switch" body: the catalogue of this launch (else the cached
// one, not fresh), the Christmas mod installed when a turn-on is asked, its
// update check, and with a fresh catalogue the pack files.
Outcome run(const std::filesystem::path& hub_dir, bool turn_on,
            const std::optional<std::string>& running);
// `Hub::install_holiday` under the files lock.
FilesOutcome install_files(const hub::Hub& hub, const hub::HolidayRef& holiday);
// Starts "holiday-files" for the pack; Done without a hub folder or when
// the thread cannot start.
Files start_files(const hub::HolidayRef& holiday);
// Once a frame: polls the pack worker, or starts it when allowed (the art
// is held, no game import runs), not `due`, the look wanted and no English
// maps worker running.
void files_tick(bool due, bool allowed);
bool files_busy();
// The main menu's loading label (English), none when nothing runs.
std::optional<std::string> loader_label();
// "unix {seconds}", or "?" without a time or before 1970.
std::string dated(std::optional<std::chrono::system_clock::time_point> at);

}  // namespace ui::holiday_start
