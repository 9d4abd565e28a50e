// The performance test's phase on this thread, as the folders below the test
// read it. The test (ui/bench) keeps the phase's payload and sets this cell
// with every change; while a test runs, the settings in memory are the
// test's own.
#pragma once

#include <cstdint>

#include "runtime/local.h"

namespace ui::bench {

enum class Phase : std::uint8_t {
    Idle,      // the test's window is closed
    Choosing,  // its first page is open
    Running,   // a test is running
    Done,      // its results are shown
};

inline constinit local::Local<Phase> PHASE{[] { return Phase::Idle; }};

}  // namespace ui::bench
