// The display values the chrome and the layouts read: written by the app
// shell from the settings once a frame (or by a window drawing at a fixed
// scale), read on the UI thread.
#pragma once

#include <atomic>

#include "settings/choices.h"

namespace ui::display {

// The player's UI scale cap; 0: no cap.
inline constinit std::atomic<float> SCALE{0.0f};
// Text size factor: 1.0, 1.25 or 1.5.
inline constinit std::atomic<float> TEXT_SIZE{1.0f};
inline constinit std::atomic<BarSize> BAR_SIZE{BarSize::Large};
inline constinit std::atomic<bool> LARGE_WINDOWS{false};
// Screen pixels per layout point of a handheld layout; 0: a desktop.
inline constinit std::atomic<float> DP{0.0f};
// Height of a simulated on-screen keyboard in pixels; 0: none.
inline constinit std::atomic<float> KEYBOARD{0.0f};
inline constinit std::atomic<bool> KEYBOARD_CLOSED{false};
// The scale of the window being drawn at a fixed scale; 0: none.
inline constinit std::atomic<float> WINDOW_K{0.0f};

// Puts the previous WINDOW_K back when disposed.
class WindowScale {
  public:
    explicit WindowScale(float k) : saved_(WINDOW_K.load()) { WINDOW_K.store(k > 0.0f ? k : 0.0f); }
    ~WindowScale() { WINDOW_K.store(saved_); }
    WindowScale(const WindowScale&) = delete;
    WindowScale& operator=(const WindowScale&) = delete;

  private:
    float saved_;
};

// The left, top, right and bottom safe-area insets in pixels (0 when none
// are set).
struct Insets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
Insets safe_insets();

}  // namespace ui::display
