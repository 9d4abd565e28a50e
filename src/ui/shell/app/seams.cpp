#include "ui/shell/app/seams.h"

#include "ui/battle/badges/badges.h"
#include "ui/map/screen/screen.h"
#include "ui/menu/options/options_state.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/program_options.h"
#include "ui/shell/hotkeys_frame.h"

namespace ui {

namespace {

// The world map calls the other subsystems still make, on the app's map.
struct MapCalls final : seams::WorldMap {
    void open_around_hero(App& app) override { map_screen::open_around_hero(app.context()); }
    void reset_transient(App& app) override { map_screen::reset_transient(*app.world_map); }
    void reset_game(App& app) override { map_screen::reset_game(*app.world_map); }
    bool building_pending(const App& app) override {
        return map_screen::building_pending(*app.world_map);
    }
    std::optional<std::array<float, 4>> pan_path(App& app) override {
        return map_screen::pan_path(app.context());
    }
    void pan_look(App& app, float x, float y) override {
        map_screen::pan_look(app.context(), x, y);
    }
    std::optional<Screen> window_backdrop(App& app, bool lit) override {
        return map_screen::window_backdrop(app.context(), lit);
    }
};

}  // namespace

Seams program_seams() {
    Seams seams;
    use_program_hooks();
    seams.world_map = std::make_unique<MapCalls>();
    display::follow_hooks().phone_trailer = trailer::phone_frame;
    // The quick keys and the key help's page of the options.
    hotkeys::COMMANDS.slot() = {
        [](App& app) { quick_save(app); }, [](App& app) { quick_load(app); },
        [](App& app) { load_latest_autosave(app); }, main_menu::open_keys_from_help};
    // The chrome's spell pictures on this thread.
    spell_badges::install_hook();
    return seams;
}

}  // namespace ui
