// Panning of the 960 x 720 design area in a window too small for it: the
// pan offset, the shifted camera, the clip above the bottom bar and the
// swipe areas of panned content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace ui::pan {

inline constexpr float DESIGN_W = 960.0f;
inline constexpr float DESIGN_H = 720.0f;

struct Pan {
    bool set = false;
    std::uint64_t key = 0;         // the screen kind of the last frame
    gfx::Vec2 offset{0.0f, 0.0f};  // window pixels
    std::uint64_t dialogs = 0;     // the queued dialogs of the last frame
    bool dragging = false;         // the pan button was held last frame
    gfx::Vec2 last{0.0f, 0.0f};    // the pointer of the last frame
};

// What a frame gives the pan state, collected by the app.
struct FrameInput {
    std::uint64_t key = 0;
    std::uint64_t dialogs = 0;
    gfx::Vec2 pointer{0.0f, 0.0f};   // window pixels
    gfx::Vec2 movement{0.0f, 0.0f};  // the input layer's pan movement this frame
    float w = 0.0f;                  // window size, logical pixels
    float h = 0.0f;
    float k = 1.0f;    // the UI scale
    float bar = 0.0f;  // the bottom bar's height
    bool enabled = false;
    bool button = false;  // the pan button is held
};

inline constinit local::Local<sharp::Cell<Pan>> PAN{[] { return sharp::Cell<Pan>{}; }};
// Panning is in force for the frame being drawn.
inline constinit local::Local<bool> ON{[] { return false; }};
// Drawing is clipped to the window above the bottom bar.
inline constinit local::Local<bool> COVER{[] { return false; }};
// A panned camera is set.
inline constinit local::Local<bool> CAMERA{[] { return false; }};
// The staging harness's offset, replacing the player's while panning is enabled.
inline constinit local::Local<std::optional<gfx::Vec2>> FORCED{
    [] { return std::optional<gfx::Vec2>{}; }};
// The last frame's input (window size, scale, bar).
inline constinit local::Local<FrameInput> FRAME{[] { return FrameInput{}; }};

// Whether the design area does not fit the window.
bool overflows(float w, float h, float k);
// The offset in whole pixels within the pan range.
gfx::Vec2 settle(gfx::Vec2 offset, float w, float h, float k, float bar);
// One frame's update of the record.
void update(Pan& pan, const FrameInput& in);

// A swipe area's kind as the input layer takes it.
struct Kind {
    std::uint8_t tag = 0;
    std::uint32_t payload = 0;
};
inline constexpr Kind WINDOW_KIND{2, 0};
inline constexpr Kind DRAG_KIND{4, 0};

// The input and widget layers' side, handed with each frame: where swipe
// areas go, whether item-drag controls are on, and the press that the bar
// swallows. Reached with none handed, the program stops.
struct Input {
    virtual ~Input() = default;
    virtual void swipe_area(gfx::Rect screen, Kind kind) = 0;
    virtual bool drag_controls() = 0;
    // The pointer's y in design coordinates (the widgets' override first).
    virtual float pointer_y() = 0;
    // No control held, and a left press without touch simulation or a touch press.
    virtual bool pressed() = 0;
    // Makes the widgets ignore this frame's press.
    virtual void swallow() = 0;
};

// Begins a frame: its input, and the input layer's side held until end_frame.
void begin_frame(const FrameInput& in, Input& input);
// Ends panning for the frame and lets go of the input layer's side.
void end_frame();
// Sets or removes the panned camera according to ON and the offset.
void sync();
// The current offset.
gfx::Vec2 offset();

// Runs a drawing callback with panning off.
template <class F>
decltype(auto) unpanned(F&& callback) {
    struct Restore {
        bool on;
        ~Restore() {
            ON.slot() = on;
            sync();
        }
    };
    Restore restore{ON.slot()};
    ON.slot() = false;
    sync();
    return std::forward<F>(callback)();
}

// The clip in physical pixels: above the bar with the cover on, else none.
std::optional<gfx::IRect> clip_for(bool cover, float w, float h, float dpi, float bar);
// Sets the scissor (physical pixels; none: off) and records it for the
// retained frame when it changed.
void apply_clip(std::optional<gfx::IRect> clip);
void restore_scissor();
void cover_bar();

// A registered rectangle on the screen: moved by the offset when panned,
// cut at the bar with the cover on.
gfx::Rect screen_rect(gfx::Rect rect, bool on, gfx::Vec2 offset, bool cover, float h, float bar);

// Whether a press at design y lands on the bottom bar of a window h high.
bool on_bar(float pointer_y, bool on, float offset_y, float h, float bar);

// The top of a box `height` high at `top`, raised until the box ends above
// the bottom bar of this frame (the offset taken off while panning is on);
// `top` unchanged in a frame without a window.
float above_bar(float top, float height);

void drag_source(gfx::Rect rect);
void window_area(gfx::Rect rect);
void pull_source(gfx::Rect rect, Kind kind);

// A grid of unit cards: display places (row, column) of the covered slots.
struct Grid {
    gfx::Vec2 origin{0.0f, 0.0f};
    gfx::Vec2 step{0.0f, 0.0f};  // column step, row step
    gfx::Vec2 card{0.0f, 0.0f};
    bool front_first = false;
    std::uint32_t last_row = 1;  // the formation's last display row
    std::span<const std::pair<std::uint32_t, std::uint32_t>> places;
};
// The union of the grid's cards; none without places.
std::optional<gfx::Rect> grid_union(const Grid& grid);
void drag_grid(const Grid& grid);

// The main menu backdrop's source rectangle in the picture; none: the whole picture.
std::optional<gfx::Rect> backdrop_source(float tw, float th, float w, float h, bool menu_frame);

// An environment text as a number: trimmed, the whole text read; none when
// unset or unreadable.
std::optional<float> parse_f32(std::optional<std::string_view> raw);

// Photo mode's start values from the environment texts.
float view_pitch(std::optional<std::string_view> raw);
float photo_pitch(std::optional<std::string_view> raw, float view_pitch);
float photo_yaw(std::optional<std::string_view> raw, float shown_yaw);

}  // namespace ui::pan
