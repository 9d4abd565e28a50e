#include "ui/shell/app/seams.h"

#include "ui/menu/options/options_state.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/imports.h"
#include "ui/shell/bench_seam.h"
#include "ui/shell/hotkeys_frame.h"
#include "ui/shell/map_seam.h"
#include "ui/shell/program_hooks.h"
#include "ui/shell/shell_battle.h"
#include "ui/shell/shell_new_game.h"
#include "ui/shell/town_seam.h"
#include "ui/shell/trailer_seam.h"
#include "ui/shell/windows_seam.h"
#include "ui/staging/staging.h"

namespace ui {

Seams program_seams() {
    Seams seams;
    use_program_hooks();
    seams.imports = std::make_unique<InstallImports>();
    seams.town = std::make_unique<TownSeam>();
    seams.windows = std::make_unique<WindowsSeam>();
    seams.world_map = std::make_unique<MapSeam>();
    seams.bench = std::make_unique<TrailerSeam>();
    display::follow_hooks().phone_trailer = trailer::phone_frame;
    // The quick keys and the key help's page of the options.
    hotkeys::COMMANDS.slot() = {quick_save, quick_load, load_latest_autosave,
                                main_menu::open_keys_from_help};
    return snapshot::with_staging(with_battle_screen(with_shell_screens(std::move(seams))));
}

}  // namespace ui
