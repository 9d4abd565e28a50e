// The map's tooltips: what a place, an army or the hero shows while the
// pointer rests on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/content/formation.h"
#include "rules/world/army.h"
#include "ui/map/scene/map_state.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}
namespace ui::assets {
class Assets;
}

namespace ui::world_view {

struct Camera;

// How a tooltip line is drawn.
enum class Ink : std::uint8_t { Label = 0, Strong = 1, Lore = 2, Notice = 3, Status = 4 };

struct InkColour {
    float r = 0, g = 0, b = 0;  // fractions
    bool operator==(const InkColour&) const = default;
};
// The ink's colour on a panel of `side` (0 normal, 1 hostile, 2 neutral).
InkColour ink_colour(Ink ink, std::uint8_t side);
// Strong and Notice lines stand out in face 2 at a 16-unit line height.
inline bool bold_ink(Ink ink) {
    return ink == Ink::Strong || ink == Ink::Notice;
}

struct Tooltip {
    std::string title;
    std::vector<std::pair<std::string, Ink>> lines;
    std::vector<rules::world::Troop> troops;
    std::optional<std::string> defenders;  // the heading of a grid drawn at the bottom
    bool show_grid = false;                // the grid right under the title
    bool foe = false;
    std::uint8_t side = 0;  // 0 normal, 1 hostile, 2 neutral
};

// The older game's "Info" text under `key` in Russian, else `english`
// translated.
std::string info_text(const char* key, const char* english);

Tooltip location_tooltip(const rules::game::Game& game, const rules::world::Location& place);
Tooltip army_tooltip(const rules::game::Game& game, const rules::world::Army& army);
Tooltip hero_tooltip(const rules::game::Game& game);

// The frame's facts a tooltip's size comes from.
struct TipScreen {
    float width = 0;
    float height = 0;
    float bar = 0;        // the bottom bar's reserved height
    float k = 1;          // the chrome scale
    float dp = 0;         // the display density, 0 when unset
    float text_size = 1;  // the text-size setting
    // The older game's bitmap font sizes of faces 0, 1 and 2; 11 without them.
    float face0 = 11, face1 = 11, face2 = 11;
    rules::formation::Formation formation{false, 5};
};

struct TipLine {
    std::string text;
    Ink ink = Ink::Label;
    float size = 0;
    float step = 0;
};

struct TipLayout {
    float s = 1;           // the text scale
    float width = 0;       // the panel width P
    float wrap = 0;        // the wrap width
    float grid_scale = 1;  // F
    float grid_w = 0;      // A, units
    float grid_h = 0;      // g0, units
    float units = 0;       // the panel height in units before the cap
    float height = 0;      // the panel height in pixels, capped at 512 units
    std::vector<TipLine> lines;
    gfx::Vec2 at{};  // the panel's corner before it is kept off a finger
};

// Wraps the tooltip's lines and sizes and places its panel around `pointer`.
TipLayout layout_tooltip(const Tooltip& tip, const TipScreen& screen, gfx::Vec2 pointer);

// This frame's screen, scales, text size, faces and formation.
TipScreen tip_screen_now(const rules::game::Game& game);

// The army grid's rows and columns: a three-row formation of 4 or 6 columns
// shows as 2 rows of 6 cells.
struct GridShape {
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    bool operator==(const GridShape&) const = default;
};
GridShape grid_shape(const rules::formation::Formation& formation);

// Draws the army grid at scale `c`, the first row lowest, and gives its
// height in pixels.
float formation_grid(const rules::game::Game& game, const assets::Assets* assets,
                     std::span<const rules::world::Troop> troops, bool foe, float left, float top,
                     float c);

// Lays the tooltip out around the pointer, keeps it off a finger, draws it
// and gives the panel's rectangle.
gfx::Rect draw_tooltip_at(const rules::game::Game& game, const assets::Assets* assets,
                          const Tooltip& tip);
// Draws a laid-out tooltip with its panel's corner at `corner`.
void draw_tooltip_laid(const rules::game::Game& game, const assets::Assets* assets,
                       const Tooltip& tip, const TipLayout& layout, const TipScreen& screen,
                       gfx::Vec2 corner);

// Where the army stands on the screen as the map opens on the hero at zoom
// 1, raised to its sprite's middle; none past the army list. Behind the
// tilted camera's eye it is BEHIND_EYE, raised.
std::optional<gfx::Vec2> army_pointer(const rules::game::Game& game, std::size_t index);

// The tooltip under pointer `p` over the map, if any: in the tilted view
// the front-most picked figure or place of `picks`; then the hero or the
// first explored army within reach of their raised screen points; then the
// explored place under the pointer, or the army stationed there with the
// largest id.
std::optional<Tooltip> choose_tooltip(const rules::game::Game& game, const Camera& camera,
                                      gfx::Vec2 p, std::span<const PickQuad> picks);

// How long the pointer rests on a touch layout before a tooltip shows (s).
inline constexpr double TOUCH_TIP_REST = 0.35;

// This frame's input as the tooltip gate reads it.
struct TipInput {
    bool dragging = false;
    bool widget_holds = false;  // a widget holds the input
    bool right_down = false;
    bool input_held = false;  // the input layer reports its hold
    bool fake_touch = false;  // the fake-touch mode
    bool fake_left_down = false;
    bool touch_down = false;
    bool touch_layout = false;
    std::optional<double> rest_since;  // when the pointer came to rest
    double now = 0;
    bool hero_free = true;
    bool over_interface = false;
};
struct TipGate {
    bool draw = false;
    bool by_hold = false;  // opened by the hold: the pointer's cursor is wanted
};
TipGate tooltip_gate(const TipInput& in);

}  // namespace ui::world_view
