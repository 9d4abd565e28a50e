// The app shell's main menu seam: the menu screen, the authors window, the
// won-scenario marks and the language keys and picks. The options window
// is `OptionsSeam`, derived from this one.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui::main_menu {

class Seam : public seams::MainMenu {
  public:
    bool present() const override { return true; }
    std::uint8_t frame(App& app) override;
    std::optional<Screen> authors(App& app, screens::Authors& screen) override;
    void mark_completed(App& app, const std::string& scenario) override;
    void choose_language(std::int64_t index) override;
    void cycle_language() override;
    // The seasonal look.
    void set_running_mod(const std::optional<std::string>& mod) override;
    bool holiday_env_on() override;
    void stage_greeting(App& app) override;
};

// The main menu's seam with the options window.
struct OptionsSeam : Seam {
    bool options(App& app, bool wide_default, bool in_game) override;
    void close_options_kept(App& app) override;
    bool take_back_to_help() override;
    // The frozen map and the bar behind the in-game menu and the save
    // window; the bar behind the settings, whose Options closes them.
    void menu_backdrop(App& app) override;
    bool settings_backdrop_closes(App& app) override;
};

}  // namespace ui::main_menu
