/*
 * Picks the map's render scale and supplies the steps of a reduced pass. detail::scaled decides
 * whether a target is used at all, target_size and target provide it, begin clears it and sets
 * sharp::RASTER, and finish blits it to the screen. The target is kept between calls, and asking
 * for another size replaces it.
 */
#include "ui/draw/map_scale.h"

#include <cmath>

#include "gfx/window.h"
#include "runtime/mem_probe.h"
#include "settings/settings.h"
#include "ui/core/switches.h"
#include "ui/draw/pan.h"

namespace ui::map_scale {

float snap(float scale) {
    // 0.7505 gives 0.75, while 0.6 or NaN matches none and falls through to 1.
    for (const float m : {1.0f, 0.75f, 0.5f}) {
        if (std::fabs(scale - m) <= 0.001f) return m;
    }
    return 1.0f;
}

float effective(std::optional<float> override, float scale) {
    // An override is returned as it is, without snapping.
    return override ? *override : snap(scale);
}

float in_use_of(const audio::Settings& settings) {
    return effective(in_use::SWITCH.get(), settings.map_render_scale);
}

std::string label(float scale) {
    return std::to_string(static_cast<int>(std::lround(snap(scale) * 100.0f))) + "%";
}

std::pair<std::uint32_t, std::uint32_t> target_size(std::int32_t pw, std::int32_t ph, float scale) {
    const auto side = [scale](std::int32_t p) {
        // Rounded up: 1081 x 0.5 = 540.5 gives 541.
        const float v = std::ceil(static_cast<float>(p) * scale);
        return v < 1.0f ? 1u : static_cast<std::uint32_t>(v);
    };
    return {side(pw), side(ph)};
}

gfx::RenderTarget& target(std::uint32_t width, std::uint32_t height) {
    gfx::empty_on_window_close<TARGET>();
    std::optional<gfx::RenderTarget>& kept = TARGET.slot();
    if (!kept || kept->texture().width() != width || kept->texture().height() != height) {
        kept = gfx::RenderTarget::make(width, height, gfx::Filter::Linear);
        mem_probe::set_texture("map scale target", std::uint64_t{width} * height * 4);
    }
    return *kept;
}

namespace detail {

std::optional<float> scaled(float scale) {
    const float s = effective(in_use::SWITCH.get(), scale);
    const std::int32_t pw = gfx::drawable_width();
    const std::int32_t ph = gfx::drawable_height();
    if (pw < 1 || ph < 1 || pw > 8192 || ph > 8192 || s >= 1.0f) return std::nullopt;
    const gfx::Vec2 at = pan::offset();
    // pan::sync sets a shifted camera for such a frame, so the scene is drawn directly.
    if (pan::ON.slot() && (at.x != 0.0f || at.y != 0.0f)) return std::nullopt;
    return s;
}

void begin(const gfx::RenderTarget&, gfx::Color clear, float raster) {
    // The kept target may still hold an earlier scene, so it is painted over first.
    gfx::draw_rectangle(0.0f, 0.0f, gfx::screen_width(), gfx::screen_height(), clear);
    sharp::RASTER.slot() = raster;
}

void finish(const gfx::RenderTarget& target) {
    render_cache::blit_screen(target.texture());
}

}  // namespace detail

}  // namespace ui::map_scale
