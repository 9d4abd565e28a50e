// The Map workspace's tool strip: fourteen tool buttons in six groups down
// the map tab's side, each naming its command and the map tool it stands
// for; the trigger-zone tool is shown but not available.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui::studio::map_tab {

// Map tool numbers, in the canvas's order.
enum Tool : std::uint8_t {
    SELECT,
    ARMY,
    POINT,
    OBJECT,
    BUILDING,
    TERRAIN,
    HILLS,
    FORESTS,
    FILL,
    MARQUEE,
    LASSO,
    WAND,
    ERASER,
    EYEDROP,
    STAMP,
    HAND,
    TRIGGER_ZONE = 255,  // not a tool of the package format yet
};

struct StripTool {
    std::uint8_t group;
    std::string_view command;
    std::uint8_t tool;
};

extern const std::array<StripTool, 14> STRIP;

// Draws the strip in the toolkit's current window: the current tool
// selected, each button's tooltip `tip` of its command (and the note of one
// that has it). The command id of the available tool clicked this frame.
std::optional<std::string_view> tool_strip(std::uint8_t current,
                                           const std::function<std::string(std::string_view)>& tip);

}  // namespace ui::studio::map_tab
