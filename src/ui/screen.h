// The app's screens and the names the frame loop, the logs and the reports
// give them.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

// The app's screens, in the order of the screen-name table.
enum class Screen : std::uint8_t {
    MainMenu,
    Authors,
    Options,
    ScenarioSelect,
    TutorialOffer,
    ClassSelect,
    WorldMap,
    Building,
    Army,
    Battle,
    Hero,
    SpellBook,
    Menu,
    Settings,
    Save,
    Load,
    Victory,
    Summary,
    Watch,
    Editor,
    Studio,
    CustomBattleSetup,
    CustomBattle,
    Hub,
};
std::string_view screen_name(Screen screen);

}  // namespace ui
