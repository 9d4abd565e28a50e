// The event editor's tab Hearth: the Hearth Update's opcode, its arguments by kind, its second edit
// and its position check.
#pragma once

#include <optional>

#include "ui/editor/events.h"

namespace ui::editor::events::event_tabs {

std::optional<EventsAction> hearth(Tab& tab);

}  // namespace ui::editor::events::event_tabs
