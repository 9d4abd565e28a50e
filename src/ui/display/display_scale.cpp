/*
 * Offers the interface scales a screen can take, words the scale, text and bar settings for
 * display, and runs a single fading notice. Scale 0 stands for automatic, and other values are
 * checked against the fit factor with a slack of 0.01. Setting a notice overwrites the thread's
 * slot with the text and the current UI time; drawing reads that time back and empties the slot
 * once it has run out.
 */
#include "ui/display/display_scale.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/display/display_mode.h"
#include "ui/text/text.h"

namespace ui::display {
namespace {

// The shortest decimal form: 1.75, 2.
std::string shortest(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : fmt::format("{}", v);
}

}  // namespace

// With a fit of 2.1, a current 2.5 falls back to 0, and 2, the last allowed step, wraps round to
// 0. The slack lets a fit of 1.995 still offer 2.
float next_scale(float current, float fit) {
    if (current > fit + 0.01f) return 0.0f;
    std::vector<float> allowed;
    for (float step : SCALE_STEPS)
        if (step == 0.0f || step <= fit + 0.01f) allowed.push_back(step);
    for (std::size_t i = 0; i < allowed.size(); ++i)
        if (allowed[i] == current) return allowed[(i + 1) % allowed.size()];
    // A value that is no allowed step, such as 1.1, moves to the first fixed step. The 0 step
    // always passes the filter, so the list has at least one entry even for a tiny fit.
    return allowed.size() > 1 ? allowed[1] : allowed[0];
}

// With a fit of 1.8, 0 reads "Auto (1.8×)", 1.75 reads "1.75×", and a stored 2 reads "1.8×", the
// scale that fits.
std::string scale_label(float value, float fit) {
    if (value <= 0.0f) return fmt::format("{} ({:.1f}×)", i18n::tr("Auto"), fit);
    if (value > fit + 0.01f) return fmt::format("{:.1f}×", fit);
    return shortest(value) + "×";
}

std::string text_size_label(float size) {
    if (std::fabs(size - 1.5f) < 0.001f) return std::string(i18n::tr("Largest"));
    if (std::fabs(size - 1.25f) < 0.001f) return std::string(i18n::tr("Large"));
    return std::string(i18n::tr("Normal"));
}

std::string bar_size_label(BarSize size) {
    switch (size) {
        case BarSize::Normal:
            return std::string(i18n::tr("Bar normal"));
        case BarSize::Medium:
            return std::string(i18n::tr("Bar medium"));
        case BarSize::Large:
            return std::string(i18n::tr("Bar large"));
    }
    return {};
}

std::optional<Notice>& notice_slot() {
    thread_local std::optional<Notice> slot;
    return slot;
}

void set_notice(std::string text) {
    notice_slot() = Notice{std::move(text), clock::now()};
}

void notice(DisplayMode mode) {
    set_notice(fmt::format("{}: {}", i18n::tr("Screen"), label(mode)));
}

// Opaque until half a second is left, then a straight fade: 0.25 s left gives 0.5.
float notice_alpha(const Notice& n, double now) {
    const double remaining = n.shown_at + NOTICE_SECS - now;
    if (remaining <= 0) return 0.0f;
    return static_cast<float>(std::clamp(2.0 * remaining, 0.0, 1.0));
}

void draw_notice() {
    auto& slot = notice_slot();
    if (!slot) return;
    const double remaining = slot->shown_at + NOTICE_SECS - clock::now();
    if (remaining <= 0) {
        slot.reset();
        return;
    }
    const float k = chrome::k();
    // std::max would hand back a NaN first argument, so NaN is tested beforehand and gets the
    // minimum size.
    const float s = std::isnan(18 * k) ? 14.0f : std::max(18 * k, 14.0f);
    const float h = std::isnan(30 * k) ? 24.0f : std::max(30 * k, 24.0f);
    const float w = widgets::measure(slot->text, s).width + 40 * k;
    const float screen_w = gfx::screen_width();
    const float x = screen_w / 2 - w / 2;
    const float y = 16 * k;
    const float a = static_cast<float>(std::clamp(2.0 * remaining, 0.0, 1.0));
    gfx::draw_rectangle(x, y, w, h, gfx::Color{0.12f, 0.11f, 0.10f, 0.92f * a});
    gfx::draw_rectangle_lines(x, y, w, h, 1.0f, gfx::Color{0.8f, 0.8f, 0.84f, 0.5f * a});
    widgets::text_centered(slot->text, screen_w / 2, y + 0.5f * h + 0.36f * s, s,
                           gfx::Color{0.95f, 0.78f, 0.30f, a});
}

std::optional<float> startup_dp_px() {
    if (const float dp = DP.load(); dp > 0.0f) return dp;
    const char* value = std::getenv("MORVEK_DP");
    if (!value) return std::nullopt;
    // Text that doesn't parse, and zero, negative or infinite values, count as no density.
    auto v = parse_float(value);
    if (v && std::isfinite(*v) && *v > 0.0f) return v;
    return std::nullopt;
}

}  // namespace ui::display
