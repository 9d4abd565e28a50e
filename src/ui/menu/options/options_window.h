// The options window: the tab column and the open tab's rows over the
// app's settings record, edited in place; Apply keeps the edits, Cancel puts
// back the record as it was on opening. Called once a frame while the
// options or the in-game settings screen is current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "ui/menu/options/options_controls.h"
#include "ui/menu/options/options_services.h"

namespace ui::main_menu {

// What one frame of the window ends in.
enum class Outcome : std::uint8_t { Apply, Cancel, Stay };

// True when the window closed in this frame. The rows ask `services` for
// what lies outside the settings.
bool options_window(audio::Settings& settings, bool wide_default, bool in_game,
                    OptionServices& services);

// The window's height in units for a text size.
float window_units_high(float text_size);

// A check of the General tab, named by the older game's option key.
struct GeneralCheck {
    std::string label;
    std::string key;
    bool value = false;
    gfx::Color colour{0.98f, 0.92f, 0.35f, 1.0f};
};
std::vector<GeneralCheck> general_checks(const audio::Settings& settings);

// A check box at (x, y) of side `side`, ticked or not: the older game's
// picture, else a drawn box.
void check_box(float x, float y, float side, bool ticked);

}  // namespace ui::main_menu
