// The story map pick: a trigger form's waiting request to fill one row
// argument from the map, answered by the canvas's gesture.
#pragma once

#include "ui/studio/map_tab/input.h"
#include "ui/studio/viewer.h"

namespace ui::studio::map_tab {

// Takes the frame's gesture for the waiting request; the request stays
// waiting until the story tabs answer it here.
void pick(Viewer& viewer, const InputSnapshot& in, std::optional<Cell32> hover,
          std::optional<Cell32> press);

}  // namespace ui::studio::map_tab
