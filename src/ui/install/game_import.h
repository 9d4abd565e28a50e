// The UI side of getting the older game into the program's own folder: one
// background job at a time (import a picked archive, download and import the
// game archive, restore missing files from it), the once-per-run automatic
// download decision, and the windows and texts of it all. Every slot belongs
// to the UI thread; `tick` runs once a frame and never waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "base/thread.h"
#include "gfx/types.h"
#include "ka/game_import.h"
#include "ka/install/startup.h"
#include "ka/integrity.h"
#include "net/gdrive/gdrive.h"
#include "runtime/local.h"

namespace ui::game_import {

using Path = std::filesystem::path;
using Outcome = base::Result<ka::game_import::Done, ka::game_import::Error>;
using Counter = std::shared_ptr<std::atomic<std::uint64_t>>;

// How a picked archive is held.
class Archive {
  public:
    struct Picked {
        Path path;
    };
    struct OpenFile {
        int fd = -1;
    };
    struct TempCopy {
        int fd = -1;
        Path path;
    };
    explicit Archive(Picked p) : form_(std::move(p)) {}
    explicit Archive(OpenFile f) : form_(f) {}
    explicit Archive(TempCopy t) : form_(std::move(t)) {}
    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&& other) noexcept;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    // Closes a held file; deletes a temporary copy (a failure is ignored).
    ~Archive();

    const std::variant<Picked, OpenFile, TempCopy>& form() const { return form_; }

  private:
    void discard();
    std::variant<Picked, OpenFile, TempCopy> form_;
};

// An import ready to start.
struct Pending {
    ka::unpack::Found found;
    Path dest;
    std::shared_ptr<Archive> archive;
};

struct Notice {
    std::vector<std::string> lines;
};
struct Confirm {
    Pending pending;
};
using Modal = std::variant<Notice, Confirm>;

// One running job.
struct Job {
    std::string name;
    Counter done;
    Counter total;
    std::string_view label;  // a catalogue key: the window title
    base::Thread handle;
    std::shared_ptr<std::atomic<bool>> finished;
    std::shared_ptr<std::optional<Outcome>> result;
    std::shared_ptr<gdrive::Progress> progress;  // none for an import
    std::uint64_t size = 0;
    bool automatic = false;
    bool repair = false;
};

enum class Auto : std::uint8_t { Undecided, Checking, CheckingStaged, Decided };

// The dialog's answer: a path, none when cancelled, or why it could not run.
using PickAnswer = base::Result<std::optional<Path>, std::string>;
using PickReceiver = std::shared_ptr<base::Channel<PickAnswer>>;

inline constinit local::Local<bool> REQUESTED{[] { return false; }};
inline constinit local::Local<bool> DOWNLOAD_REQUESTED{[] { return false; }};
inline constinit local::Local<bool> REPAIR_REQUESTED{[] { return false; }};
inline constinit local::Local<bool> REPAIR_FAILED{[] { return false; }};
inline constinit local::Local<std::optional<std::string>> DOWNLOAD_FAILURE{
    [] { return std::optional<std::string>{}; }};
inline constinit local::Local<std::optional<Job>> JOB{[] { return std::optional<Job>{}; }};
inline constinit local::Local<Auto> AUTO{[] { return Auto::Undecided; }};
inline constinit local::Local<std::optional<Modal>> MODAL{[] { return std::optional<Modal>{}; }};
inline constinit local::Local<std::optional<PickReceiver>> PICKER{
    [] { return std::optional<PickReceiver>{}; }};
inline constinit local::Local<std::optional<Path>> TARGET{[] { return std::optional<Path>{}; }};

// What the jobs reach outside the program; tests replace them.
struct Reach {
    std::function<std::shared_ptr<gdrive::Net>()> net;
    std::function<PickAnswer()> pick;
    // None: the platform's folders.
    std::optional<std::optional<Path>> unpack_dir;
    std::optional<std::optional<Path>> cache_dir;
    // The install location's record (ka/install).
    std::function<std::optional<Path>()> base_dir;
    std::function<bool()> allow_player_copy;
    std::function<bool()> player_copy_allowed;
    std::function<std::optional<ka::install::Problem>()> problem;
    // The manifest of the game's files a repair restores against.
    std::function<base::Result<ka::integrity::Manifest, std::string>()> manifest;
};
Reach default_reach();
inline constinit local::Local<Reach> REACH{[] { return default_reach(); }};

void request();
void request_download();
void request_repair();
// One frame; true when the install should be reloaded.
bool tick(const std::optional<Path>& install, bool loaded);
// A tool opened before the automatic decision ran (from the command line)
// without a usable install: the player's own copy may be looked for at once,
// as the decision allows at the game's start; the decision itself still runs
// in the main menu's frames. True when that permission is new, so the install
// should be reloaded.
bool tool_opened(bool loaded);
bool busy();
bool automatic();
bool offered();
bool repair_offered();
std::optional<std::string> download_failure();
void start(Pending pending);
void start_archive(gdrive::Archive archive, bool automatic);
void start_auto(gdrive::Archive archive);
std::optional<Path> archive_file();

// The workers, run on their own threads.
Outcome download_and_import(gdrive::Net& net, const gdrive::Archive& archive, const Path& file,
                            const Path& dest, gdrive::Progress& progress, const Counter& done,
                            const Counter& total, const std::optional<Path>& unpack_dir);
using ManifestSource = std::function<base::Result<ka::integrity::Manifest, std::string>()>;
Outcome repair_from_archive(gdrive::Net& net, const ManifestSource& manifest, const Path& install,
                            const Path& file, gdrive::Progress& progress, const Counter& done,
                            const Counter& total);

// --- texts and windows ------------------------------------------------------

std::string error_text(const ka::game_import::Error& error);
// "Downloading the game: {mb} / {all} MB, {pct}%."
std::string download_line(std::uint64_t bytes, std::uint64_t total);
// "Unpacking… {pct}%"
std::string unpack_line(std::uint64_t done, std::uint64_t total);
std::uint64_t percent(std::uint64_t part, std::uint64_t total);

void download_window(std::uint64_t bytes, std::uint64_t total, gdrive::Progress* progress,
                     std::string_view title);
void unpack_window(std::uint64_t done, std::uint64_t total, std::string_view title);
// The game import's windows of one frame, in their order of precedence.
void windows();
void settings_row(gfx::Rect rect, bool outside_main_menu);
// The native dialog for a game archive.
PickAnswer desktop_dialog();

// The staged scenes of screenshot runs.
std::optional<std::uint64_t> staged_number(const char* variable);
std::optional<std::uint64_t> snapshot_download_bytes();
std::optional<std::uint64_t> snapshot_unpacking();

}  // namespace ui::game_import
