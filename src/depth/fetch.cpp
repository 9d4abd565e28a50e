/*
 * Finds the depth model file and downloads it in the background when it is missing. One
 * mutex-guarded cell, shared by the whole process, carries the state from the download thread to
 * callers asking for the status. The data goes to a temporary file, is checked for size and
 * digest, and is then renamed, so the final name appears after the check has passed. Presence is
 * read from the disk each time and outranks the cell.
 */
#include "depth/fetch.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/thread.h"
#include "net/http/curl.h"
#include "net/http/ranged.h"
#include "net/http/sha256.h"
#include "net/parts/fetch.h"
#include "runtime/diag.h"

#ifndef MORVEK_DEPTH_MODEL_HOST
#define MORVEK_DEPTH_MODEL_HOST ""
#endif
#ifndef MORVEK_DEPTH_MODEL_SIZE
#define MORVEK_DEPTH_MODEL_SIZE 0
#endif
#ifndef MORVEK_DEPTH_MODEL_SHA256
#define MORVEK_DEPTH_MODEL_SHA256 ""
#endif

namespace depth::fetch {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t LIMIT_SECONDS = 900;

// Phase and percent change under one lock, so a reader gets a matching pair. Present is never
// stored here; status() derives it from the file.
struct PhaseCell {
    std::mutex mutex;
    Phase phase = Phase::Absent;
    std::uint8_t percent = 0;
};

PhaseCell& PHASE() {
    static PhaseCell cell;
    return cell;
}

void set_phase(Phase phase) {
    auto& cell = PHASE();
    std::lock_guard lock(cell.mutex);
    cell.phase = phase;
    cell.percent = 0;
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

const Release& built_in() {
    static const Release release{MORVEK_DEPTH_MODEL_HOST,
                                 static_cast<std::uint64_t>(MORVEK_DEPTH_MODEL_SIZE),
                                 MORVEK_DEPTH_MODEL_SHA256};
    return release;
}

std::optional<fs::path> models_dir(const platform::System& sys) {
    auto app = platform::app_dir(sys);
    if (!app) return std::nullopt;
    return *app / "models";
}

// A set variable is final: if it names no regular file the answer is nothing, without falling back
// to the default file. The release's size is not applied to a file chosen this way.
std::optional<fs::path> model_file(const Release& release) {
    if (const char* chosen = std::getenv("MORVEK_DEPTH_MODEL")) {
        const fs::path path(chosen);
        std::error_code ec;
        if (!path.empty() && fs::is_regular_file(path, ec)) return path;
        return std::nullopt;
    }
    const auto dir = models_dir();
    if (!dir) return std::nullopt;
    const auto path = *dir / FILE_NAME;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Size alone is compared, which is cheap enough for repeated status calls; the digest was
    // compared before the file got this name.
    if (ec || size != release.size) return std::nullopt;
    return path;
}

Status status(const Release& release) {
    if (model_file(release)) return {Phase::Present, 0};
    auto& cell = PHASE();
    std::lock_guard lock(cell.mutex);
    return {cell.phase, cell.percent};
}

// Testing and setting the phase under one lock lets a single caller win when several start at
// once. A failed phase does not block a new attempt.
void start(const Release& release) {
    if (model_file(release)) return;
    {
        auto& cell = PHASE();
        std::lock_guard lock(cell.mutex);
        if (cell.phase == Phase::Downloading) return;
        cell.phase = Phase::Downloading;
        cell.percent = 0;
    }
    // The lock is released by now, as set_phase below takes the same mutex and would deadlock. The
    // thread gets its own copy of release, since it outlives this call.
    auto thread = base::try_spawn("depth-download", [release] { download(release); });
    if (!thread) {
        // Without this the phase would stay at Downloading and later starts would return early.
        set_phase(Phase::Failed);
        return;
    }
    thread->detach();
}

// The product is formed in 128 bits, so large byte counts cannot overflow. 50 of 200 bytes give
// 25; 200 of 200 give 99, because the file still has to be checked and renamed.
std::uint8_t percent_of(std::uint64_t bytes, std::uint64_t size) {
    if (size == 0) return 0;
    const auto percent = static_cast<unsigned __int128>(bytes) * 100 / size;
    return static_cast<std::uint8_t>(std::min<unsigned __int128>(percent, 99));
}

// The size goes first, sparing the hash of the whole file when the length is already wrong.
// Digests are compared as text, letter case included.
base::Result<void, std::string> check(const fs::path& path, std::uint64_t size,
                                      std::string_view digest) {
    std::error_code ec;
    const auto length = fs::file_size(path, ec);
    if (ec) return base::err(fmt::format("{}: {}", path.string(), ec.message()));
    if (length != size) return base::err(fmt::format("{} bytes, not {}", length, size));
    const auto actual = update::sha256_file(path);
    if (!actual) return base::err(fmt::format("{}: {}", path.string(), actual.error().message()));
    if (*actual != digest) {
        return base::err(fmt::format("the SHA-256 is {}, not {}", *actual, digest));
    }
    return {};
}

base::Result<void, std::string> fetch_model(const Release& release) {
    const auto dir = models_dir();
    if (!dir) return base::err(std::string("no folder for the model"));
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return base::err(fmt::format("{}: {}", dir->string(), ec.message()));

    const auto final_path = *dir / FILE_NAME;
    // The temporary file sits beside the final one, so the rename stays within one folder. A
    // leftover from an earlier attempt is removed first.
    auto temporary = final_path;
    temporary += ".part";
    remove_quietly(temporary);

    // The steps run in a lambda so that any early error return passes the single clean-up after
    // it.
    const auto outcome = [&]() -> base::Result<void, std::string> {
        const std::string address = release.host + std::string(RELEASE_PATH);
        const update::Progress progress = [size = release.size](std::uint64_t bytes) {
            auto& cell = PHASE();
            std::lock_guard lock(cell.mutex);
            // fetch_model can also be called without start(), and then the cell is left alone.
            if (cell.phase == Phase::Downloading) cell.percent = percent_of(bytes, size);
        };
        const update::Cancel never = [] { return false; };
        update::Ranged ranged(LIMIT_SECONDS);
        const auto sized = parts::fetch_sized(
            ranged, address, temporary, std::numeric_limits<std::uint64_t>::max(), std::nullopt,
            false, 0, progress, never, parts::Hedging{});
        if (!sized) return base::err(sized.error());
        // The sized fetch may answer that one plain stream is needed; the file is then fetched
        // again by that route into the same temporary path.
        if (*sized == parts::Sized::OneStream) {
            const auto stream = update::stream_watched(address, temporary, 0, LIMIT_SECONDS, false,
                                                       0, progress, never);
            if (!stream) return base::err(stream.error());
            if (*stream != 200) return base::err(fmt::format("HTTP {}", *stream));
        }
        if (auto checked = check(temporary, release.size, release.sha256); !checked) {
            return checked;
        }
        std::error_code rename_error;
        fs::rename(temporary, final_path, rename_error);
        if (rename_error) {
            return base::err(fmt::format("{}: {}", final_path.string(), rename_error.message()));
        }
        return {};
    }();
    if (!outcome) remove_quietly(temporary);
    return outcome;
}

void download(const Release& release) {
    const auto outcome = fetch_model(release);
    if (outcome) {
        // Absent is right after success: status() finds the file first, and should the file vanish
        // later, start() can fetch it again.
        set_phase(Phase::Absent);
        return;
    }
    diag::log(fmt::format("depth model download failed: {}", outcome.error()));
    set_phase(Phase::Failed);
}

}  // namespace depth::fetch
