// The window modes (windowed, borderless, full screen) and the keeper that
// applies the wanted one, keeps a full-screen window on top while focused and
// nudges a windowed window twice after start-up to force a full repaint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/choices.h"

namespace ui::display {

std::string_view stored_name(DisplayMode mode);
std::string_view log_name(DisplayMode mode);
// The translated label.
std::string label(DisplayMode mode);
// Windowed, Borderless, Fullscreen, Windowed.
DisplayMode next_mode(DisplayMode mode);

enum class Layer : std::uint8_t { Topmost, Normal, Bottom };
std::string_view log_name(Layer layer);
enum class Nudge : std::uint8_t { Grow, Restore };
std::string_view log_name(Nudge nudge);

namespace sys {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};
// Rect { left: 0, top: 0, right: 1280, bottom: 800 }
std::string to_string(const Rect& r);

// The platform's window calls the keeper makes.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual bool has_window() = 0;
    virtual std::optional<Rect> rect() = 0;
    // The bounds of the display nearest the window.
    virtual std::optional<Rect> display_bounds() = 0;
    // Not full screen, with or without a border, at the rectangle.
    virtual bool place(bool bordered, Rect r) = 0;
    virtual bool fullscreen() = 0;
    virtual bool focused() = 0;
    virtual void on_top(bool on) = 0;
    virtual bool minimized() = 0;
    virtual bool maximized() = 0;
    virtual bool resize(std::int32_t w, std::int32_t h) = 0;
    virtual std::string describe() = 0;
};
// The platform layer's window.
Backend& platform();

// The keeper's window record.
struct Window {
    std::optional<Rect> windowed_rect;
    std::optional<Rect> nudge_rect;  // armed by a Grow until the next Restore or change
    bool not_found_logged = false;
    std::optional<bool> last_active;

    bool window(Backend& b);
    void apply(Backend& b, DisplayMode from, DisplayMode to);
    void keep_layer(Backend& b, DisplayMode mode);
    void nudge(Backend& b, Nudge kind);
};

}  // namespace sys

struct State {
    std::optional<double> started;
    sys::Window window;
    double changed_at = 0.0;
    std::uint32_t nudges = 0;
    bool settled = true;
    std::optional<DisplayMode> applied;
    std::optional<DisplayMode> logged;
};
// This thread's keeper record.
State& state();

// One keeper step at UI time `now` (seconds).
void keep(State& state, sys::Backend& backend, double now, DisplayMode wanted);
// The keeper step on this thread's record and the platform's window.
void keep_mode(double now, DisplayMode wanted);

}  // namespace ui::display
