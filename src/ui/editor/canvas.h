// The editor's map canvas: the camera mapping cells to screen pixels (the
// world map's flat camera of the same mapping), the one-pixel-a-cell
// overview picture of the terrain, the ground and the depth-ordered map
// objects, buildings and armies, the editing overlays and the minimap.
// Drawing and hit geometry only: the tools and the screen make the edits.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/geometry.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/kam.h"
#include "ui/map/camera/camera.h"

namespace editor::doc {
struct EditorDoc;
}
namespace editor::palette {
struct Palette;
}
namespace editor::tools {
struct ToolState;
struct Cell;
}  // namespace editor::tools
namespace ui::ka_art {
class KaArt;
}

namespace ui::editor::canvas {

inline constexpr float MIN_ZOOM = 0.12f;
inline constexpr float MAX_ZOOM = 2.5f;
inline constexpr float WHEEL_STEP = 1.12f;

// A cell's size at zoom 1, in screen pixels.
inline constexpr float CELL_W = 32.0f;
inline constexpr float CELL_H = 22.0f;

struct Cam {
    gfx::Vec2 origin;  // the canvas's top-left corner on the screen
    gfx::Vec2 size;
    gfx::Vec2 pan;  // the map position (cells) at the canvas's centre
    float zoom = 0.75f;

    // Centred on a map of w × h cells at zoom 0.75.
    static Cam centred(std::uint32_t w, std::uint32_t h);

    gfx::Vec2 centre() const;
    // The world map's flat camera of this mapping.
    world_view::Camera camera() const;
    // The screen point of map position (mx, my).
    gfx::Vec2 screen(float mx, float my) const;
    // The map position under a screen point, and its cell (NaN gives 0).
    gfx::Vec2 position(gfx::Vec2 p) const;
    std::array<std::int32_t, 2> cell_at(gfx::Vec2 p) const;
    // The fractional map edges of the canvas: left, top, right, bottom.
    std::array<float, 4> edges() const;
    // The cells in view, one more on each side, on a map of w × h cells.
    std::optional<::editor::geometry::CellRect> visible(std::uint32_t w, std::uint32_t h) const;

    // Zooms by `factor` keeping the map position under (px, py).
    void zoom_at(float factor, float px, float py);
    // Zooms by `factor` about the canvas's centre.
    void zoom_by(float factor);
    // One wheel step at the point: in for an amount above 0, out below.
    void wheel(float amount, gfx::Vec2 at);
    // Moves the view by a screen distance the map follows, kept on the map.
    void drag(gfx::Vec2 moved, std::uint32_t w, std::uint32_t h);
    // The whole map in view.
    void home(std::uint32_t w, std::uint32_t h);
    void clamp_pan(std::uint32_t w, std::uint32_t h);
};

// The terrain code's colour (a code above 15 takes the last).
gfx::Color terrain_colour(std::uint8_t code);
// The faction's colour; any value but 1 to 4 is grey.
gfx::Color faction_colour(std::uint8_t faction);

// The overview's pixels: one RGBA pixel a cell; none for a side of 0 or a
// terrain of another length than w × h (sides capped at 65535).
std::optional<std::vector<std::uint8_t>> overview_pixels(const ka::kam::Scenario& scenario);

// The terrain as a picture, made again when the document's revision or the
// terrain's length changes.
struct Overview {
    bool built = false;
    std::uint64_t revision = 0;
    std::size_t cell_count = 0;
    std::optional<gfx::Texture> image;

    // None while the terrain makes no picture (tried again every frame).
    std::optional<gfx::Texture> texture(const ::editor::doc::EditorDoc& doc);
};

// The overlay switches the keys G, H and R toggle.
struct Switches {
    bool grid = false;
    bool hills = false;
    bool routes = false;
};

// One entry of the depth list.
struct Drawn {
    enum class Kind : std::uint8_t { Object, Building, Army };
    float key = 0.0f;
    Kind kind = Kind::Object;
    std::size_t index = 0;
    bool operator==(const Drawn&) const = default;
};

// The objects, buildings and armies in view (widened by 10 columns either
// side and 12 rows below), in drawing order: by row, bridges under all.
std::vector<Drawn> depth_list(const ka::kam::Scenario& scenario, const Cam& cam);

// The ground, then the depth list.
void draw_map(const ::editor::doc::EditorDoc& doc, const ka_art::KaArt* art, const Cam& cam,
              const std::optional<gfx::Texture>& overview);

// A building picture whose bottom-right corner is the anchor cell's, or
// its footprint filled with the label.
void draw_building_sprite(const ka_art::KaArt* art, const Cam& cam, std::uint16_t x,
                          std::uint16_t y, std::uint8_t width, std::uint8_t height,
                          std::uint8_t picture_type, std::uint8_t variant, std::string_view label,
                          float alpha);

// The grid, hill cover, points, hero starts, patrol rings, the selection
// and what the tool under the pointer would touch.
void draw_overlays(const ::editor::doc::EditorDoc& doc, const ::editor::tools::ToolState& tools,
                   const ::editor::palette::Palette& palette, const ka_art::KaArt* art,
                   const Cam& cam, std::optional<std::array<std::int32_t, 2>> hover,
                   const Switches& switches);

// The map picture with its buildings, armies and the view in `rect`; the map
// position under the held primary button, else none.
std::optional<gfx::Vec2> minimap(const ::editor::doc::EditorDoc& doc,
                                 const std::optional<gfx::Texture>& overview, const Cam& cam,
                                 gfx::Rect rect);
// Where the minimap puts the map's picture in `rect`.
gfx::Rect minimap_picture(std::uint32_t w, std::uint32_t h, gfx::Rect rect);

// The outline of the cells from (left, top) to (right, bottom), inclusive.
void outline(const Cam& cam, const ::editor::geometry::CellRect& cells, float thickness,
             gfx::Color colour);

}  // namespace ui::editor::canvas
