// Styled windows: one call a frame paints a window in the older game's look
// (shadow, surface, title band, ornaments, close button, steel outline),
// records where it is for input arbitration and modal dimming, and answers
// the rectangle left for the content and whether the close button was
// clicked. The battle screen's exit window has a frame of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::chrome {

// The windows drawn this frame (after panning); the app shell takes them
// for the outside-tap test. On touch displays they also go to
// FINGER_WINDOWS_NOW (ui/input/touch_targets.h).
inline constinit local::Local<std::vector<gfx::Rect>> DRAWN_WINDOWS{
    [] { return std::vector<gfx::Rect>{}; }};
// The largest styled window of this frame with its shadow margin; cleared by
// the app shell each frame.
inline constinit local::Local<std::optional<gfx::Rect>> BIGGEST{
    [] { return std::optional<gfx::Rect>{}; }};

// The one widget identity of every styled window's close button.
inline constexpr std::uint64_t WINDOW_CLOSE_ID = 0x57494e444f57ull;  // "WINDOW"

struct Styled {
    gfx::Rect content;
    bool closed = false;  // the close button was clicked
    bool operator==(const Styled&) const = default;
};

// Style: 0 marble, 1 red (gold title, red ornaments and close button),
// 2 light paper, 3 box paper, 4 brown paper. `grow` enlarges the title band.
Styled window_styled(gfx::Rect rect, std::string_view title, std::uint8_t style, bool closable,
                     std::optional<gfx::Color> title_colour, float grow);
Styled window_grown(gfx::Rect rect, std::string_view title, std::uint8_t style, bool closable);
Styled window_with_title_color_grown(gfx::Rect rect, std::string_view title, std::uint8_t style,
                                     bool closable, gfx::Color title_colour);
// The title growth of the grown windows (touch screens, text size).
float grown_title_factor();
// The same at a given text-size factor.
float grown_title_factor_at(float text_size);
// A window whose content is laid out under a title band of the normal
// height: its rectangle lifted by the band's growth, and the growth, cut to
// the room above the window, so that the grown band never covers content
// (desktops; touch layouts are handed back as they are).
struct Lifted {
    gfx::Rect rect;
    float grow = 1.0f;
};
Lifted lifted_title(gfx::Rect rect, float grow);
// How far the title band of a window at `rect` reaches below its desktop
// height into the rectangle: the touch band's extra height when the window
// cannot be lifted for it (its top would pass the safe-area top), else 0.
float band_below(gfx::Rect rect, float grow);
// Only the outer steel outline and the title separator, at art pixel `p`.
void window_frames_titled(gfx::Rect rect, float p);
// Records a window drawn by other means.
void note_window(gfx::Rect rect);
// The battle screen's exit window at scale `s`; answers a close click.
bool battle_exit_frame(gfx::Rect rect, std::string_view title, float s, std::uint64_t id);

namespace detail {
// Tests: the safe-area top in place of MORVEK_SAFE_AREA's.
inline constinit local::Local<std::optional<float>> SAFE_TOP{[] { return std::optional<float>{}; }};
// Tests: the drop shadow drawn whole, also where the window hides it.
inline constinit local::Local<bool> WHOLE_SHADOW{[] { return false; }};
}  // namespace detail

}  // namespace ui::chrome
