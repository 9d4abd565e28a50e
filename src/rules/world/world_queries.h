// Read-only look-ups over the world's armies: the armies the player sees,
// the place under each army, how an army is picked on the world map, and
// where an army of the map now is (on the map, held back or waiting to
// come back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/map/map_queries.h"
#include "rules/world/world.h"

namespace rules::fog {
struct Fog;
}  // namespace rules::fog

namespace rules::world {

// The indices, ascending, of the armies on explored tiles that stand on no
// place (bridges do not hide them).
std::vector<std::size_t> visible_armies(const World& world, const fog::Fog& fog);

// For every army in list order: its index and the place whose footprint
// covers its tile, bridges included.
std::vector<std::pair<std::size_t, std::optional<std::size_t>>> locations_under_armies(
    const World& world);

// The sprite an army is drawn with: its ship's, else its figure's; none
// for a figure without a sprite.
std::optional<std::string_view> army_sprite(const Army& army);

// How the world map picks an army: its box on screen, its tile and its
// screen point.
struct PickEntry {
    map::Rect rect;
    map::Tile tile;
    map::Point screen;
    bool operator==(const PickEntry&) const = default;
};

// The box of a figure's picture (sprite, map point, whether it is a ship),
// none when the art has no such picture.
using FigureRect =
    std::function<std::optional<map::Rect>(std::string_view sprite, map::Point at, bool ship)>;

// The pick entry of an army shown at map point `shown_at`; none when the
// army has no sprite. Without a picture the figure's plain box is used.
std::optional<PickEntry> pick_entry(const map::TileMap& map, const Army& army, map::Point shown_at,
                                    const map::View& view, const FigureRect& figure_rect);

enum class ArmyPlace : std::uint8_t { OnMap, Inactive, Respawning };

struct FoundArmy {
    const Army* army = nullptr;
    ArmyPlace place = ArmyPlace::OnMap;
};

// The first army of number `id` on the map, else among the inactive, else
// among the armies waiting to come back; none when no list holds it.
std::optional<FoundArmy> find_army(const World& world, std::uint32_t id);

}  // namespace rules::world
