/*
 * Draws the scenario map being edited, the marks over it and its minimap. Cam converts between map
 * cells and screen pixels, and every drawing step goes through that mapping. draw_map paints the
 * ground and then one list of objects, buildings and armies sorted by depth; draw_overlays paints
 * no ground and belongs on top of it. Both find objects through an index by rows that is kept for
 * the last document and revision drawn. The overview picture, one pixel per cell, serves as the
 * ground when the view is zoomed far out and as the minimap's background.
 */
#include "ui/editor/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <utility>

#include "base/num.h"
#include "base/utf8.h"
#include "editor/doc.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "gfx/draw.h"
#include "ka/gfx.h"
#include "rules/map/map.h"
#include "runtime/i18n.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/popup.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/world_items.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::canvas {

namespace {

using ::editor::geometry::CellRect;
using ::editor::geometry::Footprint;

constexpr gfx::Color rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
}

constexpr gfx::Color GOLD{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color HOVER{1.0f, 1.0f, 1.0f, 0.8f};
constexpr gfx::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr gfx::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// Floors instead of truncating, so -0.5 becomes cell -1, off the map, and not cell 0.
std::int32_t floor_cell(float v) {
    return base::sat_cast<std::int32_t>(std::floor(v));
}

// Adds in 64 bits and clamps, so widening a rectangle that already touches the 32-bit limits stays
// at the limit instead of overflowing.
std::int32_t add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

// The first character of a text, whole.
std::string first_char(std::string_view text) {
    // next_lossy moves pos past the first character, and the bytes up to pos are the result. A
    // letter of several bytes is therefore not cut in the middle; the decoded value itself is not
    // needed.
    std::size_t pos = 0;
    if (text.empty()) return {};
    (void)base::unicode::next_lossy(text, pos);
    return std::string(text.substr(0, pos));
}

// Indexed by an army's model number; several models share the Knight sheet.
constexpr std::array<std::string_view, 13> FIGURES = {
    "Knight", "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Knight", "Rogue", "Peasant",
    "Knight", "Knight",      "Knight",    "Necromant",   "Ghost",  "Zombie"};

// A model of 13 or more falls back to the first name, so a number from a loaded scenario cannot
// index past the table.
std::string_view figure_of(std::uint8_t model) {
    return model < FIGURES.size() ? FIGURES[model] : FIGURES[0];
}

// A closed line of 48 segments along an ellipse.
void ring(gfx::Vec2 c, float rx, float ry, float thickness, gfx::Color colour) {
    // Computed on the first call and reused for each ring after it. The 48 segments need 49
    // points, and i % 48 makes the last point exactly equal to the first, so the line closes
    // without a rounding gap.
    static const std::array<gfx::Vec2, 49> UNIT = [] {
        std::array<gfx::Vec2, 49> u{};
        for (std::size_t i = 0; i <= 48; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i % 48) / 48.0f;
            u[i] = {std::cos(a), std::sin(a)};
        }
        return u;
    }();
    // Made in place: a filled array cleared first costs more than the points.
    const auto points = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<gfx::Vec2, 49>{gfx::Vec2{c.x + rx * UNIT[I].x, c.y + ry * UNIT[I].y}...};
    }
    (std::make_index_sequence<49>{});
    paint::polyline(points, thickness, colour);
}

// Finds a sprite by kind (0 for objects, 1 for buildings) and two numbers. A null result, which a
// missing atlas gives too, tells the caller to draw its plain substitute shape.
const ka_art::Slot* slot_of(const ka_art::Atlas* atlas, std::uint32_t kind, std::uint32_t a,
                            std::uint32_t b) {
    return atlas != nullptr ? atlas->rects.get(ka_art::Triple{kind, a, b}) : nullptr;
}

// x and y are the corner of the stored part of the picture, not of the full picture: callers have
// already added the slot's offset. k scales picture pixels to screen pixels.
void draw_slot(const ka_art::Atlas& atlas, const ka_art::Slot& s, float x, float y, float k,
               float alpha) {
    paint::image(atlas.texture, {s.src[0], s.src[1], s.src[2], s.src[3]},
                 {x, y, s.size[0] * k, s.size[1] * k}, {1, 1, 1, alpha});
}

// The camera's mapping made once for the many points of a frame.
struct Placer {
    // world is a snapshot taken here while cam stays a reference. The Cam must outlive the Placer
    // and must not change during its use, or screen() and edges() would disagree.
    explicit Placer(const Cam& c) : zoom(c.zoom), cam(c), world(c.camera()) {}
    // The same formula as Cam::screen, so a point lands on the same pixel whichever of the two
    // maps it.
    gfx::Vec2 screen(float mx, float my) const {
        return world_view::flat_point(world, {mx, my * rules::map::SQUARE_ROW});
    }
    std::array<float, 4> edges() const { return cam.edges(); }
    std::optional<CellRect> visible(std::uint32_t w, std::uint32_t h) const {
        return cam.visible(w, h);
    }
    float zoom;
    const Cam& cam;
    world_view::Camera world;
};

// Cell rectangles include their right and bottom cells, so the far corner is one cell further: {3,
// 4, 3, 4} spans from (3, 4) to (4, 5). The sum is done in 64 bits because right and bottom may be
// the largest 32-bit value.
void outline_at(const Placer& cam, const CellRect& cells, float thickness, gfx::Color colour) {
    const gfx::Vec2 a = cam.screen(static_cast<float>(cells.left), static_cast<float>(cells.top));
    const gfx::Vec2 b = cam.screen(static_cast<float>(std::int64_t{cells.right} + 1),
                                   static_cast<float>(std::int64_t{cells.bottom} + 1));
    paint::outline({a.x, a.y, b.x - a.x, b.y - a.y}, thickness, colour);
}

}  // namespace

// --- The camera ---------------------------------------------------------------------

