// The scene's timed stages: each step's work noted and timed under its
// frame-probe stage, and the GPU work since the last boundary closed.
#pragma once

#include <utility>

#include "runtime/frame_probe.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

// Closes the GPU stage of the work since the last boundary, on the live map only.
void gpu_close(bool live, frame_probe::Stage stage);

// Runs `work` noted and timed as `stage`.
template <class F>
void staged(frame_probe::Stage stage, F&& work) {
    note(frame_probe::name(stage));
    frame_probe::time(stage, std::forward<F>(work));
}

}  // namespace ui::world_view
