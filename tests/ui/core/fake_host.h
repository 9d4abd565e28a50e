// A window that records what is drawn, for the spine's tests without a GPU.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/host.h"

namespace ui_test {

// Draw calls append to the current frame's lists, and next_frame closes that frame. A test scripts
// the size, close requests and counters by writing the public fields directly.
class FakeHost : public ui::Host {
  public:
    struct Rect {
        float x, y, w, h;
        ui::Rgba colour;
    };
    float w = 320, h = 200, dpi = 1;
    int presented = 0;
    int read_backs = 0;
    bool close = false;
    std::vector<Rect> rects;                      // this frame's
    std::vector<ui::Rgba> clears;                 // this frame's
    std::vector<std::vector<Rect>> frames_rects;  // per presented frame
    std::function<void()> on_present;

    float width() const override { return w; }
    float height() const override { return h; }
    float dpi_scale() const override { return dpi; }
    std::string backend() const override { return "fake"; }
    std::string gl_version() const override { return "none"; }
    void clear(ui::Rgba colour) override { clears.push_back(colour); }
    void fill_rect(float x, float y, float rw, float rh, ui::Rgba colour) override {
        rects.push_back({x, y, rw, rh, colour});
    }
    // The picture is a uniform fill of 7, not the recorded rects. At 320 x 200 it holds 256000
    // bytes, four per pixel; widening to size_t first keeps the product out of 32-bit arithmetic.
    ui::Picture read_back() override {
        ++read_backs;
        auto pw = static_cast<std::uint32_t>(w), ph = static_cast<std::uint32_t>(h);
        return {pw, ph, std::vector<std::uint8_t>(std::size_t{pw} * ph * 4, 7)};
    }
    // The rects are copied into frames_rects before being emptied, while the clears are dropped.
    // The callback runs last, so it finds the finished frame at the back of frames_rects and
    // presented already counting it.
    void next_frame() override {
        ++presented;
        frames_rects.push_back(rects);
        rects.clear();
        clears.clear();
        if (on_present) on_present();
    }
    bool close_requested() const override { return close; }
    bool window_close = false;  // taken by the next take_window_close
    // Reading resets the flag, so one request is reported once.
    bool take_window_close() override { return std::exchange(window_close, false); }
    Counters counters;  // handed out by the next take_counters
    int finishes = 0;
    Counters take_counters() override { return std::exchange(counters, Counters{}); }
    void finish() override { ++finishes; }
    void set_swap_interval(int) override {}
    std::chrono::steady_clock::time_point opened() const override { return opened_at; }
    std::chrono::steady_clock::time_point opened_at = std::chrono::steady_clock::now();
};

}  // namespace ui_test
