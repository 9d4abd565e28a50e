// Who gets this frame's input (a modal layer, a popup, a screen that used
// the key, the bottom bar) and the primitive pointer queries the widgets
// build on. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/text/font_slots.h"

namespace ui::widgets {

// BLOCKED (ui/text/font_slots.h): a modal layer lies over what is drawn.
// This frame's key press or click has been used already.
inline constinit local::Local<bool> SWALLOWED{[] { return false; }};
// A widget took this frame's click.
inline constinit local::Local<bool> CLAIMED{[] { return false; }};
// A virtual pointer used instead of the mouse.
inline constinit local::Local<std::optional<gfx::Vec2>> POINTER{
    [] { return std::optional<gfx::Vec2>{}; }};
// A short tap fell outside every window this frame; it counts as Escape.
inline constinit local::Local<bool> OUTSIDE_TAP{[] { return false; }};

// A window over the screen (a question, a box, a note) was drawn: `now` in
// this frame, `before` in the last one. The helpers that draw such windows
// leave the mark; the keys that act over the whole program read it, a key
// read before the window is drawn taking it from the frame before.
struct WindowMark {
    bool now = false;
    bool before = false;
};
inline constinit local::Local<WindowMark> WINDOW_MARK{[] { return WindowMark{}; }};

inline void window_drawn() {
    WINDOW_MARK.slot().now = true;
}
inline bool window_marked() {
    const WindowMark& m = WINDOW_MARK.slot();
    return m.now || m.before;
}
// A new frame: what was drawn becomes the frame before's.
inline void next_window_mark() {
    WindowMark& m = WINDOW_MARK.slot();
    m.before = m.now;
    m.now = false;
}
// Windows drawn while one lives leave no mark: a notice of work under way
// that the screen beneath still answers.
class Unmarked {
  public:
    Unmarked() : kept_(WINDOW_MARK.slot().now) {}
    ~Unmarked() { WINDOW_MARK.slot().now = kept_; }
    Unmarked(const Unmarked&) = delete;
    Unmarked& operator=(const Unmarked&) = delete;

  private:
    bool kept_;
};

gfx::Vec2 pointer();
bool clicked();
bool right_clicked();
// Wheel notches this frame, positive away from the user.
float wheel();
// The pointer is in the rectangle and input may reach it; on touch
// displays it also registers the rectangle as a touch target.
bool mouse_in(gfx::Rect rect);
bool pointer_in_rect(gfx::Rect rect);

// The scissor in physical pixels (origin top-left) for a rectangle: moved by
// the pan, cut at the bottom bar while it covers the window.
gfx::IRect clip_rect(gfx::Rect rect, gfx::Vec2 pan, bool cover, float screen_h, float bar,
                     float scale);

// Clips drawing to a rectangle until it goes out of scope; then the screen's
// default scissor comes back.
class Clip {
  public:
    explicit Clip(gfx::Rect rect);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    const gfx::IRect& rect() const { return rect_; }

  private:
    gfx::IRect rect_;
    std::optional<gfx::Rect> probed_;  // the text probe's clip before
};

}  // namespace ui::widgets
