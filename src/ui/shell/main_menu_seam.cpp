#include "ui/main_menu_seam.h"

#include "ui/app/app.h"
#include "ui/authors.h"
#include "ui/language.h"
#include "ui/main_menu.h"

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
