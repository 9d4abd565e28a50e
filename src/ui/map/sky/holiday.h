// The seasonal look's flags: whether the holiday look is on, whether its
// mod runs, and whether its cheap form is chosen. Per thread, off until the
// seasonal look sets them; the map's ground, weather and scene read them.
// Also the date the season rules use.
#pragma once

#include "runtime/local.h"

namespace remote_config {
struct Date;
}

namespace ui::holiday {

inline constinit local::Local<bool> ON{[] { return false; }};
inline constinit local::Local<bool> MOD_RUNNING{[] { return false; }};
inline constinit local::Local<bool> CHEAP{[] { return false; }};

// The holiday look is drawn: it is on and its mod runs.
inline bool look() {
    return ON.slot() && MOD_RUNNING.slot();
}
// Its cheap form is drawn.
inline bool cheap_look() {
    return look() && CHEAP.slot();
}

// MORVEK_TODAY when it reads as a year-month-day date, else the UTC date of
// the system clock (1 January 1970 for a clock before it).
remote_config::Date today();

}  // namespace ui::holiday
