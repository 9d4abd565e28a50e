// The hero screen as the app runs it: the window over the app's game, art
// and notice line, with the world map behind it, the summary and the
// record viewer reached through the app's calls.
#pragma once

#include <optional>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"

namespace ui::items_view {

// One frame of the hero screen; the world map without a game.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Hero& screen);

}  // namespace ui::items_view
