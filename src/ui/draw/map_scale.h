// The world map scene drawn at a reduced resolution into an offscreen
// target and stretched over the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "gfx/window.h"
#include "runtime/local.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"

namespace ui::audio {
struct Settings;
}

namespace ui::map_scale {

// The kept target; also serves the world view's other offscreen scenes.
inline constinit local::Local<std::optional<gfx::RenderTarget>> TARGET{
    [] { return std::optional<gfx::RenderTarget>{}; }};

// 1, 0.75 or 0.5 when within 0.001 of it, else 1.
float snap(float scale);
// The environment override when there is one, else the scale snapped.
float effective(std::optional<float> override, float scale);
// The scale in use for the settings (the override first).
float in_use_of(const audio::Settings& settings);
// "100%", "75%" or "50%".
std::string label(float scale);
// The target's size for a physical window size and scale: each side
// max(ceil(side x scale), 1).
std::pair<std::uint32_t, std::uint32_t> target_size(std::int32_t pw, std::int32_t ph, float scale);
// The kept target when it has that size, else a new one (linear filtering).
gfx::RenderTarget& target(std::uint32_t width, std::uint32_t height);

namespace detail {
// The scale when the scene is drawn through a target; none: draw directly.
std::optional<float> scaled(float scale);
void begin(const gfx::RenderTarget& target, gfx::Color clear, float raster);
void finish(const gfx::RenderTarget& target);
template <class F>
void within_base(const gfx::RenderTarget& target, gfx::Color clear, float raster, F&& callback);
}  // namespace detail

// Draws the callback's content at the scale, or directly when scaling does
// not apply (scale 1, a window outside 1..8192, or a panned frame).
template <class F>
void draw(float scale, gfx::Color clear, F&& callback);

namespace detail {
template <class F>
void within_base(const gfx::RenderTarget& target, gfx::Color clear, float raster, F&& callback) {
    render_cache::with_base(target, render_cache::detail::window_rect(), [&] {
        begin(target, clear, raster);
        std::forward<F>(callback)();
        // Set back to 1, not to the value before.
        sharp::RASTER.slot() = 1.0f;
    });
    finish(target);
}
}  // namespace detail

template <class F>
void draw(float scale, gfx::Color clear, F&& callback) {
    const std::optional<float> s = detail::scaled(scale);
    if (!s) {
        std::forward<F>(callback)();
        return;
    }
    const auto [tw, th] = target_size(gfx::drawable_width(), gfx::drawable_height(), *s);
    const gfx::RenderTarget kept = target(tw, th);
    detail::within_base(kept, clear, static_cast<float>(tw) / gfx::screen_width(),
                        std::forward<F>(callback));
}

}  // namespace ui::map_scale
