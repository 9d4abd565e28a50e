/*
 * Works out where a building lies on the flat screen and draws it there, from its atlas picture
 * or, without one, as a simple house shape. building_picture gives the box of the whole picture
 * and building_foot the mean point of the covered cells. draw_building lays the highlight down
 * first, then tries the waving cloth over the cleared picture, and falls back to the plain
 * picture. Colours take their alpha from SPRITE_VIS, so the caller's value there fades picture,
 * outline and placeholder alike.
 */
#include "ui/map/scene/buildings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "rules/world/footprint.h"
#include "rules/world/world.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/display/map_anim.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/paint.h"
#include "ui/map/living.h"
#include "ui/map/scene/living_of.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/world_items.h"
#include "ui/text/text.h"

namespace ui::world_view {

namespace {

using ka_art::Slot;
using rules::world::LocationKind;

gfx::Color rgb(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, SPRITE_VIS.slot()};
}

gfx::Color kind_colour(LocationKind kind) {
    switch (kind) {
        case LocationKind::Palace:
        case LocationKind::Castle:
        case LocationKind::Fort:
            return rgb(196, 192, 184);
        case LocationKind::Church:
        case LocationKind::Altar:
        case LocationKind::Obelisk:
            return rgb(236, 232, 224);
        case LocationKind::Ruins:
        case LocationKind::Camp:
            return rgb(110, 100, 90);
        case LocationKind::StoneBridge:
            return rgb(150, 145, 140);
        case LocationKind::WoodenBridge:
            return rgb(140, 100, 60);
        default:
            return rgb(206, 180, 140);
    }
}

bool is_bridge(LocationKind kind) {
    return kind == LocationKind::StoneBridge || kind == LocationKind::WoodenBridge;
}

const Slot* building_sprite(const ka_art::Atlas* atlas, const rules::world::Location& building) {
    if (atlas == nullptr) return nullptr;
    return atlas->rects.get({1, building.picture.first, building.picture.second});
}

// The anchor cell's centre, map units.
gfx::Vec2 anchor_centre(const rules::world::Location& building, const Camera& camera) {
    const auto [x, y] =
        rules::map::Grid::center(camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex,
                                 building.anchor.first, building.anchor.second);
    return {x, y};
}

// The placeholder's box: left edge F, centre D, foot G and height U.
struct Box {
    float d = 0.0f;
    float f = 0.0f;
    float g = 0.0f;
    float w = 0.0f;
    float u = 0.0f;
};

Box box_of(const rules::world::Location& building, const Camera& camera) {
    const float t = camera.tile_px;
    const gfx::Vec2 c = anchor_centre(building, camera);
    const float w = static_cast<float>(building.size.first);
    const float h = static_cast<float>(building.size.second);
    Box b;
    b.w = w * t;
    const float tall = row_step(camera) * t * h;
    // At least 0.8 of a tile high, so 32 pixels for 40-pixel tiles; a height that is not a number
    // takes this minimum too.
    b.u = std::isnan(tall) ? 0.8f * t : std::max(0.8f * t, tall);
    // The anchor is the rightmost column, so the centre lies half of the remaining width to its
    // left: a width of 3 moves it by one tile.
    b.d = t * (c.x - (w - 1.0f) * 0.5f) - camera.scroll.x + camera.origin.x;
    b.f = b.d - b.w / 2.0f;
    // Half a row below the anchor's centre, where the placeholder's wall ends.
    b.g = t * (c.y + half_row(camera)) - camera.scroll.y + camera.origin.y;
    return b;
}

// The first character of the kind's shown name.
std::string_view first_letter(std::string_view name) {
    std::size_t at = 0;
    // Moves the index past one whole character, so a letter of several bytes is not cut. An empty
    // name gives an empty view.
    if (!name.empty()) base::unicode::next_lossy(name, at);
    return name.substr(0, at);
}

void placeholder(const rules::world::Location& building, const Camera& camera, bool highlighted) {
    const Box b = box_of(building, camera);
    const float top = b.g - b.u;
    paint::fill({b.f, top, b.w, b.u}, kind_colour(building.kind));
    if (highlighted) {
        paint::outline({b.f, top, b.w, b.u}, 2.5f, {1.0f, 0.82f, 0.42f, 0.9f * SPRITE_VIS.slot()});
    } else {
        paint::outline({b.f, top, b.w, b.u}, 1.5f, rgb(70, 60, 50));
    }
    // A bridge stays a plain bar without roof or letter.
    if (is_bridge(building.kind)) return;
    const bool dark = building.kind == LocationKind::Camp && building.cleared;
    // The roof's tip is half the wall's height above the wall, which makes 1.5 heights in all;
    // building_picture returns that same box for a building without a picture.
    paint::triangle({b.d, top - 0.5f * b.u}, {b.f, top}, {b.d + b.w / 2.0f, top},
                    dark ? rgb(60, 56, 50) : rgb(170, 64, 48));
    // The letter is 0.6 of the wall's height, held between 10 and 30: a wall of 32 gives 19.2, one
    // of 100 gives 30.
    widgets::text_centered(first_letter(rules::world::label(building.kind)), b.d, b.g - 0.3f * b.u,
                           std::clamp(0.6f * b.u, 10.0f, 30.0f), {0, 0, 0, SPRITE_VIS.slot()});
}

// The cloth over the picture cleared of it; false when the record has no
// cleared picture, or it could not be made a texture.
bool draw_living(const ka_art::Living& living, const ka_art::KaArt& art, const ka_art::Atlas& atlas,
                 const Slot& sprite, gfx::Vec2 at, float s) {
    if (!living.cleared) return false;
    // The outcome is stored even when no texture came of it, so the making is tried once. The slot
    // belongs to the living record, which the card groups use as well.
    if (!living.cleared_texture)
        living.cleared_texture = ka_art::sprite_texture(art, "living picture", *living.cleared);
    if (!*living.cleared_texture) return false;
    const gfx::Color colour{1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()};
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{s * sprite.size[0], s * sprite.size[1]};
    // The cleared picture holds just the opaque part, so the source starts at 0 and the offset
    // goes into the screen position.
    params.source = gfx::Rect{0.0f, 0.0f, sprite.size[0], sprite.size[1]};
    sharp::draw(**living.cleared_texture, at.x + s * sprite.offset[0], at.y + s * sprite.offset[1],
                colour, params);
    const sharp::Size tex = sharp::texels(atlas.texture);
    // The cloth samples the atlas and not the cleared picture, so its placement needs the record's
    // origin and the atlas size.
    const living::Placement place{{sprite.origin[0], sprite.origin[1]}, {tex[0], tex[1]}, at, s};
    // One time for all the cloths, so that they wave in step within the frame.
    const double t = map_anim::now();
    for (const ka_art::Cloth& cloth : living.cloth) {
        gfx::Mesh mesh = living::part_mesh(part_of(cloth), t, place, colour);
        mesh.texture = atlas.texture;
        sharp::draw_mesh_sharp(mesh, s, s);
    }
    return true;
}

}  // namespace

