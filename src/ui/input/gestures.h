// The screen as a touch screen: the pointer goes where the finger is, taps
// click, a long press holds the right button, two fingers pinch, pan and
// twist, and swipe areas turn quick swipes into row scrolling or panning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/input/input_frame.h"

namespace ui::gestures {

// What a quick swipe does where it starts.
enum class SwipeKind : std::uint32_t {
    Plain = 0,
    VerticalRows = 1,  // value: row height
    Pan = 2,
    Rows = 3,  // value: row height
    Press = 4,
    Drag = 5,
    None = 6,  // no area
};

// A swipe area's data: the kind's code and its value.
struct SwipeData {
    std::uint32_t code = 6;
    float value = 0.0f;
    bool operator==(const SwipeData&) const = default;
};

struct SwipeArea {
    gfx::Rect rect;
    SwipeData data;
};

struct GestureFinger {
    SwipeData kind;
    std::uint64_t id = 0;
    gfx::Vec2 position;
    gfx::Vec2 start;
    gfx::Vec2 anchor;  // the screen point matching start
    gfx::Vec2 motion;  // moved this frame
    float start_time = 0.0f;
    bool moved = false;
    bool decided = false;
    bool swiping = false;
};

struct Pair {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    float distance = 0.0f;
    float angle = 0.0f;
};

struct Tap {
    float time = 0.0f;
    gfx::Vec2 position;
};

struct GestureMapper {
    std::optional<Pair> pair;
    std::vector<GestureFinger> fingers;
    std::optional<Tap> last_tap;
    gfx::Vec2 held_at;
    float clock = 0.0f;
    float pinch_rest = 0.0f;
    float pair_wheel_rest = 0.0f;
    float twist_rest = 0.0f;
    float twist_total = 0.0f;
    float rows_rest = 0.0f;
    bool multi = false;
    bool left_held = false;
    bool hold = false;  // a long press holds the right button
    bool release_left = false;
    bool release_right = false;
    bool twist_allowed = false;
    bool twisting = false;

    input::InputFrame step(std::span<const input::Touch> touches, float dt, gfx::Vec2 size,
                           bool map_seen, std::span<const SwipeArea> areas);
    void down(std::uint64_t id, gfx::Vec2 position, input::InputFrame& frame, float h,
              std::span<const SwipeArea> areas);

  private:
    void lifted(const GestureFinger& finger, input::InputFrame& frame, gfx::Vec2 size);
};

// The player's "map_twist" option, copied in by the options screen.
inline constinit local::Local<bool> TWIST{[] { return false; }};

}  // namespace ui::gestures
