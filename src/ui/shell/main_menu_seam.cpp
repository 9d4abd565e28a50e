/*
 * Passes the app shell's menu calls on to the menu, language and holiday modules, picking out of
 * the app what each one needs. The seams hold no data of their own; flags that last between calls
 * live in those modules' slots.
 */
#include "ui/shell/main_menu_seam.h"

#include <utility>

#include "ui/map/sky/holiday.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/menu/authors.h"
#include "ui/menu/holiday_windows.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_window.h"
#include "ui/shell/app/app.h"
#include "ui/text/language.h"

namespace ui::main_menu {

std::uint8_t Seam::frame(App& app) {
    // The first argument tells that the install is missing, hence the negation.
    return main_menu::frame(!app.install_present(), app.installed_mods, app.active_mod,
                            app.mod_switch.has_value());
}

std::optional<Screen> Seam::authors(App&, screens::Authors& screen) {
    if (authors_window(screen.opened)) return Screen(screens::MainMenu{});
    return std::nullopt;
}

void Seam::mark_completed(App& app, const std::string& scenario) {
    language::mark_completed(app.active_mod, scenario);
}

void Seam::choose_language(std::int64_t index) {
    // A negative index is ignored; cast to size_t, -1 would become the largest index.
    if (index >= 0) language::choose(static_cast<std::size_t>(index));
}

void Seam::cycle_language() {
    language::cycle();
}

void Seam::set_running_mod(const std::optional<std::string>& mod) {
    holiday::set_running_mod(mod);
}

bool Seam::holiday_env_on() {
    return holiday::ENV_ON.slot();
}

void Seam::stage_greeting(App&) {
    holiday_windows::GREETING.slot() = true;
}

bool OptionsSeam::options(App& app, bool wide_default, bool in_game) {
    return options_window(app.settings, wide_default, in_game);
}

void OptionsSeam::close_options_kept(App&) {
    main_menu::close_options_kept();
}

bool OptionsSeam::take_back_to_help() {
    // Reads and clears the flag in one step, so one request is answered with true once.
    return std::exchange(BACK_TO_HELP.slot(), false);
}

void OptionsSeam::menu_backdrop(App& app) {
    if (!app.game) return;
    // Points into the app's own art, or is null while none is loaded.
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    world_view::backdrop_lit(*app.game, art, app.screen.id() == ScreenId::Menu ? 0 : 8,
                             &app.assets);
}

bool OptionsSeam::settings_backdrop_closes(App& app) {
    // Without a game there is no map to draw, and false leaves the settings open.
    if (!app.game) return false;
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    return world_view::settings_backdrop(*app.game, art, &app.assets);
}

}  // namespace ui::main_menu
