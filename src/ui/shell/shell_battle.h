// The battle screen as the shell runs it: the map battle's and the custom
// round's frames on the views their screens box, and what the battle frames
// ask of the screens above them (dialogs, exit dialog, question box, the
// menu's backdrop).
#pragma once

#include <memory>

#include "ui/battle/view_up.h"
#include "ui/shell/app/seams.h"

namespace ui {

class ShellBattle : public seams::Battle {
  public:
    // Fills the chrome's spell picture hook on this thread.
    ShellBattle();
    bool present() const override { return true; }
    std::optional<Screen> frame(App& app, screens::Battle& shown) override;
    std::uint8_t custom_frame(App& app, screens::CustomBattle& shown) override;
    void retitle(App& app, screens::Battle& shown) override;
    rules::battle::Battle* current(App& app) override;
    void flush_badges() override;
};

// The battle frames' calls up the folder tree, answered for the app.
class BattleUp : public battle_view::Up {
  public:
    explicit BattleUp(App& app) : app_(app) {}
    void queue_victory(const rules::game::BattleResult& result, double not_before) override;
    void queue_defeat(double not_before) override;
    std::pair<std::optional<std::uint8_t>, bool> battle_exit_dialog(
        std::uint8_t& state, bool can_retreat, const std::optional<std::string>& note) override;
    std::optional<bool> question_box(std::string_view title, std::string_view text) override;
    void menu_backdrop() override;

  private:
    App& app_;
};

// The seams with the battle screen's.
Seams with_battle_screen(Seams seams);

}  // namespace ui
