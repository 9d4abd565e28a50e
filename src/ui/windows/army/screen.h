// The army screen as the app runs it: the window over the app's game, art,
// pack scroll and notice line, with the world map behind it reached through
// the app's calls.
#pragma once

#include <optional>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"

namespace ui::items_view {

// One frame of the army screen; the world map without a game.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Army& screen);

}  // namespace ui::items_view
