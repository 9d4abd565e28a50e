// Tests' hold on the diagnostics switches that a process reads once.
#pragma once

namespace diag::testing {

// Debug mode and forced profiling off, and MORVEK_PROFILE and the "profile"
// marker read again at their next use, as in a fresh process.
void reset_switches();

}  // namespace diag::testing
