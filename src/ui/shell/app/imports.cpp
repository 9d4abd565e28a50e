// The program's imports: adding maps from a picked file and getting the
// older game into the program's folder, driven once a frame.
#include "ui/shell/app/imports.h"

#include "ka/install/locate.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/shell/app/app.h"

namespace ui {

void InstallImports::tick(App& app) {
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
    if (game_import::tick(folder, install != nullptr)) app.reload_install();
}

bool InstallImports::holds_screen() {
    return map_import::MODAL.slot().has_value() || game_import::busy();
}

void InstallImports::windows(App& app) {
    if (auto written = map_import::modal()) app.maps_written(*written);
    game_import::windows();
}

}  // namespace ui
