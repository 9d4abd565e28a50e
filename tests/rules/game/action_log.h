// Installs a recorder on this thread's hook for the life of the object and
// keeps every player action recorded meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rules/recording/hook.h"

namespace rules_test {

class ActionLog {
  public:
    ActionLog() {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        rules::recording::hook::HOOK.slot().recorder = rec_;
    }
    ~ActionLog() { rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{}; }
    ActionLog(const ActionLog&) = delete;
    ActionLog& operator=(const ActionLog&) = delete;

    const std::vector<rules::recording::actions::PlayerAction>& seen() const { return rec_->seen; }

  private:
    struct Recorder : rules::recording::hook::Recorder {
        std::vector<rules::recording::actions::PlayerAction> seen;
        void input(rules::recording::hook::Position,
                   const rules::recording::actions::PlayerAction& a) override {
            seen.push_back(a);
        }
        void entry(rules::recording::hook::Position,
                   const rules::recording::hook::Entry&) override {}
        std::optional<std::uint32_t> replay_seed(std::uint8_t) override { return std::nullopt; }
        void started(std::uint8_t, std::uint32_t) override {}
    };
    std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
};

}  // namespace rules_test
