#include "ui/audio/file.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "record/reader.h"
#include "rules/save/files.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "ui/core/bench_phase.h"
#include "ui/core/saves_move_busy.h"
#include "ui/core/trailer.h"

namespace ui::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view BAD_SUFFIX = ".bad";
// How many bad copies are kept: ".bad", ".bad-2" … ".bad-5".
constexpr int BAD_COPIES = 5;

// What the player is told about the file, once a run.
struct Notice {
    enum class Kind : std::uint8_t { Reset, Locked, NotRegular } kind;
    fs::path path;
};

// Writes of the file, from the UI thread and the cloud worker's, one at a
// time; the file last found unreadable, which the next write keeps aside
// instead of replacing; the file found existing but not readable, which this
// run never writes; and the notice not yet shown.
struct FileState {
    std::mutex lock;
    std::optional<fs::path> unreadable;
    std::optional<fs::path> locked;
    std::optional<Notice> notice;
};

FileState& file_state() {
    static FileState state;
    return state;
}

std::optional<fs::path> file_path() {
    auto root = rules::save::default_dir();
    if (!root) return std::nullopt;
    return *root / FILE_NAME;
}

// Why a file that exists cannot be read.
struct Refusal {
    std::string why;
    bool not_regular = false;  // a pipe, a device, a folder or a socket
};

// The refusal of a file that exists but cannot be read; none when it is
// absent or opens. A pipe is opened without waiting for a writer.
std::optional<Refusal> cannot_open(const fs::path& path) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return Refusal{ec.message()};
    if (!fs::exists(link)) return std::nullopt;
    const fs::file_status target = fs::status(path, ec);
    if (!fs::exists(target)) return Refusal{"a link to nothing"};
    using Kind = base::ReadError::Kind;
    if (!fs::is_regular_file(target))
        return Refusal{base::ReadError{Kind::NotRegular}.text(), true};
    struct stat st {};
    const auto fd = base::open_regular(path, st);
    if (fd) return std::nullopt;
    return Refusal{fd.error().text(), fd.error().kind == Kind::NotRegular};
}

// Under the write lock: marks a file that exists but cannot be read as never
// to be written this run, and logs it once.
void note_locked(FileState& state, const fs::path& path, const Refusal& refusal) {
    if (state.locked == path) return;
    state.locked = path;
    state.notice =
        Notice{refusal.not_regular ? Notice::Kind::NotRegular : Notice::Kind::Locked, path};
    diag::log(
        fmt::format("settings: {} exists but cannot be read ({}); it is left as it is and "
                    "the settings of this run are not written",
                    path.string(), refusal.why));
}

// Logs an unreadable file once, saying why, and marks it to be kept aside.
void note_unreadable(const fs::path& path, std::string_view why) {
    FileState& state = file_state();
    const std::lock_guard guard(state.lock);
    if (state.unreadable == path) return;
    state.unreadable = path;
    diag::log(fmt::format(
        "settings: {} could not be read ({}); the defaults are used and written, and the file "
        "is kept aside as {}{} (or the first free {}{}-N)",
        path.string(), why, FILE_NAME, BAD_SUFFIX, FILE_NAME, BAD_SUFFIX));
}

// The name a bad copy is kept under: the first free one, else the oldest.
fs::path aside_name(const fs::path& path) {
    std::optional<fs::path> oldest;
    fs::file_time_type oldest_time{};
    for (int n = 1; n <= BAD_COPIES; ++n) {
        fs::path aside = path;
        aside += std::string(BAD_SUFFIX) + (n == 1 ? "" : "-" + std::to_string(n));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
        const auto time = fs::last_write_time(aside, ec);
        if (!oldest || (!ec && time < oldest_time)) {
            oldest = aside;
            oldest_time = ec ? fs::file_time_type{} : time;
        }
    }
    return *oldest;
}

