/*
 * Lends the hero window the app: an adapter on the stack turns the window's three requests to the
 * screens around it into app calls, and each frame runs the window with it inside the scaled
 * layout.
 */
#include "ui/windows/hero/screen.h"

#include <memory>
#include <string>

#include "ui/core/game_slot.h"
#include "ui/display/window_layout.h"
#include "ui/windows/hero/hero_window.h"

namespace ui::items_view {

namespace {

// The screens around the hero window, through the app.
struct AppHeroSide final : HeroSide {
    explicit AppHeroSide(AppCalls& calls) : calls(calls) {}
    // The bar's own button of the window: Hero.
    std::optional<Screen> backdrop() override { return calls.window_backdrop(4); }
    std::optional<Screen> summary(const screens::Hero& back) override {
        return calls.hero_summary(back);
    }
    base::Result<Screen, std::string> watch(const screens::Hero& back) override {
        // The call takes its screen through a unique_ptr, so it gets a heap copy and the caller's
        // page stays as it was.
        auto screen = std::make_unique<Screen>(back);
        return calls.open_record(screen);
    }
    AppCalls& calls;
};

}  // namespace

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Hero& screen) {
    return window_layout::scaled(1, [&]() -> std::optional<Screen> {
        // Must come before `*app.game` below.
        if (!app.game) return Screen(screens::WorldMap{});
        AppHeroSide side(app.calls);
        return hero_window(HeroFrame{*app.game, app.assets, app.notice, side}, screen);
    });
}

}  // namespace ui::items_view
