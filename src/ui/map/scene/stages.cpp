/*
 * Charges the pending GPU work to a stage, by flushing and waiting inside the timed block on
 * sampled frames, else by a timer marker.
 */
#include "ui/map/scene/stages.h"

#include "gfx/window.h"
#include "ui/core/gpu_probe.h"

namespace ui::world_view {

void gpu_close(bool live, frame_probe::Stage stage) {
    if (!live) return;
    note(frame_probe::name(stage));
    if (frame_probe::gpu_sampled_now()) {
        frame_probe::time(stage, [] {
            gfx::flush();
            gfx::finish();
        });
    } else if (frame_probe::gpu_timers_on()) {
        gpu_probe::timers::marker(frame_probe::current_frame(), stage);
    }
}

}  // namespace ui::world_view
