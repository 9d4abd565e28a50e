// What the pointer rests on over the map: the hovered place's mark, kept a
// moment after the pointer leaves it, and the cursor the map wants.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/map/scene/army_queries.h"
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

// The tile a click on `clicked` walks to. On a flat touch layout (`dp`
// above 0) a click on a tile without an army takes the army whose figure
// box (its middle three fifths across, from 0.15 of its height down) holds
// the pointer, the one whose foot is nearest on a tie of boxes.
rules::map::Tile click_target(const rules::game::Game& game, bool tilted, float dp,
                              rules::map::Tile clicked, gfx::Vec2 pointer,
                              std::span<const ArmyTapTarget> armies);

// The aim's selection sprites: a target, and a tile the spell reaches that
// is no target.
inline constexpr gfx::Color AIM_VALID{0.0f, 196.0f / 255, 1.0f, 1.0f};
inline constexpr gfx::Color AIM_REFUSED{223.0f / 255, 0.0f, 0.0f, 1.0f};
// The hover mark while a spell is aimed at the pointed tile (none without
// one, while the hero is busy or over the interface).
HoverMark aim_mark(const rules::game::Game& game, std::optional<rules::map::Tile> pointed,
                   bool hero_free, bool over_interface);
// The cursor while aiming: the pointer over the tile's army or place; the
// normal one without a tile.
std::uint8_t aim_cursor(const rules::game::Game& game, std::optional<rules::map::Tile> pointed,
                        bool over_interface);

// The hint box's lines while `spell` is aimed at the pointed tile: its
// name, what the aim finds there, and how to cancel; none for a spell the
// game does not know.
std::optional<widgets::TipLines> spell_hint(const rules::game::Game& game, std::uint32_t spell,
                                            std::optional<rules::map::Tile> pointed);

}  // namespace ui::world_view
