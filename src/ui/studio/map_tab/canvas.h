// The Map tab's memory between frames: the camera over the map, the tool
// and its options, the palette picks, the running gesture, the cell
// selection and the held clip, the per-map layer settings and the caches of
// the map drawing. The camera is plain arithmetic: cells of 32 × 22 pixels
// at zoom 1, no game behind it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "studio/build.h"
#include "studio/layers.h"
#include "studio/map.h"
#include "studio/region.h"
#include "studio/select.h"
#include "ui/studio/thumbs.h"

namespace ui::studio::canvas {

// Cells at a zoom: a cell is 32·zoom × 22·zoom physical pixels.
inline constexpr float CELL_W = 32.0f;
inline constexpr float CELL_H = 22.0f;
inline constexpr float MIN_ZOOM = 0.12f;
inline constexpr float MAX_ZOOM = 2.5f;

using Cell = std::pair<std::int32_t, std::int32_t>;

struct Cam {
    gfx::Vec2 origin;  // top-left of the canvas, physical pixels
    gfx::Vec2 size;    // of the canvas, physical pixels
    gfx::Vec2 centre;  // map point at the canvas's middle, in cells
    float zoom = 1.0f;

    // The cell under a point in physical pixels (floor, saturated; NaN
    // gives 0). May lie outside the map.
    Cell cell_at(float x, float y) const;
    // Where a map point (in cells) is drawn, in physical pixels.
    gfx::Vec2 point_of(gfx::Vec2 cell) const;
    // The zoom that shows a W × H map whole in `size`, within the limits.
    static float fit(gfx::Vec2 size, std::uint32_t w, std::uint32_t h);
    // n wheel notches at a pointer (physical pixels): √2 per notch, the map
    // point under the pointer kept under it.
    void wheel(float notches, gfx::Vec2 pointer);
    // The pointer moved by `delta` points while dragging the map.
    void pan(gfx::Vec2 delta, float pixels_per_point);
    // The centre kept within 0..W and 0..H.
    void clamp_to(std::uint32_t w, std::uint32_t h);
    bool operator==(const Cam&) const = default;
};

float clamp_zoom(float zoom);

// The minimap picture.
struct Overview {
    std::optional<std::uint64_t> revision;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> pixels;  // RGBA, row by row
    std::optional<gfx::Texture> texture;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

}  // namespace ui::studio::canvas

namespace ui::studio::map_tab {

enum class Tool : std::uint8_t {
    Select = 0,
    Army = 1,
    Point = 2,
    Object = 3,
    Building = 4,
    Terrain = 5,
    Hills = 6,
    Forest = 7,
    Fill = 8,
    Marquee = 9,
    Lasso = 10,
    Wand = 11,
    Eraser = 12,
    Eyedropper = 13,
    Stamp = 14,
    Hand = 15,
};

struct ToolInfo {
    Tool tool;
    std::string_view command;  // empty: chosen through a palette pick
    std::string_view key;
    std::string_view hint;  // English; shown translated
};
// The sixteen tools in value order.
std::span<const ToolInfo> tools();
const ToolInfo& info(Tool tool);

struct Canvas;

// What the palette has chosen for the map tools.
struct Pick {
    struct Terrain {
        std::uint8_t code = 6;
    };
    struct Hills {};
    struct Forest {
        std::uint8_t kind = 0;  // 0 trees of a family, 1 thicket
        std::uint8_t family = 0;
    };
    struct Object {
        std::string kind;
    };
    struct Building {
        std::string kind;
    };
    struct Army {
        std::string kind;
    };
    std::variant<Terrain, Hills, Forest, Object, Building, Army> value;

    static Pick object(std::string kind) { return {Object{std::move(kind)}}; }
    static Pick building(std::string kind) { return {Building{std::move(kind)}}; }
    static Pick army(std::string kind) { return {Army{std::move(kind)}}; }

