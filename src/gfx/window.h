// The window with its OpenGL ES 2.0 context (GLSL ES 1.00), the frame pump
// and the window-wide services: sizes, time, flush, read-back, counters.
// Everything runs on the thread that opened the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "gfx/batch.h"
#include "gfx/image.h"
#include "gfx/types.h"

namespace gfx {

struct WindowConfig {
    std::string title = "Morvek";
    std::int32_t width = 1280;
    std::int32_t height = 800;
    bool high_dpi = true;
    bool resizable = true;
    bool fullscreen = false;
    std::int32_t sample_count = 1;              // the default: no multisampling
    std::vector<Image> icons;                   // RGBA pictures, e.g. 16, 32 and 64 pixels square
    std::uint32_t max_vertices = MAX_VERTICES;  // per draw call
    std::uint32_t max_indices = MAX_INDICES;    // per draw call
    bool hidden = false;                        // open without showing
    std::int32_t swap_interval = 1;             // requested (vsync), not read back
};

// Opens the window and its context. The window appears when the first frame
// is presented (the first next_frame), not before. The error is SDL's own
// text (or the GL driver's) saying what could not be made; the caller
// decides it is fatal. A close or quit request is only recorded (see close_requested).
base::Result<void, std::string> open_window(const WindowConfig& config);
// Closes the window and its context (tests; the program ends without it).
void close_window();
bool window_open();
// Which opening of the window this is, counted from 1 in the process; 0
// while none is open. GPU objects of another opening are not drawable.
std::uint64_t window_generation();
// Registers `drop` (once however often it is given) to run on the closing
// thread whenever the window closes: where each cache lets go of what its
// thread keeps of the closed window's textures and targets.
void on_window_close(void (*drop)());
// Registers, once, that the closing thread's value of the per-thread cell
// `CELL` (a `local::Local`) goes back to empty when the window closes: a
// cache of the window's textures calls it where it is used, and then needs
// no check of its own that what it keeps belongs to the open window.
template <const auto& CELL>
void empty_on_window_close() {
    static const bool hooked = (on_window_close([] {
                                    auto& value = CELL.slot();
                                    if constexpr (requires { value.reset(); }) {
                                        value.reset();
                                    } else {
                                        value = std::remove_cvref_t<decltype(value)>{};
                                    }
                                }),
                                true);
    (void)hooked;
}

// Flushes the batch, presents the frame, and pumps the events into the input
// state; resets the camera, scissor and material to their defaults.
void next_frame();

// The window's size in logical pixels (the default camera's units).
float screen_width();
float screen_height();
// The drawable's size in physical pixels.
std::int32_t drawable_width();
std::int32_t drawable_height();
// Physical pixels per logical pixel.
float dpi_scale();
void set_window_size(std::int32_t width, std::int32_t height);
void set_fullscreen(bool fullscreen);
// Window placement in screen pixels: position and outer size.
struct WindowRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
};
// None without a window.
std::optional<WindowRect> window_rect();
// The bounds of the display the window is mostly on; none without a window.
std::optional<WindowRect> display_bounds();
// Leaves full screen, sets the border and places the window; false on failure.
bool place_window(bool bordered, WindowRect rect);
// Desktop full screen; false on failure.
bool set_desktop_fullscreen();
void set_always_on_top(bool on);
// The window's flags as the platform reports them (0 without a window).
std::uint32_t window_flags();
bool window_minimized();
bool window_maximized();
// "fullscreen borderless ..." words for the set flags.
std::string window_flag_names(std::uint32_t flags);
void hide_window();
void show_window();
void set_swap_interval(std::int32_t interval);
void show_mouse(bool shown);
// Whether the system cursor lies inside the window's client area: 1 inside,
// 0 outside, 2 without a window or when the system cannot tell.
std::uint8_t cursor_in_window();
// The platform's cursor shape: 0 Default, 1 Help, 2 Pointer, 3 Wait,
// 4 Crosshair, 5 Text, 6 Move, 7 NotAllowed, 8 EWResize, 9 NSResize,
// 10 NESWResize, 11 NWSEResize; other codes give Default.
void set_system_cursor(std::uint8_t shape);
// The on-screen keyboard and text events.
void start_text_input();
void stop_text_input();

// The system clipboard's text; none when it holds no text. Without a
// window both work on a private in-memory clipboard (tests).
std::optional<std::string> clipboard_text();
void set_clipboard_text(const std::string& text);

// Seconds since the window opened; the last frame's duration.
double get_time();
double frame_time();

// Window events that several parts of the program follow, each draining
// its own queue.
enum class WindowEvent : std::uint8_t { FocusGained, FocusLost, Minimized, Restored };
enum class WindowEventConsumer : std::uint8_t { Session, Cursor };
inline constexpr std::size_t WINDOW_EVENT_CONSUMERS = 2;
// The consumer's events since its last call, oldest first (none without a window).
std::vector<WindowEvent> take_window_events(WindowEventConsumer consumer);
// Whether the window has the keyboard focus (false without a window).
bool window_focused();

// A quit was requested (the quit event of a signal or the session's end,
// request_close); it stays recorded.
bool close_requested();
void request_close();
// close_requested, with a quit the system has not yet handed over as an event
// (a signal that came while the program waited on something) taken in; the
// other events wait for the next frame as they are.
bool quit_pending();
// From now on a hang-up (SIGHUP: a closed terminal) and SIGQUIT (the
// terminal's Ctrl+Backslash) are a quit request, as SDL makes one of SIGTERM
// and SIGINT, each where it is at its default action; SIGTERM and SIGINT are
// one already, before SDL's video is started.
void quit_on_hangup();
// Whether the window's close was asked for since the last call.
bool take_window_close();

struct ContextInfo {
    std::string backend;  // "OpenGL ES"
    std::string version;  // GL_VERSION
    std::string renderer;
    std::string shading;  // GL_SHADING_LANGUAGE_VERSION
    // GL_VENDOR; none when the driver gives no string.
    std::optional<std::string> vendor;
    // GL_MAX_TEXTURE_SIZE; 0 when the query leaves it unset.
    std::int64_t max_texture_size = 0;
    // GL_MAX_TEXTURE_IMAGE_UNITS: the textures one fragment stage may read
    // (OpenGL ES 2.0 promises 8); 0 when the query leaves it unset.
    std::int64_t max_texture_units = 0;
};
ContextInfo context_info();
// The most texture units one draw call or pass binding has bound since the
// last call (0 for none); flush first to count the queued draws.
std::uint32_t take_most_texture_units();

// Submits the pending draw calls.
void flush();
// Flushes and waits until the GPU is done.
void finish();

// The GL error flags raised since the last call ("GL_INVALID_ENUM", ...),
// empty when none.
std::vector<std::string> gl_errors();

// The window's pixels as RGBA, top row first, in physical pixels. Flushes first.
Image read_screen();

// The window batcher and its submission counters (bytes: the batch's
// vertices and indices and the texture pictures uploaded).
Batcher& batcher();
Counters counters();
Counters take_counters();
void reset_counters();

}  // namespace gfx
