// The map's short messages at the bottom of the screen: at most five, each
// shown for five seconds, fading over its last 0.6 s.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ui::world_view {

struct Toast {
    std::string text;
    double shown = 0.0;  // the map frame's clock, s
    // Shown while a battle's contact was pending: its news ends with the
    // battle's start, as the map's clock stands still through the battle.
    bool before_battle = false;
    bool operator==(const Toast&) const = default;
};
// Oldest first.
using Toasts = std::deque<Toast>;

inline constexpr std::size_t MAX_TOASTS = 5;
inline constexpr double TOAST_LIFE = 5.0;
inline constexpr double TOAST_FADE = 0.6;

// Pushes a toast at the back, dropping the oldest beyond MAX_TOASTS.
void push_toast(Toasts& toasts, std::string text, double now);

// Drops the toasts shown while the battle now starting was pending.
void drop_before_battle(Toasts& toasts);

// A toast's opacity at `now`: 1 until 4.4 s old, then down to 0 at 5 s.
float toast_alpha(const Toast& toast, double now);

// A toast's text wrapped within the screen's width, as draw_toasts lays it.
std::vector<std::string> toast_lines(std::string_view text, bool own_size, float size);
// The height the toasts take, their gaps included, as draw_toasts stacks them.
float toasts_height(const Toasts& toasts, bool own_size, float size);

// Drops the expired toasts, then draws the rest newest lowest, the newest
// box's lower edge on screen line `bottom`; a text too wide for the screen
// wraps and its box grows by its lines. With `own_size` the font is `size`
// pixels, else the scaled default.
void draw_toasts(Toasts& toasts, double now, float bottom, bool own_size, float size);

}  // namespace ui::world_view
