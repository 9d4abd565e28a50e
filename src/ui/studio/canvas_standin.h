// Stand-in for the map canvas's state until the Map tab lands: only the
// fields the tab viewer reads and writes (layer settings per map, the
// overview rectangle and the view target, the overlay flags, the palette's
// search text) and the shown map's size in cells, which the canvas knows
// from the picture it draws.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "studio/layers.h"

namespace ui::studio::map_tab {

struct CanvasStandin {
    std::map<std::string, ::studio::layers::Set> layers;  // by map id
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
    };
    std::optional<Rect> overview;
    std::optional<std::pair<float, float>> view_target;  // in cells
    bool grid = false, footprints = false, reach = false;
    std::string palette_search;
    std::optional<std::pair<int, int>> map_cells;  // the shown map's width and height
};

}  // namespace ui::studio::map_tab
