/*
 * Places and draws single map objects on the flat screen. Positions start from the cell's centre
 * or its bottom-right corner, and art pixels become screen pixels at 32 to a tile. draw_object
 * looks the picture up in the atlas, takes the copy that fits the zoom and draws it, leaning if it
 * is a tree; an object without a picture gets a simple shape. The box and foot functions answer
 * from the same data without drawing, so callers can lay out a sprite first.
 */
#include "ui/map/scene/objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "rules/world/rng.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sharp.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/object_records.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

namespace {

using ka_art::Slot;

rules::map::Grid grid_of(const Camera& camera) {
    return camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex;
}

// Kinds with a fixed anchor, whose foot is the middle of a block of cells.
bool massif(std::uint8_t kind) {
    return kind >= 1 && kind <= 8;
}
// Kinds that carry their own offset, dx and dy in art pixels.
bool offset_kind(std::uint8_t kind) {
    return kind >= 9 && kind <= 11;
}

// The alpha comes from the sprite visibility slot, as it does for pictures, so a substitute shape
// fades along with its sprite.
gfx::Color object_rgb(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, SPRITE_VIS.slot()};
}

// B: the bottom-right corner of the cell's box.
gfx::Vec2 box_corner(const Camera& camera, std::int32_t col, std::int32_t row) {
    const auto [cx, cy] = rules::map::Grid::center(grid_of(camera), col, row);
    return flat_point(camera, {cx + 0.5f, cy + half_row(camera)});
}

gfx::Vec2 anchor_of(const rules::map::MapObject& object) {
    if (massif(object.kind)) return {16.0f, 11.0f};
    if (offset_kind(object.kind))
        return {static_cast<float>(object.dx), static_cast<float>(object.dy)};
    return {};
}

// The picture hangs up and left from the cell's corner b. With tile_px 64 (s = 2), an offset of
// (-4, -6) and a picture of 40 by 50, the left edge is 2 * (-4 - 40 - 0.5) = -89 from b, the top 2
// * (-6 - 50 - 0.5) = -113, and the size 80 by 100.
gfx::Rect sprite_rect(const rules::map::MapObject& object, const Camera& camera,
                      std::array<float, 2> size) {
    const float s = camera.tile_px / 32.0f;
    const gfx::Vec2 b = box_corner(camera, object.x, object.y);
    const gfx::Vec2 a = anchor_of(object);
    return {b.x + s * (a.x - size[0] - 0.5f), b.y + s * (a.y - size[1] - 0.5f), s * size[0],
            s * size[1]};
}

