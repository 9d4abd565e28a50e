// The game's own mouse cursor in the older game's style, the system cursor
// shapes a screen may ask for, and the window-focus flag.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/types.h"

namespace ui::cursor {

// Cursor kinds (WANT).
inline constexpr std::uint8_t NORMAL = 0;
inline constexpr std::uint8_t ASK = 1;
inline constexpr std::uint8_t DENIED = 2;
inline constexpr std::uint8_t CLOCK = 3;
inline constexpr std::uint8_t HOUSE = 4;
inline constexpr std::uint8_t SWORDS = 5;
inline constexpr std::uint8_t ASK_ANIM = 6;
inline constexpr std::uint8_t NONE = 7;

// System shapes: 0 Default .. 11 NWSEResize (gfx::set_system_cursor).
inline constexpr std::uint8_t SHAPE_DEFAULT = 0;
inline constexpr std::uint8_t SHAPE_TEXT = 5;
inline constexpr std::uint8_t SHAPE_NONE = 12;
inline constexpr std::uint8_t SHAPE_UNKNOWN = 13;

struct Slots {
    std::uint8_t want = NORMAL;
    std::uint8_t system = SHAPE_NONE;
    bool toolkit = false;
    std::uint8_t shown = SHAPE_UNKNOWN;  // what the window was last asked for
    bool focused = true;
};
// This thread's cursor state.
Slots& slots();
// The frame cycle's reset before the screens run.
void begin_frame();

// The sheet frame at `ms` for a sheet of `frames` frames, `period` ms each.
std::size_t frame_index(std::uint64_t ms, std::uint32_t period, std::size_t frames);

// Hides the system cursor unless it is hidden already.
void show_system();
// Draws the cursor on top of the frame; once a frame after its content.
void draw();

// The world map's description of the cell under the pointer.
enum class Place : std::uint8_t {
    Village,
    Castle,
    Fort,
    Camp,
    Ruins,
    StoneBridge,
    WoodenBridge,
    Obelisk,
    Other
};
struct BasedArmy {
    std::int8_t attitude = 0;
    bool talk = false;
};
struct Hover {
    std::optional<std::vector<BasedArmy>> based;
    bool guarded = false;
    bool neutral = false;
    Place place = Place::Other;
    std::int8_t place_attitude = 0;
    // 0 an army (meeting not marked), 1 an army (marked), 2 nothing, 3 the
    // hero, 4 his parked ship.
    std::uint8_t standing = 2;
    std::int8_t army_attitude = 0;
    bool blocked = false;
    bool unexplored = false;
    bool targetable = false;
};
std::uint8_t map_pointer(std::uint8_t previous, const Hover& hover);

}  // namespace ui::cursor
