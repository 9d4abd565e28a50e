// The minimap window: its place in a corner of the screen, the frame, the
// ground, fog, places, marks and the main view's outline, the move and
// resize by the frame, and the map point a press on the picture asks for.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"
#include "ui/map/minimap_window/ground.h"

namespace ui::view25 {
struct TiltCamera;
}

namespace ui::minimap {

// The border of the frame in design pixels, both sides together.
inline constexpr float BORDER = 24.367441f;
inline constexpr float MIN_INNER = 95.63256f;
inline constexpr double DOUBLE_PRESS_S = 0.4;

struct Drag {
    gfx::Vec2 start;
    bool vertical = false;    // the inner edge across x
    bool horizontal = false;  // the inner edge across y
    gfx::Vec2 size;           // design pixels at the press
};
struct Move {
    std::uint32_t tag = 1;
    gfx::Vec2 grab;  // pointer minus the window's origin
};

inline constinit local::Local<Corner> CORNER{[] { return Corner::TopRight; }};
inline constinit local::Local<std::optional<std::array<float, 2>>> SIZE{
    [] { return std::optional<std::array<float, 2>>{}; }};
inline constinit local::Local<std::optional<Drag>> DRAG{[] { return std::optional<Drag>{}; }};
inline constinit local::Local<std::optional<Move>> MOVE{[] { return std::optional<Move>{}; }};
inline constinit local::Local<double> LAST_PRESS{[] { return -1.0 / 0.0; }};

// The outer rectangle for an area, scale, stored size, map aspect and corner.
gfx::Rect outer_sized(gfx::Rect area, float k, std::optional<std::array<float, 2>> size,
                      float aspect, Corner corner);
// The outer rectangle for the statics, the safe insets and the bottom bar.
gfx::Rect outer_at(std::int32_t map_w, std::int32_t map_h, gfx::Rect area, float k);
// The picture inside an outer rectangle, and its cell size.
struct PictureRect {
    gfx::Rect rect;
    float cell = 0.0f;
};
PictureRect picture_rect(gfx::Rect outer, float k, std::int32_t map_w, std::int32_t map_h);
// The corner a window released with this outer rectangle goes to.
Corner corner_at(gfx::Rect outer, gfx::Rect area);

// The main view the outline shows.
struct ViewShown {
    gfx::Rect rect;                            // map units
    const view25::TiltCamera* tilt = nullptr;  // the tilted view's camera
    gfx::Rect screen;                          // the view on the screen
};

// The tilted view's outline on the minimap: sixteen ground points round the
// view's screen rectangle, each within REACH of the camera's target, mapped
// by `at` and clipped to `picture`.
std::vector<gfx::Vec2> tilted_outline(const view25::TiltCamera& camera, gfx::Rect screen,
                                      gfx::Rect picture,
                                      const std::function<gfx::Vec2(float, float)>& at);
// A polygon clipped to a rectangle, left, right, top and bottom edges in
// turn.
std::vector<gfx::Vec2> clip_to(std::vector<gfx::Vec2> polygon, gfx::Rect r);

// The pixels of the house icon of each icon tier that are not fully clear,
// counted once from the sheet.
namespace house_visible_area {
inline constinit local::Local<std::array<std::optional<float>, 3>> COUNTED{
    [] { return std::array<std::optional<float>, 3>{}; }};
}
// The house area of the tier of a map `map_w` wide: COUNTED, filled on the
// first need; the side squared without a readable sheet.
float house_area(std::int32_t map_w);

// Whether the minimap takes the pointer this frame.
bool under_pointer(const rules::map::TileMap& map, gfx::Rect area);
// Draws the window and runs its interaction; the map point pressed.
std::optional<gfx::Vec2> window(const rules::game::Game& game, const ka_art::KaArt* art,
                                gfx::Rect area, const ViewShown& view, const SurfaceColor& colour);
// The default size in the top right corner.
void reset();

// An interface colour of the older game's options: decimal 0xRRGGBB, else
// the default.
gfx::Color option_color(std::string_view name, gfx::Color fallback);
// The number of an option value: trimmed decimal, an optional "+".
std::optional<std::uint32_t> option_number(std::string_view text);

// The army list under the minimap.
std::optional<gfx::Rect> list_area(const rules::game::Game& game, gfx::Rect minimap, float bottom);
bool list_under_pointer(const rules::game::Game& game, gfx::Rect minimap, float bottom);
std::optional<gfx::Vec2> army_list(const rules::game::Game& game, gfx::Rect minimap, float bottom,
                                   std::string_view fallback_name);
inline constinit local::Local<std::size_t> LIST_TOP{[] { return std::size_t{0}; }};
// The text cut with "…" at code points to fit the width.
std::string fit_name(std::string_view name, float size, float width);

}  // namespace ui::minimap
