// The saves-folder move: the offer to bring the saves, maps and mods of an
// older release over, its per-frame polling and the wording of its results.
// The state cell itself lives in ui/core/saves_move_busy.h. The device's
// folder picker, progress line and import worker are the platform's; this
// program has none, so nothing here enters the states that wait for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/core/saves_move_busy.h"

namespace ui::saves_move {

// The options window's "Choose": the offer, unless something is shown.
void open_from_settings();
// Once a frame on the main menu: the automatic offer of a staged run.
void offer_if_due(bool install_loaded);
// Once a frame: the platform's progress and the worker's end.
void tick();

// A staged progress: "copying" (no counts) or "copying:N" (N of 100).
std::optional<Progress> copy_fake(std::string_view text);
// The staged progress of a snapshot run, when one is staged.
std::optional<Progress> staged();

// The progress read from the platform's "done/total" line, if it reads.
std::optional<Counts> read_progress_line(std::string_view line);

// The summary lines of a report joined by single spaces (translated).
std::string summary(const Report& report);

// Tests: back to Closed with both flags clear.
void reset_for_tests();

}  // namespace ui::saves_move
