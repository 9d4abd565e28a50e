// The barracks tab: the building's picture with up to six recruit tiles and
// their Hire buttons, the money strip, a divider with a one-line hint, and
// the hero's army as cards with Heal and Raise buttons, reordered by clicks
// or drags. Hiring, healing, raising and moving are rules inputs; the view
// keeps only the selection, the side sheet and one card animation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "ui/core/building_view.h"
#include "ui/core/screen.h"
#include "ui/windows/town/card_grid.h"
#include "ui/windows/town/unit_info.h"

namespace ui::building_view {

struct Frame;

// The recruits shown, in list order: the first six the content knows (a
// place that hires all types may list kinds it lacks).
std::vector<rules::world::Recruit> shown_recruits(const rules::game::Game& game);
// The recruit tiles' corners for `m` entries shown (at most six).
std::vector<gfx::Vec2> recruit_tiles(const gfx::Rect& window, std::size_t m);
// Whether a recruit's Hire button is enabled.
bool can_hire(const rules::game::Game& game, const rules::world::Recruit& recruit);
// "120" or "120 / 5 mana": the army's daily wages.
std::string wages_text(std::int32_t gold, std::int32_t mana);
// A slide's duration over `distance` screen units at the UI scale.
std::int64_t slide_ms(float distance, float k);

// The divider's hint of this frame.
struct DividerHint {
    std::string text;
    bool refusal = false;
};

// The upper part: picture, recruits, hiring, money strip and divider; what
// the pointer is over goes into `over`.
void barracks_recruits(Frame& in, const gfx::Rect& window, BuildingView& view, BarracksHover& over);
// The lower part: the army's cards, presses, drops, healing and raising;
// the screen the scenario's events asked for after a heal or raise.
std::optional<Screen> barracks_army(Frame& in, const gfx::Rect& window, BuildingView& view,
                                    BarracksHover& over);
// One frame of the tab.
std::optional<Screen> barracks(Frame& in, const gfx::Rect& window, BuildingView& view);

}  // namespace ui::building_view
