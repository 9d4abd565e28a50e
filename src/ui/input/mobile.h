// Handheld builds: the older game's archives found in the platform's archive
// folders, the state of one unpacking job, and the mark that tells the app
// to look for the install again once an unpacking has finished. The install
// poll drives it once a frame; the install-problem box reads it. UI thread
// only; a job's worker only updates its two counters.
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

#include "base/result.h"
#include "base/thread.h"
#include "ka/unpack.h"
#include "runtime/local.h"

namespace ui::mobile {

// How a worker ended: well or with an unpacking error.
using Outcome = base::Result<void, ka::unpack::UnpackError>;

// A running unpacking. The worker holds its own reference to `handle` until
// it ends, so a handle held only here means the worker has finished.
struct Job {
    std::shared_ptr<std::atomic<std::uint64_t>> done =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<std::atomic<std::uint64_t>> total =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<std::optional<Outcome>> handle = std::make_shared<std::optional<Outcome>>();
    std::optional<base::Thread> worker;
};

struct Idle {};
struct Running {
    Job job;
};
struct Failed {
    ka::unpack::UnpackError error;
};
using Unpack = std::variant<Idle, Running, Failed>;

inline constinit local::Local<std::vector<ka::unpack::Found>> ARCHIVES{
    [] { return std::vector<ka::unpack::Found>{}; }};
inline constinit local::Local<double> NEXT_SCAN{[] { return 0.0; }};
inline constinit local::Local<bool> FAKED{[] { return false; }};
inline constinit local::Local<Unpack> UNPACK{[] { return Unpack{Idle{}}; }};
inline constinit local::Local<bool> RECHECK{[] { return false; }};

// The seconds between two scans.
inline constexpr double SCAN_EVERY = 5.0;

// The folders a scan looks in and the finder that lists their archives;
// tests replace them.
struct Finder {
    std::function<std::vector<std::filesystem::path>()> dirs;
    std::function<std::vector<ka::unpack::Found>(const std::vector<std::filesystem::path>&)> find;
};
Finder default_finder();
inline constinit local::Local<Finder> FINDER{[] { return default_finder(); }};

// Replaces ARCHIVES with the archives now found, at most every 5 s unless
// forced; never while staged archives stand in.
void look_for_archives(double now, bool force);

// Collects a finished worker: idle with RECHECK set after success, failed
// with its error, or failed with "the unpacking stopped unexpectedly" when
// it ended abnormally. A worker still running is left alone.
void unpack_tick();

// The staging's made-up archives (a comma-separated list) and, when `start`,
// a job standing at `percent` of 100 that never finishes.
void snapshot_archives(std::string_view names, bool start, std::uint64_t percent);

// Starts a worker thread named `name` running `work` with the job's two
// counters (done, total); the job to put into UNPACK.
using Work =
    std::function<Outcome(std::atomic<std::uint64_t>& done, std::atomic<std::uint64_t>& total)>;
base::Result<Job, std::string> start_job(std::string name, Work work);

// The install poll's step: collects a finished worker, then, unless a job
// runs, scans (at once when an unpacking has just finished well).
void poll(double now);

// --- readers ------------------------------------------------------------------

// The file names of the found archives that are not patches, in order.
std::vector<std::string> archive_names();
// The running job's percentage (done × 100 / total, 0 while the total is 0).
std::optional<std::uint64_t> unpack_percent();
// The last job's failure.
std::optional<ka::unpack::UnpackError> unpack_failure();
bool job_running();
// RECHECK's value, cleared.
bool take_recheck();

}  // namespace ui::mobile
