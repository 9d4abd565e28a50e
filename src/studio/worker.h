// The thread "studio-build": jobs in, results out, the newest job built and
// a superseded job's slow stages skipped.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/channel.h"
#include "base/thread.h"
#include "studio/build.h"

namespace studio::worker {

// A fast result: the package did not load (why, and the file refused) or
// the boxed `Fast`.
struct FastDone {
    std::uint64_t generation = 0;
    std::variant<std::unique_ptr<build::Fast>, pack::files::LoadError> result;
};

struct SlowDone {
    std::uint64_t generation = 0;
    build::Slow slow;
};

using Done = std::variant<FastDone, SlowDone>;

using Jobs = base::Channel<std::pair<std::uint64_t, build::Job>>;
using Results = base::Channel<Done>;

// The thread's whole body: builds jobs until the job channel closes or a
// result cannot be delivered. Newer jobs are looked at only between stages.
void serve(Jobs& jobs, Results& results, build::Stages& stages);

class Worker {
  public:
    // Starts the thread over the real stages (checking glyphs with `glyphs`,
    // which outlive the thread), or over `stages`; a thread that cannot
    // start is fatal.
    static Worker start(const pack::check::Glyphs* glyphs = nullptr);
    static Worker start(std::unique_ptr<build::Stages> stages);

    Worker(Worker&&) noexcept = default;
    Worker& operator=(Worker&&) noexcept;
    // Closes both channels and waits for the thread, which ends after the
    // stage it is in (a compile, the check or the search).
    ~Worker();

    // Dropped when the thread has ended.
    void send(std::uint64_t generation, build::Job job);
    std::optional<Done> try_recv();
    // None on time-out or when the thread has ended.
    std::optional<Done> recv_timeout(std::chrono::milliseconds limit);

  private:
    Worker() = default;
    void stop();

    std::shared_ptr<Jobs> jobs_;
    std::shared_ptr<Results> results_;
    base::Thread thread_;
};

}  // namespace studio::worker
