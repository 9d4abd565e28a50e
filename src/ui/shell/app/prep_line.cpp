/*
 * Starts the install load and, while it runs, paints a panel with a line of text and a progress
 * bar. start() either hands back a channel for the loader's result or makes the art at once on the
 * calling thread. The drawing does not touch that channel: it asks for the conversion counts under
 * the install's base folder each frame. layout() and progress() work from their arguments alone,
 * so they can be checked without a window.
 */
#include "ui/shell/app/prep_line.h"

#include <algorithm>
#include <cmath>

#include "base/thread.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ka/install/locate.h"
#include "ka/stored/compress.h"
#include "runtime/i18n.h"
#include "ui/core/scale.h"
#include "ui/display/display_scale.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::prep_line {
namespace {

// The loader thread, kept so that it is never joined on the UI thread.
std::optional<base::Thread>& loader() {
    static std::optional<base::Thread> thread;
    return thread;
}

}  // namespace

std::variant<InstallReceiver, std::optional<ka_art::KaArt>> start() {
    if (!ka::install::begin_load()) return ka_art::KaArt::from_env();
    auto results = base::make_channel<ka::install::LoadResult>();
    auto thread = ka::install::start_install_load(results);
    // If no thread can be started, the art is made here instead, so the caller gets an answer
    // either way.
    if (!thread) return ka_art::KaArt::from_env();
    loader() = std::move(*thread);
    return results;
}

// For 800 x 600, no density, k = 1 and a text width of 200, the font is 18, the bar is 360 wide
// from x = 220, and the panel is 378 wide from x = 211.
Layout layout(float w, float h, std::optional<float> dp, float k, float text_w) {
    Layout l;
    float f, b, bw;
    if (dp) {
        f = 14 * *dp;
        b = 8 * *dp;
        bw = 0.6f * w;
    } else {
        f = 18;
        b = 14 * k;
        bw = 360 * k;
    }
    const float c = w / 2;
    l.font = f;
    l.text_y = h / 2 - 0.3f * f;
    l.bar_y = h / 2 + 0.35f * f;
    l.bar_x = c - bw / 2;
    l.bar_w = bw;
    l.bar_h = b;
    // NaN needs its own test, because std::max(NaN, bw) would return NaN and spoil the panel's
    // width and position.
    l.panel_w = (std::isnan(text_w) ? bw : std::max(text_w, bw)) + f;
    l.panel_x = c - l.panel_w / 2;
    l.panel_y = (l.text_y - 0.8f * f) - f / 2;
    l.panel_h = (l.bar_y + b + f / 2) - l.panel_y;
    return l;
}

float progress(std::optional<std::pair<unsigned, unsigned>> counts) {
    // A total of 0 would divide by zero; 3 of 4 gives 0.75.
    if (!counts || counts->second == 0) return 0.0f;
    return static_cast<float>(counts->first) / static_cast<float>(counts->second);
}

void draw_line_and_bar() {
    if (!gfx::window_open()) return;
    const float w = gfx::screen_width();
    const float h = gfx::screen_height();
    const std::optional<float> dp = display::startup_dp_px();
    const std::string_view text = i18n::tr("Preparing the game files…");
    // Must match the font size in layout(), which runs later because it needs this text's width.
    const float f = dp ? 14 * *dp : 18.0f;
    // widgets::measure uses the current face's bitmap font when it has one.
    const float text_w = widgets::measure(text, f).width;
    const Layout l = layout(w, h, dp, chrome::k(), text_w);
    gfx::draw_rectangle(l.panel_x, l.panel_y, l.panel_w, l.panel_h, gfx::Color{0, 0, 0, 0.6f});
    widgets::text_centered(text, w / 2, l.text_y, l.font, gfx::Color{0.93f, 0.90f, 0.82f, 1.0f});
    std::optional<std::pair<unsigned, unsigned>> counts;
    if (auto dir = ka::install::base_dir()) counts = ka::stored::conversion_progress(*dir);
    // Keeps the fill inside the bar even if the done count exceeds the total.
    const float p = std::clamp(progress(counts), 0.0f, 1.0f);
    gfx::draw_rectangle(l.bar_x, l.bar_y, l.bar_w, l.bar_h, gfx::Color{0, 0, 0, 0.45f});
    gfx::draw_rectangle(l.bar_x, l.bar_y, p * l.bar_w, l.bar_h,
                        gfx::Color{0.85f, 0.65f, 0.25f, 1.0f});
    gfx::draw_rectangle_lines(l.bar_x, l.bar_y, l.bar_w, l.bar_h, 1.0f, gfx::Color{0, 0, 0, 0.8f});
}

}  // namespace ui::prep_line
