#include "ui/shell/main_menu_seam.h"

#include "ui/menu/authors.h"
#include "ui/menu/language.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"

namespace ui::main_menu {

std::uint8_t Seam::frame(App& app) {
    return main_menu::frame(!app.install_present(), app.installed_mods, app.active_mod, false);
}

std::optional<Screen> Seam::authors(App&, screens::Authors& screen) {
    if (authors_window(screen.opened)) return Screen(screens::MainMenu{});
    return std::nullopt;
}

void Seam::mark_completed(App& app, const std::string& scenario) {
    language::mark_completed(app.active_mod, scenario);
}

void Seam::choose_language(std::int64_t index) {
    if (index >= 0) language::choose(static_cast<std::size_t>(index));
}

void Seam::cycle_language() {
    language::cycle();
}

}  // namespace ui::main_menu
