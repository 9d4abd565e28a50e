// The map tools' chrome: the tool strip (a column of icon buttons answering
// a tool command) and the tool options row under the map chooser (the
// current tool's options, the brush controls, "Only in selection", the
// selection commands and modes, and "Burn everything").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/viewer.h"

namespace ui::studio::map_tab {

struct StripEntry {
    std::uint8_t group;
    std::string_view command;
    char32_t glyph;
    std::optional<Tool> tool;  // none: the trigger zone, not available
};
// The fourteen buttons in their six groups.
std::span<const StripEntry> strip_entries();

// The strip in the current area; the clicked command id (the last one).
std::optional<std::string> tool_strip(Tool current,
                                      const std::function<std::string(std::string_view)>& tip);

// The eight selection commands of the marquee, lasso and wand, in order.
std::span<const std::string_view> selection_commands();
// Whether a selection command can run on the canvas as it is.
bool command_enabled(std::string_view id, const Canvas& canvas);
// "No selection", or "{n} cells".
std::string selection_size_label(const Canvas& canvas);
// The density slider shows for hills and forests only.
bool shows_density(Tool tool);
// The "Move" label's click: flips the option and drops a carried entry.
void toggle_move(Canvas& canvas);

void brush_controls(Canvas& canvas, bool density);
void only_in_selection(Canvas& canvas);
// The row after the map chooser; the clicked selection command id.
std::optional<std::string> options_row(Viewer& viewer);

}  // namespace ui::studio::map_tab
