/*
 * Scans for archives and follows one unpacking job through the UNPACK state. start_job hands the
 * caller a Job to store there as Running; poll then lets unpack_tick turn a finished one into Idle
 * or Failed, and scans when nothing runs. Success sets RECHECK, which the same poll takes to scan
 * without waiting for NEXT_SCAN. Worker and UI thread share the counters and the outcome slot
 * through shared pointers.
 */
#include "ui/input/mobile.h"

#include <utility>

#include "runtime/i18n.h"
#include "runtime/platform.h"

namespace ui::mobile {

Finder default_finder() {
    return Finder{[] { return platform::archive_dirs(); },
                  [](const std::vector<std::filesystem::path>& dirs) {
                      return ka::unpack::find_archives(dirs);
                  }};
}

void look_for_archives(double now, bool force) {
    if (FAKED.slot()) return;
    if (!force && now < NEXT_SCAN.slot()) return;
    // A forced scan moves the timer too: after one at 12.0 the next unforced scan waits until
    // 17.0.
    NEXT_SCAN.slot() = now + SCAN_EVERY;
    const Finder& finder = FINDER.slot();
    ARCHIVES.slot() = finder.find(finder.dirs());
}

void unpack_tick() {
    auto& state = UNPACK.slot();
    auto* running = std::get_if<Running>(&state);
    // A staged job has no worker and is never collected; a worker still
    // holding its end of the handle is still running.
    if (!running || !running->job.worker || running->job.handle.use_count() > 1) return;
    // The job is moved out first because assigning Idle destroys the Running that `running` points
    // to.
    Job job = std::move(running->job);
    state = Idle{};
    const auto joined = job.worker->join();
    // The worker writes this slot, so it is read only after the join; an empty one means `work`
    // never returned a result.
    const std::optional<Outcome>& outcome = *job.handle;
    if (!joined || !outcome) {
        state = Failed{ka::unpack::UnpackError::failed(
            std::string(i18n::tr("the unpacking stopped unexpectedly")))};
    } else if (!*outcome) {
        state = Failed{outcome->error()};
    } else {
        RECHECK.slot() = true;
    }
}

void poll(double now) {
    unpack_tick();
    if (job_running()) return;
    look_for_archives(now, take_recheck());
}

void snapshot_archives(std::string_view names, bool start, std::uint64_t percent) {
    // From here on look_for_archives returns early, so a scan cannot overwrite the made-up list.
    FAKED.slot() = true;
    std::vector<ka::unpack::Found> found;
    while (!names.empty()) {
        const auto comma = names.find(',');
        const std::string_view piece = names.substr(0, comma);
        // Empty pieces are dropped: "a,,b" gives two archives.
        if (!piece.empty()) {
            ka::unpack::Found f;
            f.path = std::string(piece);
            f.name = std::string(piece);
            found.push_back(std::move(f));
        }
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    ARCHIVES.slot() = std::move(found);
    if (start) {
        Job job;
        job.done->store(percent);
        job.total->store(100);
        UNPACK.slot() = Running{std::move(job)};
    }
}

base::Result<Job, std::string> start_job(std::string name, Work work) {
    Job job;
    // The captures are copies of the shared pointers, so the worker's handle keeps use_count above
    // 1 until the body ends.
    auto body = [done = job.done, total = job.total, handle = job.handle,
                 work = std::move(work)]() mutable {
        // The handle goes out of scope when the body ends, however it ends.
        auto held = std::move(handle);
        *held = work(*done, *total);
    };
    auto thread = base::try_spawn(std::move(name), std::move(body));
    if (!thread) return base::err(thread.error());
    job.worker = std::move(*thread);
    return job;
}

std::vector<std::string> archive_names() {
    std::vector<std::string> out;
    for (const auto& f : ARCHIVES.slot()) {
        if (f.kind != ka::unpack::FoundKind::Patch) out.push_back(f.name);
    }
    return out;
}

std::optional<std::uint64_t> unpack_percent() {
    const auto* running = std::get_if<Running>(&UNPACK.slot());
    if (!running) return std::nullopt;
    const std::uint64_t total = running->job.total->load();
    if (total == 0) return 0;
    // With 150 of 200 done, the sum below is 0 + 15000 / 200 = 75.
    const std::uint64_t done = running->job.done->load();
    // done × 100 / total without overflow for large byte counts.
    return done / total * 100 + done % total * 100 / total;
}

std::optional<ka::unpack::UnpackError> unpack_failure() {
    if (const auto* failed = std::get_if<Failed>(&UNPACK.slot())) return failed->error;
    return std::nullopt;
}

bool job_running() {
    return std::holds_alternative<Running>(UNPACK.slot());
}

bool take_recheck() {
    return std::exchange(RECHECK.slot(), false);
}

}  // namespace ui::mobile
