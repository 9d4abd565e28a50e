// What the battle frames ask of the screens above them, filled by the
// program: the victory and defeat dialogs into the app's queue, the battle
// exit dialog, the question box, the main menu's backdrop and the world map
// behind the battle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/day/battle.h"
#include "ui/battle/map_behind.h"

namespace ui::battle_view {

struct Up {
    virtual ~Up() = default;
    // Queues the won battle's dialog, when the result gives one, to show
    // from `not_before` (UI clock seconds).
    virtual void queue_victory(const rules::game::BattleResult& result, double not_before) = 0;
    // Queues the lost game's dialog, told whether a save exists.
    virtual void queue_defeat(double not_before) = 0;
    // The battle exit dialog: the choice (0 quit .. 6 battle code; none
    // while nothing is chosen) and whether it closed. `state` is the
    // dialog's own byte.
    virtual std::pair<std::optional<std::uint8_t>, bool> battle_exit_dialog(
        std::uint8_t& state, bool can_retreat, const std::optional<std::string>& note) = 0;
    // The question box: true yes, false no, none while unanswered.
    virtual std::optional<bool> question_box(std::string_view title, std::string_view text) = 0;
    // The main menu's backdrop behind custom battles.
    virtual void menu_backdrop() = 0;
    // The world map behind map battles, and its tilt.
    virtual MapBehind& map_behind() = 0;
};

}  // namespace ui::battle_view
