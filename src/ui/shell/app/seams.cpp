#include "ui/shell/app/seams.h"

#include "ui/battle/badges/badges.h"
#include "ui/menu/options/options_state.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
#include "ui/shell/bench_seam.h"
#include "ui/shell/hotkeys_frame.h"
#include "ui/shell/map_seam.h"
#include "ui/shell/program_hooks.h"
#include "ui/shell/shell_new_game.h"
#include "ui/shell/studio_seam.h"
#include "ui/shell/trailer_seam.h"
#include "ui/staging/overlay.h"
#include "ui/staging/staging.h"

namespace ui {

namespace {

// The seams with the staging entry, the deferred openings and the font test
// overlay filled in.
Seams with_staging(Seams seams) {
    seams.bench->stage = [](App& app) { snapshot::stage(app); };
    seams.bench->draw_overlay = [](Host& host) { snapshot::draw_overlay(host); };
    seams.bench->open_later = [](App& app, std::uint64_t frame) {
        return snapshot::open_later(app, frame);
    };
    seams.bench->preset_later = [](App& app, std::uint64_t frame) {
        snapshot::preset_later(app, frame);
    };
    return seams;
}

}  // namespace

Seams program_seams() {
    Seams seams;
    use_program_hooks();
    seams.world_map = std::make_unique<MapSeam>();
    seams.bench = std::make_unique<TrailerSeam>();
    seams.studio = std::make_unique<StudioSeam>();
    display::follow_hooks().phone_trailer = trailer::phone_frame;
    // The quick keys and the key help's page of the options.
    hotkeys::COMMANDS.slot() = {
        [](App& app) { quick_save(app); }, [](App& app) { quick_load(app); },
        [](App& app) { load_latest_autosave(app); }, main_menu::open_keys_from_help};
    // The chrome's spell pictures on this thread.
    spell_badges::install_hook();
    return with_staging(with_shell_screens(std::move(seams)));
}

}  // namespace ui
