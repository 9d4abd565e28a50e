#include "ui/windows/spellbook/screen.h"

#include "rules/game/game.h"
#include "ui/windows/spellbook/book.h"

namespace ui::spellbook {

namespace {

// The world map behind the spell book, through the app.
struct AppBookSide final : BookSide {
    explicit AppBookSide(AppCalls& calls) : calls(calls) {}
    // The bar's own button of the book: Magic.
    std::optional<Screen> backdrop() override { return calls.window_backdrop(6); }
    AppCalls& calls;
};

}  // namespace

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::SpellBook& screen) {
    if (!app.game) return Screen(screens::WorldMap{});
    AppBookSide side(app.calls);
    return frame(BookFrame{*app.game, app.assets, app.notice, side}, screen);
}

}  // namespace ui::spellbook
