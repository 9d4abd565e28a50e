// Every screen's own small port, filled from the app in this one place and
// handed in to the screen.
#include "ui/shell/app/ports.h"

#include "ui/shell/app/app.h"

namespace ui {

// -- windows: town, army, hero, spell book, console

// -- tools: editor, hub, services, imports

// -- studio, bench, trailer

// -- world map

// -- games: new game, saves, load, summary, custom battle

// -- menus and battle

ScreenTable program_table() {
    ScreenTable table;
    // -- windows
    // -- tools
    // -- studio, bench, trailer
    // -- world map
    // -- games
    // -- menus and battle
    return table;
}

}  // namespace ui