// Under the write lock: whether the file may be replaced. A file that exists
// but cannot be read never is; an unreadable one is moved aside first.
bool keep_aside(FileState& state, const fs::path& path) {
    if (state.locked == path) return false;
    if (const auto why = cannot_open(path)) {
        note_locked(state, path, *why);
        return false;
    }
    if (state.unreadable != path) return true;
    state.unreadable.reset();
    const fs::path aside = aside_name(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec == std::errc::no_such_file_or_directory) return true;
    if (ec) {
        diag::log(fmt::format("{}: {}", aside.string(), ec.message()));
        state.locked = path;
        return false;
    }
    diag::log(
        fmt::format("settings: the unreadable {} is kept as {}", path.string(), aside.string()));
    state.notice = Notice{Notice::Kind::Reset, aside};
    return true;
}

}  // namespace

void write_file(std::string_view text) {
    const auto path = file_path();
    if (!path) return;
    FileState& state = file_state();
    const std::lock_guard guard(state.lock);
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    if (ec) {
        diag::log(fmt::format("{}: {}", path->string(), ec.message()));
        return;
    }
    if (!keep_aside(state, *path)) return;
    if (auto written = base::write_atomically(*path, text, rules::save::beside_tmp(*path));
        !written) {
        diag::log(fmt::format("{}: {}", path->string(), written.error().text));
    }
}

std::optional<std::string> take_notice() {
    FileState& state = file_state();
    const std::lock_guard guard(state.lock);
    const std::optional<Notice> notice = std::exchange(state.notice, std::nullopt);
    if (!notice) return std::nullopt;
    const std::string path = notice->path.string();
    if (notice->kind == Notice::Kind::Reset)
        return i18n::fill(i18n::tr("The settings file could not be read, so the settings were "
                                   "reset. The old file is kept as {path}."),
                          {{"path", path}});
    if (notice->kind == Notice::Kind::NotRegular)
        return i18n::fill(i18n::tr("The settings file {path} is not a regular file. It is left as "
                                   "it is, and the settings of this run will not be saved."),
                          {{"path", path}});
    return i18n::fill(i18n::tr("The settings file {path} cannot be opened. It is left as it is, "
                               "and the settings of this run will not be saved."),
                      {{"path", path}});
}

void flush_deferred() {
    if (saves_move::busy()) return;
    std::optional<std::string> text = std::exchange(DEFERRED.slot(), std::nullopt);
    if (text) write_file(*text);
}

std::recursive_mutex& file_lock() {
    static std::recursive_mutex lock;
    return lock;
}

Settings Settings::load() {
    const std::lock_guard hold(file_lock());
    Settings s;
    if (const auto path = file_path()) {
        bool reset = false;
        const auto bytes = base::read_regular(*path, rules::save::SETTINGS_CAP);
        if (bytes) {
            auto read = Settings::read(*bytes);
            if (read) {
                s = std::move(*read);
            } else {
                note_unreadable(*path, record::message(read.error()));
                reset = true;
            }
        } else if (bytes.error().kind == base::ReadError::Kind::TooLong) {
            note_unreadable(*path, bytes.error().text());
            reset = true;
        } else if (const auto why = cannot_open(*path)) {
            FileState& state = file_state();
            const std::lock_guard guard(state.lock);
            note_locked(state, *path, *why);
        }
        // The defaults are written at once, which keeps the bad file aside
        // under a name the player is told.
        if (reset) save(s.clamped());
    }
    s = s.clamped();
    if (s.layout_version == 0) {
        s.ui_scale = 0.0f;
        s.text_size = 1.0f;
        s.large_windows = false;
        s.layout_version = 1;
        save(s);
    }
    return s;
}

void Settings::save(const Settings& s) {
    const std::lock_guard hold(file_lock());
    if (bench::PHASE.slot() == bench::Phase::Running) return;
    // A shot's look, counter and zoom hold for its run only.
    const auto& trailer = trailer::CONFIG::get();
    if (trailer && trailer->kind == trailer::Kind::Shot) return;
    std::string text = s.file_text();
    if (saves_move::busy()) {
        DEFERRED.slot() = std::move(text);
        return;
    }
    write_file(text);
}

}  // namespace ui::audio
