// The performance test's window, drawn over any screen while the test's
// phase is not idle: the offer, the progress of a run, and the results with
// their saving. It keeps only the results list's scroll offset.
#pragma once

#include <string>
#include <string_view>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/bench/run.h"

namespace ui::bench_view {

// The results list's scroll offset in pixels.
inline constinit local::Local<float> SCROLL{[] { return 0.0f; }};

// Draws the window of the current phase and carries out its clicks.
void modal(bench::Port& app);

// Wraps the text to the width and draws its lines from y down, 1.3 × size
// apart; the y below it.
float paragraph(std::string_view text, float x, float y, float width, float size,
                gfx::Color colour);

// The progress bar's filled part.
float bar_fraction(const bench::Progress& progress);
// "Settling: 2 s of 3 s" or "Measuring: 7 s of 12 s".
std::string status_text(const bench::Progress& progress);
// The scroll offset after `notches` wheel steps over rows `excess` taller
// than their area, `step` pixels a notch.
float scrolled(float offset, float notches, float excess, float step);

}  // namespace ui::bench_view
