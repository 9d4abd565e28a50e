// The performance test's phase on this thread. The test harness sets it;
// while a test runs, the settings in memory are the test's own.
#pragma once

#include <cstdint>

#include "local.h"

namespace ui::bench {

enum class Phase : std::uint8_t {
    Idle,
    Run,  // a test is running
};

inline constinit local::Local<Phase> PHASE{[] { return Phase::Idle; }};

}  // namespace ui::bench
