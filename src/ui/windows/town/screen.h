// The building screen as the app runs it: the window over the app's game,
// message line and dialog queue, laid out by the class of its tab, with the
// world map behind it reached through the app's calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/core/dialog.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"

namespace ui::building_view {

// One frame of the building screen; the world map without a game.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Building& screen);

// The layout class of a building window: by the shown tab when it is among
// the place's tabs (or they are none), else by the first tab.
std::uint8_t building_class(std::uint8_t tab, const std::vector<std::uint8_t>& tabs);

// A fresh building screen for the hero's arrival at the location; none
// without a game or when it opens no window.
std::optional<screens::Building> building_at(AppContext& app, std::uint64_t location);
// The question of the offer waiting where the hero stands, if any.
std::optional<dialog::Dialog> offer_dialog(AppContext& app);
// The player's answer of a village's offer question; the next screen.
std::optional<Screen> answer_offer(AppContext& app, bool accepted);

}  // namespace ui::building_view
