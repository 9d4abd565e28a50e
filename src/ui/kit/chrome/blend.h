// Blend materials of the chrome: glows, shadows, silhouettes and darkened
// overlays drawn with additive, subtractive and multiplicative blending.
// Each material is built once a thread on first use; one that fails is
// logged once, never retried, and its passes draw plainly.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/material.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_cell.h"

namespace ui::chrome {

using MaterialCell = sharp::Cell<sharp::MaterialCell>;

inline constinit local::Local<MaterialCell> ADDITIVE{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> MULTIPLY{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> PREMULTIPLIED{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SUBTRACT{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SUBTRACT_TEXT{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SHADOW_ONLY{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SILHOUETTE{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> GROUND_RING{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SMOOTH_ADDITIVE{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> SMOOTH_ALPHA{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> GREY{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> MENU_FRAME{[] { return MaterialCell{}; }};

// The sharp fragment shader: header, "uniform vec2 Scale;", the extra
// declarations, sharp_uv, sharp_tex and main with `body`.
std::string sharp_fragment(std::string_view extra, std::string_view body);
// The pipeline of every chrome material: the blend state (alpha as given, or
// as the colour), no depth, no culling, all channels written.
gfx::PipelineParams blend_pipeline(std::optional<gfx::BlendState> colour,
                                   std::optional<gfx::BlendState> alpha = std::nullopt);

// A sharp material drawing colour x sharp_tex(uv) with the blend; on failure
// "{name} material: {error}" is logged and none answered.
std::optional<gfx::Material> blend_material(const gfx::BlendState& blend, std::string_view name);

// The cells, built on first use.
std::optional<gfx::Material> additive_material();
std::optional<gfx::Material> multiply_material();
std::optional<gfx::Material> premultiplied_material();
std::optional<gfx::Material> subtract_material();
std::optional<gfx::Material> subtract_text_material();
// ShadowK (float) scales the alpha of the pixels below 0.76.
std::optional<gfx::Material> shadow_only_material();
// The flat vertex colour where alpha is at least 0.77, faded by the fog.
std::optional<gfx::Material> silhouette_material();
// Rotation (radians) turns a square picture about its centre.
std::optional<gfx::Material> ground_ring_material();
std::optional<gfx::Material> smooth_additive_material();
std::optional<gfx::Material> smooth_alpha_material();
std::optional<gfx::Material> grey_material();
// The main menu's frame: alpha squared, premultiplied.
std::optional<gfx::Material> menu_frame_material();

namespace detail {
// Tests only: materials built while set get a fragment that fails.
inline constinit std::atomic<bool> BREAK_MATERIALS{false};
// Marks the segment, makes the material current and pushes the entry.
void enter_pass(const gfx::Material& material, bool through);
// Pops the entry and leaves blending.
void leave_pass();
}  // namespace detail

// --- blended passes ------------------------------------------------------------------

// Runs `draw` through the material (the blend stack entry being the material
// when `through`, else empty); plainly without one.
template <class F>
void with_blend(const std::optional<gfx::Material>& material, bool through, F&& draw) {
    if (!material) {
        std::forward<F>(draw)();
        return;
    }
    detail::enter_pass(*material, through);
    struct Leave {
        ~Leave() { detail::leave_pass(); }
    } leave;
    std::forward<F>(draw)();
}

template <class F>
void additive(F&& draw) {
    with_blend(additive_material(), true, std::forward<F>(draw));
}
template <class F>
void multiply(F&& draw) {
    with_blend(multiply_material(), true, std::forward<F>(draw));
}
template <class F>
void subtractive(F&& draw) {
    with_blend(subtract_material(), true, std::forward<F>(draw));
}
template <class F>
void premultiplied(F&& draw) {
    with_blend(premultiplied_material(), true, std::forward<F>(draw));
}

enum class SubtractCell : std::uint8_t { Sharp, Text };
template <class F>
void subtract_with(SubtractCell cell, bool sharp, F&& draw) {
    with_blend(cell == SubtractCell::Sharp ? subtract_material() : subtract_text_material(), sharp,
               std::forward<F>(draw));
}

// Smooth: through SMOOTH_ALPHA (the textures' own filter); else plainly.
template <class F>
void filtered(bool smooth, F&& draw) {
    if (!smooth) {
        std::forward<F>(draw)();
        return;
    }
    with_blend(smooth_alpha_material(), false, std::forward<F>(draw));
}

template <class F>
void additive_filtered(bool smooth, F&& draw) {
    if (smooth) {
        if (std::optional<gfx::Material> m = smooth_additive_material()) {
            with_blend(m, false, std::forward<F>(draw));
            return;
        }
    }
    with_blend(additive_material(), true, std::forward<F>(draw));
}

// Greys the screen under the rectangle; without the grey material a
// translucent black rectangle.
void grey_out(const gfx::Rect& rect);

}  // namespace ui::chrome
