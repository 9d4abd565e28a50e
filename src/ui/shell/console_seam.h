// The app shell's console seam: the cheat console the app keeps for the
// whole run, fed the running game's content while it is open.
#pragma once

#include "ui/dialogs/console.h"
#include "ui/shell/app/seams.h"

namespace ui {

class ConsoleSeam : public seams::Console {
  public:
    bool present() const override { return true; }
    bool open() const override { return console_.open; }
    Input input(App& app, bool enabled) override;
    void line(std::string_view text, bool error) override;
    void draw(App& app) override;
    void show() override;
    void add_entered(std::string_view line) override;
    void set_input(std::string_view text) override;

    console::Console& console() { return console_; }

  private:
    console::Console console_;
};

}  // namespace ui
