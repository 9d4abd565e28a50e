#include "ui/audio/file.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "record/reader.h"
#include "rules/save/files.h"
#include "runtime/diag.h"
#include "settings/settings.h"
#include "ui/core/bench_phase.h"
#include "ui/core/saves_move_busy.h"
#include "ui/core/trailer.h"

namespace ui::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view BAD_SUFFIX = ".bad";

// Writes of the file, from the UI thread and the cloud worker's, one at a
// time; and the file last found unreadable, which the next write keeps aside
// instead of replacing.
struct FileState {
    std::mutex lock;
    std::optional<fs::path> unreadable;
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

// Logs an unreadable file once and marks it to be kept aside.
void note_unreadable(const fs::path& path, const record::Error& error) {
    FileState& state = file_state();
    const std::lock_guard guard(state.lock);
    if (state.unreadable == path) return;
    state.unreadable = path;
    diag::log(
        fmt::format("settings: {} could not be read ({}); the defaults are used, and the "
                    "file is kept as {}{} when the settings are next written",
                    path.string(), record::message(error), FILE_NAME, BAD_SUFFIX));
}

// Under the write lock: moves an unreadable file aside before it is replaced.
void keep_aside(FileState& state, const fs::path& path) {
    if (state.unreadable != path) return;
    state.unreadable.reset();
    fs::path aside = path;
    aside += BAD_SUFFIX;
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        diag::log(fmt::format("{}: {}", aside.string(), ec.message()));
    }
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
    keep_aside(state, *path);
    if (auto written = base::write_atomically(*path, text, rules::save::beside_tmp(*path));
        !written) {
        diag::log(fmt::format("{}: {}", path->string(), written.error().text));
    }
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
        if (const auto bytes = rules::save::read_whole(*path)) {
            auto read = Settings::read(*bytes);
            if (read) {
                s = std::move(*read);
            } else {
                note_unreadable(*path, read.error());
            }
        }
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
