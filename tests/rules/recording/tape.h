// A recorder for tests: installed on this thread's hook (emptied first) for
// the life of the object, it keeps every entry it is handed.
#pragma once

#include "rules/hook/hook.h"

#include <memory>
#include <variant>
#include <vector>

namespace rules_test {

class TapeLog {
  public:
    TapeLog() {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        rules::recording::hook::install_recorder(std::make_unique<Sink>(entries_));
    }
    ~TapeLog() { rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{}; }
    TapeLog(const TapeLog&) = delete;
    TapeLog& operator=(const TapeLog&) = delete;

    const std::vector<rules::recording::stream::Entry>& entries() const { return entries_; }

    // The player actions among the entries, in order.
    std::vector<rules::recording::actions::PlayerAction> actions() const {
        std::vector<rules::recording::actions::PlayerAction> out;
        for (const auto& e : entries_)
            if (const auto* a = std::get_if<rules::recording::stream::Action>(&e.item))
                out.push_back(a->action);
        return out;
    }
    // The battle acts among the entries, in order.
    std::vector<rules::recording::actions::BattleAct> acts() const {
        std::vector<rules::recording::actions::BattleAct> out;
        for (const auto& a : actions())
            if (const auto* b = std::get_if<rules::recording::actions::Battle>(&a))
                out.push_back(b->act);
        return out;
    }
    // The entries of one item kind, in order.
    template <class T>
    std::vector<T> items() const {
        std::vector<T> out;
        for (const auto& e : entries_)
            if (const auto* v = std::get_if<T>(&e.item)) out.push_back(*v);
        return out;
    }
    void clear() { entries_.clear(); }

  private:
    struct Sink : rules::recording::hook::Recorder {
        explicit Sink(std::vector<rules::recording::stream::Entry>& to) : to(to) {}
        void record(rules::recording::stream::Entry e) override { to.push_back(std::move(e)); }
        std::vector<rules::recording::stream::Entry>& to;
    };
    std::vector<rules::recording::stream::Entry> entries_;
};

}  // namespace rules_test
