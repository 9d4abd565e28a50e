// The app shell's seam of the game windows: the hero window, the army window
// and the spell book over the app's game and notice line, with the world map
// behind them.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui {

class WindowsSeam : public seams::GameWindows {
  public:
    bool present() const override { return true; }
    std::optional<Screen> army(App& app, screens::Army& screen) override;
    std::optional<Screen> hero(App& app, screens::Hero& screen) override;
    std::optional<Screen> spell_book(App& app, screens::SpellBook& screen) override;
};

}  // namespace ui
