// The story map pick: a trigger form's waiting request to fill one row
// argument from the map, answered by the canvas's gesture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "studio/toml/toml.h"
#include "ui/studio/map_tab/input.h"
#include "ui/studio/viewer.h"

namespace ui::studio::map_tab {

// Takes the frame's gesture for the waiting request; the request stays
// waiting until the story tabs answer it here.
void pick(Viewer& viewer, const InputSnapshot& in, std::optional<Cell32> hover,
          std::optional<Cell32> press);

// The value a frame's gesture picks for a request, in a frame that did not
// pan: a plain click on a map cell gives the cell (an area request a
// one-cell area); an area request's drag keeps its start cell in
// `pick_start` and gives the area to the hovered cell when it ends on the
// map. `hover` is none off the map.
std::optional<::studio::toml::Value> picked(bool area, std::optional<Cell64>& pick_start,
                                            const InputSnapshot& in, std::optional<Cell32> hover,
                                            std::optional<Cell32> press);

// Writes the value into the request's argument of the trigger's row as one
// "map pick" step; the request is taken whether or not that succeeds, and
// a failure's text goes to `messages`.
void write_pick(std::optional<story_ws::PendingPick>& pending, ::studio::Workspace& ws,
                const ::studio::toml::Value& value, std::vector<std::string>& messages);

// One frame of the canvas while a request may wait: nothing without one or
// in a frame that pans; else the gesture's pick written.
void answer_pick(std::optional<story_ws::PendingPick>& pending, ::studio::Workspace& ws,
                 Canvas& canvas, const InputSnapshot& in, bool panned, std::optional<Cell32> hover,
                 std::optional<Cell32> press, std::vector<std::string>& messages);

}  // namespace ui::studio::map_tab