// The filled ellipse as a fan of triangles.
void ellipse(gfx::Vec2 c, float rx, float ry, gfx::Color colour) {
    constexpr int SEGMENTS = 24;
    const auto at = [&](int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
        return gfx::Vec2{c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    };
    // The last triangle ends at point 24, a full turn, which is point 0 again, so the fan closes.
    for (int i = 0; i < SEGMENTS; ++i) paint::triangle(c, at(i), at(i + 1), colour);
}

void shape(const rules::map::MapObject& object, const Camera& camera) {
    const float t = camera.tile_px;
    const gfx::Vec2 p = cell_point(camera, object.x, object.y);
    const gfx::Vec2 a{p.x, p.y + 0.5f * row_step(camera) * t};
    // Whole division: number 23 gives 2. Kinds 5 and 6 then scale by 2 * 0.5 + 1 = 2, a triangle
    // 1.8 tiles high, and the default shape by 2 * 0.4 + 1 = 1.8.
    const float tens = static_cast<float>(object.number / 10);
    switch (object.kind) {
        case 5:
        case 6: {
            const float k = tens * 0.5f + 1.0f;
            const gfx::Vec2 apex{a.x, a.y - 0.9f * t * k};
            paint::triangle(apex, {a.x - 0.6f * t * k, a.y}, {a.x + 0.6f * t * k, a.y},
                            object_rgb(120, 116, 112));
            const float base = apex.y + 0.2f * t * k;
            paint::triangle(apex, {a.x - 0.15f * t * k, base}, {a.x + 0.15f * t * k, base},
                            object_rgb(235, 235, 240));
            return;
        }
        case 8:
            paint::circle(a.x, a.y - 0.2f * t, 0.25f * t, object_rgb(150, 150, 150));
            return;
        case 9:
        case 10:
            paint::triangle({a.x, a.y - 1.1f * t}, {a.x - 0.35f * t, a.y - 0.1f * t},
                            {a.x + 0.35f * t, a.y - 0.1f * t},
                            object.kind == 9 ? object_rgb(40, 100, 44) : object_rgb(110, 90, 50));
            // Drawn after the crown, whose lower edge is 0.1 tile up, so the trunk overlaps it by
            // 0.05 tile and no gap shows.
            paint::line(a.x, a.y, a.x, a.y - 0.15f * t, 2.0f, object_rgb(80, 60, 40));
            return;
        case 11:
            paint::circle(a.x, a.y - 0.4f * t, 0.42f * t, object_rgb(24, 64, 30));
            return;
        default: {
            const float k = tens * 0.4f + 1.0f;
            ellipse({a.x, a.y - 0.2f * t * k}, 0.55f * t * k, 0.25f * t * k,
                    object_rgb(120, 140, 70));
            return;
        }
    }
}

// The tree's whole picture with its top edge moved `lean` pixels right.
void draw_leaning(const ka_art::Atlas& atlas, const Slot& record, gfx::Rect rect, float lean) {
    // Takes its vertices from tree_quad, which also serves the records. The texture size is held
    // to at least 1, as quad_of divides by it.
    const sharp::Size tex = sharp::texels(atlas.texture);
    const Slot whole = whole_of(record);
    const object_records::ReadyQuad quad =
        object_records::quad_of(whole, whole.src, std::max(tex[0], 1.0f), std::max(tex[1], 1.0f));
    // The slot's mesh is used again for each tree, so vertices, indices and texture all have to be
    // set before it is drawn.
    gfx::Mesh& mesh = LEAN_MESH.slot();
    object_records::tree_quad(mesh.vertices, quad, rect, lean,
                              {.colour = {1, 1, 1, SPRITE_VIS.slot()}});
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = atlas.texture;
    const float sx = record.atlas_size[0] > 0.0f ? rect.w / record.atlas_size[0] : 1.0f;
    const float sy = record.atlas_size[1] > 0.0f ? rect.h / record.atlas_size[1] : 1.0f;
    paint::mesh(mesh, sx, sy);
}

}  // namespace

float row_step(const Camera& camera) {
    return camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
}

// In tiles: 0.34375 is 11/32, or 11 art pixels, and 0.4330127 is a quarter of the square root of
// 3.
float half_row(const Camera& camera) {
    return camera.square ? 0.34375f : 0.4330127f;
}

gfx::Vec2 cell_point(const Camera& camera, std::int32_t col, std::int32_t row) {
    const auto [x, y] = rules::map::Grid::center(grid_of(camera), col, row);
    return flat_point(camera, {x, y});
}

const ka_art::Atlas* atlas_of(const ka_art::KaArt* art) {
    return art != nullptr ? art->atlas() : nullptr;
}

const Slot* object_sprite(const ka_art::Atlas* atlas, const rules::map::MapObject& object) {
    if (atlas == nullptr) return nullptr;
    return atlas->rects.get({0, object.kind, object.number});
}

gfx::Rect object_picture(const rules::map::MapObject& object, const ka_art::KaArt* art,
                         const Camera& camera) {
    if (const Slot* sprite = object_sprite(atlas_of(art), object))
        return sprite_rect(object, camera, sprite->full_size);
    // Without a picture the box is two tiles square, centred on the cell's point and ending at it
    // below.
    const float t = camera.tile_px;
    const gfx::Vec2 p = cell_point(camera, object.x, object.y);
    return {p.x - t, p.y - 2.0f * t, 2.0f * t, 2.0f * t};
}

gfx::Vec2 object_foot(const rules::map::MapObject& object, const Camera& camera) {
    if (massif(object.kind)) {
        // The tens of the number give the side of the block, which reaches left and up from the
        // object's own cell. For number 23, n is 2 and the foot is the mean of (x, y), (x, y - 1),
        // (x - 1, y) and (x - 1, y - 1). Below 10 the cell itself is the foot, which also avoids
        // dividing by 0.
        const std::int32_t n = object.number / 10;
        if (n < 1) return cell_point(camera, object.x, object.y);
        gfx::Vec2 sum;
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j < n; ++j) {
                const gfx::Vec2 p = cell_point(camera, object.x - i, object.y - j);
                sum.x += p.x;
                sum.y += p.y;
            }
        }
        const float count = static_cast<float>(n * n);
        return {sum.x / count, sum.y / count};
    }
    gfx::Vec2 p = cell_point(camera, object.x, object.y);
    if (offset_kind(object.kind)) {
        const float s = camera.tile_px / 32.0f;
        p.x += s * static_cast<float>(object.dx);
        p.y += s * static_cast<float>(object.dy);
    }
    return p;
}

