// The screen table: the one entry of each screen that the frame calls, as
// `frame(AppContext&, FrameContext&, screens::X&)` of the screen's own folder.
// Tests stand in for a screen by swapping its entry here.
#pragma once

#include <functional>
#include <optional>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/dialogs/console.h"
#include "ui/map/screen/screen.h"
#include "ui/menu/screen.h"

namespace ui {

struct ScreenTable {
    // -- windows: town, army, hero, spell book, console
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Building&)> building;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Army&)> army;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Hero&)> hero;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::SpellBook&)>
        spell_book;
    // The console's step of the frame, over whichever screen: whether it took
    // the frame's keys, and a line entered for the app to run.
    std::function<console::Answer(AppContext&, bool enabled)> console;
    // -- tools: editor, hub, services, imports
    // -- studio, bench, trailer
    // -- world map
    std::function<map_screen::Answer(AppContext&, FrameContext&, screens::WorldMap&)> world_map;
    // The map's answer of the game's events: a cheat's, a closing window's
    // and those the screens below hand up.
    std::function<std::optional<Screen>(AppContext&, std::vector<rules::game::Event>)> map_events;
    // -- games: new game, saves, load, summary, custom battle
    // -- menus and battle
    std::function<main_menu::Answer(AppContext&, FrameContext&, screens::MainMenu&)> main_menu;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Authors&)> authors;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Options&)> options;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Settings&)> settings;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Battle&)> battle;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::CustomBattle&)>
        custom_battle;
};

// The program's table: every entry its screen's own.
ScreenTable program_table();

}  // namespace ui