    // Sets the tool and its kind and disarms a paste; nothing else.
    void apply(Canvas& canvas) const;
    // Thickets are equal whatever their family.
    bool operator==(const Pick& other) const;
};

using Cell32 = std::pair<std::int32_t, std::int32_t>;
using Cell64 = std::pair<std::int64_t, std::int64_t>;

// The move gesture: an entry held under the pointer, or just dropped.
struct Grab {
    struct Holding {
        ::studio::map::Selection selection;
        Cell32 from, at, offset;
        bool operator==(const Holding&) const = default;
    };
    struct Moved {
        std::uint64_t revision = 0;
        ::studio::map::Selection selection;
        Cell32 from, at, offset;
        bool operator==(const Moved&) const = default;
    };
    std::variant<std::monostate, Holding, Moved> state;
    bool none() const { return std::holds_alternative<std::monostate>(state); }
    bool operator==(const Grab&) const = default;
};

// The cells of a running forest or eraser stroke, each once, in the order
// first touched.
struct Stroke {
    std::vector<Cell64> cells;
    std::set<Cell64> seen;
    bool operator==(const Stroke&) const = default;
};

// A selection gesture's shape.
struct Shape {
    struct Rect {
        Cell32 a, b;
        bool operator==(const Rect&) const = default;
    };
    struct Wand {
        Cell32 cell;
        bool contiguous = true;
        bool operator==(const Wand&) const = default;
    };
    struct Polygon {
        std::vector<std::pair<double, double>> points;
        bool operator==(const Polygon&) const = default;
    };
    std::variant<Rect, Wand, Polygon> value;
    bool operator==(const Shape&) const = default;
};

// The map drawing's sorted list and the key it was built for.
struct DrawEntry {
    float depth = 0.0f;
    std::uint8_t kind = 0;  // 0 object, 1 building, 2 army
    std::uint32_t index = 0;
    bool operator==(const DrawEntry&) const = default;
};
struct DrawKey {
    std::uint64_t revision = 0;
    std::uint8_t far = 2;  // 2: no list built yet
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool objects = false, buildings = false, armies = false;
    bool operator==(const DrawKey&) const = default;
};
struct DrawCache {
    std::vector<DrawEntry> entries;
    DrawKey key;
};

using Instant = std::chrono::steady_clock::time_point;

struct Canvas {
    canvas::Overview overview;
    std::optional<canvas::Cam> cam;
    std::optional<gfx::Rect> rect;  // points
    bool shown = false;
    std::optional<gfx::Rect> minimap_rect;
    float pixels_per_point = 1.0f;
    bool fit_request = false;
    std::optional<gfx::Vec2> centre_request;
    std::optional<Cell32> hover;
    std::optional<std::pair<std::string, std::optional<std::string>>> hover_text;
    Tool tool = Tool::Select;
    std::uint8_t terrain_code = 6;
    std::pair<std::uint8_t, std::uint8_t> forest_pick{0, 0};
    std::string building_kind = "village";
    std::string army_kind = "feudal";
    std::string object_kind = "trees";
    Pick pick{Pick::Terrain{6}};
    Pick last_pick{Pick::Hills{}};
    std::uint32_t brush_size = 1;
    std::uint8_t brush_shape = 0;  // 0 square, 1 round
    std::uint32_t density = 100;
    bool delete_mode = false;
    bool replace_trees = false;
    bool ignore_mountains = true;
    bool move_mode = false;
    bool contiguous = true;
    bool only_in_selection = true;
    std::uint8_t select_mode = 0;  // `studio::select::Mode`
    bool show_grid = false;
    bool show_footprints = false;
    bool show_reach = false;
    std::uint8_t palette_section = 0;
    std::string palette_filter;
    Grab grab;
    std::optional<Cell64> last_point;
    std::optional<Stroke> running_stroke;
    bool stroke_painted = false;
    bool layer_warned = false;
    std::uint64_t seed = 1;
    std::optional<Cell32> anchor;
    std::optional<Shape> shape_preview;
    std::vector<std::pair<double, double>> lasso;
    std::optional<Cell64> pick_start;
    std::optional<::studio::select::Mask> selection;
    std::vector<::studio::select::Edge> outline;
    std::optional<::studio::region::Clip> clip;
    Cell64 clip_origin{0, 0};
    bool clip_is_stamp = false;
    bool paste_armed = false;
    bool paste_once = false;
    std::optional<std::vector<::studio::region::Stamp>> stamps;
    std::string stamp_name;
    bool save_stamp_open = false;
    bool burn_open = false;
    std::optional<std::string> staged_selection;
    std::optional<std::string> staged_stamp;
    std::optional<Cell32> staged_pointer;
    std::map<std::string, ::studio::layers::Set, std::less<>> layer_sets;
    std::vector<::studio::map::Mark> marks;
    std::vector<::studio::build::Site> sites;
    std::vector<Cell64> marked_cells;
    std::vector<Cell32> painted;
    bool ground_refresh = false;
    std::optional<Instant> ground_dirty_since;
    std::uint64_t seen_revision = 0;
    DrawCache draw_cache;
    thumbs::Thumbs thumbs;

    // Abandons the running mouse gesture.
    void drop_gesture();
    // Zooms about the canvas's middle; nothing without a camera.
    void zoom_by(float factor);
};

// Once a frame with a compiled map of w × h cells: makes the camera on the
// first such frame, follows the canvas rectangle `q` (points), answers a
// fit or centre request, zooms by `notches` of the wheel under Ctrl (when
// `pointer`, physical pixels, is known), pans by `pan` points, and keeps the
// centre on the map.
struct CamInput {
    gfx::Rect q;
    float notches = 0.0f;
    bool ctrl = false;
    std::optional<gfx::Vec2> pointer;
    std::optional<gfx::Vec2> pan;  // set on a frame that drags the map
};
void update_cam(Canvas& canvas, std::uint32_t w, std::uint32_t h, const CamInput& input);

}  // namespace ui::studio::map_tab
