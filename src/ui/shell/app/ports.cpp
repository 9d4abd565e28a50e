// Every screen's own small port, filled from the app in this one place and
// handed in to the screen.
#include "ui/shell/app/ports.h"

#include "ui/shell/app/app.h"
#include "ui/windows/army/screen.h"
#include "ui/windows/hero/screen.h"
#include "ui/windows/spellbook/screen.h"
#include "ui/windows/town/screen.h"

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
    table.building = [](AppContext& app, FrameContext& ctx, screens::Building& screen) {
        return building_view::frame(app, ctx, screen);
    };
    table.army = [](AppContext& app, FrameContext& ctx, screens::Army& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.hero = [](AppContext& app, FrameContext& ctx, screens::Hero& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.spell_book = [](AppContext& app, FrameContext& ctx, screens::SpellBook& screen) {
        return spellbook::frame(app, ctx, screen);
    };
    table.console = [](AppContext& app, bool enabled) { return console::frame(app, enabled); };
    // -- tools
    // -- studio, bench, trailer
    // -- world map
    // -- games
    // -- menus and battle
    return table;
}

}  // namespace ui
