/*
 * Runs the title screens and the in-game settings one frame at a time, and adapts the menu's own
 * functions to the shell's `Port`. Except for the main menu, which returns an `Answer`, each
 * screen's frame function returns the next screen, or nothing while it stays open. State that must
 * last between frames lives in the app, the screen values and shared slots, not here.
 */
#include "ui/menu/screen.h"

#include <algorithm>
#include <utility>

#include "rules/game/game.h"
#include "ui/art/assets.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/map/sky/holiday.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/map/view/toasts.h"
#include "ui/menu/authors.h"
#include "ui/menu/holiday_windows.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_window.h"
#include "ui/text/language.h"

namespace ui::main_menu {

// The toast list is rebuilt each frame from the kept text and its first time, so the message ages
// although the list is temporary. A new notice replaces the one showing and restarts the time.
void notice_toast(AppContext& app, screens::TakenNotice& shown, std::optional<float> above) {
    const double now = clock::now();
    if (app.notice) {
        app.calls.log_play("menu", "MESSAGE " + *app.notice);
        shown.text = std::exchange(app.notice, std::nullopt);
        shown.taken = now;
    }
    if (!shown.text) return;
    world_view::Toasts toasts{world_view::Toast{*shown.text, shown.taken}};
    const float k = chrome::k();
    float bottom = frame_state::screen_h() - 60.0f * k;
    // With `k` 1, `above` 100 and a toast 40 high, 52 is left over the toast, at least the
    // required 10, so the bottom becomes 92. Otherwise the toast stays 60 `k` above the screen's
    // end.
    if (above && *above - 8.0f * k - world_view::toasts_height(toasts, false, 0.0f) >= 10.0f * k)
        bottom = *above - 8.0f * k;
    world_view::draw_toasts(toasts, now, bottom, false, 0.0f);
    // Once drawing leaves the list empty, the text is dropped and later frames return early.
    if (toasts.empty()) shown.text.reset();
}

Answer frame(AppContext& app, FrameContext&, screens::MainMenu& shown, Services& services) {
    // The menu's code is cast unchecked, so the numbers in `Answer` must stay in step with what
    // `main_menu::frame` returns.
    const auto answer =
        static_cast<Answer>(main_menu::frame(!app.assets.art.has_value(), app.installed_mods,
                                             app.active_mod, app.calls.mod_switching(), services));
    notice_toast(app, shown.notice);
    return answer;
}

std::optional<Screen> frame(AppContext&, FrameContext&, screens::Authors& shown) {
    if (authors_window(shown.opened)) return Screen(screens::MainMenu{});
    return std::nullopt;
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Options&,
                            OptionServices& services) {
    // The backdrop first, so nothing of an earlier frame shows around the
    // window; a running game import has the screen to itself.
    draw_backdrop();
    if (game_import::busy()) return std::nullopt;
    // The height asked for grows with the text size: 516 at size 1 or below, 532 at 1.5. The
    // result is discarded; the call is made for its effect while `keep` is in scope.
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(false, 774,
                                      484 + 32 * std::max(1.0f, display::TEXT_SIZE.load()));
    if (options_window(app.settings, ctx.options_flag, false, services))
        return Screen(screens::MainMenu{});
    return std::nullopt;
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Settings&,
                            OptionServices& services) {
    // Leaving the screen closes the window, keeping its edits (the app's
    // frame, whatever took the screen away).
    if (settings_backdrop_closes(app)) return Screen(screens::WorldMap{});
    if (!options_window(app.settings, ctx.options_flag, true, services)) return std::nullopt;
    // Reading the flag also clears it, so one request reopens the help only once.
    if (std::exchange(BACK_TO_HELP.slot(), false)) {
        app.help_open = true;
        app.help_opened_now = true;
        widgets::SWALLOWED.slot() = true;
    }
    return Screen(screens::WorldMap{});
}

void menu_backdrop(AppContext& app) {
    if (!app.game) return;
    // Null stands for art that is not loaded; otherwise the pointer refers to the app's own art
    // and is used just for this call.
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    world_view::backdrop_lit(*app.game, art, app.screen.id() == ScreenId::Menu ? 0 : 8,
                             &app.assets);
}

bool settings_backdrop_closes(AppContext& app) {
    // Without a game there is no bar to draw, and false lets the settings frame go on to its
    // window.
    if (!app.game) return false;
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    return world_view::settings_backdrop(*app.game, art, &app.assets);
}

Port own_port() {
    return {
        .mark_completed =
            [](const std::optional<std::string>& mod, const std::string& scenario) {
                language::mark_completed(mod, scenario);
            },
        .choose_language =
            [](std::int64_t index) {
                // The check comes before the cast, since -1 as an unsigned index would become a
                // huge number.
                if (index >= 0) language::choose(static_cast<std::size_t>(index));
            },
        .cycle_language = [] { language::cycle(); },
        .set_running_mod =
            [](const std::optional<std::string>& mod) { holiday::set_running_mod(mod); },
        .holiday_env_on = [] { return holiday::ENV_ON.slot(); },
        .stage_greeting = [] { holiday_windows::GREETING.slot() = true; },
    };
}

}  // namespace ui::main_menu
