// Stand-in for the studio's tab viewer until it lands (`ui::studio::Viewer`):
// only what the Map tab's gestures and acts use of it: the workspace, the
// map view and canvas it lends, the messages shown to the user, the changed
// and map-switched flags, the studio's selection on the map, a waiting story
// pick, the parsed package and problems of the last build and whether the
// older game's install was found.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/diag/diag.h"
#include "studio/map.h"
#include "ui/studio/map_tab/canvas.h"

namespace studio {
class Workspace;
}

namespace ui::studio {

struct ViewerStandin {
    ::studio::Workspace* ws = nullptr;
    ::studio::map::MapView* view = nullptr;
    map_tab::Canvas* canvas = nullptr;
    std::vector<std::string> messages;
    bool changed = false;
    std::optional<::studio::map::Selection> map_selection;
    // A trigger form's request to fill a row from the map.
    bool pending_pick = false;
    std::shared_ptr<const pack::load::Package> parsed_package;
    std::vector<pack::diag::Diagnostic> build_problems;
    bool has_install = true;
    bool map_switched = false;
    std::map<std::string, std::string> keys;  // the key bindings, by command id

    void select(std::optional<::studio::map::Selection> pick) { map_selection = std::move(pick); }
};

}  // namespace ui::studio
