// The Map tab's body, once a frame: the top row with the map chooser, the
// burn and stamp windows, the banners of files that do not parse, the canvas
// area and its bookkeeping, the staging requests, the empty-state line, and
// the gesture run in its fixed steps (camera, input, dispatch, painting,
// overlays, object patches, placement, the act, the eyedropper, the tool
// change, the selection, the tip).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "ui/studio/map_tab/gestures.h"
#include "ui/studio/map_tab/input.h"
#include "ui/studio/stamp_form.h"
#include "ui/studio/viewer.h"

namespace ui::studio::map_tab {

enum class BurnAnswer : std::uint8_t { None, Burn, Cancel };

// What the toolkit gave one frame of the tab.
struct FrameInput {
    std::optional<std::string> command;  // from the top row
    BurnAnswer burn = BurnAnswer::None;
    stamp_form::Answer stamp = stamp_form::Answer::None;
    gfx::Rect canvas;  // points
    float pixels_per_point = 1.0f;
    InputSnapshot in;
};

// What the frame leaves to be drawn over the canvas.
struct FrameOutput {
    std::optional<std::string> centre_text;  // while there is no compiled map
    std::optional<std::string> tip;
};

// The English line shown while the shown map has no compiled view.
std::string_view empty_state(const Viewer& viewer);
// The canvas's height under the top row: the rest less the status line, at
// least 60 points.
float canvas_height(float available, float body_text_height);
// The waiting staging requests, taken on the first compiled frame.
void stage(Viewer& viewer);
// The frame's work once the toolkit has laid it out.
FrameOutput run_frame(Viewer& viewer, const FrameInput& input);

// The tab laid out with the toolkit, then `run_frame`.
void map_tab(Viewer& viewer);

}  // namespace ui::studio::map_tab
