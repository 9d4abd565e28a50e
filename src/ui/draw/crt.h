// The old-monitor effect: its settings' names and labels, the environment
// overrides, the fragment shader, the pointer through the curvature, the
// undistorted frame read-back and the frame loop's screen pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/image.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"

namespace ui::crt {

std::string_view name(Strength strength);
std::string_view name(Quality quality);
// The option texts, translated.
std::string_view label(Strength strength);
std::string_view label(Quality quality);

// The environment overrides; none: the setting decides.
struct Switch {
    std::optional<Strength> strength;  // MORVEK_CRT
    std::optional<Quality> quality;    // MORVEK_CRT_QUALITY
    std::optional<bool> curve;         // MORVEK_CRT_CURVE
    bool passthrough = false;          // MORVEK_CRT_PASSTHROUGH
};
using Raw = std::optional<std::string_view>;
Switch parse_switch(Raw strength, Raw quality, Raw curve, Raw passthrough);

namespace env_switch {
// Read once per process.
const Switch& SWITCH();
}  // namespace env_switch

// The settings' values, copied in when options are applied.
struct Setting {
    bool curve = false;
    Strength strength = Strength::Off;
    std::optional<Quality> quality;
};

inline constinit local::Local<Setting> SETTING{[] { return Setting{}; }};
// The effect is in force for the frame being drawn.
inline constinit local::Local<bool> ACTIVE{[] { return false; }};
inline constinit local::Local<std::optional<gfx::RenderTarget>> TARGET{
    [] { return std::optional<gfx::RenderTarget>{}; }};
inline constinit local::Local<std::optional<gfx::RenderTarget>> GLOW{
    [] { return std::optional<gfx::RenderTarget>{}; }};
// Unset until first use; none when the material failed.
using MaterialCell = std::optional<std::optional<gfx::Material>>;
inline constinit local::Local<MaterialCell> DOWN{[] { return MaterialCell{}; }};
inline constinit local::Local<std::array<MaterialCell, 3>> MATERIALS{
    [] { return std::array<MaterialCell, 3>{}; }};

struct Effective {
    Strength strength = Strength::Off;
    Quality quality = Quality::Normal;
    bool curve = false;
    bool passthrough = false;
};
Effective effective(const Switch& overrides, const Setting& setting);
Effective effective();

// The effect's uniform values.
struct Uniforms {
    gfx::Vec2 screen{0.0f, 0.0f};
    gfx::Vec2 glow_texel{0.0f, 0.0f};
    float period = 3.0f;
    float scan = 0.0f;
    float relief = 0.5f;
    float mask = 0.0f;
    float vignette = 0.0f;
    float curve = 0.0f;
    float corner_px = 0.0f;
    float boost = 1.0f;
    float glow_amt = 0.0f;
    float conv_px = 0.0f;
};
// For a target of tw x th, a glow texture of gw x gh and the display's scale.
Uniforms uniforms(const Effective& e, float tw, float th, float dpi, float gw, float gh);
// The glow target's size: a quarter each way, rounded up, at least 1.
std::pair<std::uint32_t, std::uint32_t> glow_size(std::uint32_t tw, std::uint32_t th);

// Inserts "#define QUALITY n" after the first "#version 100" line.
std::string with_define(std::string_view source, Quality quality);
// The effect's fragment shader for the quality.
std::string fragment(Quality quality);

// The curvature's mapping of a window position (step 1 of the shader).
gfx::Vec2 curve_point(float x, float y, float w, float h);
// The window position whose undistorted content lies under the mouse.
gfx::Vec2 pointer(float x, float y);
// The frame drawn so far without the effect, top row first, opaque.
std::optional<gfx::Image> target_image();

// The frame loop's steps around the frame's drawing.
void frame_start();
void frame_end();

namespace detail {
// The effect material of the quality (made once; none when it failed).
std::optional<gfx::Material> material(Quality quality);
// Draws the target to the window through the effect, or copied when
// passthrough is on or the material is missing.
void present(const gfx::RenderTarget& target, const Effective& e);
}  // namespace detail

}  // namespace ui::crt
