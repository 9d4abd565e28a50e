// The weather over the world map: snow, rain over swamps and lowlands, heat
// haze with sand gusts and ash, each over the cells its mask marks, on the
// days a per-map schedule picks. One full-view pass scissored to the cells
// where an active kind can show; its flakes, streaks and veils loop every
// 32 s. The same pass with constant masks snows over the main menu.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp.h"
#include "ui/map/sky/weather_masks.h"

namespace ui::weather {

// The kinds in schedule order; each reads one mask plane.
enum class Kind : std::uint8_t { Snow = 0, SwampRain = 1, LowlandRain = 2, Heat = 3, Ash = 4 };
inline constexpr std::size_t KINDS = 5;
// The chance of a day with each kind.
inline constexpr std::array<float, KINDS> CHANCE{0.6f, 0.45f, 0.2f, 0.8f, 0.7f};

// SplitMix64's output function.
std::uint64_t split_mix(std::uint64_t x);

// The map's weather by day: the same seed gives the same weather on the same
// day; with `fixed_day` every day has that day's weather.
struct Schedule {
    std::optional<std::int64_t> fixed_day;
    std::uint64_t seed = 0;

    // The schedule of a map's seed, the day from MORVEK_WEATHER_DAY.
    static Schedule of(std::uint64_t seed);
    // 0, 0.5 or 1 on day `day` (wrapping day numbers).
    float day_value(std::uint64_t day, std::uint8_t kind) const;
    // The level of a kind at a time in game days, blended from 23:30 to 00:30.
    float level(double days, std::uint8_t kind) const;
};

// Snow, swamp rain, lowland rain, heat, ash; each 0..1.
using Levels = std::array<float, KINDS>;

// A screen pixel to the ground: pixel / scale + offset.
struct FlatView {
    float scale = 1.0f;
    gfx::Vec2 offset;
    bool operator==(const FlatView&) const = default;
};
// The tilted camera's ground homography, row by row.
struct Homography {
    std::array<float, 9> h{};
    bool operator==(const Homography&) const = default;
};
using Projection = std::variant<FlatView, Homography>;

// The projection as a 3 x 3 matrix in rows.
std::array<float, 9> rows(const Projection& projection);

// What the full-view passes over the map (the weather and the cloud shadows)
// share: their vertex stage, which hands the pixel position on as `pix`; a
// 1 x 1 texture of `rgba` kept in `slot`; the projection's rows set as
// "HomRow0" to "HomRow2"; and `dest` drawn through the material with the
// white texel kept in `one`.
extern const std::string_view PASS_VERTEX;
const gfx::Texture& texel(const local::Local<gfx::Texture>& slot, std::array<std::uint8_t, 4> rgba);
void set_rows(gfx::Material& material, const Projection& projection);
void cover(const gfx::Material& material, const local::Local<gfx::Texture>& one, gfx::Rect dest);

// What one weather pass draws.
struct WeatherParams {
    Projection projection = FlatView{};
    gfx::Texture weather_mask;
    gfx::Texture lowland_mask;
    std::optional<gfx::Texture> fog;  // alpha: shown darkness; none: NO_FOG
    gfx::Vec2 map_size;
    gfx::Rect dest;
    Box visible;  // the cells worth drawing, x1 and y1 exclusive
    MaskBoxes boxes;
    Levels levels{};
    float phase = 0.0f;  // seconds into the 32 s loop
    gfx::Vec3 tint{1.0f, 1.0f, 1.0f};
    float layers = 3.0f;
    float zoom = 1.0f;
    float sun = 0.0f;
    float row_height = 1.0f;
    bool menu = false;
};

// The levels as shown and the UI time of that frame.
struct Shown {
    Levels levels{};
    double time = 0.0;
    bool operator==(const Shown&) const = default;
};

// Weather is switched on (the display's `weather` switch).
bool on();

inline constinit local::Local<std::optional<Shown>> SHOWN{[] { return std::optional<Shown>{}; }};
inline constinit local::Local<sharp::MaterialCell> MATERIAL{[] { return sharp::MaterialCell{}; }};
// 1 x 1 textures, made on first use: the drawn quad (white), an absent fog
// (clear), the menu's masks (snowy everywhere, no lowland).
inline constinit local::Local<gfx::Texture> ONE{[] { return gfx::Texture{}; }};
inline constinit local::Local<gfx::Texture> NO_FOG{[] { return gfx::Texture{}; }};
inline constinit local::Local<gfx::Texture> MENU_SNOW{[] { return gfx::Texture{}; }};
inline constinit local::Local<gfx::Texture> MENU_NO_LOWLAND{[] { return gfx::Texture{}; }};

// This frame's eased levels at game time `days` and UI time `now` (seconds);
// none when nothing is to be drawn. Clears SHOWN while weather is off.
std::optional<Levels> frame_levels(const Schedule& schedule, double days, double now);

// The cells the pass covers: the boxes of the kinds above 0.01 joined, met
// with `visible`, both grown by 2 cells and kept on the map; none when empty.
std::optional<Box> active_range(const Levels& levels, const MaskBoxes& boxes, const Box& visible,
                                gfx::Vec2 map_size);
// The scissor in physical pixels for the cells of `range`: none (draw the
// whole dest) when the projection cannot be inverted or a corner lies at or
// behind the eye.
std::optional<gfx::IRect> scissor_for(const Projection& projection, const Box& range,
                                      float row_height, const gfx::Rect& dest, float pixel_ratio);

// The weather material's sources and the material.
sharp::MaterialResult load();
// MATERIAL's material, loaded once a thread; a failure is logged once.
std::optional<gfx::Material> material();

// Draws the pass.
void draw(const WeatherParams& params);

// The menu's snowfall over a screen of `width` x `height` at UI time `now`;
// none below a pixel.
std::optional<WeatherParams> menu_snow_params(float width, float height, bool cheap, double now);
void draw_menu_snow(float width, float height, bool cheap, double now);

namespace detail {
// Tests only: a material loaded while set gets a fragment stage that fails.
inline constinit std::atomic<bool> BREAK_SOURCE{false};
}  // namespace detail

}  // namespace ui::weather