Cam Cam::centred(std::uint32_t w, std::uint32_t h) {
    Cam c;
    // pan is the map position, in cells, shown at the middle of the view: a map of 100 by 60
    // starts at (50, 30).
    c.pan = {static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
    return c;
}

gfx::Vec2 Cam::centre() const {
    return {origin.x + size.x * 0.5f, origin.y + size.y * 0.5f};
}

world_view::Camera Cam::camera() const {
    world_view::Camera c;
    c.origin = origin;
    c.size = size;
    c.area = {origin.x, origin.y, size.x, size.y};
    c.tile_px = CELL_W * zoom;
    c.square = true;
    // Turns the centre-based pan into the scroll of the view's corner. With cells 20 pixels wide,
    // pan.x 50 and a view 800 pixels wide, this is 50 * 20 - 400 = 600.
    c.scroll = {pan.x * CELL_W * zoom - size.x / 2.0f, pan.y * CELL_H * zoom - size.y / 2.0f};
    return c;
}

gfx::Vec2 Cam::screen(float mx, float my) const {
    return world_view::flat_point(camera(), {mx, my * rules::map::SQUARE_ROW});
}

// The inverse of screen(): the pixel distance from the view's centre, divided by the cell size, is
// added to pan. With 20-pixel cells and pan.x 50, a point 100 pixels right of the centre is at 55.
// The result is not limited to the map.
gfx::Vec2 Cam::position(gfx::Vec2 p) const {
    const gfx::Vec2 c = centre();
    return {(p.x - c.x) / (CELL_W * zoom) + pan.x, (p.y - c.y) / (CELL_H * zoom) + pan.y};
}

// Points left of or above the map give negative cells, and points beyond it give cells past its
// size, so a caller that indexes with the result has to check it first.
std::array<std::int32_t, 2> Cam::cell_at(gfx::Vec2 p) const {
    const gfx::Vec2 m = position(p);
    return {floor_cell(m.x), floor_cell(m.y)};
}

std::array<float, 4> Cam::edges() const {
    const gfx::Vec2 a = position(origin);
    const gfx::Vec2 b = position({origin.x + size.x, origin.y + size.y});
    return {a.x, a.y, b.x, b.y};
}

// The cells in view with a spare cell on each side, cut to the map; empty when none of the map is
// in view. Edges at 2.3 and 7.1 give columns 1 to 9 before the cut.
std::optional<CellRect> Cam::visible(std::uint32_t w, std::uint32_t h) const {
    const auto [x0, y0, x1, y1] = edges();
    const CellRect r{add(floor_cell(x0), -1), add(floor_cell(y0), -1),
                     add(base::sat_cast<std::int32_t>(std::ceil(x1)), 1),
                     add(base::sat_cast<std::int32_t>(std::ceil(y1)), 1)};
    // The size is capped before the cast, since an unsigned value above 0x7fffffff would turn
    // negative and clip everything away.
    return r.clip(static_cast<std::int32_t>(std::min<std::uint32_t>(w, 0x7fffffff)),
                  static_cast<std::int32_t>(std::min<std::uint32_t>(h, 0x7fffffff)));
}

void Cam::zoom_at(float factor, float px, float py) {
    const float old = zoom;
    // Clamped before pan is corrected, so at a zoom limit old and now are equal and the view does
    // not creep sideways.
    const float now = std::clamp(zoom * factor, MIN_ZOOM, MAX_ZOOM);
    const gfx::Vec2 c = centre();
    const gfx::Vec2 d{px - c.x, py - c.y};
    // Keeps the map point under (px, py) in place. With the pointer 100 pixels right of the centre
    // and cells going from 20 to 40 pixels, pan.x gains 5 - 2.5 = 2.5. From pan 50 the point was
    // at 50 + 5 = 55 and is now at 52.5 + 2.5 = 55.
    pan.x += d.x / (CELL_W * old) - d.x / (CELL_W * now);
    pan.y += d.y / (CELL_H * old) - d.y / (CELL_H * now);
    zoom = now;
}

void Cam::zoom_by(float factor) {
    zoom = std::clamp(zoom * factor, MIN_ZOOM, MAX_ZOOM);
}

// Only the sign of amount counts, so each call is one step however large the value. The two
// factors are reciprocal: a step in and a step out cancel unless a zoom limit was hit.
void Cam::wheel(float amount, gfx::Vec2 at) {
    if (amount > 0.0f) zoom_at(WHEEL_STEP, at.x, at.y);
    if (amount < 0.0f) zoom_at(1.0f / WHEEL_STEP, at.x, at.y);
}

// pan moves against the pointer so that the map follows it: 40 pixels to the right with 20-pixel
// cells takes 2 cells off pan.x. The clamp comes last, so the view's centre cannot be dragged off
// the map.
void Cam::drag(gfx::Vec2 moved, std::uint32_t w, std::uint32_t h) {
    pan.x -= moved.x / (CELL_W * zoom);
    pan.y -= moved.y / (CELL_H * zoom);
    clamp_pan(w, h);
}

// Centres the map and fits it whole. It reads size, which must be set beforehand. An empty map
// counts as one cell, which avoids a division by zero.
void Cam::home(std::uint32_t w, std::uint32_t h) {
    pan = {static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
    const float fw = CELL_W * static_cast<float>(std::max(w, 1u));
    const float fh = CELL_H * static_cast<float>(std::max(h, 1u));
    // The smaller of the two ratios makes both directions fit. The limits still apply, so a very
    // large map can stick out of the view at MIN_ZOOM.
    zoom = std::clamp(std::min(size.x / fw, size.y / fh), MIN_ZOOM, MAX_ZOOM);
}

void Cam::clamp_pan(std::uint32_t w, std::uint32_t h) {
    // NaN has to go first: its comparisons are false, so std::clamp would hand it back unchanged
    // and each later position would become NaN too.
    if (std::isnan(pan.x)) pan.x = 0.0f;
    if (std::isnan(pan.y)) pan.y = 0.0f;
    pan.x = std::clamp(pan.x, 0.0f, static_cast<float>(w));
    pan.y = std::clamp(pan.y, 0.0f, static_cast<float>(h));
}

// --- Colours and the overview ------------------------------------------------------

gfx::Color terrain_colour(std::uint8_t code) {
    // Red is in the lowest byte of the packed colour, then green, then blue. Codes above 15 share
    // the last entry, the same rule that the overview and the ground use.
    const std::uint32_t v = terrain::FALLBACK_COLOURS[std::min<std::uint8_t>(code, 15)];
    return rgb(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff),
               static_cast<int>((v >> 16) & 0xff));
}

// Factions outside 1 to 4 get a light grey, so an unexpected number still draws.
gfx::Color faction_colour(std::uint8_t faction) {
    switch (faction) {
        case 1:
            return rgb(70, 200, 90);
        case 2:
            return rgb(70, 130, 230);
        case 3:
            return rgb(230, 200, 60);
        case 4:
            return rgb(220, 60, 50);
        default:
            return rgb(200, 200, 200);
    }
}

// Makes four bytes per cell, row after row as the terrain is stored. An empty map, or a terrain
// list whose length is not width times height, gives no picture, since the pixels would not match
// the texture's size.
std::optional<std::vector<std::uint8_t>> overview_pixels(const ka::kam::Scenario& scenario) {
    const std::size_t w = std::min<std::uint32_t>(scenario.header.width, 65535);
    const std::size_t h = std::min<std::uint32_t>(scenario.header.height, 65535);
    const std::span<const std::uint8_t> codes = scenario.terrain;
    if (w == 0 || h == 0 || codes.size() != w * h) return std::nullopt;
    std::array<std::uint32_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        // Spread over all 256 byte values so that the loop below needs no limit check per cell.
        // The forced top byte makes each pixel opaque, which draw_ground can use to skip blending.
        table[c] = terrain::FALLBACK_COLOURS[std::min<std::size_t>(c, 15)] | 0xff000000u;
    }
    std::vector<std::uint8_t> out(codes.size() * 4);
    std::uint8_t* p = out.data();
    for (const std::uint8_t code : codes) {
        const std::uint32_t v = table[code];
        // Written byte by byte from the low end, so the order is red, green, blue, alpha whatever
        // the machine's byte order.
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
        p += 4;
    }
    return out;
}

