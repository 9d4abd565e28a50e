// Stand-in for the studio's tab viewer until it lands (`ui::studio::Viewer`):
// only what the Map tab's gestures and acts use of it: the workspace, the
// map view and canvas it lends, the messages shown to the user, the changed
// flag, the studio's selection on the map and a waiting story pick.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "studio/map.h"
#include "ui/studio/map_tab/canvas.h"

namespace studio {
class Workspace;
}

namespace ui::studio {

struct Viewer {
    ::studio::Workspace* ws = nullptr;
    ::studio::map::MapView* view = nullptr;
    map_tab::Canvas* canvas = nullptr;
    std::vector<std::string> messages;
    bool changed = false;
    std::optional<::studio::map::Selection> map_selection;
    // A trigger form's request to fill a row from the map.
    bool pending_pick = false;

    void select(std::optional<::studio::map::Selection> pick) { map_selection = std::move(pick); }
};

}  // namespace ui::studio
