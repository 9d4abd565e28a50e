#include "ui/map/view/map_view.h"

namespace ui::world_view {

void reset_transient(MapView& view) {
    view.hover = HoverMark{};
    view.hover_hold = HoverHold{};
    view.hover_tile.reset();
    view.cursor = 0;
    view.was_busy = 0;
    view.drag = Drag{};
    view.route_plan.reset();
    view.minimap_open = false;
    view.debug_open = false;
    LAST_CAM.slot().reset();
}

void reset_game(MapView& view) {
    view.returning.reset();
    view.shows.clear();
    view.spell_fx.clear();
    view.frame_stamp.reset();
    view.view_override.reset();
    view.centring.reset();
    view.route_plan.reset();
    view.toasts.clear();
    view.clash_pings.clear();
    view.drag = Drag{};
    view.hover = HoverMark{};
    view.hover_hold = HoverHold{};
    view.hover_tile.reset();
    LAST_CAM.slot().reset();
}

}  // namespace ui::world_view
