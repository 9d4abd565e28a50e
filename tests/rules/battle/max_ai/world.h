// Small battles for the search AI's tests.
#pragma once

#include "rules/battle/max_ai/moves.h"
#include "rules/battle/support.h"

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace rules::battle {
inline void PrintTo(const MaxMove& m, std::ostream* out) {
    static const char* const names[] = {"Act", "Move", "Pass", "Wait"};
    *out << names[static_cast<int>(m.type)];
    if (m.type == MaxMove::Type::Act) *out << "(" << int(m.kind) << ", " << m.target << ")";
    if (m.type == MaxMove::Type::Move) *out << "(" << int(m.row) << ", " << int(m.col) << ")";
}
}  // namespace rules::battle

namespace max_test {

using namespace battle_test;
using ka::data::MagicSchool;

inline World search_world() {
    World w;
    w.kinds = {
        {.id = 2, .name = "Ann", .hits = 40, .attack_blow = 10, .initiative = 50},
        {.id = 3, .name = "Tom", .hits = 40, .attack_blow = 4, .initiative = 40},
        {.id = 4, .name = "Bow", .hits = 30, .attack_shot = 8, .initiative = 45},
        {.id = 5,
         .name = "Sage",
         .hits = 30,
         .initiative = 60,
         .magic_power = 20,
         .magic = MagicSchool::Life},
        {.id = 6, .name = "Mite", .hits = 5, .attack_blow = 1, .initiative = 10},
        {.id = 7,
         .name = "Rot",
         .hits = 20,
         .initiative = 55,
         .magic_power = 24,
         .magic = MagicSchool::Death},
        {.id = 8, .name = "Cart", .hits = 10, .initiative = 70},
    };
    return w;
}

inline std::size_t task_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The threads of this process. The first call starts and joins one thread,
// so that a helper thread that a runtime starts with the first thread (the
// thread sanitizer's) is already there and counted.
inline std::size_t thread_count() {
    static const bool warm = [] {
        pid_t tid = 0;
        std::thread([&tid] { tid = gettid(); }).join();
        // The joined thread leaves the task list a moment later; counted
        // before it has, it would stand in the caller's baseline.
        const auto task = std::filesystem::path("/proc/self/task") / std::to_string(tid);
        for (int i = 0; i < 1000 && std::filesystem::exists(task); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }();
    (void)warm;
    return task_count();
}

// The thread count once joined threads have left the task list: a joined
// thread's entry can outlive the join for a moment on a busy machine. Gives
// up after ten seconds, so a thread still running shows as one too many.
inline std::size_t settled_thread_count(std::size_t expected) {
    std::size_t n = thread_count();
    for (int i = 0; i < 1000 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = thread_count();
    }
    return n;
}

// A begun battle with its log switched off.
inline Battle fight(const World& w, const std::vector<Placed>& player,
                    const std::vector<Placed>& enemy) {
    Battle b = make_battle(w.content(), player, enemy);
    b.log_on = false;
    b.begin();
    return b;
}

}  // namespace max_test
