// The screen table: the one entry of each screen that the frame calls, as
// `frame(AppContext&, FrameContext&, screens::X&)` of the screen's own folder.
// Tests stand in for a screen by swapping its entry here.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/dialogs/console.h"
#include "ui/menu/screen.h"

namespace ui::editor {
struct Answer;
}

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
    std::function<editor::Answer(AppContext&, FrameContext&, screens::Editor&)> editor;
    // The warning over a freshly opened editor; true when it closed.
    std::function<bool(std::string_view title, std::string_view text)> editor_notice;
    std::function<void(AppContext&, FrameContext&, screens::Hub&)> hub;
    // -- studio, bench, trailer
    // -- world map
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
