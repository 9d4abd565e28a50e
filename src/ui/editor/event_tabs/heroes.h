// The event editor's tab Event and heroes: the conditions on who owns buildings, holds artefacts
// and has named squads, and on the state of armies.
#pragma once

#include <optional>

#include "ui/editor/events.h"

namespace ui::editor::events::event_tabs {

std::optional<EventsAction> heroes(Tab& tab);

}  // namespace ui::editor::events::event_tabs
