// The custom battle set-up screen: two armies built from the content's unit
// types, levelled and equipped, who plays each side, the formation and the
// battle AI, the battle code exchange, and Fight or Back. Called once a
// frame by the app; UI thread only.
#pragma once

#include <cstdint>

#include "ui/core/custom_setup_view.h"

namespace rules::content {
class Content;
}
namespace rules::custom {
struct Setup;
}
namespace ui::assets {
class Assets;
}
namespace ui::audio {
struct Settings;
}

namespace ui::custom_battle {

// Draws and handles one frame over `setup`, the session's set-up, which it
// first trims to the content; `settings` carries the battle AI keys.
SetupAnswer frame(SetupView& view, rules::custom::Setup& setup,
                  const rules::content::Content& content, const assets::Assets& assets,
                  audio::Settings& settings);

// The battle AI level the settings give: 2 maximum, 1 improved, 0 normal.
std::uint8_t ai_level(const audio::Settings& settings);
// Writes the level into both keys.
void set_ai_level(audio::Settings& settings, std::uint8_t level);

}  // namespace ui::custom_battle
