/*
 * Decides which windows may lie over the current screen and passes the results of imports back to
 * the app. `update_window_up` builds on `update_window_allowed`, and the telemetry steps in turn
 * read `app.update_window`, so that flag has to be settled for the frame before `modals` or
 * `modals_up` runs. Written maps can come from the import's tick or from its window, and both lead
 * to `maps_written`.
 */
#include "ui/shell/app/frame_steps.h"

#include "ka/install/locate.h"
#include "rules/game/settings.h"
#include "ui/bench/run.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/core/trailer.h"
#include "ui/hub/ads.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/install/map_import.h"
#include "ui/kit/widgets/popup.h"
#include "ui/map/screen/screen.h"
#include "ui/shell/app/app.h"
#include "ui/telemetry/view.h"
#include "ui/update/update_view.h"

namespace ui::frame_steps {

bool update_window_allowed(App& app) {
    const ScreenId id = app.screen.id();
    const bool quiet = app.dialogs.empty();
    bool screen = false;
    if (id == ScreenId::MainMenu || id == ScreenId::Options || id == ScreenId::Settings) {
        screen = quiet;
    } else if (id == ScreenId::WorldMap) {
        // The map needs a loaded game with no foe met and no step playing; `app.game` is tested
        // first because the later terms dereference it.
        screen = quiet && app.game && !app.game->foe && !rules::game::step_playing(*app.game);
    }
    return screen && !app.help_open && !app.console.open &&
           !map_screen::building_pending(*app.world_map) && !widgets::POPUP.slot();
}

bool update_window_up(App& app) {
    if (!update_window_allowed(app)) return false;
    return update_view::wants(update_view::API.slot().status(), app.settings.updates);
}

void update_window(App& app) {
    const ScreenId id = app.screen.id();
    const bool restart_here = id == ScreenId::MainMenu || id == ScreenId::Options;
    if (update_view::frame(app.settings.updates, restart_here).quit) app.quit_requested = true;
}

bool telemetry_windows_allowed(const App& app) {
    return !trailer::working() && !bench::window_open() && !app.update_window;
}

void modals(App& app) {
    if (telemetry_windows_allowed(app)) telemetry_view::modal();
    cloud_view::modal();
}

bool modals_up(App& app) {
    // Repeats the condition of `modals`, so input is held back just for a window that gets drawn.
    return (telemetry_windows_allowed(app) && telemetry_view::up()) || cloud_view::up();
}

void ads_tick() {
    ads::sync_tick(launch::cells().CATALOG.get());
}

void imports_tick(App& app) {
    const ka::install::KaInstall* install =
        app.install_present() ? &app.assets.art->install : nullptr;
    if (auto written = map_import::tick(install, app.content.get())) app.maps_written(*written);
    // The game's folder: the older game's base folder when one is known,
    // else the install's own.
    std::optional<std::filesystem::path> folder;
    if (install) {
        folder = ka::install::base_dir();
        if (!folder) folder = install->root;
    }
    // Runs last: `install` points into the app's assets, and nothing here uses it after the
    // reload.
    if (game_import::tick(folder, install != nullptr)) app.reload_install();
}

bool imports_hold_screen() {
    return map_import::MODAL.slot().has_value() || game_import::busy();
}

void import_windows(App& app) {
    if (auto written = map_import::modal()) app.maps_written(*written);
    game_import::windows();
}

}  // namespace ui::frame_steps
