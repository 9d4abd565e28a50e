#include "ui/windows/army/screen.h"

#include "ui/core/game_slot.h"
#include "ui/display/window_layout.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/items_view.h"

namespace ui::items_view {

namespace {

// The screens around the army window, through the app.
struct AppArmySide final : ArmySide {
    explicit AppArmySide(AppCalls& calls) : calls(calls) {}
    // The bar's own button of the window: Army.
    std::optional<Screen> backdrop() override { return calls.window_backdrop(5); }
    AppCalls& calls;
};

}  // namespace

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Army& screen) {
    return window_layout::scaled(1, [&]() -> std::optional<Screen> {
        if (!app.game) return Screen(screens::WorldMap{});
        AppArmySide side(app.calls);
        return squad(ArmyFrame{*app.game, app.assets, app.army_pack_scroll, app.notice, side},
                     screen);
    });
}

}  // namespace ui::items_view