std::optional<gfx::Texture> Overview::texture(const ::editor::doc::EditorDoc& doc) {
    // The stored picture is reused while the document's revision and its number of cells stay the
    // same, so an edit must raise the revision to show up here.
    const bool fresh =
        built && revision == doc.revision && image && cell_count == doc.scenario.terrain.size();
    if (fresh) return image;
    const std::optional<std::vector<std::uint8_t>> pixels = overview_pixels(doc.scenario);
    // Nothing is stored on this path, so the old picture and its key stay and the next call tries
    // again.
    if (!pixels) return std::nullopt;
    const auto w = std::min<std::uint32_t>(doc.scenario.header.width, 65535);
    const auto h = std::min<std::uint32_t>(doc.scenario.header.height, 65535);
    // Nearest filtering keeps the cells as sharp squares when the picture is enlarged.
    image = gfx::Texture::make(w, h, *pixels, gfx::Filter::Nearest);
    built = true;
    revision = doc.revision;
    cell_count = doc.scenario.terrain.size();
    return image;
}

// --- The map -----------------------------------------------------------------------

void outline(const Cam& cam, const CellRect& cells, float thickness, gfx::Color colour) {
    outline_at(Placer(cam), cells, thickness, colour);
}

namespace {

// The objects by row, each row by column and then in list order: the depth
// list and the hill cover look at the part of each row in view instead of
// at every object.
struct ObjectRows {
    struct Entry {
        std::uint16_t x = 0;
        // Copied from the object's class so that the hill cover can pass over other objects
        // without reading them.
        bool massif = false;
        std::uint32_t index = 0;
    };
    std::vector<std::size_t> starts;  // row y's entries: starts[y] .. starts[y + 1]
    std::vector<Entry> entries;

    static ObjectRows of(std::span<const ka::kam::Object> objects) {
        // A counting sort by row: count, sum up, then place. Objects in rows 2, 0, 2 give counts
        // [0, 1, 0, 2] and then starts [0, 1, 1, 3], so row 0 holds entry 0, row 1 is empty and
        // row 2 holds entries 1 and 2.
        ObjectRows r;
        std::uint32_t last = 0;
        for (const ka::kam::Object& o : objects) last = std::max<std::uint32_t>(last, o.y);
        // One slot more than there are rows, for the end of the last row. An empty list keeps a
        // single 0, so row_count() gives 0 instead of wrapping below zero.
        r.starts.assign(objects.empty() ? 1 : std::size_t{last} + 2, 0);
        for (const ka::kam::Object& o : objects) ++r.starts[std::size_t{o.y} + 1];
        for (std::size_t y = 1; y < r.starts.size(); ++y) r.starts[y] += r.starts[y - 1];
        r.entries.resize(objects.size());
        // A separate write position for each row; advancing starts itself would destroy the row
        // bounds.
        std::vector<std::size_t> next(r.starts.begin(), r.starts.end() - 1);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const ka::kam::Object& o = objects[i];
            r.entries[next[o.y]++] = {o.x, ::editor::geometry::is_massif(o.object_class),
                                      static_cast<std::uint32_t>(i)};
        }
        for (std::size_t y = 0; y + 1 < r.starts.size(); ++y) {
            // Orders each row by column, which the binary searches in row() rely on. The stable
            // sort leaves objects of the same cell in list order.
            std::stable_sort(r.entries.begin() + static_cast<std::ptrdiff_t>(r.starts[y]),
                             r.entries.begin() + static_cast<std::ptrdiff_t>(r.starts[y + 1]),
                             [](const Entry& a, const Entry& b) { return a.x < b.x; });
        }
        return r;
    }
    std::size_t row_count() const { return starts.size() - 1; }
    // Row y's entries in columns x0 .. x1.
    std::span<const Entry> row(std::size_t y, std::uint32_t x0, std::uint32_t x1) const {
        // y must be below row_count(), because starts[y + 1] is read. Both column limits are
        // included, and an empty span comes back when no entry lies between them.
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(starts[y]);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(starts[y + 1]);
        const auto from =
            std::partition_point(first, last, [&](const Entry& e) { return e.x < x0; });
        const auto to = std::partition_point(from, last, [&](const Entry& e) { return e.x <= x1; });
        return {from, to};
    }
};

// The rows of the document drawn last, made again when another document or
// another revision of it is drawn; and the hill cover's marks, all clear
// between frames.
struct RowsCache {
    bool built = false;
    // Identity, revision and count together form the key of the stored rows. There is one slot
    // only, so drawing two documents in turn builds the rows anew at each change.
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
    std::size_t count = 0;
    ObjectRows rows;
    // One bit per object, 64 to a word, at the object's place in the list.
    std::vector<std::uint64_t> marks;
};
inline constinit local::Local<RowsCache> ROWS{[] { return RowsCache{}; }};

// The reference points into the shared slot: a later call with another document or revision
// replaces what it refers to, so use it before calling again.
RowsCache& rows_of(const ::editor::doc::EditorDoc& doc) {
    RowsCache& c = ROWS.slot();
    const std::vector<ka::kam::Object>& objects = doc.scenario.objects;
    if (!c.built || c.identity != doc.identity.value() || c.revision != doc.revision ||
        c.count != objects.size()) {
        c.rows = ObjectRows::of(objects);
        // One word more than the full ones covers the remainder: 130 objects get 130 / 64 + 1 = 3
        // words. Clearing matters as well, since old bits would point at other objects.
        c.marks.assign(objects.size() / 64 + 1, 0);
        c.identity = doc.identity.value();
        c.revision = doc.revision;
        c.count = objects.size();
        c.built = true;
    }
    return c;
}

