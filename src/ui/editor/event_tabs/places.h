// The event editor's tab Places: the buildings and points holding the event, with Attach and
// Detach, and what refers to it.
#pragma once

#include <optional>

#include "ui/editor/events.h"

namespace ui::editor::events::event_tabs {

std::optional<EventsAction> places(Tab& tab);

}  // namespace ui::editor::events::event_tabs
