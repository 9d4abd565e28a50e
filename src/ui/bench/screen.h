// The performance test as the app's frame runs it: the trigger file's run
// started when the app is quiet, the test's window over the screen, and
// the pictures due this frame.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/bench/run.h"

namespace ui::bench {

// Once a frame: the trigger file's run starts once the install's content is
// built and the main menu is shown with no dialog, notice, update window
// or test.
void autorun_tick(Port& app, bool update_window);
// The test's window while it is open: the one thing that takes input.
void modal(Port& app);

// The pictures due this frame, of the middle cell asked for and at the end.
struct Pictures {
    bool mid = false;
    bool end = false;
};
Pictures pictures(std::optional<std::uint64_t> mid_cell, bool end_set);

}  // namespace ui::bench
