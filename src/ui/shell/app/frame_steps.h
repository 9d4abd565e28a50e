// The frame's steps over the screens that are not screens of their own: the
// update window, the telemetry and cloud windows, the promotion's sync and
// the imports of the older game's maps and install.
#pragma once

namespace ui {

class App;

namespace frame_steps {

// Whether the screen and what lies over it let the update window show, and
// whether it shows this frame; its drawing (a restart asked quits the app).
bool update_window_allowed(App& app);
bool update_window_up(App& app);
void update_window(App& app);
// The telemetry windows stand aside while the trailer plays or plans, while
// the performance test runs and while the update window is up: drawn first,
// it takes the frame's clicks.
bool telemetry_windows_allowed(const App& app);
// The telemetry consent and cloud windows, and whether one is up this frame
// (the screen below then takes no input).
void modals(App& app);
bool modals_up(App& app);
// The promotion's sync with this launch's catalogue.
void ads_tick();

// One frame of the imports: maps written go to `App::maps_written`, a landed
// game to `App::reload_install`.
void imports_tick(App& app);
// Whether an import's window or job holds the screen.
bool imports_hold_screen();
// The import windows over the screen.
void import_windows(App& app);

}  // namespace frame_steps
}  // namespace ui
