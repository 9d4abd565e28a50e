// The scenario settings window: the map's texts, clock, end events, the
// three hero classes' starts, the faction relations, the campaign data and
// the named characters in seven tabs over one form "settings". Each frame it
// edits a copy of the map's settings and hands back at most one command
// (the whole copy under the changed control's key), a start pick or a
// close. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "editor/command.h"

namespace editor::palette {
struct Names;
}
namespace ka::kam {
struct Scenario;
}

namespace ui::editor::settings {

// What the window keeps between frames; one for the editor screen.
struct SettingsState {
    std::uint32_t tab =
        0;                // 0 Scenario, 1-3 the hero classes, 4 Factions, 5 Campaign, 6 Characters
    float scroll = 0.0f;  // pixels the form is scrolled up
    bool operator==(const SettingsState&) const = default;
};

namespace action {
struct Idle {};
// Apply the command under the merge key (empty: never merges).
struct Apply {
    std::string label;
    ::editor::command::Command command;
};
// Let the user click this hero class's start cell on the map.
struct PickStart {
    std::uint8_t hero_class = 0;
};
struct Close {};
}  // namespace action
using SettingsAction = std::variant<action::Idle, action::Apply, action::PickStart, action::Close>;

// The attitude matrices of the preset buttons, in their order.
using Matrix = std::array<std::array<std::int8_t, 4>, 4>;
extern const std::array<Matrix, 4> PRESETS;

// The start time in minutes split into year, month (from 1), day, hour and
// the minutes within the hour.
struct Clock {
    std::uint32_t year = 0;
    std::uint32_t month = 1;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minutes = 0;
    bool operator==(const Clock&) const = default;
};
inline constexpr std::uint32_t MAX_YEAR = 8284;  // the last year whose minutes fit 32 bits
Clock split(std::uint32_t minutes);
// None when the date does not fit 32 bits.
std::optional<std::uint32_t> compose(const Clock& clock);

SettingsAction window(SettingsState& state, const ka::kam::Scenario& scenario,
                      const ::editor::palette::Names& names);

}  // namespace ui::editor::settings
