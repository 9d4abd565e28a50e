// Where the game's windows go and at which scale: the older game's 836 x 600
// main window on the desktop, on a tall handheld screen (portrait) and on a
// wide one with large windows on (sideways), inside the safe area. Every
// answer is a pure function of the frame's values (`Frame`); the `_now`
// forms read this frame's. Only `window_scale`, `exit_scale` and `scaled`
// write the window scale `ui::display::WINDOW_K` or the stacking class.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::window_layout {

// How the main window's parts stack in portrait: 1 the hero and army
// windows, 0, 2 and 3 the building windows.
inline constinit local::Local<std::uint8_t> STACK{[] { return std::uint8_t{0}; }};

// Everything the layout reads.
struct Frame {
    float w = 0;  // the screen in pixels
    float h = 0;
    float dp = 0;     // touch layout unit; 0 on the desktop
    float k = 1;      // the chrome's scale
    float fit_k = 1;  // the chrome's fit scale, capped by the UI scale setting
    float bar = 0;    // the game bar's height
    float left = 0;   // the safe area's insets
    float top = 0;
    float right = 0;
    bool large_windows = false;
    // The portrait main menu's title limit; none: the screen height.
    std::optional<float> title_limit;

    static Frame now();
};

// The portrait main menu's title limit given the frame, once the main menu
// provides one; the default answers none.
inline constinit local::Local<std::function<std::optional<float>(const Frame&)>> TITLE_LIMIT{
    [] { return std::function<std::optional<float>(const Frame&)>{}; }};

struct Placement {
    float s = 0;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool operator==(const Placement&) const = default;
};

bool portrait(const Frame& f);
bool sideways(const Frame& f);
std::optional<Placement> portrait_game(const Frame& f, float bw, float bh);
std::optional<Placement> sideways_game(const Frame& f, float bw, float bh);
std::optional<Placement> portrait_title(const Frame& f, float bw, float bh);
std::optional<Placement> sideways_title(const Frame& f, float bw, float bh);
float title_bottom(const Frame& f);

bool portrait();
std::optional<Placement> portrait_game_now(float bw, float bh);
std::optional<Placement> sideways_game_now(float bw, float bh);
std::optional<Placement> portrait_title_now(float bw, float bh);
std::optional<Placement> sideways_now(float bw, float bh);
float title_bottom();

// Stores the scale for a window of bw x bh units; answers the previous
// WINDOW_K, which the caller puts back (see `KeepScale`).
float window_scale(bool over_game, float bw, float bh);
float window_scale_in(const Frame& f, bool over_game, float bw, float bh);
// Stores the scale of the exit and confirm dialogs; answers the previous WINDOW_K.
float exit_scale();
float exit_scale_in(const Frame& f);

// The portrait scale of a stacking class.
float portrait_k_for(const Frame& f, std::uint8_t cls);
float portrait_k_for(std::uint8_t cls);
// Class 3's portrait window height in units.
float class3_height(const Frame& f);

// Puts back WINDOW_K and STACK as they were when it was made, also when the
// window's drawing throws.
class KeepScale {
  public:
    KeepScale();
    ~KeepScale();
    KeepScale(const KeepScale&) = delete;
    KeepScale& operator=(const KeepScale&) = delete;

  private:
    float k_;
    std::uint8_t stack_;
};

// Sets STACK and WINDOW_K for a class (the scale 0 when not positive).
void set_class_scale(std::uint8_t cls);

// Draws a hero, army or building window under a class: in portrait with
// that class's scale and stacking, else as it is.
template <class Draw>
auto scaled(std::uint8_t cls, Draw&& draw) -> decltype(draw()) {
    if (!portrait()) return draw();
    KeepScale keep;
    set_class_scale(cls);
    return draw();
}

// The main game window.
gfx::Rect window(const Frame& f, std::uint8_t cls);
gfx::Rect window();
// A rectangle in the older game's window coordinates, placed in this layout.
gfx::Rect at(const Frame& f, std::uint8_t cls, gfx::Vec2 origin, float x, float y, float w,
             float h);
gfx::Rect at(gfx::Vec2 origin, float x, float y, float w, float h);
gfx::Rect upper(const Frame& f, std::uint8_t cls, const gfx::Rect& window);
gfx::Rect lower_content(const Frame& f, std::uint8_t cls, const gfx::Rect& window);

// One frame line: from (x0, y) to (x1, y), or a vertical one from (x, y0) to (x, y1).
struct Line {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Line&) const = default;
};
// The silver divider lines of the main window (after its titled frame) and
// the seam between stacked panes, with opx the chrome's pixel unit.
std::vector<Line> frame_lines(const Frame& f, std::uint8_t cls, const gfx::Rect& window, float opx);
std::optional<Line> seam_line(const Frame& f, std::uint8_t cls, const gfx::Rect& window, float opx);

// The handheld market screen's panes.
struct MarketPanes {
    std::array<gfx::Rect, 4> buttons;
    std::array<gfx::Rect, 4> panes;
    std::uint32_t rows = 4;
    float heading_y = 0;
    float row_h = 0;
};
MarketPanes market_panes_in(const Frame& f, const gfx::Rect& area, float k);

}  // namespace ui::window_layout
