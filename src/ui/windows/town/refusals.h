// The building window's refusal sentences and two small widgets its popups
// share: a popup button sized from its art, and which of two centred titles
// was clicked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/day/actions.h"
#include "rules/economy/town.h"

namespace ui::building_view {

// A refused town service in the language in force ("Unpaid" with its price).
std::string service_error(const rules::town::Refusal& refusal);
// A refused trade in the language in force.
std::string trade_error(rules::game::TradeError error);

struct PopupButton {
    float w = 0;
    float h = 0;
    float extra = 0;  // what the text size adds to the height
    bool operator==(const PopupButton&) const = default;
};
// A popup's button at scale s from the window art's size (180 x 40 without
// it), grown by the text size.
PopupButton popup_button(std::string_view art, float s);

// Which of two titles centred on `ax` and `bx` on one baseline a click of
// this frame hit: 0 the first, 1 the second, 2 neither.
std::uint8_t title_clicked(std::string_view a, std::string_view b, float ax, float bx,
                           float baseline, float size);

}  // namespace ui::building_view
