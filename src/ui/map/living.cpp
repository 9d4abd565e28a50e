/*
 * Turns time and a picture's layout into waving cloth, and makes the image used for chimney smoke.
 * The cloth mesh is computed from scratch on each call out of the clock, the part and its
 * placement, so the wave needs no stored state. The smoke image is computed on the CPU and
 * uploaded when the thread's TEX slot is empty; later calls hand out that same texture until a
 * window close empties the slot.
 */
#include "ui/map/living.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/utf8.h"
#include "gfx/window.h"

namespace ui::living {

bool parse_on(env::Raw raw) {
    return raw && base::unicode::trim(*raw) == "1";
}

gfx::Mesh part_mesh(const Part& part, double seconds, const Placement& at, gfx::Color colour) {
    const float x0 = part.box[0];
    const float y0 = part.box[1];
    const float y1 = part.box[3];
    const float w = part.box[2] - x0;
    // 3 or more segments by the rounded width, else 2; no more than 16-bit
    // indices reach.
    const float rounded = std::round(w);
    // The cap gives 2 * (32766 + 1) = 65534 vertices, so the highest index, 65533, still fits the
    // 16-bit index type.
    const std::uint32_t n =
        rounded >= 3.0f ? static_cast<std::uint32_t>(std::min(rounded, 32766.0f)) : 2;
    constexpr double TAU = 2.0 * std::numbers::pi;
    const double phase = std::fmod(seconds * TAU / 2.4, TAU);
    const double t = std::clamp((static_cast<double>(at.scale) - 0.3) / 0.4, 0.0, 1.0);
    // Smoothstep between the two scales: at 0.5, t is 0.5 and the amplitude 0.5.
    const double amplitude = t * t * (3.0 - 2.0 * t);
    const std::array<std::uint8_t, 4> bytes = gfx::color_bytes(colour);

    gfx::Mesh mesh;
    mesh.vertices.reserve(2 * (n + 1));
    mesh.indices.reserve(6 * n);
    const float v_top = (y0 + at.atlas_at.y) / at.atlas_size.y;
    const float v_bottom = (y1 + at.atlas_at.y) / at.atlas_size.y;
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float p = static_cast<float>(i) / static_cast<float>(n);
        // q is both the swing in picture pixels and the phase lag. It is 0 at the attached end, so
        // that edge stays put.
        const double q = 3.0 * (part.attached == 1 ? 1.0 - p : p);
        const double wave = q * std::sin(phase - q + part.phase) * amplitude;
        const float rest = x0 + p * w;
        const float x = (rest + static_cast<float>(wave)) * at.scale + at.top_left.x;
        // Taken from the resting x, not the waved one, otherwise the picture would slide across
        // the cloth.
        const float u = (rest + at.atlas_at.x) / at.atlas_size.x;
        mesh.vertices.push_back(
            gfx::Vertex{{x, y0 * at.scale + at.top_left.y, 0.0f}, {u, v_top}, bytes, {}});
        mesh.vertices.push_back(
            gfx::Vertex{{x, y1 * at.scale + at.top_left.y, 0.0f}, {u, v_bottom}, bytes, {}});
    }
    for (std::uint32_t s = 0; s < n; ++s) {
        // Column s owns vertices 2s (top) and 2s + 1 (bottom); neighbouring segments share a
        // column.
        const auto k = static_cast<std::uint16_t>(2 * s);
        mesh.indices.insert(mesh.indices.end(),
                            {k, static_cast<std::uint16_t>(k + 1),
                             static_cast<std::uint16_t>(k + 2), static_cast<std::uint16_t>(k + 1),
                             static_cast<std::uint16_t>(k + 3), static_cast<std::uint16_t>(k + 2)});
    }
    return mesh;
}

std::array<std::uint8_t, 32 * 32 * 4> puff_pixels() {
    std::array<std::uint8_t, 32 * 32 * 4> out{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f;
            const float dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // At distance 10.8 this is (1 - 0.675) / 0.65 = 0.5, about half opaque.
            const float t = std::clamp((1.0f - d / 16.0f) / 0.65f, 0.0f, 1.0f);
            std::uint8_t* p = &out[static_cast<std::size_t>(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(255.0f * t * t * (3.0f - 2.0f * t));
        }
    }
    return out;
}

const gfx::Texture& puff_texture::get() {
    gfx::empty_on_window_close<TEX>();
    std::optional<gfx::Texture>& tex = TEX.slot();
    if (!tex) {
        const auto pixels = puff_pixels();
        tex = gfx::Texture::make(32, 32, pixels, gfx::Filter::Linear);
    }
    return *tex;
}

}  // namespace ui::living
