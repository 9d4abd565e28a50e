// The four one-click looks of the world map, written into the settings and
// recognised in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace ui::quality_preset {

enum class Preset : std::uint8_t { Original, Low, Medium, High };
std::string_view name(Preset preset);

// Writes the preset's keys; the keys it leaves alone stay as they are.
void set(audio::Settings& settings, Preset preset);
// The first preset the settings match, or none.
std::optional<Preset> current(const audio::Settings& settings);
// The preset's translated name, or "Custom settings" for none.
std::string label(std::optional<Preset> preset);

}  // namespace ui::quality_preset
