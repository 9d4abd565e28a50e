// The terrain shader: one GLSL ES 1.00 text, the neighbours shader, cut into
// variants by `#define` switches, with the older single-variant shader, the
// shared vertex stage and the two screen-copy shaders of the ground cache and
// the water pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/material.h"
#include "runtime/frame_probe.h"

namespace ui::terrain {

// The five terrain options, read once per process by the frame profiler.
using Options = frame_probe::TerrainOptions;
const Options& options();
// "opt=" and the numbers of the options that are on joined by "+"
// ("opt=1+2"), or "opt=none". (The profiler's own lines keep its label.)
std::string label(const Options& options);

// The animation clock wraps here; every moving pattern of the shader makes a
// whole number of cycles in it.
inline constexpr float CLOCK_PERIOD = 6400.0f;

// The bits of a variant key.
namespace key {
inline constexpr std::uint16_t MEDIUMP = 1u << 0;
inline constexpr std::uint16_t LIVE_WATER = 1u << 1;
inline constexpr std::uint16_t WATER_CODE = 1u << 2;
inline constexpr std::uint16_t OVERLAY_PASS = 1u << 3;
inline constexpr std::uint16_t EDGE_MIST = 1u << 4;
inline constexpr std::uint16_t CHEAP_GROUND = 1u << 5;
inline constexpr std::uint16_t NAT_EDGES = 1u << 6;
inline constexpr std::uint16_t NAT_TONE = 1u << 7;
inline constexpr std::uint16_t NAT_PATHS = 1u << 8;
inline constexpr std::uint16_t NAT_DETAIL = 1u << 9;
// Every bit of a key.
inline constexpr std::uint16_t ALL = (1u << 10) - 1;
// The variants the terrain layer builds at once: the live overlay with
// paths and detail, and the same in medium precision.
inline constexpr std::uint16_t EAGER = 798;
inline constexpr std::uint16_t EAGER_MEDIUMP = 799;
}  // namespace key

// The source texts. The neighbours and older shaders hold the placeholder
// lines "// @SHARP_UV@" and "// @HOLIDAY@"; the neighbours shader also "@CP@"
// wherever a colour or blend weight takes the variant's precision.
extern const std::string_view NEIGHBOURS_SHADER;
extern const std::string_view OLD_SHADER;
extern const std::string_view VERTEX_STAGE;
extern const std::string_view HOLIDAY_TEXT;
extern const std::string_view GROUND_COPY_SHADER;
extern const std::string_view CROSSFADE_SHADER;

// The 33 uniforms of every variant and of the older shader, in order.
const std::vector<gfx::UniformDesc>& uniforms();
// The neighbours shader's 8 samplers and the older shader's 4, in binding order.
const std::vector<std::string>& samplers();
const std::vector<std::string>& old_samplers();

// The fragment text of a variant: the nine switches after the version line,
// the precision in place of "@CP@" and both placeholder lines filled.
std::string variant_text(std::uint16_t key);
// The older shader's fragment text with both placeholder lines filled.
std::string old_text();

using MaterialResult = base::Result<gfx::Material, std::string>;

// The vertex stage with the fragment text, as a material of the framework;
// on failure the framework's error as text.
MaterialResult make_material(std::string_view fragment,
                             const std::vector<gfx::UniformDesc>& uniforms,
                             const std::vector<std::string>& samplers,
                             const gfx::PipelineParams& pipeline = {});
// A variant with the 33 uniforms and the 8 samplers.
MaterialResult make_variant(std::uint16_t key);
// The older shader with the 33 uniforms and its 4 samplers.
MaterialResult make_old();
// The ground copy (`ScreenSize`, `Shift`; `Ground`) and the crossfade
// (`ScreenSize`, `Mix`, `Shift`; `Prev`, `Cur`; alpha blended over the scene).
MaterialResult make_ground_copy();
MaterialResult make_crossfade();

}  // namespace ui::terrain
