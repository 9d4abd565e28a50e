// The scenario card: the picked group's picture, read from its map file (or
// a colour preview of its terrain), its title as a heading and its
// description scrolled line by line; on a touch portrait screen a page of
// its own with Back and Next.
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "ka/gfx.h"
#include "ui/core/scenario_entry.h"
#include "ui/games/new_game/model.h"

namespace ka::kam {
struct Scenario;
}

namespace ui::new_game {

// The card's heading: the group's title without the markup's "*", "@", "^"
// and "|", after "^*".
std::string card_title(std::span<const ScenarioEntry> entries, const Group& group);

// The map's picture when it decodes to exactly its declared size; else none.
std::optional<ka::gfx::Image> picture_of(const ka::kam::Scenario& map);
// One opaque pixel per terrain cell in the terrain's colours; none unless
// the sizes are 1 to 65535 and the terrain holds every cell.
std::optional<ka::gfx::Image> preview_of(const ka::kam::Scenario& map);
// The colour of a terrain code (codes above 14 pale).
std::array<std::uint8_t, 3> terrain_colour(std::uint8_t code);

// The description offset after a frame of wheel movement: one line up for
// a positive value, one down for a negative, the same for none.
float desc_wheel(std::span<const float> offsets, float current, float wheel);

// The offsets of the lines with these heights and the scroll limit for a
// room of `room` units.
struct DescLines {
    std::vector<float> offsets;
    float limit = 0.0f;
};
DescLines desc_lines(std::span<const float> heights, float room);

// The landscape card of the group at shown position `position` in a window
// whose top left is `window`, unit u, button row `buttons_y` units down.
void scenario_card(std::span<const ScenarioEntry> entries, const Group& group, std::size_t position,
                   gfx::Vec2 window, float u, float buttons_y);

enum class PageAnswer : std::uint8_t { Stay, Close, Start };
// The portrait card page in `area`; Start hands the group's head on.
PageAnswer card_page(std::span<const ScenarioEntry> entries, const Group& group, gfx::Rect area,
                     float u, bool busy, bool closed);

}  // namespace ui::new_game
