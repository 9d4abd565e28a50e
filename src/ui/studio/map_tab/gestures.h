// What the pointer does on the map canvas in one frame: the hovered and
// pressed cells with the hover texts, the fixed precedence (a waiting story
// pick, a pan, an armed paste, the Move option, then the tool), the select
// tool's clicks and drags, the brush and cell-selection tools, and the
// placing tools' clicks; then the frame's live terrain painting, its stroke
// end and the placement of a new entry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/map/map.h"
#include "studio/map.h"
#include "ui/studio/map_tab/acts.h"
#include "ui/studio/map_tab/input.h"
#include "ui/studio/viewer.h"

namespace ui::studio::map_tab {

// A click of a placing tool on a map cell.
struct Placement {
    Tool tool;
    Cell32 cell;
    bool operator==(const Placement&) const = default;
};

// What one frame's gesture leaves for the end of the frame.
struct Outcome {
    bool panned = false;
    bool story_pick = false;
    std::optional<Cell32> press;
    // None: the selection stays; a value: the new selection (none clears).
    std::optional<std::optional<::studio::map::Selection>> select;
    std::optional<Act> act;
    std::optional<Placement> place;
    std::optional<std::uint8_t> eyedrop;
    std::vector<Cell64> paint;  // terrain cells to paint this frame
    bool stroke_end = false;    // the terrain stroke ends this frame
    bool to_select = false;     // a secondary click leaves a placing tool
    std::optional<std::string> tip;
};

// One frame over the shown compiled map; the camera must exist. `map` is the
// parsed map file of the last build, when there is one; moves write their
// object patches to `deferred`.
Outcome gesture(Viewer& viewer, const InputSnapshot& in, const pack::map::MapFile* map,
                std::vector<Deferred>& deferred);

// The selection mode of a marquee, lasso or wand under these modifiers.
std::uint8_t mode_of(const InputSnapshot& in, std::uint8_t select_mode);

// Frame step 12: the cells painted into the open terrain document with the
// terrain brush and into the compiled view; then, at a stroke's end, the
// paint closed as one undo step.
void paint(Viewer& viewer, std::vector<Cell64> cells);
void end_stroke(Viewer& viewer);

// Frame step 17: the new entry added at the cell and selected.
void place(Viewer& viewer, const Placement& placement);

}  // namespace ui::studio::map_tab
