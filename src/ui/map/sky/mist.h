// The look of the war fog over the world map: a flat blue-grey sheet, a
// drifting cloud bank or billowing smoke sheets, drawn from the fog texture
// (alpha the shown darkness of each cell, 1 unexplored). Also the two
// textures made on the processor: the 1024 x 1024 noise shared with the
// cloud shadows and the 64 x 64 lattice hash of the billows. The look in
// force is `display::MapSwitches::mist`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/draw.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"
#include "ui/core/switches.h"

namespace ui::mist {

// The mean luminance of the map's ground (Rec. 709 weights of its mean
// colour), written by the minimap when it paints its ground picture; none
// until then.
inline constinit local::Local<std::optional<float>> GROUND_LUMA{
    [] { return std::optional<float>{}; }};

// The light colour of the last backdrop frame, the light of the mist in the
// bent tilted views and of the raised sheets.
inline constinit local::Local<gfx::Vec3> FRAME_TINT{[] { return gfx::Vec3{1.0f, 1.0f, 1.0f}; }};

// A MORVEK_MIST word, trimmed, any case: "1" or "clouds", "flat" or "simple",
// "billow" or "billows"; anything else (the empty word too) is Off.
MistMode parse(std::string_view text);

namespace env_mode {
// MORVEK_MIST, read once: none when unset, else its word.
std::optional<MistMode> parse_env(env::Raw raw);
inline constinit const env::Once<std::optional<MistMode>> ENV{"MORVEK_MIST", parse_env};
}  // namespace env_mode

// The base colours and their luminances.
inline constexpr gfx::Vec3 GREY_BLUE{0.74f, 0.77f, 0.82f};
inline constexpr gfx::Vec3 CLOUD_WHITE{0.93f, 0.94f, 0.96f};
inline constexpr float GREY_BLUE_LUMA = 0.767232f;
inline constexpr float CLOUD_WHITE_LUMA = 0.93931794f;

// The mist colour of a look: its base colour, brought to the ground's
// luminance when that is known.
gfx::Vec3 colour(MistMode look, std::optional<float> ground_luma);

// The shader clock: the map animation time in whole milliseconds, modulo
// 6400 s, in seconds.
float clock_of(double seconds);

// Value noise on a 64-periodic lattice, 0 to 1.
float value_noise(float x, float y, std::uint32_t seed);
// The 1024 x 1024 RGBA bytes of the noise texture: red and green two blurred
// noise fields stretched to 0..255, blue and alpha 255.
std::vector<std::uint8_t> bake_noise();
// The 64 x 64 RGBA bytes of the lattice texture: the sine hash of each point
// in red and green.
std::vector<std::uint8_t> bake_lattice();

using MaterialResult = base::Result<gfx::Material, gfx::MaterialError>;
MaterialResult load_plain();
MaterialResult load_cloud();
MaterialResult load_billows();

// The three looks' materials: untried, tried and failed, or made.
using MaterialCell = std::optional<std::optional<gfx::Material>>;
inline constinit local::Local<MaterialCell> PLAIN{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> CLOUD{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> BILLOWS{[] { return MaterialCell{}; }};

// The loaders the three statics call; tests put a failing one in.
struct Loaders {
    MaterialResult (*plain)() = load_plain;
    MaterialResult (*cloud)() = load_cloud;
    MaterialResult (*billows)() = load_billows;
};
inline constinit local::Local<Loaders> LOADERS{[] { return Loaders{}; }};

// The looks' materials, loaded on first use; a failure is logged once and
// kept.
std::optional<gfx::Material> plain();
std::optional<gfx::Material> cloud();
std::optional<gfx::Material> billows();

// This thread's textures, made on first use (and again in a window opened
// since).
inline constinit local::Local<std::optional<gfx::Texture>> NOISE{
    [] { return std::optional<gfx::Texture>{}; }};
inline constinit local::Local<std::optional<gfx::Texture>> LATTICE{
    [] { return std::optional<gfx::Texture>{}; }};
const gfx::Texture& noise();
const gfx::Texture& lattice();

// 1 when a source rectangle reaches past the fog texture, else 0.
float open_of(const gfx::Texture& fog, const std::optional<gfx::Rect>& source);

// Draws the fog over `dest` in the look in force: nothing when Off; the bare
// fog texture when the look's material cannot be had.
void draw(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
          gfx::Vec3 light);
// The billows of `sheets` ground sheets (at most 4).
void draw_billows(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
                  float sheets, gfx::Vec3 light);
// One raised billows sheet `sheet` (1 to 3) at height `lift`: over `dest`
// under the model matrix in force, or as `meshes` when there are any.
void draw_raised(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
                 std::span<const gfx::Mesh> meshes, float strength, float sheet, float lift,
                 gfx::Vec3 light);

}  // namespace ui::mist
