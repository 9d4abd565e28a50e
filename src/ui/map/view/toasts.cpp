/*
 * Keeps, measures and draws a short queue of timed messages. Toasts join at the back and expire
 * from the front, which relies on pushes arriving in clock order. toast_lines, toasts_height and
 * draw_toasts take their font, box height and wrap width from the same two helpers, so a measured
 * height matches the drawn stack as long as they get the same own_size and size. Only draw_toasts
 * removes expired toasts, so a height taken before it may still count them.
 */
#include "ui/map/view/toasts.h"

#include <algorithm>

#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::world_view {

void push_toast(Toasts& toasts, std::string text, double now) {
    toasts.push_back(Toast{std::move(text), now});
    while (toasts.size() > MAX_TOASTS) toasts.pop_front();
}

void drop_before_battle(Toasts& toasts) {
    std::erase_if(toasts, [](const Toast& t) { return t.before_battle; });
}

float toast_alpha(const Toast& toast, double now) {
    // At 4.7 s old this is 0.3 / 0.6 = 0.5; the clamp holds it at 1 through the earlier life.
    return float(std::clamp((toast.shown - now + TOAST_LIFE) / TOAST_FADE, 0.0, 1.0));
}

namespace {

struct Metrics {
    float font = 0.0f;
    float height = 0.0f;  // of a one-line box
    float step = 0.0f;    // between the lines of a longer one
};

// The floors keep text readable at small scales. With the default size, k = 1 gives font 18,
// height 30 and step 23.4, while k = 0.5 gives font 14 and height 24.
Metrics metrics(bool own_size, float size) {
    const float k = chrome::k();
    Metrics m;
    m.font = own_size ? size : std::max(14.0f, 18.0f * k);
    m.height = own_size ? std::max(1.6f * size, 30.0f * k) : std::max(24.0f, 30.0f * k);
    m.step = 1.3f * m.font;
    return m;
}

// The widest line a box keeps within the screen.
float text_room() {
    // The 16 and 40 * k match the margin and padding that draw_toasts uses for box_w, so change
    // them together. The floor of 1 keeps the wrap width positive on a very narrow screen.
    return std::max(frame_state::screen_w() - 16.0f - 40.0f * chrome::k(), 1.0f);
}

}  // namespace

std::vector<std::string> toast_lines(std::string_view text, bool own_size, float size) {
    return widgets::wrap_within(text, text_room(), metrics(own_size, size).font);
}

float toasts_height(const Toasts& toasts, bool own_size, float size) {
    const Metrics m = metrics(own_size, size);
    float out = 0.0f;
    for (const Toast& t : toasts) {
        if (out > 0.0f) out += 6.0f * chrome::k();
        // A text that wraps to no lines still counts as one, as draw_toasts gives it a box. At k =
        // 1 and the default size, three lines take 30 + 2 * 23.4 = 76.8.
        const auto n = float(std::max<std::size_t>(toast_lines(t.text, own_size, size).size(), 1));
        out += m.height + (n - 1.0f) * m.step;
    }
    return out;
}

void draw_toasts(Toasts& toasts, double now, float bottom, bool own_size, float size) {
    while (!toasts.empty() && now - toasts.front().shown >= TOAST_LIFE) toasts.pop_front();
    if (toasts.empty()) return;
    namespace kit = widgets::kit;
    const float k = chrome::k();
    const Metrics m = metrics(own_size, size);
    const float gap = 6.0f * k;
    const float screen_w = frame_state::screen_w();
    float below = bottom;  // the lower edge of the box drawn next
    // Walks from newest to oldest, stacking each box above the last one drawn.
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
        const float alpha = toast_alpha(*it, now);
        std::vector<std::string> lines = toast_lines(it->text, own_size, size);
        // Besides giving an empty text its box, this keeps the unsigned lines.size() - 1 below
        // from wrapping round.
        if (lines.empty()) lines.emplace_back();
        std::vector<float> widths;
        float w = 0.0f;
        for (const auto& line : lines) {
            widths.push_back(kit::measure(line, m.font));
            w = std::max(w, widths.back());
        }
        const float height = m.height + float(lines.size() - 1) * m.step;
        const float top = below - height;
        // A wrapped text takes the whole width the screen gives a box.
        const float box_w =
            lines.size() > 1 ? screen_w - 16.0f : std::min(w + 40.0f * k, screen_w - 16.0f);
        const gfx::Rect box{screen_w / 2 - box_w / 2, top, box_w, height};
        paint::fill(box, {0.12f, 0.11f, 0.10f, 0.92f * alpha});
        paint::outline(box, 1.0f, {0.8f, 0.8f, 0.84f, 0.5f * alpha});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The baseline sits 0.36 of the font size below the middle of a one-line box, and
            // further lines follow by m.step.
            kit::text_exact(lines[i], screen_w / 2 - widths[i] / 2,
                            top + m.height / 2 + 0.36f * m.font + float(i) * m.step, m.font,
                            {0.95f, 0.78f, 0.30f, alpha});
        }
        below = top - gap;
    }
}

}  // namespace ui::world_view
