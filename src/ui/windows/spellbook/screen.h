// The spell book screen as the app runs it: the book over the app's game,
// art and notice line, with the world map behind it reached through the
// app's calls and a cast marked on the map through the marks it is handed.
#pragma once

#include <optional>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/windows/spell_marks.h"

namespace ui::spellbook {

// One frame of the spell book screen; the world map without a game.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::SpellBook& screen,
                            MapMarks& marks);

}  // namespace ui::spellbook
