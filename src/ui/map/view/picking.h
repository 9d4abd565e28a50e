// The world map's questions about the pointer: the sprite and the tile it
// designates, what stands on a hovered tile and the mark shown there, what a
// click on a tile does to the route plan, which keys break the hero's walk,
// the pointer over the minimap and the spell-targeting hint texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/input/keymap.h"
#include "ui/kit/cursor.h"
#include "ui/map/scene/map_state.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}

namespace ui::world_view {

struct Camera;

// Pick target kinds (`PickTarget::kind`); NO_PICK is front_pick's miss.
inline constexpr std::uint64_t PICK_HERO = 0;
inline constexpr std::uint64_t PICK_ARMY = 1;
inline constexpr std::uint64_t PICK_LOCATION = 2;
inline constexpr std::uint64_t NO_PICK = 3;

// The target of the front-most quad under `point` (the last one listed is in
// front); kind NO_PICK when none. A masked quad lets the point through where
// its mask (sprite_alpha::MASKS) is clear.
PickTarget front_pick(std::span<const PickQuad> picks, gfx::Vec2 point);

// The tile the pointer designates: in the tilted view the figure or building
// drawn under it (unless `no_figures`), else the tile under the mouse.
std::optional<rules::map::Tile> pointed_tile(const rules::game::Game& game, const Camera& camera,
                                             bool no_figures);

// The tile a picked location designates: the middle of its footprint, else
// the first targetable tile of its rows from the anchor's up (one row more
// for a wide place), each from the anchor leftwards; none when none is.
std::optional<rules::map::Tile> footprint_tile(const rules::game::Game& game,
                                               const rules::world::Location& location);

// What stands on the tile, for the cursor; `over_interface` when the pointer
// is over the compass or the minimap.
cursor::Hover map_hover(const rules::game::Game& game, rules::map::Tile tile, bool over_interface);

// The selection mark of a hovered tile.
struct HoverLook {
    std::optional<std::uint64_t> location;  // the location at the tile
    rules::map::Tile tile;
    std::optional<std::string_view> sprite;  // "Selection-0" or "Selection-1"
    gfx::Color color;
    bool operator==(const HoverLook&) const = default;
};
inline constexpr gfx::Color SELECTION_FREE{0.2f, 0.95f, 0.2f, 0.55f};
inline constexpr gfx::Color SELECTION_GUARDED{0.95f, 0.15f, 0.1f, 0.55f};

HoverLook hover_look(const rules::game::Game& game, rules::map::Tile tile,
                     const cursor::Hover& hover);

// The route the first click on a tile planned.
struct RoutePlan {
    rules::map::Route path;  // empty when the last try found no way
    rules::map::Tile target;
    rules::map::Tile from;  // the hero's tile when planned
    bool operator==(const RoutePlan&) const = default;
};

// plan_click's answers.
inline constexpr std::uint8_t CLICK_CONFIRMS = 0;  // send the hero, drop the plan
inline constexpr std::uint8_t CLICK_PLANNED = 1;
inline constexpr std::uint8_t CLICK_NO_ROUTE = 2;  // "No way through."

// A click on `clicked`: confirms the plan made for it, or plans the route to
// `to` afresh.
std::uint8_t plan_click(std::optional<RoutePlan>& plan, rules::map::Tile clicked,
                        rules::map::Tile hero, const rules::game::Game& game, rules::map::Tile to);

// Whether pressing the key stops the hero's walk.
bool cuts_walk(keymap::KeyCode key);

// Whether the pointer is over the open minimap or its army list.
bool on_minimap_pointer(const rules::game::Game& game, bool minimap_shown, const Camera& camera);
// The lowest y the minimap's army list may reach: the screen less the game
// bar while photo mode is off and the bar is shown.
float army_list_bottom();

// The spell-targeting hints: their key in the older game's "Info" texts and
// the English text.
struct SpellHint {
    std::string_view key;
    std::string_view english;
};
inline constexpr SpellHint SPELL_TARGET_HINT{"SpellTargetHint", "Pick a target for the spell!"};
inline constexpr SpellHint SPELL_FRIEND_HINT{
    "SpellFriendHint", "Friendly characters cannot be the target of evil spells!"};
inline constexpr SpellHint SPELL_HINT{"SpellHint", "The spell's target is picked -"};
inline constexpr SpellHint SPELL_CANCEL_HINT{"SpellCancelHint", "Cancel: right click or ESC"};

// In Russian the older game's own text when it has one, else the English
// text in the current language.
std::string hint_text(const SpellHint& hint);

}  // namespace ui::world_view
