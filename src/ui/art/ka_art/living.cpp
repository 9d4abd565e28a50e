#include "ui/art/ka_art/living.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui::living {

bool cloth_look(const ka::gfx::Image&, const ka::lights::LightPoint&) {
    return false;
}

ka::gfx::Image cleared(const ka::gfx::Image& picture,
                       std::span<const ka::lights::LightPoint> points) {
    ka::gfx::Image out = picture;
    const auto clamp_to = [](float v, std::uint32_t side) {
        if (!(v > 0.0f)) return std::uint32_t{0};
        return static_cast<std::uint32_t>(std::min<float>(std::floor(v), static_cast<float>(side)));
    };
    for (const ka::lights::LightPoint& p : points) {
        const std::uint32_t x0 = clamp_to(p.box[0], out.width);
        const std::uint32_t y0 = clamp_to(p.box[1], out.height);
        const std::uint32_t x1 = clamp_to(std::ceil(p.box[2]), out.width);
        const std::uint32_t y1 = clamp_to(std::ceil(p.box[3]), out.height);
        for (std::uint32_t y = y0; y < y1; ++y) {
            if (x1 <= x0) break;
            std::memset(out.rgba.data() + (std::size_t{y} * out.width + x0) * 4, 0,
                        std::size_t{x1 - x0} * 4);
        }
    }
    return out;
}

}  // namespace ui::living