// Collects what may be visible and sorts it so that smaller keys are drawn first and larger ones
// cover them. The rows come through a function because building them is wasted work when no
// objects are listed.
std::vector<Drawn> depth_list_of(const ka::kam::Scenario& s, const Cam& cam,
                                 const std::function<const ObjectRows&()>& rows_of_objects) {
    std::vector<Drawn> list;
    const std::optional<CellRect> view = cam.visible(s.header.width, s.header.height);
    if (!view) return list;
    const std::int64_t left = view->left;
    const std::int64_t top = view->top;
    const std::int64_t right = view->right;
    const std::int64_t bottom = view->bottom;
    // Pictures stand on their cell and rise from it, so something up to 12 rows below the view can
    // still reach into it, and a wide one from up to 10 columns to either side. Above the view no
    // margin is added.
    const auto near = [&](std::int64_t x, std::int64_t y) {
        return left - 10 <= x && x <= right + 10 && top <= y && y <= bottom + 12;
    };
    // Far out on a crowded map the objects are left out entirely: at zoom 0.29 a list of 19999 is
    // still drawn, one of 20000 is not. Buildings and armies are listed in either case.
    if (!(cam.zoom < 0.3f && s.objects.size() >= 20000)) {
        // Positions are 16-bit: the window widened and cut to 0 .. 65535.
        const auto lo = [](std::int64_t v) {
            // The limit is 65536, one past the largest position, so a window wholly beyond the
            // 16-bit range matches nothing instead of picking up column or row 65535.
            return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 65536));
        };
        const std::uint32_t x0 = lo(left - 10), x1 = lo(right + 10);
        const std::uint32_t y0 = lo(top), y1 = lo(bottom + 12);
        const ObjectRows& rows = rows_of_objects();
        // y1 is included, hence the + 1; rows past the last object do not exist in the index.
        const std::size_t end = std::min<std::size_t>(std::size_t{y1} + 1, rows.row_count());
        // Row by row, each in list order: the order the stable sort below
        // gives the objects of a list made in list order.
        for (std::size_t y = y0; y < end; ++y) {
            const std::size_t first = list.size();
            for (const ObjectRows::Entry& e : rows.row(y, x0, x1)) {
                list.push_back({static_cast<float>(y), Drawn::Kind::Object, e.index});
            }
            // Row entries come by column, so list order has to be restored here. Indices are
            // unique, so a plain sort is enough.
            std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                      [](const Drawn& a, const Drawn& b) { return a.index < b.index; });
        }
    }
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        const ka::kam::Building& b = s.buildings[i];
        const Footprint fp = Footprint::of(b.x, b.y, b.size_x, b.size_y);
        // A roof can reach higher than the body, so the test against the bottom of the view uses
        // the roof's top where there is one.
        const std::int64_t highest = fp.roof ? fp.roof->top : fp.main.top;
        if (fp.main.left <= right + 10 && fp.main.right >= left - 10 && highest <= bottom + 12 &&
            fp.main.bottom >= top) {
            const bool bridge = b.kind == 13 || b.kind == 14;
            // In the same row, objects come first, then buildings, then armies: 40, 40.01, 40.02.
            // Floats still tell these steps apart at row 65535. A bridge in row 40 gets -960 and
            // so lies beneath the objects and armies around it.
            const float key = static_cast<float>(b.y) + (bridge ? -1000.0f : 0.01f);
            list.push_back({key, Drawn::Kind::Building, i});
        }
    }
    for (std::size_t i = 0; i < s.armies.size(); ++i) {
        const ka::kam::Army& a = s.armies[i];
        if (near(a.x, a.y)) list.push_back({a.y + 0.02f, Drawn::Kind::Army, i});
    }
    // Stability keeps entries with equal keys in the order they were added, so overlapping
    // pictures do not swap places from frame to frame.
    std::stable_sort(list.begin(), list.end(),
                     [](const Drawn& a, const Drawn& b) { return a.key < b.key; });
    return list;
}

}  // namespace

// Builds its own row index, and only if the list asks for it. It leaves the shared cache alone,
// since a scenario without its document has no identity or revision to check.
std::vector<Drawn> depth_list(const ka::kam::Scenario& s, const Cam& cam) {
    std::optional<ObjectRows> rows;
    return depth_list_of(s, cam, [&]() -> const ObjectRows& {
        if (!rows) rows = ObjectRows::of(s.objects);
        return *rows;
    });
}

