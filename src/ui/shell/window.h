// The spine's window: the platform layer's window behind the `Host` face.
#pragma once

#include <string>
#include <vector>

#include "ui/core/host.h"
#include "ui/core/snapshot.h"

namespace ui {

// The platform layer's open window as a Host.
class GfxHost : public Host {
  public:
    GfxHost();
    float width() const override;
    float height() const override;
    float dpi_scale() const override;
    std::string backend() const override;
    std::string gl_version() const override;
    void clear(Rgba colour) override;
    void fill_rect(float x, float y, float w, float h, Rgba colour) override;
    Picture read_back() override;
    void next_frame() override;
    bool close_requested() const override;
    bool quit_pending() override;
    bool take_window_close() override;
    Counters take_counters() override;
    void finish() override;
    void set_swap_interval(int interval) override;
    std::chrono::steady_clock::time_point opened() const override { return opened_; }

  private:
    std::chrono::steady_clock::time_point opened_;
};

// The window icons: RGBA pictures of 16, 32 and 64 pixels square.
std::vector<Picture> window_icons();

// Opens the window "Morvek" (a window or context that cannot be made is a
// panic with the window library's text) and runs the UI task in it.
void run_window(snapshot::Size size, std::vector<std::string> args);

}  // namespace ui
