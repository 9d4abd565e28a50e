// The menu screens: the main menu, the authors window, the options window
// from the menu and in the game, and the backdrops behind them; and the
// shell's calls on the menu (the won-scenario marks, the language picks,
// the seasonal look), which tests stand in for through `Port`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"

namespace ui::main_menu {

struct OptionServices;
struct Services;

// The main menu's answer: what was chosen (Exit also for Esc), or nothing.
enum class Answer : std::uint8_t {
    NewGame = 0,
    Load = 1,
    Options = 2,
    Authors = 3,
    Exit = 4,
    CustomBattle = 5,
    MapsAndMods = 6,
    GetMods = 7,
    Editor = 8,
    None = 9,
};

// The menu asks `services` for what lies above it.
Answer frame(AppContext& app, FrameContext& ctx, screens::MainMenu& shown, Services& services);
// The main menu once the window closed.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Authors& shown);
// The options window asks `services` for what lies outside the settings.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Options& shown,
                            OptionServices& services);
// The in-game settings: the world map once they closed.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Settings& shown,
                            OptionServices& services);

// The app's notice set while a title screen shows is taken, logged and shown
// as the map's messages are, for their five seconds: at the bottom, or above
// screen line `above` where its lines fit between the screen's top and it.
void notice_toast(AppContext& app, screens::TakenNotice& shown,
                  std::optional<float> above = std::nullopt);

// The frozen map and the bar behind the in-game menu and the save window
// (lit on the main menu's screen id only, frozen elsewhere).
void menu_backdrop(AppContext& app);
// The bar behind the in-game settings; true when its Options closes them.
bool settings_backdrop_closes(AppContext& app);

// The shell's calls on the menu.
struct Port {
    // Marks a won scenario of the running mod.
    std::function<void(const std::optional<std::string>& mod, const std::string& scenario)>
        mark_completed;
    // The language dropdown's pick (below 0: none), and the next language.
    std::function<void(std::int64_t index)> choose_language;
    std::function<void()> cycle_language;
    // The seasonal look learns the running mod; the environment's switch.
    std::function<void(const std::optional<std::string>& mod)> set_running_mod;
    std::function<bool()> holiday_env_on;
    // Staging: the seasonal greeting window asked for.
    std::function<void()> stage_greeting;
};
// The port answered by the menu's own code.
Port own_port();

}  // namespace ui::main_menu
