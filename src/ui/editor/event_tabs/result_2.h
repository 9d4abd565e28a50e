// The event editor's tab Result 2: units and artefacts lost, lanterns lit, armies, the patrol
// change, the battle, the hero and the event's pictures with the picture import.
#pragma once

#include <optional>

#include "ui/editor/events.h"

namespace ui::editor::events::event_tabs {

std::optional<EventsAction> result_2(Tab& tab);

}  // namespace ui::editor::events::event_tabs