namespace {

// Picks one of three ways: the terrain layer, pictures cell by cell, or the overview stretched
// over the map. view must already be cut to the map, because its corners are cast to unsigned.
void draw_ground(const ka::kam::Scenario& s, const ka_art::KaArt* art, const Placer& cam,
                 const CellRect& view, const std::optional<gfx::Texture>& overview) {
    const std::uint32_t w = s.header.width;
    const std::uint32_t h = s.header.height;
    terrain::TerrainLayer* layer = art != nullptr ? terrain::layer_of(*art) : nullptr;
    const std::uint64_t cells = (std::uint64_t(view.right) - std::uint64_t(view.left) + 1) *
                                (std::uint64_t(view.bottom) - std::uint64_t(view.top) + 1);
    const float z = cam.zoom;
    // Without a layer each cell is a separate draw, so that way is kept for fewer than 9000 cells.
    // A view of 100 by 90 cells is exactly 9000 and gets the overview instead.
    if (art != nullptr && z >= 0.3f && (cells < 9000 || layer != nullptr)) {
        if (layer != nullptr) {
            auto [x0, y0, x1, y1] = cam.edges();
            // Cut to the map so that the target rectangle and the part of the map shown in it
            // shrink together; cutting only one would stretch the terrain.
            x0 = std::clamp(x0, 0.0f, static_cast<float>(w));
            x1 = std::clamp(x1, 0.0f, static_cast<float>(w));
            y0 = std::clamp(y0, 0.0f, static_cast<float>(h));
            y1 = std::clamp(y1, 0.0f, static_cast<float>(h));
            // Written as a negation so that NaN edges, for which the comparison is false, return
            // as well.
            if (!(x0 < x1 && y0 < y1)) return;
            const gfx::Vec2 a = cam.screen(x0, y0);
            const gfx::Vec2 b = cam.screen(x1, y1);
            terrain::DrawView dv;
            dv.dest = {a.x, a.y, b.x - a.x, b.y - a.y};
            // Shifted by half a cell, as for cells centred on whole numbers: map edges 0 to 10
            // become -0.5 to 9.5.
            dv.view = {x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f};
            dv.cell_px = {CELL_W, CELL_H};
            layer->draw(s.terrain, w, h, dv, terrain::TerrainPass::Full, terrain::MapExtras{});
            return;
        }
        // Notes which codes occur in view, so the loop below fetches each picture once and draws
        // all its cells together rather than changing texture from cell to cell.
        std::array<bool, 16> present{};
        for (std::int32_t j = view.top; j <= view.bottom; ++j) {
            for (std::int32_t i = view.left; i <= view.right; ++i) {
                if (const auto c = s.terrain_at(std::uint32_t(i), std::uint32_t(j))) {
                    present[std::min<std::uint8_t>(*c, 15)] = true;
                }
            }
        }
        for (std::uint8_t code = 0; code < 16; ++code) {
            if (!present[code]) continue;
            const std::optional<gfx::Texture> picture = art->terrain(code);
            // A missing picture or one without pixels falls back to the plain colour of the code.
            const bool plain = !picture || picture->width() == 0 || picture->height() == 0;
            const gfx::Color colour = terrain_colour(code);
            for (std::int32_t j = view.top; j <= view.bottom; ++j) {
                for (std::int32_t i = view.left; i <= view.right; ++i) {
                    const auto c = s.terrain_at(std::uint32_t(i), std::uint32_t(j));
                    if (!c || std::min<std::uint8_t>(*c, 15) != code) continue;
                    const gfx::Vec2 p = cam.screen(float(i), float(j));
                    if (plain) {
                        // Half a pixel larger than the cell, so that neighbours overlap and no
                        // gaps show at fractional zooms.
                        paint::fill({p.x, p.y, CELL_W * z + 0.5f, CELL_H * z + 0.5f}, colour);
                    } else {
                        // The picture's start is taken from the cell's place on the map, so the
                        // pattern runs on across cell borders instead of starting over in each
                        // cell.
                        world_view::draw_wrapped(*picture, {p.x, p.y, CELL_W * z, CELL_H * z},
                                                 float(i) * CELL_W, float(j) * CELL_H, CELL_W,
                                                 CELL_H);
                    }
                }
            }
        }
        return;
    }
    if (overview) {
        const gfx::Vec2 a = cam.screen(0, 0);
        const gfx::Vec2 b = cam.screen(static_cast<float>(w), static_cast<float>(h));
        // Its cells are opaque: drawn unblended, the picture hides what was
        // drawn under it, which is then not drawn there at all.
        const bool opaque = overview->opaque();
        // This is a state of the drawing layer, so it has to be switched back below, or the
        // sprites drawn next would lose their transparency.
        if (opaque) gfx::set_opaque(true);
        paint::image_plain(*overview, {0, 0, float(overview->width()), float(overview->height())},
                           {a.x, a.y, b.x - a.x, b.y - a.y}, WHITE);
        if (opaque) gfx::set_opaque(false);
    }
}

void draw_object(const ka::kam::Object& o, const ka_art::Atlas* atlas, const Placer& cam) {
    const float z = cam.zoom;
    // The middle of the cell's lower edge: the point on which both the sprite and the substitute
    // shapes stand.
    const gfx::Vec2 bottom = cam.screen(o.x + 0.5f, o.y + 1.0f);
    const float cx = bottom.x;
    const float by = bottom.y;
    if (const ka_art::Slot* s = slot_of(atlas, 0, o.object_class, o.picture)) {
        // The full picture is centred on cx with its bottom at by, and the offset then leads to
        // the stored part inside it. At zoom 1, a full width of 64 and an offset of 10 give x = cx
        // - 32 + 10 = cx - 22.
        draw_slot(*atlas, *s, cx - s->full_size[0] * z / 2.0f + s->offset[0] * z,
                  by - s->full_size[1] * z + s->offset[1] * z, z, 1.0f);
        return;
    }
    const float u = CELL_W * z;
    // A whole-number division, so pictures 20 to 29 all give step 2. Classes 5 and 6 then scale by
    // 1 + 0.5 * 2 = 2, the default shape by 1.8.
    const float step = static_cast<float>(o.picture / 10);
    switch (o.object_class) {
        case 5:
        case 6: {
            const float k = 1.0f + 0.5f * step;
            paint::triangle({cx, by - 0.9f * u * k}, {cx - 0.6f * u * k, by},
                            {cx + 0.6f * u * k, by}, rgb(120, 116, 112));
            break;
        }
        case 8:
            paint::circle(cx, by - 0.2f * u, 0.25f * u, rgb(150, 150, 150));
            break;
        case 9:
        case 12:
            paint::triangle({cx, by - u}, {cx - 0.33f * u, by - 0.1f * u},
                            {cx + 0.33f * u, by - 0.1f * u}, rgb(40, 100, 44));
            break;
        case 10:
            paint::triangle({cx, by - 0.9f * u}, {cx - 0.3f * u, by - 0.1f * u},
                            {cx + 0.3f * u, by - 0.1f * u}, rgb(110, 90, 50));
            break;
        case 11:
            paint::circle(cx, by - 0.4f * u, 0.42f * u, rgb(24, 64, 30));
            break;
        default: {
            const float k = 1.0f + 0.4f * step;
            paint::ellipse(cx, by - 0.2f * u * k, 0.55f * u * k, 0.25f * u * k, rgb(120, 140, 70));
            break;
        }
    }
}

void draw_army(const ka::kam::Army& a, const ka_art::KaArt* art, const Placer& cam) {
    const float z = cam.zoom;
    const gfx::Vec2 c = cam.screen(a.x + 0.5f, a.y + 0.5f);
    // The figure's drawn height. With its top 0.8 of this above the cell's centre, the lowest
    // fifth hangs below the centre, around the shadow.
    const float hh = 64.0f * z;
    const std::optional<gfx::Texture> sheet =
        art != nullptr ? art->figure_sheet(figure_of(a.model)) : std::nullopt;
    paint::ellipse(c.x, c.y + 0.1f * hh, 0.22f * hh, 0.08f * hh, {0, 0, 0, 0.3f});
    const gfx::Color faction = faction_colour(a.faction);
    if (sheet) {
        paint::image(*sheet, {0, 320, 64, 64}, {c.x - 0.5f * hh, c.y - 0.8f * hh, hh, hh}, WHITE);
    } else {
        // Never less than 3 pixels, so armies without a sheet can still be found when zoomed out.
        const float q = std::max(9.0f * z, 3.0f);
        paint::circle(c.x, c.y - q, q, faction);
        paint::circle_outline(c.x, c.y - q, q, 1.5f, BLACK);
    }
    // Drawn for figures too, since the sheet carries no faction colour here. The fixed 2 pixels
    // keep the ring visible at small zooms.
    paint::circle_outline(c.x, c.y + 3.0f * z, 8.0f * z + 2.0f, 2.0f, faction);
    if (a.inactive != 0) {
        // Only the height is needed, so any column would do for this point.
        const float top = cam.screen(0, a.y).y;
        widgets::text_centered("z", c.x + 12.0f * z, top - 20.0f * z, std::max(18.0f * z, 10.0f),
                               {0.8f, 0.8f, 1.0f, 1.0f});
    }
}

}  // namespace

namespace {

void building_sprite(const ka_art::KaArt* art, const Placer& cam, std::uint16_t x, std::uint16_t y,
                     std::uint8_t width, std::uint8_t height, std::uint8_t picture_type,
                     std::uint8_t variant, std::string_view label, float alpha) {
    const float z = cam.zoom;
    // The lower right corner of cell (x, y). The full picture ends at this corner, so a building
    // grows up and to the left from its position.
    const gfx::Vec2 k = cam.screen(x + 1.0f, y + 1.0f);
    const ka_art::Atlas* atlas = world_view::atlas_of(art);
    if (const ka_art::Slot* s = slot_of(atlas, 1, picture_type, variant)) {
        std::array<float, 2> bridge{};
        // The variant is checked because it indexes the offset table; bridges with a variant of 10
        // or more, and all other buildings, keep a zero offset.
        if ((picture_type == 13 || picture_type == 14) && variant < 10) {
            bridge = ka::gfx::BRIDGE_OFFSETS[picture_type - 13u][variant];
        }
        draw_slot(*atlas, *s, k.x + (bridge[0] - s->full_size[0]) * z + s->offset[0] * z,
                  k.y + (bridge[1] - s->full_size[1]) * z + s->offset[1] * z, z, alpha);
        return;
    }
    // Without a sprite the body's cells are filled as a box with the label in it; the roof is not
    // shown in this form.
    const Footprint fp = Footprint::of(x, y, width, height);
    const gfx::Vec2 a = cam.screen(float(fp.main.left), float(fp.main.top));
    const gfx::Vec2 b = cam.screen(float(fp.main.right) + 1.0f, float(fp.main.bottom) + 1.0f);
    const gfx::Rect r{a.x, a.y, b.x - a.x, b.y - a.y};
    paint::fill(r, {0.8f, 0.7f, 0.55f, 0.85f * alpha});
    paint::outline(r, 1.5f, {0.3f, 0.25f, 0.2f, alpha});
    // Half the box's height, but kept between 9 and 28 pixels so that the label stays readable on
    // small boxes and modest on large ones.
    const float size = std::clamp(r.h / 2.0f, 9.0f, 28.0f);
    widgets::text_centered(label, r.x + r.w / 2.0f, r.y + r.h / 2.0f + 0.35f * size, size,
                           {0.1f, 0.08f, 0.05f, alpha});
}

}  // namespace

