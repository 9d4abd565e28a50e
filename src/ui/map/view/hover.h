// What the pointer rests on over the map: the hovered place's mark, kept a
// moment after the pointer leaves it, and the cursor the map wants.
#pragma once

#include <optional>

#include "rules/map/map.h"
#include "ui/map/view/map_view.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// How long a place's hover stays after the pointer went further than one
// tile from it (seconds).
inline constexpr double HOVER_HOLD = 0.3;

// Whether tile `t` lies within one tile of the place's footprint: the tiles
// ending at its anchor, its width to the left and its height upward (one
// more row when it is less than the width).
bool near_footprint(const rules::world::Location& place, rules::map::Tile t);

// The hold's step for the pointed tile at `now`; `open` false while a
// widget holds the input or the cursor is the clock.
void hold_hover(MapView& view, const rules::game::Game& game,
                std::optional<rules::map::Tile> pointed, double now, bool open);
// The hover record the scene draws: the hover with the hold's flag as its
// tag; none when there is no hover or `hidden`.
HoverMark shown_hover(const MapView& view, bool hidden);

// The map's state for the cursor this frame.
struct CursorState {
    bool waiting = false;  // a wait runs or an action is pending
    bool busy = false;     // shows, glides or spell effects keep the map busy
    bool walking = false;
    std::optional<rules::map::Tile> pointed;
    bool over_interface = false;
};
// The cursor's steps 1 to 4: the clock while busy, else the hover worked
// out afresh when the pointed tile changed.
void update_cursor(MapView& view, const rules::game::Game& game, const CursorState& state);

}  // namespace ui::world_view
