// The language picker of the menu screens: the choice list and its box.
#pragma once

#include "gfx/types.h"

namespace ui::language {

// Opens the choice list under `anchor`, the current choice marked.
void open_list(gfx::Rect anchor, float scale);
// The picker control: drawn each frame, opens the list on a click; its
// hint is queued for the screen's `widgets::draw_later`.
void picker_box(gfx::Rect rect);

}  // namespace ui::language