void draw_building_sprite(const ka_art::KaArt* art, const Cam& cam, std::uint16_t x,
                          std::uint16_t y, std::uint8_t width, std::uint8_t height,
                          std::uint8_t picture_type, std::uint8_t variant, std::string_view label,
                          float alpha) {
    // Makes a Placer for this single sprite; draw_map uses one Placer for the whole frame instead.
    building_sprite(art, Placer(cam), x, y, width, height, picture_type, variant, label, alpha);
}

void draw_map(const ::editor::doc::EditorDoc& doc, const ka_art::KaArt* art, const Cam& camera,
              const std::optional<gfx::Texture>& overview) {
    const Placer cam(camera);
    const ka::kam::Scenario& s = doc.scenario;
    const std::optional<CellRect> view = cam.visible(s.header.width, s.header.height);
    if (!view) return;
    // The ground must come first, because it may be drawn without blending and would cover
    // anything already there.
    draw_ground(s, art, cam, *view, overview);
    const ka_art::Atlas* atlas = world_view::atlas_of(art);
    // The indices in the list refer to this scenario's vectors, so neither objects, buildings nor
    // armies may be added or removed while the loop runs.
    for (const Drawn& d :
         depth_list_of(s, camera, [&]() -> const ObjectRows& { return rows_of(doc).rows; })) {
        switch (d.kind) {
            case Drawn::Kind::Object:
                draw_object(s.objects[d.index], atlas, cam);
                break;
            case Drawn::Kind::Building: {
                const ka::kam::Building& b = s.buildings[d.index];
                // The letter appears only when the atlas has no sprite for this picture type and
                // variant.
                building_sprite(art, cam, b.x, b.y, b.size_x, b.size_y, b.picture_type, b.variant,
                                first_char(::editor::palette::building_type_label(b.kind)), 1.0f);
                break;
            }
            case Drawn::Kind::Army:
                draw_army(s.armies[d.index], art, cam);
                break;
        }
    }
}

// --- Overlays ------------------------------------------------------------------------

