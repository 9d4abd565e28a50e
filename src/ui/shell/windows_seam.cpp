#include "ui/shell/windows_seam.h"

#include <memory>
#include <utility>

#include "ui/games/summary.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window_backdrop.h"
#include "ui/windows/hero/hero_window.h"

namespace ui {

namespace {

// The screens around the hero window, through the app.
struct AppHeroSide final : items_view::HeroSide {
    explicit AppHeroSide(App& app) : app(app) {}
    std::optional<Screen> backdrop() override { return window_backdrop_at_scale(app, 4); }
    std::optional<Screen> summary(const screens::Hero& back) override {
        return summary::open(*app.game, summary::After(back), false);
    }
    base::Result<Screen, std::string> watch(const screens::Hero& back) override {
        auto screen = std::make_unique<Screen>(back);
        return app.seams.new_game->open_record(app, screen);
    }
    App& app;
};

}  // namespace

std::optional<Screen> WindowsSeam::army(App&, screens::Army&) {
    return Screen(screens::WorldMap{});
}

std::optional<Screen> WindowsSeam::hero(App& app, screens::Hero& screen) {
    if (!app.game) return Screen(screens::WorldMap{});
    AppHeroSide side(app);
    return items_view::hero_window(items_view::HeroFrame{*app.game, app.assets, app.notice, side},
                                   screen);
}

std::optional<Screen> WindowsSeam::spell_book(App&, screens::SpellBook&) {
    return Screen(screens::WorldMap{});
}

}  // namespace ui
