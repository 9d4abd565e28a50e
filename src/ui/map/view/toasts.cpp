#include "ui/map/view/toasts.h"

#include <algorithm>

#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/kit_draw.h"

namespace ui::world_view {

void push_toast(Toasts& toasts, std::string text, double now) {
    toasts.push_back(Toast{std::move(text), now});
    while (toasts.size() > MAX_TOASTS) toasts.pop_front();
}

void drop_before_battle(Toasts& toasts) {
    std::erase_if(toasts, [](const Toast& t) { return t.before_battle; });
}

float toast_alpha(const Toast& toast, double now) {
    return float(std::clamp((toast.shown - now + TOAST_LIFE) / TOAST_FADE, 0.0, 1.0));
}

void draw_toasts(Toasts& toasts, double now, float bottom, bool own_size, float size) {
    while (!toasts.empty() && now - toasts.front().shown >= TOAST_LIFE) toasts.pop_front();
    if (toasts.empty()) return;
    namespace kit = widgets::kit;
    const float k = chrome::k();
    const float font = own_size ? size : std::max(14.0f, 18.0f * k);
    const float height = own_size ? std::max(1.6f * size, 30.0f * k) : std::max(24.0f, 30.0f * k);
    const float gap = 6.0f * k;
    const float screen_w = frame_state::screen_w();
    float top = bottom - height;
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it, top -= height + gap) {
        const float alpha = toast_alpha(*it, now);
        const float w = kit::measure(it->text, font);
        const float box_w = std::min(w + 40.0f * k, screen_w - 16.0f);
        const gfx::Rect box{screen_w / 2 - box_w / 2, top, box_w, height};
        paint::fill(box, {0.12f, 0.11f, 0.10f, 0.92f * alpha});
        paint::outline(box, 1.0f, {0.8f, 0.8f, 0.84f, 0.5f * alpha});
        kit::text_exact(it->text, screen_w / 2 - w / 2, top + height / 2 + 0.36f * font, font,
                        {0.95f, 0.78f, 0.30f, alpha});
    }
}

}  // namespace ui::world_view