namespace {

void cell_outline(const Placer& cam, std::int32_t x, std::int32_t y, float thickness,
                  gfx::Color colour) {
    outline_at(cam, {x, y, x, y}, thickness, colour);
}

void footprint_outline(const Placer& cam, const Footprint& fp, float body, float roof,
                       gfx::Color body_colour, gfx::Color roof_colour) {
    outline_at(cam, fp.main, body, body_colour);
    if (fp.roof) outline_at(cam, *fp.roof, roof, roof_colour);
}

// Compared in 64 bits because the unsigned map size may not fit a signed 32-bit number. right is
// an included cell: on a map 10 cells wide, 9 fits and 10 does not.
bool on_map(const CellRect& r, std::uint32_t w, std::uint32_t h) {
    return r.left >= 0 && r.top >= 0 && std::int64_t{r.right} < std::int64_t{w} &&
           std::int64_t{r.bottom} < std::int64_t{h};
}

// Joins several lambdas into one callable, so std::visit picks the one whose parameter matches the
// alternative held.
template <class... F>
struct Visit : F... {
    using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;

// Shows what the current tool would act on at cell (x, y). The cell may lie off the map, so
// branches that need a real cell check it themselves.
void hover_outline(const ::editor::doc::EditorDoc& doc, const ::editor::tools::ToolState& tools,
                   const ::editor::palette::Palette& palette, const ka_art::KaArt* art,
                   const Placer& cam, std::int32_t x, std::int32_t y) {
    namespace tool = ::editor::tools::tool;
    namespace placed = ::editor::doc::placed;
    const ka::kam::Scenario& s = doc.scenario;
    std::visit(
        Visit{
            [&](const tool::Pick&) {
                const std::optional<::editor::doc::Placed> hit = doc.hit(x, y);
                if (!hit) {
                    cell_outline(cam, x, y, 1.0f, {1, 1, 1, 0.4f});
                    return;
                }
                std::visit(Visit{[&](const placed::Army& a) {
                                     // Ids count from 1, so id 1 is armies[0]. Zero, or an id past
                                     // the end of the list, draws nothing instead of reading
                                     // outside it; points and buildings follow the same rule.
                                     if (a.id == 0 || a.id > s.armies.size()) return;
                                     const ka::kam::Army& r = s.armies[a.id - 1u];
                                     cell_outline(cam, r.x, r.y, 1.5f, HOVER);
                                 },
                                 [&](const placed::Point& p) {
                                     if (p.id == 0 || p.id > s.points.size()) return;
                                     const ka::kam::Point& r = s.points[p.id - 1u];
                                     cell_outline(cam, r.x, r.y, 1.5f, HOVER);
                                 },
                                 [&](const placed::Building& b) {
                                     if (b.id == 0 || b.id > s.buildings.size()) return;
                                     const ka::kam::Building& r = s.buildings[b.id - 1u];
                                     const Footprint fp =
                                         Footprint::of(r.x, r.y, r.size_x, r.size_y);
                                     const std::int32_t t = fp.roof ? fp.roof->top : fp.main.top;
                                     // One rectangle around body and roof together: the building's
                                     // own position is its lower right cell, and t is the highest
                                     // row of the two.
                                     outline_at(cam, {fp.main.left, t, r.x, r.y}, 1.5f, HOVER);
                                 }},
                           *hit);
            },
            [&](const tool::Terrain& t) {
                using ::editor::tools::TerrainMode;
                if (t.mode == TerrainMode::Brush) {
                    outline_at(cam, CellRect::brush(x, y, t.brush), 1.5f, HOVER);
                } else if (t.mode == TerrainMode::Rectangle) {
                    // While a rectangle is being dragged the outline spans from its start to the
                    // hovered cell; before that it is the hovered cell alone.
                    const auto* r = std::get_if<::editor::tools::drag::Rectangle>(&tools.drag);
                    outline_at(
                        cam,
                        r ? CellRect::spanning(r->start.x, r->start.y, x, y) : CellRect{x, y, x, y},
                        2.0f, HOVER);
                } else {
                    cell_outline(cam, x, y, 1.5f, HOVER);
                }
            },
            [&](const tool::Objects& o) {
                outline_at(cam, CellRect::brush(x, y, o.brush), 1.5f, HOVER);
            },
            [&](const tool::Erase& e) {
                outline_at(cam, CellRect::brush(x, y, e.brush), 1.5f, HOVER);
            },
            [&](const tool::Building& b) {
                // Checked before the casts to 16 bits below, where 65536 would wrap to 0 and show
                // the building at the far side of the map.
                if (x < 0 || y < 0 || std::int64_t{x} >= std::int64_t{s.header.width} ||
                    std::int64_t{y} >= std::int64_t{s.header.height} || x > 65535 || y > 65535) {
                    return;
                }
                const ::editor::palette::Size size = palette.footprint(b.picture_type, b.variant);
                const Footprint fp = Footprint::of(x, y, size.width, size.height);
                // Over a placed building the outline alone shows the spot: a
                // second shape would write its name across the other's letter.
                const bool over = std::any_of(
                    s.buildings.begin(), s.buildings.end(), [&](const ka::kam::Building& p) {
                        const auto m = Footprint::of(p.x, p.y, p.size_x, p.size_y).main;
                        // Two rectangles with included edges overlap when neither ends before the
                        // other begins, in both directions: columns 3 to 5 and 5 to 7 share column
                        // 5. Only the bodies are compared, not the roofs.
                        return m.left <= fp.main.right && fp.main.left <= m.right &&
                               m.top <= fp.main.bottom && fp.main.top <= m.bottom;
                    });
                if (!over)
                    building_sprite(art, cam, std::uint16_t(x), std::uint16_t(y), size.width,
                                    size.height, b.picture_type, b.variant,
                                    ::editor::palette::building_type_label(b.kind), 0.55f);
                // Green needs body and roof wholly on the map. Overlap with another building does
                // not affect the colour; it only leaves out the preview sprite.
                const bool fits = on_map(fp.main, s.header.width, s.header.height) &&
                                  (!fp.roof || on_map(*fp.roof, s.header.width, s.header.height));
                const gfx::Color c =
                    fits ? gfx::Color{0.3f, 1.0f, 0.4f, 0.9f} : gfx::Color{1.0f, 0.25f, 0.2f, 0.9f};
                footprint_outline(cam, fp, 2.0f, 1.0f, c, c);
            },
            [&](const auto&) { cell_outline(cam, x, y, 1.5f, HOVER); },
        },
        tools.tool);
}

}  // namespace

void draw_overlays(const ::editor::doc::EditorDoc& doc, const ::editor::tools::ToolState& tools,
                   const ::editor::palette::Palette& palette, const ka_art::KaArt* art,
                   const Cam& camera, std::optional<std::array<std::int32_t, 2>> hover,
                   const Switches& switches) {
    const Placer cam(camera);
    const ka::kam::Scenario& s = doc.scenario;
    const float z = cam.zoom;
    const std::optional<CellRect> view = cam.visible(s.header.width, s.header.height);
    if (!view) return;
    const auto centre = [&](float x, float y) { return cam.screen(x + 0.5f, y + 0.5f); };

    // Under 8 pixels per cell the lines would crowd the map, so they are left out.
    if (switches.grid && CELL_W * z >= 8.0f) {
        const gfx::Color c{0, 0, 0, 0.25f};
        const float top = cam.screen(0, float(view->top)).y;
        const float bottom = cam.screen(0, float(view->bottom) + 1.0f).y;
        const float left = cam.screen(float(view->left), 0).x;
        const float right = cam.screen(float(view->right) + 1.0f, 0).x;
        // One line more than there are cells, to close the right side; the 64-bit counter cannot
        // overflow on the + 1.
        for (std::int64_t i = view->left; i <= std::int64_t{view->right} + 1; ++i) {
            const float x = cam.screen(float(i), 0).x;
            paint::line(x, top, x, bottom, 1.0f, c);
        }
        for (std::int64_t j = view->top; j <= std::int64_t{view->bottom} + 1; ++j) {
            const float y = cam.screen(0, float(j)).y;
            paint::line(left, y, right, y, 1.0f, c);
        }
    }
    if (switches.hills) {
        // A cover ends at its object's own cell and reaches at most 25 cells up and left.
        const auto cut = [](std::int64_t v) {
            return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 65536));
        };
        // The search goes 25 cells beyond the right and bottom only, as covers extend up and left:
        // with the view ending at column 40, a massif in column 65 can still reach it. No margin
        // is needed on the other two sides.
        const std::uint32_t x0 = cut(view->left), x1 = cut(std::int64_t{view->right} + 25);
        const std::uint32_t y0 = cut(view->top), y1 = cut(std::int64_t{view->bottom} + 25);
        // The massifs near the view marked by row, then drawn in list order.
        RowsCache& cache = rows_of(doc);
        const ObjectRows& rows = cache.rows;
        std::vector<std::uint64_t>& marks = cache.marks;
        const std::size_t end = std::min<std::size_t>(std::size_t{y1} + 1, rows.row_count());
        for (std::size_t y = y0; y < end; ++y) {
            for (const ObjectRows::Entry& e : rows.row(y, x0, x1)) {
                // Object 130 sets bit 2 of word 2. The row index gives objects by place, and the
                // bits bring them back into list order without a sort.
                if (e.massif) marks[e.index / 64] |= std::uint64_t{1} << (e.index % 64);
            }
        }
        for (std::size_t word = 0; word < marks.size(); ++word) {
            while (marks[word] != 0) {
                const std::size_t i =
                    word * 64 + static_cast<std::size_t>(std::countr_zero(marks[word]));
                // Clears the lowest set bit, the one just read. It happens before the continue
                // below, so every mark is gone when the loop ends and the next frame starts with
                // empty marks.
                marks[word] &= marks[word] - 1;
                const CellRect r = ::editor::geometry::object_cover(s.objects[i]);
                // 25 cells is only the furthest reach, so the real cover is tested once more
                // before it is drawn.
                if (r.right < view->left || r.left > view->right || r.bottom < view->top ||
                    r.top > view->bottom) {
                    continue;
                }
                const gfx::Vec2 a = cam.screen(float(r.left), float(r.top));
                const gfx::Vec2 b = cam.screen(float(r.right) + 1.0f, float(r.bottom) + 1.0f);
                paint::fill({a.x, a.y, b.x - a.x, b.y - a.y}, {0.8f, 0.2f, 0.1f, 0.18f});
            }
        }
    }
    for (std::size_t n = 0; n < s.points.size(); ++n) {
        const ka::kam::Point& p = s.points[n];
        if (p.x < view->left || p.x > view->right || p.y < view->top || p.y > view->bottom) {
            continue;
        }
        const gfx::Vec2 c = centre(p.x, p.y);
        const float q = std::max(6.0f * z, 3.0f);
        if (p.kind == ka::kam::LANTERN) {
            // A lantern that is not active is drawn at half strength.
            paint::circle(c.x, c.y, q, {1.0f, 0.85f, 0.2f, p.active != 0 ? 1.0f : 0.5f});
            if (p.radius > 0) {
                // The radius counts cells, and width and height are scaled apart, so the ring
                // becomes an ellipse wherever cells are not square.
                ring(c, p.radius * CELL_W * z, p.radius * CELL_H * z, 1.5f,
                     {1.0f, 0.85f, 0.2f, 0.5f});
            }
        } else {
            paint::polygon(c.x, c.y, 4, 1.2f * q, 45.0f, {0.35f, 0.6f, 1.0f, 1.0f});
        }
        if (z >= 0.6f) {
            // Numbered from 1, like the ids by which points are selected, so point 0 of the list
            // shows as 1.
            widgets::text_exact(std::to_string(n + 1), c.x + q + 2.0f, c.y - q,
                                ka_font::native_size(ka_font::FACE.slot(), 14.0f), WHITE);
        }
    }
    static constexpr std::string_view CLASSES[3] = {"Knight", "Archmage", "Ranger"};
    // The header's classes and the names above must stay in the same order, as k indexes both. The
    // marker's letter comes from the translated name and so changes with the language.
    for (std::size_t k = 0; k < 3; ++k) {
        const ka::kam::HeroClass& hc = s.header.classes[k];
        const gfx::Vec2 c = centre(hc.start_x, hc.start_y);
        const float q = std::max(9.0f * z, 5.0f);
        paint::circle(c.x, c.y, q, {0.2f, 0.8f, 0.3f, 0.85f});
        paint::circle_outline(c.x, c.y, q, 1.5f, BLACK);
        widgets::text_centered(first_char(i18n::tr(CLASSES[k])), c.x, c.y + 0.45f * q, 1.3f * q,
                               BLACK);
    }
    if (switches.routes) {
        for (const ka::kam::Army& a : s.armies) {
            // Both values are needed: an army with a radius but no patrols gets no ring here,
            // though selecting it still shows one.
            if (a.patrols == 0 || a.radius == 0) continue;
            ring(centre(a.x, a.y), a.radius * CELL_W * z, a.radius * CELL_H * z, 1.5f,
                 {1.0f, 0.4f, 0.3f, 0.35f});
        }
    }
    if (tools.selection) {
        namespace placed = ::editor::doc::placed;
        // The selection is kept as an id, which may no longer fit the lists, so each branch checks
        // its range before reading.
        std::visit(Visit{[&](const placed::Building& b) {
                             if (b.id == 0 || b.id > s.buildings.size()) return;
                             const ka::kam::Building& r = s.buildings[b.id - 1u];
                             footprint_outline(cam, Footprint::of(r.x, r.y, r.size_x, r.size_y),
                                               2.5f, 1.5f, GOLD, {0.95f, 0.78f, 0.3f, 0.6f});
                         },
                         [&](const placed::Army& a) {
                             if (a.id == 0 || a.id > s.armies.size()) return;
                             const ka::kam::Army& r = s.armies[a.id - 1u];
                             cell_outline(cam, r.x, r.y, 2.5f, GOLD);
                             if (r.radius > 0) {
                                 ring(centre(r.x, r.y), r.radius * CELL_W * z,
                                      r.radius * CELL_H * z, 1.5f, {1.0f, 0.5f, 0.3f, 0.8f});
                             }
                         },
                         [&](const placed::Point& p) {
                             if (p.id == 0 || p.id > s.points.size()) return;
                             const ka::kam::Point& r = s.points[p.id - 1u];
                             cell_outline(cam, r.x, r.y, 2.5f, GOLD);
                         }},
                   *tools.selection);
    }
    // Drawn last so that the hover outline stays visible above the selection and all other marks.
    if (hover) hover_outline(doc, tools, palette, art, cam, (*hover)[0], (*hover)[1]);
}

