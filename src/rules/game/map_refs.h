// Which unit kinds and items an older-game map or a game names that the
// content lacks: such a map must not be started and such a save not loaded,
// since the rules would meet ids they cannot look up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ka/kam.h"
#include "rules/content/content.h"

namespace rules::game {
struct Game;
}  // namespace rules::game

namespace rules::map_refs {

// Ids referred to and not in the content; each list ascending, without
// repeats and without 0 (which stands for no unit or no item). Both empty
// means the content can play the map.
struct Unknown {
    std::vector<std::uint32_t> units;
    std::vector<std::uint32_t> items;

    // "units 12, 40; items 7", translated, for the callers' messages.
    std::string text() const;
    // Nothing lacking.
    bool empty() const { return units.empty() && items.empty(); }

    bool operator==(const Unknown&) const = default;
};

// The ids the map's header, armies, buildings, events and named characters
// name, less those the content knows.
Unknown unknown(const ka::kam::Scenario& map, const content::Content& content);

// The ids the game's squad, pack, held item, places and armies name (worn
// items of single troops included), less those the content knows.
Unknown unknown_in_game(const game::Game& game, const content::Content& content);

// The raw lists (any order, repeats and zeros allowed) filtered and sorted.
Unknown collect(std::span<const std::uint32_t> units, std::span<const std::uint32_t> items,
                const content::Content& content);

}  // namespace rules::map_refs
