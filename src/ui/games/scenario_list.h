// The plain scenario list, which needs none of the older game's art: the
// built-in demo and every scenario of the list as cards, the rules menu's
// button, "Back", "Load a game", the language picker and, without an
// install, the not-found lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/core/screen.h"
#include "ui/games/scenarios.h"

namespace ui::screens {

// The card clicked last: 0 the demo, k + 1 the k-th scenario.
inline constinit local::Local<std::size_t> SCENARIO_PICKED{[] { return std::size_t{0}; }};

struct ScenarioCard {
    std::optional<std::size_t> scenario;  // none: the demo
    std::string title;
    std::string description;
};

// The demo's card, then one per entry in list order.
std::vector<ScenarioCard> scenario_cards(const std::vector<ScenarioEntry>& scenarios);
// The rectangles of `cards` cards in a window `width` wide: one column, two
// from 12 cards on.
std::vector<gfx::Rect> card_rects(std::size_t cards, float width);

// One frame of the list; the next screen, or none to stay.
std::optional<Screen> scenario_select(const std::vector<ScenarioEntry>& scenarios,
                                      bool install_present);

}  // namespace ui::screens
