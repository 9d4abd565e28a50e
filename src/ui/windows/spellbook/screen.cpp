#include "ui/windows/spellbook/screen.h"

#include "rules/game/game.h"
#include "ui/core/game_slot.h"
#include "ui/windows/spellbook/book.h"

namespace ui::spellbook {

namespace {

// The world map behind the spell book, through the app, and its marks.
struct AppBookSide final : BookSide {
    AppBookSide(AppCalls& calls, MapMarks& map) : calls(calls), map(map) {}
    // The bar's own button of the book: Magic.
    std::optional<Screen> backdrop() override { return calls.window_backdrop(6); }
    MapMarks& marks() override { return map; }
    AppCalls& calls;
    MapMarks& map;
};

}  // namespace

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::SpellBook& screen,
                            MapMarks& marks) {
    if (!app.game) return Screen(screens::WorldMap{});
    AppBookSide side(app.calls, marks);
    return frame(BookFrame{*app.game, app.assets, app.notice, side}, screen);
}

}  // namespace ui::spellbook