// --- The minimap -------------------------------------------------------------------

gfx::Rect minimap_picture(std::uint32_t w, std::uint32_t h, gfx::Rect rect) {
    // Finds the largest rectangle with the map's proportions inside rect and centres it. For a map
    // twice as wide as high in a square of 100 by 100, the width stays 100, the height becomes 50,
    // and 25 pixels stay free above and below.
    const float mw = static_cast<float>(std::max(w, 1u));
    const float mh = static_cast<float>(std::max(h, 1u));
    const float aspect = (CELL_W * mw) / (CELL_H * mh);
    float pw = rect.w;
    float ph = rect.h;
    if (rect.w / rect.h > aspect) {
        pw = rect.h * aspect;
    } else {
        ph = rect.w / aspect;
    }
    return {rect.x + (rect.w - pw) / 2.0f, rect.y + (rect.h - ph) / 2.0f, pw, ph};
}

std::optional<gfx::Vec2> minimap(const ::editor::doc::EditorDoc& doc,
                                 const std::optional<gfx::Texture>& overview, const Cam& cam,
                                 gfx::Rect rect) {
    const ka::kam::Scenario& s = doc.scenario;
    const float mw = static_cast<float>(std::max(s.header.width, 1u));
    const float mh = static_cast<float>(std::max(s.header.height, 1u));
    paint::fill(rect, {0.05f, 0.05f, 0.05f, 1.0f});
    const gfx::Rect pic = minimap_picture(s.header.width, s.header.height, rect);
    // Pixels per cell in each direction, used for the marks, the view's frame and the way back
    // from the pointer to the map.
    const float sx = pic.w / mw;
    const float sy = pic.h / mh;
    if (overview) {
        paint::image_plain(*overview, {0, 0, float(overview->width()), float(overview->height())},
                           pic, WHITE);
    }
    for (const ka::kam::Building& b : s.buildings) {
        const float x = pic.x + (b.x + 0.5f) * sx;
        const float y = pic.y + (b.y + 0.5f) * sy;
        // A fixed 3 by 3 pixels, since a building at the minimap's scale could be smaller than a
        // pixel.
        paint::fill({x - 1.5f, y - 1.5f, 3.0f, 3.0f}, faction_colour(b.faction));
    }
    for (const ka::kam::Army& a : s.armies) {
        paint::circle(pic.x + (a.x + 0.5f) * sx, pic.y + (a.y + 0.5f) * sy, 1.8f, WHITE);
    }
    auto [x0, y0, x1, y1] = cam.edges();
    // Cut to the map so that the frame does not run outside the picture when the view shows space
    // beyond the edge.
    x0 = std::clamp(x0, 0.0f, mw);
    x1 = std::clamp(x1, 0.0f, mw);
    y0 = std::clamp(y0, 0.0f, mh);
    y1 = std::clamp(y1, 0.0f, mh);
    // At least 2 pixels each way, so the frame does not vanish on a very large map or at a high
    // zoom.
    paint::outline({pic.x + x0 * sx, pic.y + y0 * sy, std::max((x1 - x0) * sx, 2.0f),
                    std::max((y1 - y0) * sy, 2.0f)},
                   1.5f, WHITE);
    paint::outline(rect, 1.0f, {0.65f, 0.62f, 0.55f, 1.0f});

    const gfx::Vec2 p = widgets::pointer();
    const bool inside =
        pic.x <= p.x && p.x <= pic.x + pic.w && pic.y <= p.y && p.y <= pic.y + pic.h;
    // Presses that belong to a popup or are otherwise blocked or held must not move the map. The
    // button's state is read, so holding it while moving gives a new position on each call.
    if (!inside || widgets::POPUP.slot() || widgets::BLOCKED.slot() || input::HELD.slot() ||
        !input::is_mouse_button_down(input::Button::Left)) {
        return std::nullopt;
    }
    // The reverse of placing the marks: at half a pixel per cell, a pointer 30 pixels from the
    // picture's left edge gives column position 60. The result is in cells, the unit of Cam's pan.
    return gfx::Vec2{(p.x - pic.x) / sx, (p.y - pic.y) / sy};
}

}  // namespace ui::editor::canvas
