// The record panel of a map point: lantern or event point, lit at the
// start, radius, cell and up to five attached events, and "Delete point".
// It edits a copy of the point and hands back one command a frame. UI
// thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/types.h"
#include "ka/kam.h"
#include "ui/editor/props.h"

namespace ui::editor::point_panel {

// The point numbered `point` (1-based) in `rect`; nothing for 0 or past the list.
std::optional<props::PanelEdit> panel(props::PanelState& state, const ka::kam::Scenario& scenario,
                                      std::uint8_t point, gfx::Rect rect);

}  // namespace ui::editor::point_panel
