// The tutorial offer of a first-time player on "New game": whether to offer
// the older game's tutorial map and which entry it is, and the offer window
// with its picture, welcome text, Yes and No. UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"

namespace ui::new_game {

// The tutorial map's entry index when it is to be offered: the window art
// is there, the tutorial is not marked completed (window texts, then
// "settings.json"), the save folder holds no manual save and no autosave,
// and an entry's file name matches the window texts' tutorial name (trimmed,
// ASCII letters in any case).
std::optional<std::size_t> tutorial_map(std::span<const ScenarioEntry> entries);

// The picture's name in a "Tutorial"/"Picture" text: its last path
// component without a final ".lit", then ".LIT".
std::string_view tutorial_picture_name(std::string_view text);

// One frame of the offer: stay, the scenario list (No) or the class screen
// for the tutorial map (Yes).
std::optional<Screen> tutorial_offer(std::span<const ScenarioEntry> entries);

}  // namespace ui::new_game
