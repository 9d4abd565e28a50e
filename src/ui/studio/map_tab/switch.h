// Small functions the Map tab, its tools, the palette and the studio screen
// share: switching the shown map, what stands on a cell and its short name,
// the compiled buildings, the compiled objects patched after an edit, and
// the titles of terrain kinds and forest families.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "studio/edit.h"
#include "studio/map.h"
#include "ui/studio/map_tab/canvas.h"

namespace studio {
class Workspace;
}

namespace ui::studio::map_tab {

// Shows the map; false, clearing nothing, when it is shown already. Else the
// view is refitted and the gesture, hover, cell selection, armed paste,
// marks, sites and the studio's selection are dropped.
bool switch_map(::studio::map::MapView& view, Canvas& canvas,
                std::optional<::studio::map::Selection>& studio_selection,
                const std::string& map_id);

// What the hit test finds, else the first point, else the first object on
// the cell.
std::optional<::studio::map::Selection> pick_any(const ::studio::build::Compiled& compiled,
                                                 const pack::map::MapFile& map, std::int32_t x,
                                                 std::int32_t y);
// The hit, the first point and the first object on the cell, those there are.
std::vector<::studio::map::Selection> stack_at(const ::studio::build::Compiled& compiled,
                                               const pack::map::MapFile& map, std::int32_t x,
                                               std::int32_t y);
// "hero", "building <id>", "army <id>", "point #<n>", "object #<n>".
std::string sel_name(const ::studio::map::Selection& pick);

struct BuildingAt {
    std::string id;
    Cell32 anchor;
    Cell32 size;  // each at least 1
    bool operator==(const BuildingAt&) const = default;
};
// The compiled buildings by id, leaving out numbers outside the list.
std::vector<BuildingAt> buildings_of(const ::studio::build::Compiled& compiled);

// After object edits: the compiled view patched from the text before to the
// file's current text; a refused patch waits for the next build.
void show_objects(::studio::Workspace& ws, ::studio::map::MapView& view,
                  const std::optional<std::string>& before,
                  std::span<const ::studio::edit::Edit> edits);

std::string terrain_title(std::uint8_t code);
std::string forest_label(bool thicket, std::uint8_t family);

}  // namespace ui::studio::map_tab
