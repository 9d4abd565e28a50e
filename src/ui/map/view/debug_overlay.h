// The map's debug overlay (F3, flat view only): the passability of the
// visible tiles, the event points and lanterns, and a header with the
// hero's and the pointer's tiles with the pointed point's lines; and the
// label boxes it writes with, each placed so that it covers no other box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/events/state.h"
#include "rules/map/map.h"

namespace rules::events {
struct EventEngine;
}
namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct Camera;

inline constexpr gfx::Color LABEL_BACK{0.0f, 0.0f, 0.0f, 0.7f};
inline constexpr gfx::Color DEBUG_HEADER{1.0f, 0.4f, 0.4f, 1.0f};
// The text size of the overlay's boxes: 15 pixels a line.
inline constexpr float DEBUG_TEXT = 13.0f;

// A label's box at a screen point for text size `size`: 8 wider than its
// widest line, (size + 2) a line and 4 more high.
gfx::Rect label_box(float size, std::span<const std::string> lines, gfx::Vec2 at);
// Touching boxes collide.
bool boxes_touch(const gfx::Rect& a, const gfx::Rect& b);
// How many of the lines a label keeps among the boxes placed: all, else the
// first alone when that box is free, else none.
std::size_t label_fit(float size, std::span<const gfx::Rect> placed,
                      std::span<const std::string> lines, gfx::Vec2 at);
// Draws the label when it fits and records its box; false when dropped.
bool place_label(float size, std::vector<gfx::Rect>& placed, std::span<const std::string> lines,
                 gfx::Vec2 at, gfx::Color first);
// Draws a label's box: the dark backing, the first line in `first`, the
// others white.
void draw_label_box(float size, std::span<const std::string> lines, gfx::Vec2 at, gfx::Color first);

// One tile of the passability grid.
struct GridTile {
    gfx::Rect rect;
    gfx::Color colour;
    bool operator==(const GridTile&) const = default;
};
// The visible tiles' passability (by ship when the hero is aboard), within
// the map.
std::vector<GridTile> debug_grid(const rules::game::Game& game, const Camera& camera);
// The map-event engine's lines of a place, one an event: "E" number, the
// trimmed title before its first "%" in guillemets, and " \u00d7" with the
// times fired when it has fired.
std::vector<std::string> event_lines(const rules::events::EventEngine& engine,
                                     const rules::events::Place& place);

// An event point or lantern of the map whose tile centre lies in the view:
// its centre on the screen, its colour, a lantern's ring radius and its
// label's lines ("#" number, "event point" or "lantern r{r}" with ", lit",
// then the engine's lines for the point).
struct PointMark {
    rules::map::Tile tile;
    gfx::Vec2 centre;
    gfx::Color colour;
    std::optional<float> ring;
    std::vector<std::string> lines;
};
inline constexpr gfx::Color LANTERN_MARK{1.0f, 0.85f, 0.2f, 1.0f};
inline constexpr gfx::Color LANTERN_RING{1.0f, 0.85f, 0.2f, 0.5f};
inline constexpr gfx::Color EVENT_POINT_MARK{0.3f, 0.9f, 1.0f, 1.0f};
std::vector<PointMark> debug_points(const rules::game::Game& game, const Camera& camera);

// A location with a building number: its tile, its centre on the screen when
// that lies in the view, and its lines ("B" number, the trimmed name and the
// tile, then the engine's lines for the building).
struct PlaceMark {
    std::size_t location = 0;  // its index in the world's locations
    rules::map::Tile tile;
    std::optional<gfx::Vec2> centre;
    std::vector<std::string> lines;
};
inline constexpr gfx::Color PLACE_MARK{1.0f, 0.55f, 0.85f, 1.0f};
std::vector<PlaceMark> debug_places(const rules::game::Game& game, const Camera& camera);
// Where a place's label box goes: 40 left of and one map row above its
// centre.
gfx::Vec2 place_label_at(const Camera& camera, gfx::Vec2 centre);

// The lines shown under the header for the pointer's tile, in their
// colour: the point's on that tile, else none; the location covering the
// tile takes their place (even with its first line alone).
struct PointerBox {
    std::vector<std::string> lines;
    gfx::Color colour;
};
std::optional<PointerBox> pointer_box(const rules::game::Game& game,
                                      std::span<const PointMark> points,
                                      std::span<const PlaceMark> places,
                                      std::optional<rules::map::Tile> pointer);

// "Debug (F3)" with the key bound to Debug, the hero's tile with the clock,
// the pointer's tile; drawn in a label box at the view's corner, the pointer
// only over the map.
std::vector<std::string> debug_header(const rules::game::Game& game,
                                      std::optional<rules::map::Tile> pointer);
void draw_debug_overlay(const rules::game::Game& game, const Camera& camera,
                        std::optional<rules::map::Tile> pointer);

}  // namespace ui::world_view
