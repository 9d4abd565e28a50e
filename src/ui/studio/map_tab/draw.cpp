/*
 * Draws one frame of the map canvas and keeps the cached state behind it current. draw() first
 * brings the ground layer and the overview texture up to the current map revision, then paints
 * back to front: minimap, ground, depth-sorted entries, overlays. The stages share a Frame with
 * the map, art and painter, and a Screen that turns map points into screen positions. What lasts
 * between frames lives in the Canvas: the sorted entry list, the overview picture and the ground
 * upkeep flags. Where art is missing, plain shapes and flat colours stand in.
 */
#include "ui/studio/map_tab/draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/num.h"
#include "base/utf8.h"
#include "gfx/texture_factory.h"
#include "ka/gfx.h"
#include "pack/compile/compile.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"
#include "runtime/i18n.h"
#include "studio/brush.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/editor/canvas.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/objects.h"
#include "ui/studio/map_tab/painter.h"

namespace ui::studio::map_tab {

namespace {

// The total order of 32-bit floats, as their bits ordered.
std::int32_t order_key(float f) {
    // Read as a signed integer, the bits of a positive float already rise with its value, while
    // those of a negative one run backwards. Flipping the lower 31 bits of negatives turns them
    // round: -960.0 then sorts before -959.0, and -0.0 (key -1) just before +0.0 (key 0). The
    // depths of bridges are negative on most rows, so this matters.
    const auto bits = std::bit_cast<std::int32_t>(f);
    return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7FFFFFFF) : bits;
}

// Both rectangles include their right and bottom cells, hence <= throughout: one ending at column
// 5 meets one starting at column 5.
bool meets(const ::studio::geometry::CellRect& a, const ::studio::geometry::CellRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Edges count as inside. The 64-bit parameters let the coordinates of the different record types
// be compared without narrowing.
bool inside(const ::studio::geometry::CellRect& w, std::int64_t x, std::int64_t y) {
    return x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
}

}  // namespace

// Codes above 15 take the colour of code 15, so a stray byte in the terrain can't index past the
// table.
std::array<std::uint8_t, 3> overview_colour(std::uint8_t code) {
    // The map's own fallback colours of the terrain codes.
    const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[std::min<std::uint8_t>(code, 15)];
    // The table packs red in the lowest byte, then green, then blue: 0x00204060 gives {0x60, 0x40,
    // 0x20}.
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

// Collects what falls in the window as (depth, kind, index) and sorts it back to front. The depth
// is the row, so things further down the map are painted later and cover those above. Kinds are 0
// for objects, 1 for buildings and 2 for armies, and draw_entries switches on the same numbers.
// The index points into the scenario's own list, so the result is only good for the scenario it
// was built from.
std::vector<DrawEntry> draw_list(const ka::kam::Scenario& s,
                                 const ::studio::geometry::CellRect& window, bool far, bool objects,
                                 bool buildings, bool armies) {
    std::vector<DrawEntry> out;
    // Zoomed far out, a map with 20000 objects or more drops them all, which spares collecting,
    // sorting and drawing them. The test counts the objects of the whole map, not those in the
    // window.
    if (objects && !(far && s.objects.size() >= 20000)) {
        for (std::size_t i = 0; i < s.objects.size(); ++i)
            if (inside(window, s.objects[i].x, s.objects[i].y))
                out.push_back(
                    {static_cast<float>(s.objects[i].y), 0, static_cast<std::uint32_t>(i)});
    }
    if (buildings) {
        for (std::size_t i = 0; i < s.buildings.size(); ++i) {
            const auto& b = s.buildings[i];
            // A building is kept if either part of its footprint touches the window, as the second
            // part is optional and may lie apart from the main one.
            const auto f = ::studio::geometry::Footprint::of(b.x, b.y, b.size_x, b.size_y);
            if (!meets(f.main, window) && !(f.extra && meets(*f.extra, window))) continue;
            // On one row the small offsets put a building (+0.01) over an object and an army
            // (+0.02) over both. A bridge is moved 1000 rows back so that it lies under what
            // stands on it: at row 40 its depth is -960, where another building has 40.01.
            const bool bridge = b.kind == 13 || b.kind == 14;
            out.push_back(
                {bridge ? static_cast<float>(b.y) - 1000.0f : static_cast<float>(b.y) + 0.01f, 1,
                 static_cast<std::uint32_t>(i)});
        }
    }
    if (armies) {
        for (std::size_t i = 0; i < s.armies.size(); ++i)
            if (inside(window, s.armies[i].x, s.armies[i].y))
                out.push_back(
                    {static_cast<float>(s.armies[i].y) + 0.02f, 2, static_cast<std::uint32_t>(i)});
    }
    // Comparing keys and not floats gives a strict order for every bit pattern, NaN included,
    // which std::stable_sort relies on.
    const auto less = [](const DrawEntry& a, const DrawEntry& b) {
        return order_key(a.depth) < order_key(b.depth);
    };
    // Short lists use an insertion sort in place. It swaps only on strictly less, so like
    // std::stable_sort it keeps entries of equal depth in the order they were pushed. Both
    // branches must stay stable, or overlapping entries could change places when the list grows
    // past 20.
    if (out.size() < 21) {
        for (std::size_t i = 1; i < out.size(); ++i)
            for (std::size_t j = i; j > 0 && less(out[j], out[j - 1]); --j)
                std::swap(out[j], out[j - 1]);
    } else {
        std::stable_sort(out.begin(), out.end(), less);
    }
    return out;
}

// Returns the cached list and rebuilds it only when the key differs. The key has to hold
// everything draw_list depends on; a new input left out of DrawKey would leave a stale list on
// screen. The scenario itself is represented by the revision in the key. The reference points into
// the canvas, and the next call with another key overwrites what it refers to.
const std::vector<DrawEntry>& entries_for(Canvas& c, const ka::kam::Scenario& s,
                                          const DrawKey& key) {
    if (!(c.draw_cache.key == key)) {
        c.draw_cache.entries = draw_list(s, {key.left, key.top, key.right, key.bottom},
                                         key.far == 1, key.objects, key.buildings, key.armies);
        // Stored after the list is built, so if draw_list throws, the old key stays and the next
        // call tries again.
        c.draw_cache.key = key;
    }
    return c.draw_cache.entries;
}

// Brings the one-pixel-per-cell picture of the terrain up to the given revision and returns true
// only if pixels went to the texture. When it refuses the input it leaves the old revision in
// place, and draw() uses that to tell that the picture isn't current.
bool update_overview(canvas::Overview& o, std::span<const std::uint8_t> terrain, std::uint32_t w,
                     std::uint32_t h, std::uint64_t revision, gfx::TextureFactory& textures) {
    if (o.revision == revision && o.texture) return false;
    // The overview stores its sides in 16 bits, so they are capped first. A 70000 × 10 map with
    // 700000 codes then fails the size check below, since 65535 × 10 is 655350, and no distorted
    // picture is made.
    const std::uint32_t pw = std::min<std::uint32_t>(w, 65535);
    const std::uint32_t ph = std::min<std::uint32_t>(h, 65535);
    if (w == 0 || h == 0 || terrain.size() != std::uint64_t{pw} * ph) return false;
    bool uploaded = false;
    // With the same size the existing texture is kept and only the cells whose code differs are
    // recoloured in the pixel buffer. One changed cell is still enough to send the whole buffer.
    if (o.texture && o.width == pw && o.height == ph) {
        bool changed = false;
        // Taking the smaller size keeps the loop within both arrays.
        const std::size_t n = std::min(o.codes.size(), terrain.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (o.codes[i] == terrain[i]) continue;
            o.codes[i] = terrain[i];
            const auto rgb = overview_colour(terrain[i]);
            // Pixels are four bytes each, so cell i starts at byte 4 * i: three colour bytes, then
            // an opaque alpha.
            std::memcpy(&o.pixels[i * 4], rgb.data(), 3);
            o.pixels[i * 4 + 3] = 255;
            changed = true;
        }
        if (changed) {
            textures.update_part(*o.texture, 0, 0, static_cast<std::int32_t>(pw),
                                 static_cast<std::int32_t>(ph), o.pixels);
            uploaded = true;
        }
    } else {
        // First use or a new map size: codes, pixels and texture are all rebuilt. The codes are
        // kept as the base for the next comparison, so they must always match what the pixels
        // show.
        o.width = static_cast<std::uint16_t>(pw);
        o.height = static_cast<std::uint16_t>(ph);
        o.codes.assign(terrain.begin(), terrain.end());
        o.pixels.resize(o.codes.size() * 4);
        for (std::size_t i = 0; i < o.codes.size(); ++i) {
            const auto rgb = overview_colour(o.codes[i]);
            std::memcpy(&o.pixels[i * 4], rgb.data(), 3);
            o.pixels[i * 4 + 3] = 255;
        }
        // Nearest filtering keeps cells as sharp blocks when the picture is stretched over the map
        // or the minimap.
        o.texture = textures.make(pw, ph, o.pixels, gfx::Filter::Nearest);
        uploaded = true;
    }
    // Set even when no cell differed, so that a revision which left the terrain alone isn't
    // compared again on the next frame.
    o.revision = revision;
    return uploaded;
}

// --- The art -------------------------------------------------------------

terrain::TerrainLayer* KaMapArt::ground() {
    return terrain::layer_of(art_);
}

std::optional<gfx::Texture> KaMapArt::terrain(std::uint8_t code) {
    return art_.terrain(code);
}

std::optional<gfx::Texture> KaMapArt::figure_sheet(std::string_view name) {
    return art_.figure_sheet(name);
}

const ka_art::Atlas* KaMapArt::atlas() {
    return world_view::atlas_of(&art_);
}

// The values are given by position, so their order must follow the declaration of Preview. This
// copies the tool state once per frame, and draw_overlays works from the copy.
Preview Preview::of(const Canvas& c) {
    return {c.army_kind,   c.building_kind, c.hover, c.brush_size,
            c.brush_shape, c.paste_armed,   c.tool};
}

// --- The tables ----------------------------------------------------------

std::string_view building_title(std::uint8_t type) {
    // The building's kind is the index. The last entry serves each value from 16 up, so a new
    // title has to go before it and the clamp below has to move along.
    static constexpr std::array<std::string_view, 17> TITLES = {"Palace",
                                                                "Town",
                                                                "Village",
                                                                "Castle",
                                                                "Fort",
                                                                "Tavern",
                                                                "Market",
                                                                "Church",
                                                                "Smithy / house",
                                                                "Shipyard",
                                                                "Altar",
                                                                "Dungeon entrance",
                                                                "Ruins",
                                                                "Stone bridge",
                                                                "Wooden bridge",
                                                                "Obelisk",
                                                                "Unknown building"};
    return TITLES[std::min<std::size_t>(type, 16)];
}

std::string_view figure_sheet_of(std::uint8_t kind) {
    // Indexed by an army's model. A model of 13 or more falls back to the first sheet, so the
    // result is never empty.
    static constexpr std::array<std::string_view, 13> SHEETS = {
        "Knight", "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Knight", "Rogue", "Peasant",
        "Knight", "Knight",      "Knight",    "Necromant",   "Ghost",  "Zombie"};
    return kind < SHEETS.size() ? SHEETS[kind] : SHEETS[0];
}

namespace {
namespace paint_steps {

using ::studio::geometry::CellRect;

// Takes channels of 0 to 255 and scales them to 0 to 1; alpha is already in 0 to 1.
constexpr gfx::Color rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
}

constexpr gfx::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr gfx::Color SELECTED = rgb(79, 142, 220);

// The armies' faction colours are the map editor's.
using ui::editor::canvas::faction_colour;

gfx::Color code_colour(std::uint8_t code) {
    const auto c = overview_colour(code);
    return rgb(c[0], c[1], c[2]);
}

// Adds in 64 bits and clamps to the 32-bit range, so widening a window or shifting an outline near
// the limits stops at the limit and doesn't wrap to the far side. For example, 2147483645 + 10
// gives 2147483647.
std::int32_t add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

// The first character of a text, whole.
std::string first_char(std::string_view text) {
    if (text.empty()) return {};
    // next_lossy moves pos past one character, which may be several bytes long. Cutting at a fixed
    // byte count would split a translated title that starts with a non-ASCII letter.
    std::size_t pos = 0;
    (void)base::unicode::next_lossy(text, pos);
    return std::string(text.substr(0, pos));
}

// One frame's mapping of map points to the screen.
struct Screen {
    gfx::Vec2 c;       // the canvas's centre
    gfx::Vec2 centre;  // the map point under it
    float z = 1.0f;
    // Width and height of a cell on the screen. The constructor replaces both defaults with the
    // cell size times the zoom.
    float cw = 32.0f;
    float ch = 22.0f;

    explicit Screen(const canvas::Cam& cam)
        : c{cam.origin.x + cam.size.x / 2.0f, cam.origin.y + cam.size.y / 2.0f},
          centre(cam.centre),
          z(cam.zoom),
          cw(canvas::CELL_W * cam.zoom),
          ch(canvas::CELL_H * cam.zoom) {}
    // A whole number is a cell's left or top edge, and its middle is at +0.5. With cw 32 and
    // centre.x 50, x = 52 lands 64 to the right of the canvas centre. The axes are independent, so
    // callers that need one coordinate pass 0 for the other.
    gfx::Vec2 at(double x, double y) const {
        return {c.x + (static_cast<float>(x) - centre.x) * cw,
                c.y + (static_cast<float>(y) - centre.y) * ch};
    }
    // The cells from (left, top) to (right, bottom), inclusive.
    gfx::Rect cells(const CellRect& r) const {
        // The last cell is included, so the far corner is one past it: columns 3 to 5 span three
        // cell widths. The sum is made in 64 bits because right or bottom may be the largest
        // 32-bit value, as add() can produce it.
        const gfx::Vec2 a = at(r.left, r.top);
        const gfx::Vec2 b = at(std::int64_t{r.right} + 1, std::int64_t{r.bottom} + 1);
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    gfx::Rect cell(std::int64_t x, std::int64_t y) const {
        const gfx::Vec2 a = at(static_cast<double>(x), static_cast<double>(y));
        const gfx::Vec2 b = at(static_cast<double>(x) + 1, static_cast<double>(y) + 1);
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};

struct Frame {
    Canvas& canvas;
    const ::studio::map::View& m;
    const ka::kam::Scenario& s;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    MapArt* art = nullptr;
    MapPainter& painter;
    // Gates each use of the overview texture: draw_minimap and draw_ground dereference it without
    // another check once this is true.
    bool picture = false;  // the minimap picture is current
};

// Keeps the ground renderer's cells up with the compiled terrain.
void ground_upkeep(Frame& f, terrain::TerrainLayer* layer, Instant now) {
    Canvas& c = f.canvas;
    const auto& terrain = f.s.terrain;
    const std::uint64_t revision = f.m.revision.first;
    if (layer != nullptr) {
        // An explicit request drops all cells, which makes a pending delayed invalidation
        // pointless. seen_revision isn't touched here, so a new revision is still compared on the
        // next call.
        if (c.ground_refresh) {
            layer->invalidate_cells();
            c.ground_dirty_since.reset();
        } else if (revision != c.seen_revision || !c.painted.empty()) {
            c.seen_revision = revision;
            const std::uint64_t n = std::uint64_t{f.w} * f.h;
            const auto size = layer->cached_size();
            // The comparison needs a cached copy of the same size as the map. The check on the
            // terrain's length also keeps terrain[i] and the division by the width valid: if n is
            // 0 the loop doesn't run.
            if (size && (*size)[0] == f.w && (*size)[1] == f.h && terrain.size() == n) {
                const std::vector<std::uint8_t> copy = layer->cached_cells();
                if (copy.size() == n) {
                    std::vector<std::array<std::int32_t, 2>> changed;
                    for (std::size_t i = 0; i < copy.size(); ++i)
                        if (copy[i] != terrain[i])
                            changed.push_back({static_cast<std::int32_t>(i % f.w),
                                               static_cast<std::int32_t>(i / f.w)});
                    // Past a quarter of the map a full invalidation replaces the patch. On a 100 ×
                    // 100 map 2500 changed cells are still patched, and 2501 are not.
                    if (4 * std::uint64_t{changed.size()} > n) {
                        layer->invalidate_cells();
                        c.ground_dirty_since.reset();
                    } else if (!changed.empty()) {
                        layer->patch_codes(terrain, f.w, f.h, changed);
                        // Each patch restarts the wait, so a run of quick edits ends in one full
                        // invalidation and not one for each edit.
                        if (!c.stroke_painted) c.ground_dirty_since = now;
                    }
                }
            }
        }
        if (c.ground_dirty_since) {
            if (c.stroke_painted) {
                c.ground_dirty_since.reset();
            } else if (now - *c.ground_dirty_since >= std::chrono::milliseconds(250)) {
                layer->invalidate_cells();
                c.ground_dirty_since.reset();
            }
        }
    }
    // Both are requests for a single frame and are used up here, with or without a layer. Leaving
    // them set would repeat the invalidation or the comparison on every frame.
    c.ground_refresh = false;
    c.painted.clear();
}

void draw_minimap(Frame& f) {
    const Canvas& c = f.canvas;
    if (!c.minimap_rect || !f.picture) return;
    const gfx::Rect& q = *c.minimap_rect;
    // The minimap's rectangle is in points while the painter works in pixels, so it is scaled
    // first. At 1.5 pixels per point, x = 100 becomes 150.
    const float s = c.pixels_per_point;
    const gfx::Rect dest{q.x * s, q.y * s, q.w * s, q.h * s};
    f.painter.scissor(dest);
    const gfx::Texture& t = *c.overview.texture;
    f.painter.quad(t, {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())}, dest,
                   WHITE);
    if (c.cam) {
        const canvas::Cam& cam = *c.cam;
        // Turns the canvas size into cells around the camera's centre to get the visible part of
        // the map. With a canvas 640 wide, a cell width of 32 and the centre at column 50, that is
        // columns 40 to 60.
        const float cw = canvas::CELL_W * cam.zoom;
        const float ch = canvas::CELL_H * cam.zoom;
        const float x0 = cam.centre.x - cam.size.x / (2.0f * cw);
        const float x1 = cam.centre.x + cam.size.x / (2.0f * cw);
        const float y0 = cam.centre.y - cam.size.y / (2.0f * ch);
        const float y1 = cam.centre.y + cam.size.y / (2.0f * ch);
        // Pixels of the minimap per map cell. f.w and f.h aren't zero here, because the overview
        // isn't made for an empty map.
        const float kx = dest.w / static_cast<float>(f.w);
        const float ky = dest.h / static_cast<float>(f.h);
        f.painter.outline({dest.x + std::max(x0, 0.0f) * kx, dest.y + std::max(y0, 0.0f) * ky,
                           (x1 - x0) * kx, (y1 - y0) * ky},
                          2.0f, SELECTED);
    }
    // Lifts the clip again, or whatever is painted next would be cut to the minimap.
    f.painter.scissor(std::nullopt);
}

// Picks one of three ways to paint the ground: the terrain layer if the art has one, textured
// cells if the window is small enough, else the stretched overview picture. The last also serves
// every zoom below 0.3 and a missing art source, and paints nothing if the picture isn't current.
void draw_ground(Frame& f, const Screen& sc, const CellRect& win, terrain::TerrainLayer* layer,
                 std::array<float, 4> edges) {
    const auto& terrain = f.s.terrain;
    // The number of cells in the window, both ends included. A 100 × 90 window has 9000 and is
    // just too large for the cell-by-cell way.
    const std::uint64_t n = (std::uint64_t(std::int64_t{win.right} - win.left) + 1) *
                            (std::uint64_t(std::int64_t{win.bottom} - win.top) + 1);
    if (f.art != nullptr && sc.z >= 0.3f && (n < 9000 || layer != nullptr)) {
        if (layer != nullptr) {
            // The layer gets the exact visible area cut to the map, not the whole cells of win, so
            // it moves smoothly while scrolling. An empty cut paints nothing.
            const float x0 = std::max(edges[0], 0.0f);
            const float y0 = std::max(edges[1], 0.0f);
            const float x1 = std::min(edges[2], static_cast<float>(f.w));
            const float y1 = std::min(edges[3], static_cast<float>(f.h));
            if (!(x0 < x1 && y0 < y1)) return;
            const gfx::Vec2 a = sc.at(x0, y0);
            const gfx::Vec2 b = sc.at(x1, y1);
            terrain::DrawView dv;
            dv.dest = {a.x, a.y, b.x - a.x, b.y - a.y};
            // The layer's view counts from cell centres, half a cell off from the edge-based map
            // points: the map's left edge, 0, becomes -0.5, and the middle of the first cell
            // becomes 0. dest and view must describe the same area, or the ground would shift
            // against everything drawn on it.
            dv.view = {x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f};
            dv.cell_px = {canvas::CELL_W, canvas::CELL_H};
            f.painter.ground(*layer, terrain, f.w, f.h, dv);
            return;
        }
        // A cell beyond the end of the terrain has no code and is skipped in both passes below, so
        // a short terrain array isn't read past its end.
        const auto code_at = [&](std::int32_t x, std::int32_t y) -> std::optional<std::uint8_t> {
            const std::uint64_t i = std::uint64_t(y) * f.w + std::uint64_t(x);
            if (i >= terrain.size()) return std::nullopt;
            return terrain[i];
        };
        // Notes which codes occur in the window first. The next loop can then paint code by code,
        // asking for each texture once and keeping the quads that share a texture together.
        std::array<bool, 256> present{};
        for (std::int32_t y = win.top; y <= win.bottom; ++y)
            for (std::int32_t x = win.left; x <= win.right; ++x)
                if (const auto code = code_at(x, y)) present[*code] = true;
        for (std::size_t k = 0; k < present.size(); ++k) {
            if (!present[k]) continue;
            const auto code = static_cast<std::uint8_t>(k);
            const std::optional<gfx::Texture> picture = f.art->terrain(code);
            const bool plain = !picture || picture->width() == 0 || picture->height() == 0;
            const gfx::Color colour = code_colour(code);
            for (std::int32_t y = win.top; y <= win.bottom; ++y) {
                for (std::int32_t x = win.left; x <= win.right; ++x) {
                    if (code_at(x, y) != code) continue;
                    const gfx::Vec2 p = sc.at(x, y);
                    if (plain) {
                        // Half a pixel more on the right and bottom closes the hairline gaps that
                        // fractional cell positions would leave between flat fills.
                        f.painter.fill({p.x, p.y, sc.cw + 0.5f, sc.ch + 0.5f}, colour);
                        continue;
                    }
                    // The pieces are chosen by the cell's unzoomed position on the map, so the
                    // texture runs on from one cell to the next and stays fixed to the map while
                    // scrolling or zooming.
                    for (const world_view::WrappedPiece& piece : world_view::wrapped_pieces(
                             static_cast<float>(picture->width()),
                             static_cast<float>(picture->height()), {p.x, p.y, sc.cw, sc.ch},
                             static_cast<float>(x) * canvas::CELL_W,
                             static_cast<float>(y) * canvas::CELL_H, canvas::CELL_W,
                             canvas::CELL_H))
                        f.painter.quad(*picture, piece.source,
                                       {piece.at.x, piece.at.y, piece.size.x, piece.size.y}, WHITE);
                }
            }
        }
        return;
    }
    if (f.picture) {
        const gfx::Texture& t = *f.canvas.overview.texture;
        // The picture has one pixel per cell, so stretching it from the map's corner (0, 0) to (w,
        // h) puts each pixel on its own cell. The scissor cuts what lies outside the canvas.
        const gfx::Vec2 a = sc.at(0, 0);
        const gfx::Vec2 b = sc.at(f.w, f.h);
        f.painter.quad(t, {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())},
                       {a.x, a.y, b.x - a.x, b.y - a.y}, WHITE);
    }
}

// The atlas made on the first entry that asks.
struct AtlasOnce {
    MapArt* art = nullptr;
    bool asked = false;
    const ka_art::Atlas* atlas = nullptr;
    const ka_art::Atlas* get() {
        if (!asked && art != nullptr) atlas = art->atlas();
        asked = true;
        return atlas;
    }
};

// The whole picture of an atlas frame at `at` (top-left), z times its size.
void frame_whole(MapPainter& p, const ka_art::Atlas& atlas, const ka_art::Slot& slot, gfx::Vec2 at,
                 float z) {
    p.quad(atlas.texture, {slot.origin[0], slot.origin[1], slot.atlas_size[0], slot.atlas_size[1]},
           {at.x, at.y, slot.full_size[0] * z, slot.full_size[1] * z}, WHITE);
}

void draw_object(Frame& f, const Screen& sc, const ka::kam::Object& o, AtlasOnce& atlas) {
    // The anchor is the middle of the cell's bottom edge. Pictures and fallback shapes grow up
    // from there, which is why the row works as a depth.
    const gfx::Vec2 a = sc.at(o.x + 0.5, o.y + 1.0);
    const float z = sc.z;
    if (const ka_art::Atlas* at = atlas.get()) {
        if (const ka_art::Slot* slot =
                at->rects.get(ka_art::Triple{0, o.object_class, o.picture})) {
            const float w = slot->full_size[0] * z;
            const float h = slot->full_size[1] * z;
            // A picture below 2 pixels in both directions is skipped altogether; it doesn't fall
            // through to the shapes.
            if (std::max(w, h) < 2.0f) return;
            frame_whole(f.painter, *at, *slot, {a.x - w / 2.0f, a.y - h}, z);
            return;
        }
    }
    const float cw = sc.cw;
    // The division drops the last digit of the picture number, so shapes grow in steps of ten:
    // picture 23 gives step 2 and, for classes 5 and 6, a triangle of twice the base size.
    const float step = static_cast<float>(o.picture / 10);
    MapPainter& p = f.painter;
    switch (o.object_class) {
        case 5:
        case 6: {
            const float k = 1.0f + 0.5f * step;
            p.triangle({a.x, a.y - 0.9f * cw * k}, {a.x - 0.6f * cw * k, a.y},
                       {a.x + 0.6f * cw * k, a.y}, rgb(120, 116, 112));
            break;
        }
        case 8:
            p.circle({a.x, a.y - 0.2f * cw}, 0.25f * cw, rgb(150, 150, 150));
            break;
        case 9:
        case 12:
            p.triangle({a.x, a.y - cw}, {a.x - 0.33f * cw, a.y - 0.1f * cw},
                       {a.x + 0.33f * cw, a.y - 0.1f * cw}, rgb(40, 100, 44));
            break;
        case 10:
            p.triangle({a.x, a.y - 0.9f * cw}, {a.x - 0.3f * cw, a.y - 0.1f * cw},
                       {a.x + 0.3f * cw, a.y - 0.1f * cw}, rgb(110, 90, 50));
            break;
        case 11:
            p.circle({a.x, a.y - 0.4f * cw}, 0.42f * cw, rgb(24, 64, 30));
            break;
        default: {
            const float k = 1.0f + 0.4f * step;
            p.ellipse({a.x, a.y - 0.2f * cw * k}, 0.55f * cw * k, 0.25f * cw * k,
                      rgb(120, 140, 70));
            break;
        }
    }
}

void draw_building(Frame& f, const Screen& sc, const ka::kam::Building& b, AtlasOnce& atlas) {
    const std::string_view title = i18n::tr(building_title(b.kind));
    const float z = sc.z;
    if (const ka_art::Atlas* at = atlas.get()) {
        if (const ka_art::Slot* slot =
                at->rects.get(ka_art::Triple{1, b.picture_type, b.variant})) {
            std::array<float, 2> off{};
            // Kinds 13 and 14 select row 0 or 1 of the offset table. The limit on the variant
            // guards the second index; other variants and buildings keep a zero offset.
            if ((b.kind == 13 || b.kind == 14) && b.variant < 10)
                off = ka::gfx::BRIDGE_OFFSETS[b.kind - 13u][b.variant];
            // The building's own cell is the bottom-right one, so the picture's bottom-right
            // corner goes on that cell's far corner. The offset is rounded before zooming, so it
            // is whole pixels of the unzoomed picture. A 96 × 80 picture without offset at zoom
            // 0.5 starts 48 left of and 40 above that corner.
            const gfx::Vec2 k = sc.at(b.x + 1.0, b.y + 1.0);
            frame_whole(f.painter, *at, *slot,
                        {k.x + (std::round(off[0]) - slot->full_size[0]) * z,
                         k.y + (std::round(off[1]) - slot->full_size[1]) * z},
                        z);
            return;
        }
    }
    // Without a picture the main footprint is drawn as a box with the first letter of the
    // translated title.
    const auto fp = ::studio::geometry::Footprint::of(b.x, b.y, b.size_x, b.size_y);
    const gfx::Rect r = sc.cells(fp.main);
    f.painter.fill(r, {0.8f, 0.7f, 0.55f, 0.85f});
    f.painter.outline(r, 1.5f, {0.3f, 0.25f, 0.2f, 1.0f});
    const std::string initial = first_char(title);
    if (initial.empty()) return;
    // Half the box's height, held between 9 and 28: a box 44 high gives 22. The text is set 0.35
    // of its size below the middle, which makes the letter look centred.
    const float t = std::min(std::max(r.h / 2.0f, 9.0f), 28.0f);
    f.painter.text_centered(initial, r.x + r.w / 2.0f, r.y + r.h / 2.0f + 0.35f * t, t,
                            {0.1f, 0.08f, 0.05f, 1.0f});
}

void draw_army(Frame& f, const Screen& sc, const ka::kam::Army& a) {
    MapPainter& p = f.painter;
    const float z = sc.z;
    const gfx::Vec2 c = sc.at(a.x + 0.5, a.y + 0.5);
    const float big = 64.0f * z;
    // The shadow comes first so that the figure covers it; the faction ring comes after the figure
    // and stays visible.
    p.ellipse({c.x, c.y + 0.1f * big}, 0.22f * big, 0.08f * big, {0, 0, 0, 0.3f});
    const gfx::Color faction = faction_colour(a.faction);
    const std::optional<gfx::Texture> sheet =
        f.art != nullptr ? f.art->figure_sheet(figure_sheet_of(a.model)) : std::nullopt;
    if (sheet) {
        // Takes one 64 × 64 frame of the sheet. At zoom 0.5 the figure is 32 square, with 25.6
        // above the cell's middle and 6.4 below, so it stands on the cell and doesn't hang centred
        // on it.
        p.quad(*sheet, {0, 320, 64, 64}, {c.x - 0.5f * big, c.y - 0.8f * big, big, big}, WHITE);
    } else {
        // Without a sheet a disc in the faction's colour stands on the cell's middle, at least 3
        // in radius so that it can still be seen far out.
        const float q = std::max(9.0f * z, 3.0f);
        p.circle({c.x, c.y - q}, q, faction);
        p.circle_outline({c.x, c.y - q}, q, 1.5f, {0, 0, 0, 1});
    }
    p.circle_outline({c.x, c.y + 3.0f * z}, 8.0f * z + 2.0f, 2.0f, faction);
    if (a.inactive != 0)
        p.text_centered("z", c.x + 12.0f * z, sc.at(0, a.y).y - 20.0f * z,
                        std::max(18.0f * z, 10.0f), {0.8f, 0.8f, 1.0f, 1.0f});
}

void draw_entries(Frame& f, const Screen& sc, const CellRect& win, bool objects, bool buildings,
                  bool armies) {
    // The window is widened because pictures reach beyond their own cell. They rise from their
    // anchor, so one rooted up to 12 rows below the view can still show in it, and 10 columns
    // cover wide ones at the sides. Nothing is added at the top, as pictures there extend away
    // from the view. The key is in whole cells, so scrolling within a cell reuses the cached list.
    const DrawKey key{f.m.revision.second,
                      static_cast<std::uint8_t>(sc.z < 0.3f ? 1 : 0),
                      add(win.left, -10),
                      win.top,
                      add(win.right, 10),
                      add(win.bottom, 12),
                      objects,
                      buildings,
                      armies};
    AtlasOnce atlas{f.art};
    for (const DrawEntry& e : entries_for(f.canvas, f.s, key)) {
        switch (e.kind) {
            case 0:
                // Each index is checked against the current list before use, so an entry without a
                // matching record is passed over.
                if (e.index < f.s.objects.size()) draw_object(f, sc, f.s.objects[e.index], atlas);
                break;
            case 1:
                if (e.index < f.s.buildings.size())
                    draw_building(f, sc, f.s.buildings[e.index], atlas);
                break;
            default:
                if (e.index < f.s.armies.size()) draw_army(f, sc, f.s.armies[e.index]);
                break;
        }
    }
}

// The cells of a site: an area's cells cut to 200 × 200 from its corner and
// to 4000, row by row; else its one cell.
std::vector<std::pair<std::int64_t, std::int64_t>> site_cells(const ::studio::build::Site& site) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (const auto* a = std::get_if<pack::reach::Area>(&site.place)) {
        // The ends are worked out in 64 bits, so a corner near the 32-bit limit can't overflow. A
        // 200 × 200 area would have 40000 cells, and the cap of 4000 leaves its first 20 rows.
        const std::int64_t x1 =
            std::min<std::int64_t>(std::int64_t{a->x} + a->width, std::int64_t{a->x} + 200);
        const std::int64_t y1 =
            std::min<std::int64_t>(std::int64_t{a->y} + a->height, std::int64_t{a->y} + 200);
        for (std::int64_t y = a->y; y < y1 && out.size() < 4000; ++y)
            for (std::int64_t x = a->x; x < x1 && out.size() < 4000; ++x) out.emplace_back(x, y);
        return out;
    }
    // std::get throws if the place holds neither an area nor a cell, so a further kind of place
    // needs its own branch above.
    const auto& c = std::get<pack::reach::Cell>(site.place);
    out.emplace_back(c.x, c.y);
    return out;
}

// Appends the cells the current tool would act on at the hovered cell. Cells outside the map
// aren't filtered out here.
void brush_cells(const Preview& c, Cell32 hover,
                 std::vector<std::pair<std::int64_t, std::int64_t>>& out) {
    switch (c.tool) {
        case Tool::Building: {
            // A kind without a default footprint is previewed as a single cell.
            const auto size = pack::compile::default_footprint(c.building_kind);
            const auto [bw, bh] = size ? *size : std::pair<std::uint32_t, std::uint32_t>{1, 1};
            for (const CellRect& row : ::studio::map::footprint_rects(
                     hover.first, hover.second, base::sat_narrow<std::int32_t>(bw),
                     base::sat_narrow<std::int32_t>(bh)))
                for (std::int64_t x = row.left; x <= row.right; ++x) out.emplace_back(x, row.top);
            return;
        }
        case Tool::Terrain:
        case Tool::Forest:
        case Tool::Eraser:
            for (const auto& cell : ::studio::brush::footprint(hover.first, hover.second,
                                                               c.brush_size, c.brush_shape == 1))
                out.emplace_back(cell.first, cell.second);
            return;
        case Tool::Hills: {
            // The hill brush has a centre of its own, computed from the hovered cell and the size,
            // so the preview uses that and not the cell under the pointer.
            const auto centre =
                ::studio::brush::hill_centre(hover.first, hover.second, c.brush_size);
            const CellRect r =
                CellRect::brush(base::sat_narrow<std::int32_t>(centre.first),
                                base::sat_narrow<std::int32_t>(centre.second), c.brush_size);
            for (std::int64_t y = r.top; y <= r.bottom; ++y)
                for (std::int64_t x = r.left; x <= r.right; ++x) out.emplace_back(x, y);
            return;
        }
        default:
            out.emplace_back(hover.first, hover.second);
            return;
    }
}

// Paints the marks over the map in a fixed order, later ones on top: footprints, grid, marked
// cells, hero, reach, problem marks, selection, the held item, the dragged rectangle, and last the
// paste or brush preview. Marks, selection and held item need the map file, since their outlines
// are worked out from it.
void draw_overlays(Frame& f, const Screen& sc, const Preview& tool,
                   const ::studio::layers::Set& layers, const pack::map::MapFile* file,
                   const ::studio::map::Selection* selection, std::array<float, 4> edges) {
    Canvas& c = f.canvas;
    MapPainter& p = f.painter;
    const auto outline_cells = [&](const CellRect& r, float thickness, gfx::Color colour) {
        p.outline(sc.cells(r), thickness, colour);
    };
    if (c.show_footprints)
        for (const auto& [x, y] : ::studio::map::footprint_cells_of(f.s))
            p.outline(sc.cell(x, y), 1.0f, {1, 1, 1, 0.35f});
    // Below zoom 0.6 the lines would crowd the picture. They are limited to the visible part of
    // the map, and both ends are included: a map 64 cells wide, fully in view, gets 65 vertical
    // lines.
    if (c.show_grid && sc.z >= 0.6f) {
        const auto floor_at = [](float v) { return base::sat_cast<std::int64_t>(std::floor(v)); };
        const auto ceil_at = [](float v) { return base::sat_cast<std::int64_t>(std::ceil(v)); };
        const std::int64_t gx0 = std::max<std::int64_t>(floor_at(edges[0]), 0);
        const std::int64_t gx1 = std::min<std::int64_t>(ceil_at(edges[2]), f.w);
        const std::int64_t gy0 = std::max<std::int64_t>(floor_at(edges[1]), 0);
        const std::int64_t gy1 = std::min<std::int64_t>(ceil_at(edges[3]), f.h);
        const gfx::Color colour{1, 1, 1, 0.12f};
        const float top = sc.at(0, static_cast<double>(gy0)).y;
        const float bottom = sc.at(0, static_cast<double>(gy1)).y;
        const float left = sc.at(static_cast<double>(gx0), 0).x;
        const float right = sc.at(static_cast<double>(gx1), 0).x;
        for (std::int64_t x = gx0; x <= gx1; ++x) {
            const float sx = sc.at(static_cast<double>(x), 0).x;
            p.line({sx, top}, {sx, bottom}, 1.0f, colour);
        }
        for (std::int64_t y = gy0; y <= gy1; ++y) {
            const float sy = sc.at(0, static_cast<double>(y)).y;
            p.line({left, sy}, {right, sy}, 1.0f, colour);
        }
    }
    for (const auto& [x, y] : c.marked_cells)
        p.outline(sc.cell(x, y), 2.0f, {1, 0.85f, 0.2f, 0.95f});
    if (file != nullptr && layers.visible("points")) {
        const gfx::Rect r = sc.cell(file->hero.cell.x, file->hero.cell.y);
        const gfx::Vec2 centre{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
        // The radius follows the shorter side of the cell but stays at 3 or more. A 32 × 22 cell
        // gives 9.24, and the letter's size is then 1.4 times that, rounded to 13.
        const float q = std::max(0.42f * std::min(r.w, r.h), 3.0f);
        const gfx::Color dark = rgb(32, 24, 8);
        p.circle(centre, q, rgb(232, 192, 79));
        p.circle_outline(centre, q, 1.5f, dark);
        const float k = std::max(std::round(1.4f * q), 8.0f);
        const gfx::TextSize size = p.measure("H", k);
        p.text("H", {centre.x - size.width / 2.0f, centre.y + size.height / 2.0f}, k, dark);
    }
    if (c.show_reach)
        for (const ::studio::build::Site& site : c.sites)
            for (const auto& [x, y] : site_cells(site)) {
                const gfx::Rect r = sc.cell(x, y);
                const gfx::Color colour{0.9f, 0.25f, 0.25f, 0.9f};
                p.line({r.x, r.y}, {r.x + r.w, r.y + r.h}, 1.0f, colour);
                p.line({r.x + r.w, r.y}, {r.x, r.y + r.h}, 1.0f, colour);
            }
    if (file != nullptr) {
        for (const ::studio::map::Mark& mark : c.marks)
            for (const CellRect& r : ::studio::map::outline_of(f.m.compiled, *file, mark.target))
                outline_cells(r, 2.0f, mark.warning ? rgb(232, 176, 79) : rgb(224, 90, 90));
        if (selection != nullptr)
            for (const CellRect& r : ::studio::map::outline_of(f.m.compiled, *file, *selection))
                outline_cells(r, 2.0f, SELECTED);
        // Outlines the held selection where it would land, moved by the distance between the cell
        // it was taken from and the cell it is at: from (5, 5) to (8, 4) shifts it by 3 and -1.
        // The lambda is generic because Holding and Moved are separate types with the same three
        // fields.
        const auto held = [&](const auto& g) {
            const std::int64_t dx = std::int64_t{g.at.first} - g.from.first;
            const std::int64_t dy = std::int64_t{g.at.second} - g.from.second;
            // The signs are tested first, because a negative coordinate cast to unsigned would be
            // huge. Only the pointer's cell decides the colour; parts of the selection may still
            // stick out over the edge.
            const bool inside = g.at.first >= 0 && g.at.second >= 0 &&
                                std::uint64_t(g.at.first) < f.w && std::uint64_t(g.at.second) < f.h;
            const gfx::Color colour =
                inside ? gfx::Color{1, 1, 1, 0.75f} : gfx::Color{0.9f, 0.35f, 0.35f, 0.9f};
            for (const CellRect& r : ::studio::map::outline_of(f.m.compiled, *file, g.selection))
                outline_cells(
                    {add(r.left, dx), add(r.top, dy), add(r.right, dx), add(r.bottom, dy)}, 2.0f,
                    colour);
        };
        if (const auto* g = std::get_if<Grab::Holding>(&c.grab.state)) held(*g);
        if (const auto* g = std::get_if<Grab::Moved>(&c.grab.state)) held(*g);
    }
    // An anchor with a hovered cell means a rectangle is being spanned; the corners may come in
    // any order.
    if (tool.hover && c.anchor)
        outline_cells(CellRect::spanning(c.anchor->first, c.anchor->second, tool.hover->first,
                                         tool.hover->second),
                      2.0f, {1, 1, 1, 0.7f});
    if (!tool.hover) return;
    const Cell32 hover = *tool.hover;
    if (tool.paste_armed) {
        // With paste armed the brush preview is never shown, even when there is no clip to paint.
        if (!c.clip) return;
        const ::studio::region::Clip& clip = *c.clip;
        for (std::uint32_t y = 0; y < clip.height; ++y)
            for (std::uint32_t x = 0; x < clip.width; ++x) {
                const std::size_t i = std::size_t{y} * clip.width + x;
                if (i >= clip.terrain.size()) continue;
                // With a mask only cells marked 1 are shown, and a mask shorter than the clip
                // counts as unmarked from its end on.
                if (clip.mask && (i >= clip.mask->size() || (*clip.mask)[i] != 1)) continue;
                const auto colour =
                    pack::terrain::DEFAULT_COLOURS[std::min<std::uint8_t>(clip.terrain[i], 15)];
                p.fill(sc.cell(std::int64_t{hover.first} + x, std::int64_t{hover.second} + y),
                       rgb(colour.r, colour.g, colour.b, 150.0f / 255.0f));
            }
        // The frame goes round the clip's whole rectangle, masked-out cells included. The sums are
        // in 64 bits because the clip may reach past the 32-bit range from the hovered cell.
        const std::int64_t right = std::int64_t{hover.first} + clip.width - 1;
        const std::int64_t bottom = std::int64_t{hover.second} + clip.height - 1;
        const gfx::Vec2 a = sc.at(hover.first, hover.second);
        const gfx::Vec2 b = sc.at(static_cast<double>(right + 1), static_cast<double>(bottom + 1));
        p.outline({a.x, a.y, b.x - a.x, b.y - a.y}, 2.0f, {1, 1, 1, 0.9f});
        return;
    }
    // Tools that put down one thing get a stronger preview and a label; brushes stay fainter so
    // that the ground shows through.
    const bool placing =
        tool.tool == Tool::Army || tool.tool == Tool::Point || tool.tool == Tool::Building;
    const gfx::Color fill{0.31f, 0.55f, 1.0f, placing ? 0.55f : 0.3f};
    const gfx::Color line{1, 1, 1, placing ? 0.95f : 0.75f};
    const float thickness = placing ? 2.0f : 1.0f;
    std::vector<std::pair<std::int64_t, std::int64_t>> cells;
    brush_cells(tool, hover, cells);
    for (const auto& [x, y] : cells) {
        const gfx::Rect r = sc.cell(x, y);
        p.fill(r, fill);
        p.outline(r, thickness, line);
    }
    std::string_view label;
    if (tool.tool == Tool::Army) label = tool.army_kind;
    if (tool.tool == Tool::Building) label = tool.building_kind;
    if (tool.tool == Tool::Point) label = i18n::tr("Point");
    if (placing)
        p.text(label, {sc.at(hover.first, 0).x + 6.0f, sc.at(0, hover.second).y - 4.0f}, 14.0f,
               {0.9f, 0.93f, 0.96f, 0.9f});
}

}  // namespace paint_steps
}  // namespace

// Runs the stages in an order they depend on. Upkeep and the overview come before any painting,
// because draw_minimap and draw_ground use their results. Without a current map nothing happens at
// all, and pending ground requests stay in the canvas for a later frame.
void draw(Canvas& canvas, const ::studio::map::MapView& view, const pack::load::Package* package,
          const ::studio::map::Selection* selection, MapArt* art, const DrawPorts& ports) {
    using namespace paint_steps;
    const ::studio::map::View* m = view.current();
    if (m == nullptr) return;
    const ka::kam::Scenario& s = m->compiled.scenario;
    Frame f{canvas, *m, s, s.header.width, s.header.height, art, ports.painter};
    terrain::TerrainLayer* layer = art != nullptr ? art->ground() : nullptr;
    ground_upkeep(f, layer, ports.now);
    update_overview(canvas.overview, s.terrain, f.w, f.h, m->revision.first, ports.textures);
    // update_overview can refuse a terrain whose length doesn't fit the map and leave an older
    // texture behind. Comparing revisions keeps that picture off the screen.
    f.picture = canvas.overview.texture && canvas.overview.revision == m->revision.first;
    draw_minimap(f);

    // The minimap and the upkeep above don't need the camera, so they run even when the canvas has
    // no place on the screen yet.
    if (!canvas.cam || !canvas.rect) return;
    const canvas::Cam& cam = *canvas.cam;
    const Screen sc(cam);
    const Preview tool = Preview::of(canvas);
    const auto found = canvas.layer_sets.find(m->map);
    // A map without its own layer settings uses the defaults; the canvas isn't given an entry for
    // it.
    const ::studio::layers::Set layers =
        found != canvas.layer_sets.end() ? found->second : ::studio::layers::Set::defaults();
    const bool terrain_on = layers.visible("terrain");
    const bool objects_on = layers.visible("objects");
    const bool buildings_on = layers.visible("buildings");
    const bool armies_on = layers.visible("armies");
    ports.painter.scissor(gfx::Rect{cam.origin.x, cam.origin.y, cam.size.x, cam.size.y});

    // The canvas's left, top, right and bottom edges as map points, the inverse of Screen::at.
    // With a width of 640, cells 32 wide and the centre at 50, left is 40 and right is 60.
    const std::array<float, 4> edges{(cam.origin.x - sc.c.x) / sc.cw + cam.centre.x,
                                     (cam.origin.y - sc.c.y) / sc.ch + cam.centre.y,
                                     (cam.origin.x + cam.size.x - sc.c.x) / sc.cw + cam.centre.x,
                                     (cam.origin.y + cam.size.y - sc.c.y) / sc.ch + cam.centre.y};
    const auto floor_cell = [](float v) { return base::sat_cast<std::int32_t>(std::floor(v)); };
    const auto ceil_cell = [](float v) { return base::sat_cast<std::int32_t>(std::ceil(v)); };
    // Rounded outwards with one spare cell on each side, then cut to the map: edges 40 to 60 give
    // columns 39 to 61. The saturating casts and add() keep extreme camera positions from
    // overflowing.
    const std::optional<CellRect> win =
        CellRect::clip({add(floor_cell(edges[0]), -1), add(floor_cell(edges[1]), -1),
                        add(ceil_cell(edges[2]), 1), add(ceil_cell(edges[3]), 1)},
                       f.w, f.h);
    // Without a window the ground and the entries are skipped, but the overlays are still painted:
    // a held item or a preview can lie outside the map.
    if (win) {
        if (terrain_on) draw_ground(f, sc, *win, layer, edges);
        draw_entries(f, sc, *win, objects_on, buildings_on, armies_on);
    }
    // Stays null if the package or this map's file is absent, and draw_overlays then leaves out
    // what needs the file.
    const pack::map::MapFile* file = nullptr;
    if (package != nullptr) {
        const auto entry = package->maps.find(m->map);
        if (entry != package->maps.end() && entry->second.file) file = &*entry->second.file;
    }
    draw_overlays(f, sc, tool, layers, file, selection, edges);
    ports.painter.scissor(std::nullopt);
}

}  // namespace ui::studio::map_tab
