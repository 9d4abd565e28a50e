/*
 * Answers the shell's calls for analytics, telemetry and cloud windows, updates and ads by handing
 * them to the modules that do the work. The seam keeps no state of its own: what a call needs
 * comes from App or from those modules. Two gates decide what may show: one for the telemetry
 * windows, the other on the updater's window before its status is read.
 */
#include "ui/shell/services_seam.h"

#include "rules/game/settings.h"
#include "ui/bench/run.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/core/trailer.h"
#include "ui/hub/ads.h"
#include "ui/install/launch.h"
#include "ui/kit/widgets/popup.h"
#include "ui/shell/analytics_glue.h"
#include "ui/shell/app/app.h"
#include "ui/telemetry/view.h"
#include "ui/update/update_view.h"

namespace ui {

// The world map also needs a game with no foe and no step playing. Open help, an open console, a
// pending building or a popup rules the window out on every screen.
bool update_window_allowed(App& app) {
    const ScreenId id = app.screen.id();
    const bool quiet = app.dialogs.empty();
    bool screen = false;
    if (id == ScreenId::MainMenu || id == ScreenId::Options || id == ScreenId::Settings) {
        screen = quiet;
    } else if (id == ScreenId::WorldMap) {
        screen = quiet && app.game && !app.game->foe && !rules::game::step_playing(*app.game);
    }
    return screen && !app.help_open && !app.console.open &&
           !app.seams.world_map->building_pending(app) && !widgets::POPUP.slot();
}

void ServicesSeam::analytics_frame(App& app) {
    analytics::frame(analytics_view(app));
}

// The telemetry windows stand aside while the trailer plays or plans and
// while the performance test runs: nobody is there to answer them.
bool telemetry_windows_allowed(const App&) {
    return !trailer::working() && !bench::window_open();
}

void ServicesSeam::modals(App& app) {
    if (telemetry_windows_allowed(app)) telemetry_view::modal();
    cloud_view::modal();
}

// Applies the same gate as modals(), so a telemetry window held back there does not count as up.
bool ServicesSeam::modals_up(App& app) {
    return (telemetry_windows_allowed(app) && telemetry_view::up()) || cloud_view::up();
}

void ServicesSeam::update_poll(App& app) {
    update_view::poll(app.settings.updates);
}

bool ServicesSeam::update_window_up(App& app) {
    if (!update_window_allowed(app)) return false;
    return update_view::wants(update_view::API.slot().status(), app.settings.updates);
}

void ServicesSeam::update_window(App& app) {
    const ScreenId id = app.screen.id();
    // Settings may show the window too, but there restart_here is false.
    const bool restart_here = id == ScreenId::MainMenu || id == ScreenId::Options;
    if (update_view::frame(app.settings.updates, restart_here).quit) app.quit_requested = true;
}

void ServicesSeam::stage_offer(App&) {
    update_view::stage_offer();
}

void ServicesSeam::ads_tick(App&) {
    ads::sync_tick(launch::cells().CATALOG.get());
}

}  // namespace ui
