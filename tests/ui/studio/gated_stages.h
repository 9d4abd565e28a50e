// The studio's real build stages, whose fast stage waits at a gate the test
// closes and counts the jobs it let in and finished.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "studio/build.h"

namespace gated_stages {

// Holds a build's fast stage at a gate, so a test can look at the moment between a job's start and
// its end. GatedStages hands its stages on to the real ones and stops only in `fast`. The test
// shares the Gate and its lock guards the flag and both counters: opening it means clearing
// `closed` under the lock and notifying `moved`, or a held job sleeps on.
struct Gate {
    std::mutex lock;
    std::condition_variable moved;
    bool closed = false;
    int entered = 0;
    int finished = 0;
};

class GatedStages : public ::studio::build::Stages {
  public:
    explicit GatedStages(std::shared_ptr<Gate> g) : gate_(std::move(g)) {}
    base::Result<::studio::build::Fast, pack::files::LoadError> fast(
        ::studio::build::Job job) override {
        {
            std::unique_lock hold(gate_->lock);
            ++gate_->entered;
            gate_->moved.notify_all();
            // The wait lets go of the lock, so a test can read entered = 1, finished = 0 here.
            gate_->moved.wait(hold, [&] { return !gate_->closed; });
        }
        auto out = real_.fast(std::move(job));
        std::lock_guard hold(gate_->lock);
        ++gate_->finished;
        gate_->moved.notify_all();
        return out;
    }
    std::vector<pack::diag::Diagnostic> check(const pack::load::Package& p,
                                              const ka::install::KaInstall* install) override {
        return real_.check(p, install);
    }
    std::optional<std::vector<::studio::build::Site>> unreached(const pack::load::Package& p,
                                                                const std::string& map) override {
        return real_.unreached(p, map);
    }

  private:
    std::shared_ptr<Gate> gate_;
    ::studio::build::Real real_;
};

}  // namespace gated_stages