gfx::Rect building_picture(const rules::world::Location& building, const ka_art::KaArt* art,
                           const Camera& camera) {
    const float t = camera.tile_px;
    const gfx::Vec2 c = anchor_centre(building, camera);
    if (const Slot* sprite = building_sprite(atlas_of(art), building)) {
        const float s = t / 32.0f;
        const auto [w, h] = sprite->full_size;
        const auto [ax, ay] =
            rules::world::bridge_anchor(building.picture.first, building.picture.second);
        const gfx::Vec2 a{static_cast<float>(ax), static_cast<float>(ay)};
        // Buildings wider than deep are raised by 11 source pixels: 3 by 2 is, 2 by 2 is not.
        const float lift = building.size.second < building.size.first ? 11.0f : 0.0f;
        const gfx::Vec2 b = flat_point(camera, {c.x + 0.5f, c.y + half_row(camera)});
        // The picture hangs up and to the left from the anchor cell's lower right. At scale 1,
        // with a picture of 64 by 80, a zero anchor offset and no lift, its top-left is 64.5 left
        // of that point and 80.5 above it.
        return {b.x + s * (a.x - w - 0.5f), b.y + s * (a.y - h - lift - 0.5f), s * w, s * h};
    }
    const Box b = box_of(building, camera);
    return {b.f, b.g - 1.5f * b.u, b.w, 1.5f * b.u};
}

gfx::Vec2 building_foot(const rules::world::Location& building, const Camera& camera) {
    const std::vector<rules::map::Tile> cells = rules::world::Footprint::of(building).cells();
    // No cells would mean a division by zero below, so the anchor cell stands for the footprint.
    if (cells.empty()) return cell_point(camera, building.anchor.first, building.anchor.second);
    gfx::Vec2 sum;
    for (const rules::map::Tile& cell : cells) {
        const gfx::Vec2 p = cell_point(camera, cell.x, cell.y);
        sum.x += p.x;
        sum.y += p.y;
    }
    // The mean of the cell points: two cells at x 100 and 140 put the foot at 120.
    const float n = static_cast<float>(cells.size());
    return {sum.x / n, sum.y / n};
}

void draw_building(const rules::world::Location& building, const ka_art::KaArt* art,
                   const Camera& camera, bool highlighted) {
    const ka_art::Atlas* atlas = atlas_of(art);
    const Slot* sprite = building_sprite(atlas, building);
    if (sprite == nullptr) {
        placeholder(building, camera, highlighted);
        return;
    }
    const float s = camera.tile_px / 32.0f;
    bool night = false;
    {
        // The borrow ends with this block, so it is not held while the drawing below runs.
        auto frame = lights::FRAME.slot().borrow();
        night = *frame && (*frame)->night > 0.0f;
    }
    // With any night in the frame's light the untrimmed picture is drawn. The box comes from the
    // full size either way, so the building does not jump when the form changes.
    const Slot part = night ? whole_of(*sprite) : *sprite;
    const gfx::Rect rect = building_picture(building, art, camera);
    frame_probe::sprite(s * part.size[0], s * part.size[1]);
    // Drawn before the building, whose picture then covers the inside and leaves the rim. The rim
    // is at least one pixel: 16-pixel tiles would give 0.75.
    if (highlighted) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{s * part.size[0], s * part.size[1]};
        params.source = gfx::Rect{part.src[0], part.src[1], part.src[2], part.src[3]};
        chrome::silhouette(atlas->texture,
                           {rect.x + s * part.offset[0], rect.y + s * part.offset[1]},
                           std::max(1.0f, 1.5f * s), params, SPRITE_VIS.slot());
    }
    if (const ka_art::Living* living = living_of(camera, art, building)) {
        // This takes the trimmed record even at night, as the cleared picture has that size. It
        // returns false before drawing anything, so the plain picture below is not drawn over a
        // half-finished one.
        if (draw_living(*living, *art, *atlas, *sprite, {rect.x, rect.y}, s)) return;
    }
    draw_picture_form(picture_form(camera), *atlas, part, rect.x, rect.y,
                      {1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()}, s);
}

}  // namespace ui::world_view
