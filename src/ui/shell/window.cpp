/*
 * Carries the Host calls over to the gfx layer and opens the window in which the UI task runs.
 * GfxHost holds no window handle: its methods act on gfx's current window, so run_window opens
 * that window first, then constructs the host and passes it to amain. Colours and pictures change
 * between the ui and gfx types on the way.
 */
#include "ui/shell/window.h"

#include <cmath>

#include "base/panic.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/shell/task.h"

namespace ui {

namespace {

gfx::Color colour_of(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// The steady clock keeps this moment usable for measuring elapsed time even when the system time
// is changed.
GfxHost::GfxHost() : opened_(std::chrono::steady_clock::now()) {}

float GfxHost::width() const {
    return gfx::screen_width();
}
float GfxHost::height() const {
    return gfx::screen_height();
}
float GfxHost::dpi_scale() const {
    return gfx::dpi_scale();
}
std::string GfxHost::backend() const {
    return gfx::context_info().backend;
}
std::string GfxHost::gl_version() const {
    return gfx::context_info().version;
}
void GfxHost::clear(Rgba colour) {
    gfx::clear_background(colour_of(colour));
}
void GfxHost::fill_rect(float x, float y, float w, float h, Rgba colour) {
    gfx::draw_rectangle(x, y, w, h, colour_of(colour));
}
// The pixel bytes are moved out of the local image, so a full screen is not copied a second time.
Picture GfxHost::read_back() {
    gfx::Image image = gfx::read_screen();
    return {image.width, image.height, std::move(image.bytes)};
}
void GfxHost::next_frame() {
    gfx::next_frame();
}
bool GfxHost::close_requested() const {
    return gfx::close_requested();
}
bool GfxHost::quit_pending() {
    return gfx::quit_pending();
}
bool GfxHost::take_window_close() {
    return gfx::take_window_close();
}
Host::Counters GfxHost::take_counters() {
    gfx::Counters c = gfx::take_counters();
    return {c.draw_calls, c.bytes, c.seconds};
}
void GfxHost::finish() {
    gfx::finish();
}
void GfxHost::set_swap_interval(int interval) {
    gfx::set_swap_interval(interval);
}

std::vector<Picture> window_icons() {
    // A gold ring on a deep red field.
    std::vector<Picture> icons;
    for (std::uint32_t n : {16u, 32u, 64u}) {
        Picture p{n, n, std::vector<std::uint8_t>(std::size_t{n} * n * 4)};
        // The centre lies between pixels when n is even: for n = 16 it is 7.5, which keeps the
        // icon symmetrical.
        float c = (n - 1) / 2.0f;
        for (std::uint32_t y = 0; y < n; ++y) {
            for (std::uint32_t x = 0; x < n; ++x) {
                // Distance from the centre in half-widths, so the same limits fit all three sizes.
                // For n = 16, pixel (7, 2) gives about 0.69 and falls in the ring; the corner (0,
                // 0) gives about 1.33 and is transparent.
                float d = std::hypot(x - c, y - c) / (n / 2.0f);
                std::uint8_t* px = &p.pixels[(std::size_t{y} * n + x) * 4];
                bool ring = d > 0.55f && d < 0.8f;
                bool field = d <= 0.95f;
                px[0] = ring ? 232 : 120;
                px[1] = ring ? 184 : 20;
                px[2] = ring ? 60 : 24;
                px[3] = field ? 255 : 0;
            }
        }
        icons.push_back(std::move(p));
    }
    return icons;
}

void run_window(snapshot::Size size, std::vector<std::string> args) {
    gfx::WindowConfig config;
    config.title = "Morvek";
    config.width = size.width;
    config.height = size.height;
    config.high_dpi = true;
    config.resizable = true;
    config.fullscreen = false;
    // The loop keeps the returned vector alive, so the pixels can be moved out of it.
    for (Picture& icon : window_icons())
        config.icons.push_back({icon.width, icon.height, std::move(icon.pixels)});
    if (auto opened = gfx::open_window(config); !opened) base::panic(opened.error());
    GfxHost host;
    amain(host, std::move(args));
}

}  // namespace ui