// Falls back to `full` when the atlas has no copies, the zoom asks for none, or this picture lacks
// them. A divisor of 4 or more takes the second copy, a smaller one the first. The result refers
// into the atlas or to `full` itself and is valid no longer than they are.
const Slot& object_copy(const ka_art::Atlas& atlas, const rules::map::MapObject& object,
                        const Slot& full, float tile_px, bool copies_off) {
    if (!atlas.copies) return full;
    const std::optional<std::int32_t> divisor = sprite_lod_divisor::at(tile_px, copies_off);
    if (!divisor) return full;
    const ka_art::SlotPair* pair = atlas.copies->get({0, object.kind, object.number});
    if (pair == nullptr) return full;
    return *divisor >= 4 ? pair->second : pair->first;
}

// Undoes the trimming: the box grows to the untrimmed picture and the offset drops to 0, so the
// slot can be drawn from the picture's own corner. The record passed in is left as it was.
Slot whole_of(const Slot& record) {
    Slot whole = record;
    whole.src = {record.origin[0], record.origin[1], record.atlas_size[0], record.atlas_size[1]};
    whole.offset = {0.0f, 0.0f};
    whole.size = record.full_size;
    return whole;
}

void draw_object(const rules::map::MapObject& object, const ka_art::KaArt* art,
                 const Camera& camera, const FrameCtx& frame) {
    const ka_art::Atlas* atlas = atlas_of(art);
    const Slot* full = object_sprite(atlas, object);
    if (full == nullptr) {
        shape(object, camera);
        return;
    }
    const float s = camera.tile_px / 32.0f;
    const Slot& record =
        object_copy(*atlas, object, *full, camera.tile_px, sprite_lod_divisor::OFF.get());
    const gfx::Rect rect = sprite_rect(object, camera, record.full_size);
    if (object.kind == 9) {
        // The sway is in art pixels; `s` turns it into screen pixels and the animation level
        // scales it, down to an upright tree at 0. The phase sets trees apart that share one
        // clock.
        const float lean = rules::rng::tree_sway(frame.now_ms, object.phase) * s * frame.anim_level;
        // A tree ends here, before the probe and the sun and shadow form below, which apply to the
        // other kinds.
        draw_leaning(*atlas, record, rect, lean);
        return;
    }
    // Either choice is drawn at the same corner: a trimmed slot brings its own offset, a whole one
    // has none.
    const Slot part = frame.whole_picture ? whole_of(record) : record;
    frame_probe::sprite(s * part.size[0], s * part.size[1]);
    const PictureForm form{frame.sun_on, frame.sun_dir, frame.shadow_strength};
    draw_picture_form(form, *atlas, part, rect.x, rect.y, {1, 1, 1, SPRITE_VIS.slot()}, s);
}

std::optional<gfx::Rect> figure_rect(const ka_art::KaArt* art, std::string_view figure,
                                     gfx::Vec2 point, const Camera& camera, bool afloat) {
    if (art == nullptr) return std::nullopt;
    const ka_art::OptTexture sheet = art->figure_sheet(figure);
    if (!sheet) return std::nullopt;
    // An eighth of the sheet's width, scaled to the screen, is the side of the square box. A sheet
    // 512 wide at tile_px 64 gives 512 / 8 * 64 / 32 = 128 pixels.
    const float g = static_cast<float>(sheet->width()) / 8.0f * camera.tile_px / 32.0f;
    const gfx::Vec2 q = flat_point(camera, point);
    // The share of the box above the point: of 128 pixels a walking figure has 102.4 above it, one
    // afloat 70.4, so a ship sits lower.
    const float f = afloat ? 0.55f : 0.8f;
    return gfx::Rect{q.x - 0.5f * g, q.y - f * g, g, g};
}

}  // namespace ui::world_view
