// The event editor's tab Result 1: the message, the chained event, the quest completed, resources,
// time, the set flag, units joining, spells learned and artefacts gained.
#pragma once

#include <optional>

#include "ui/editor/events.h"

namespace ui::editor::events::event_tabs {

std::optional<EventsAction> result_1(Tab& tab);

}  // namespace ui::editor::events::event_tabs
