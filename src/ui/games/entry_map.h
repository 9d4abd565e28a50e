// The map a game starts on from an entry of the scenario list.
#pragma once

#include <memory>

#include "ui/core/scenario_entry.h"

namespace ui {

// The entry's map read again from its file without its picture, when it has
// one: the list read it no further than that picture, whose event pictures
// follow it. The listed map when it has none, or when the file no longer
// reads (logged).
std::shared_ptr<const ka::kam::Scenario> playable_map(const ScenarioEntry& entry);

}  // namespace ui
