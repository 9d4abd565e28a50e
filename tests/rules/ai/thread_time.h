// The processor time this process's threads of one name have used, read
// from /proc (their run time in nanoseconds, as the scheduler counts it).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ai_test {

// The summed run time of the threads whose name starts with `prefix`;
// zero where /proc is not there.
inline std::chrono::nanoseconds threads_time(std::string_view prefix) {
    namespace fs = std::filesystem;
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::ifstream(task.path() / "comm") >> name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::uint64_t ran = 0;
        if (std::ifstream(task.path() / "schedstat") >> ran) total += ran;
    }
    return std::chrono::nanoseconds(total);
}

// The planner workers' run time.
inline std::chrono::nanoseconds planners_time() {
    return threads_time("morvek-planner-");
}

}  // namespace ai_test
