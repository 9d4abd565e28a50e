// The ports the shell fills for the screens below it, one per screen that
// needs something above it.
#pragma once

#include "ui/shell/app/screen_table.h"

namespace ui {

class App;

// -- windows: town, army, hero, spell book, console

// -- tools: editor, hub, services, imports

// -- studio, bench, trailer

// -- world map

// -- games: new game, saves, load, summary, custom battle

// -- menus and battle

}  // namespace ui
