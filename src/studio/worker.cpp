/*
 * Runs package builds on a background thread, with one channel carrying numbered jobs in and
 * another carrying results out. Each job gives a fast result first and, if a package loaded and no
 * newer job waits, a slow one under the same generation number. Both ends share ownership of the
 * channels, and closing them is how either side tells the other to end.
 */
#include "studio/worker.h"

#include "base/panic.h"
#include "pack/load/package.h"

namespace studio::worker {

void serve(Jobs& jobs, Results& results, build::Stages& stages) {
    std::optional<std::pair<std::uint64_t, build::Job>> pending;
    // A job waiting now replaces what is pending.
    const auto newer = [&] {
        // Empties the queue and keeps the last job, so with 4, 5 and 6 waiting only 6 becomes
        // pending.
        bool found = false;
        while (auto next = jobs.try_recv()) {
            pending = std::move(next);
            found = true;
        }
        return found;
    };
    while (true) {
        std::optional<std::pair<std::uint64_t, build::Job>> job = std::move(pending);
        // A moved-from optional still counts as holding a value; without the reset the next round
        // would take an empty shell for a job.
        pending.reset();
        if (!job) job = jobs.recv();
        // A closed channel ends the thread even when a job is already in hand.
        if (!job || jobs.closed()) return;
        while (auto next = jobs.try_recv()) job = std::move(next);
        const std::uint64_t generation = job->first;
        // The fast stage takes the job; the check sees its install too.
        const std::shared_ptr<const ka::install::KaInstall> install = job->second.install;

        auto fast = stages.fast(std::move(job->second));
        if (!fast) {
            if (!results.send(FastDone{generation, std::move(fast.error())})) return;
            continue;
        }
        // Package and map are copied out before the result is moved into its message, because the
        // slow stages still need them.
        const std::shared_ptr<const pack::load::Package> package = fast->package;
        const std::optional<std::string> map = fast->map;
        if (!results.send(FastDone{generation, std::make_unique<build::Fast>(std::move(*fast))}))
            return;
        // A dropped screen closed the channels: nothing more is started.
        if (jobs.closed()) return;
        // The queue is looked at first, so a waiting job becomes pending even when there is no
        // package to check.
        if (newer() || !package) continue;

        auto report = stages.check(*package, install.get());
        if (jobs.closed()) return;
        // A report overtaken by a newer job is thrown away unsent.
        if (newer()) continue;
        std::optional<std::vector<build::Site>> unreached;
        if (map) unreached = stages.unreached(*package, *map);
        if (!results.send(
                SlowDone{generation, build::Slow{std::move(report), map, std::move(unreached)}}))
            return;
    }
}

Worker Worker::start(const pack::check::Glyphs* glyphs) {
    return start(std::make_unique<build::Real>(glyphs));
}

Worker Worker::start(std::unique_ptr<build::Stages> stages) {
    Worker w;
    w.jobs_ = base::make_channel<std::pair<std::uint64_t, build::Job>>();
    w.results_ = base::make_channel<Done>();
    std::shared_ptr<build::Stages> shared(std::move(stages));
    // The thread holds its own references to the channels and stages, so the Worker can be moved
    // while it runs.
    auto thread = base::try_spawn("studio-build", [jobs = w.jobs_, results = w.results_, shared] {
        serve(*jobs, *results, *shared);
        // The screen sees the end as a closed channel.
        results->close();
    });
    if (!thread) base::panic("the studio's build thread starts");
    w.thread_ = std::move(*thread);
    return w;
}

Worker& Worker::operator=(Worker&& other) noexcept {
    if (this != &other) {
        // The thread already running here must be ended and joined before its handle is
        // overwritten.
        stop();
        jobs_ = std::move(other.jobs_);
        results_ = std::move(other.results_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void Worker::stop() {
    // Both channels close before the join, since the thread may be waiting for a job or about to
    // deliver a result. The null checks cover a moved-from Worker, which has no channels.
    if (jobs_) jobs_->close();
    if (results_) results_->close();
    if (thread_.joinable()) (void)thread_.join();
}

Worker::~Worker() {
    stop();
}

void Worker::send(std::uint64_t generation, build::Job job) {
    if (jobs_) (void)jobs_->send({generation, std::move(job)});
}

std::optional<Done> Worker::try_recv() {
    if (!results_) return std::nullopt;
    return results_->try_recv();
}

std::optional<Done> Worker::recv_timeout(std::chrono::milliseconds limit) {
    if (!results_) return std::nullopt;
    auto r = results_->recv_for(limit);
    if (!r) return std::nullopt;
    return std::move(*r);
}

}  // namespace studio::worker
