/*
 * Connects the hero, army and spell book windows to the app. Each method builds a short-lived side
 * object around the app, puts it in a frame with the game, assets and notice line, and lets the
 * window's own code draw and answer with the next screen. Without a game each of them answers with
 * the world map instead, and the side objects rely on that check.
 */
#include "ui/shell/windows_seam.h"

#include <memory>
#include <utility>

#include "ui/games/summary.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window_backdrop.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/hero/hero_window.h"
#include "ui/windows/spellbook/book.h"

namespace ui {

namespace {

// The screens around the hero window, through the app.
struct AppHeroSide final : items_view::HeroSide {
    explicit AppHeroSide(App& app) : app(app) {}
    std::optional<Screen> backdrop() override { return window_backdrop_at_scale(app, 4); }
    // Dereferences the game unchecked, which holds because hero() builds this object only after it
    // has found a game.
    std::optional<Screen> summary(const screens::Hero& back) override {
        return summary::open(*app.game, summary::After(back), false);
    }
    base::Result<Screen, std::string> watch(const screens::Hero& back) override {
        // The hero screen to come back to is copied onto the heap and handed to the record's
        // opener.
        auto screen = std::make_unique<Screen>(back);
        return app.seams.new_game->open_record(app, screen);
    }
    App& app;
};

// The screens around the army window, through the app.
struct AppArmySide final : items_view::ArmySide {
    explicit AppArmySide(App& app) : app(app) {}
    std::optional<Screen> backdrop() override { return window_backdrop_at_scale(app, 5); }
    App& app;
};

}  // namespace

std::optional<Screen> WindowsSeam::army(App& app, screens::Army& screen) {
    if (!app.game) return Screen(screens::WorldMap{});
    // The side lives on the stack and the frame refers to it, so neither may be kept beyond this
    // call.
    AppArmySide side(app);
    return items_view::squad(
        items_view::ArmyFrame{*app.game, app.assets, app.army_pack_scroll, app.notice, side},
        screen);
}

std::optional<Screen> WindowsSeam::hero(App& app, screens::Hero& screen) {
    if (!app.game) return Screen(screens::WorldMap{});
    AppHeroSide side(app);
    return items_view::hero_window(items_view::HeroFrame{*app.game, app.assets, app.notice, side},
                                   screen);
}

namespace {

// The world map behind the spell book, through the app.
struct AppBookSide final : spellbook::BookSide {
    explicit AppBookSide(App& app) : app(app) {}
    // The bar's own button of the book: Magic.
    std::optional<Screen> backdrop() override { return window_backdrop_at_scale(app, 6); }
    App& app;
};

}  // namespace

std::optional<Screen> WindowsSeam::spell_book(App& app, screens::SpellBook& screen) {
    if (!app.game) return Screen(screens::WorldMap{});
    AppBookSide side(app);
    return spellbook::frame(spellbook::BookFrame{*app.game, app.assets, app.notice, side}, screen);
}

}  // namespace ui
