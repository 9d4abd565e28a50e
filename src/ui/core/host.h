// What the program's spine needs of the window it runs in: a narrow face over
// the platform layer, so that the start-up road, the frame loop and the exit
// can also run against a recording fake in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// An RGBA picture, top row first, 4 bytes a pixel.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

class Host {
  public:
    virtual ~Host() = default;

    // The screen's logical size in pixels and its DPI scale.
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual float dpi_scale() const = 0;
    // The graphics context's backend name and GL version text.
    virtual std::string backend() const = 0;
    virtual std::string gl_version() const = 0;

    virtual void clear(Rgba colour) = 0;
    // A filled rectangle in screen pixels from the top left, alpha blended.
    virtual void fill_rect(float x, float y, float w, float h, Rgba colour) = 0;
    // Flushes the pending draws and reads the screen back, top row first.
    virtual Picture read_back() = 0;
    // Flushes, presents and gathers input; a close request is only recorded.
    virtual void next_frame() = 0;
    // Whether a quit was requested (a signal, the session's end); it stays.
    virtual bool close_requested() const = 0;
    // Whether a quit was requested, one that came since the last frame's
    // input (a signal during a long wait) included; it stays too.
    virtual bool quit_pending() { return close_requested(); }
    // Whether the window's close was asked for since the last call.
    virtual bool take_window_close() = 0;
    // The batcher's submission counters: draw calls, bytes, seconds, read and reset.
    struct Counters {
        std::uint64_t draw_calls = 0;
        std::uint64_t bytes = 0;
        double seconds = 0;
    };
    virtual Counters take_counters() = 0;
    // Flushes the pending draws and waits for the GPU.
    virtual void finish() = 0;
    virtual void set_swap_interval(int interval) = 0;
    // When the window came to exist.
    virtual std::chrono::steady_clock::time_point opened() const = 0;
};

}  // namespace ui
