/*
 * Draws what lies flat on the map's ground under the standing pictures. marks_of, route_of,
 * edge_lines and edge_wanted only work out what is due, and the functions in `layers` take those
 * answers, or the atlas records, and issue the draw calls. The two building layers walk a list of
 * location indices and resolve each through place_at and card_place, so both skip exactly the same
 * places. Nothing is kept between calls: input comes from the Layer, the SPRITE_VIS slot and the
 * trailer's settings.
 */
#include "ui/map/scene/overlays.h"

#include <algorithm>

#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/map/fog.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/trailer.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/paint.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/camera/trailer_in_force.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/figures.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/route_arrows.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

namespace {

using rules::world::LocationKind;

// A place's picture with depth cards: its atlas, its record, its cards.
struct CardPlace {
    const ka_art::Atlas* atlas = nullptr;
    const ka_art::Slot* sprite = nullptr;
    const ka_art::Cards* cards = nullptr;
};

// None for the bridges, without art, atlas, cards or the picture.
std::optional<CardPlace> card_place(const ka_art::KaArt* art, const rules::world::Location& place) {
    // Bridges leave before the atlas is asked, so neither ground_cards nor picture_shadows draws
    // anything for them.
    if (place.kind == LocationKind::StoneBridge || place.kind == LocationKind::WoodenBridge)
        return std::nullopt;
    if (art == nullptr) return std::nullopt;
    const ka_art::Atlas* atlas = art->atlas();
    if (atlas == nullptr) return std::nullopt;
    const auto [type, variant] = place.picture;
    const ka_art::Cards* cards = atlas->building_cards(type, variant);
    // An empty card list counts as no cards, so such a place gets no flat shadow from
    // picture_shadows either.
    if (cards == nullptr || cards->empty()) return std::nullopt;
    const ka_art::Slot* sprite = atlas->rects.get({1, type, variant});
    if (sprite == nullptr) return std::nullopt;
    // All three pointers are non-null from here on, which is why the layers dereference them
    // unchecked. The struct owns none of them.
    return CardPlace{atlas, sprite, cards};
}

// Each side is at least 1 because the mesh code divides texture coordinates by it; a reported size
// of 0 becomes 1.
gfx::Vec2 texels_of(const ka_art::Atlas& atlas) {
    const sharp::Size t = sharp::texels(atlas.texture);
    return {std::max(t[0], 1.0f), std::max(t[1], 1.0f)};
}

// An index past the end gives null, which the layers skip. The pointer leads into the game's own
// list, so it must not be kept across a change of that list.
const rules::world::Location* place_at(const rules::game::Game& game, std::uint32_t index) {
    const auto& all = game.world.locations;
    return index < all.size() ? &all[index] : nullptr;
}

// False as well when the camera has no tilt at all.
bool eyes(const Camera& camera) {
    return camera.tilt && camera.tilt->kind == view25::TiltKind::Eye;
}

}  // namespace

gfx::Vec2 picture_origin(const rules::world::Location& place, const ka_art::KaArt* art,
                         const Camera& camera) {
    const gfx::Rect r = building_picture(place, art, camera);
    return {r.x, r.y};
}

std::vector<Mark> marks_of(const rules::game::Game& game, const TargetMark* mark,
                           const Camera& camera) {
    std::vector<Mark> out;
    const rules::map::TileMap& map = game.world.map;
    for (const rules::world::Army& army : game.world.armies) {
        // The fog and mark tests below use the army's tile, while the ring goes to its display
        // position.
        if (army.ship != 0) continue;
        const rules::map::Tile cell = army.tile(map);
        if (!game.fog.explored(cell.x, cell.y)) continue;
        // An army on the marked cell gives up its ring, so that cell shows the target mark alone.
        if (mark != nullptr && mark->cell == cell) continue;
        const auto [x, y] = rules::game::army_display_pos(game, army);
        out.push_back({{x, y}, "Selection-1", ARMY_RING});
    }
    if (mark != nullptr) {
        const auto [x, y] = map.center(mark->cell.x, mark->cell.y);
        out.push_back({{x, y}, mark->picture, mark->color});
    }
    // Pushed last, so the hero's ring is drawn over the others where they overlap.
    if (!rules::game::hero_aboard(game) && !eyes(camera)) {
        const auto [x, y] = rules::game::hero_shown_point(game);
        out.push_back({{x, y}, "Selection-1", HERO_RING});
    }
    return out;
}

std::optional<std::span<const rules::map::Tile>> route_of(
    const rules::game::Game& game, std::optional<std::span<const rules::map::Tile>> given,
    const Camera& camera) {
    if (eyes(camera)) return std::nullopt;
    // The span only views game.path, so it holds no longer than that path stays unchanged. An
    // empty path falls through to the given route.
    if (!game.path.empty()) return std::span<const rules::map::Tile>(game.path);
    return given;
}

std::array<EdgeLine, 2> edge_lines(const rules::map::TileMap& map, const Camera& camera) {
    const float t = camera.tile_px;
    const float k =
        map.grid == rules::map::Grid::Square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    const float w = static_cast<float>(map.width);
    const float h = static_cast<float>(map.height);
    // Cell 0 has its centre at map coordinate 0, so the edge lies half a cell before it. With 32
    // pixels a cell, a width of 10 and no scroll or origin, left is -16 and right is 304.
    const float left = -0.5f * t - camera.scroll.x + camera.origin.x;
    const float right = (w - 0.5f) * t - camera.scroll.x + camera.origin.x;
    const float top = -0.5f * k * t - camera.scroll.y + camera.origin.y;
    const float bottom = (h - 0.5f) * k * t - camera.scroll.y + camera.origin.y;
    // The outer outline stands off by 0.35 of a cell, and by that times the row factor vertically.
    // At 32 pixels a cell that is 11.2 pixels a side, so a 320 pixel wide inner outline gets an
    // outer one of 342.4.
    const float d = 0.35f * t;
    // The thickness floor of 1.5 pixels keeps the lines visible when zoomed out. It takes over
    // below 10 pixels a cell for the inner line and below about 21 for the outer one.
    return {{{{left, top, right - left, bottom - top}, std::max(0.15f * t, 1.5f), 0.95f},
             {{left - d, top - k * d, right - left + 2.0f * d, bottom - top + 2.0f * k * d},
              std::max(0.07f * t, 1.5f),
              0.8f}}};
}

bool edge_wanted() {
    if (trailer_camera() == nullptr) return true;
    const std::optional<trailer::Config>& config = trailer::CONFIG::get();
    // A trailer camera without a configuration means no frame, the opposite of having no trailer
    // camera.
    if (!config) return false;
    const bool first_two =
        config->mode == trailer::Mode::Render || config->mode == trailer::Mode::Plan;
    return first_two && trailer::RUNTIME.slot().edges_free;
}

float shade_at(const std::optional<Shade>& shade, const Camera& camera, float x, float y) {
    return shade ? shade->at(camera, x, y) : 1.0f;
}

namespace layers {

void ground_cards(const Layer& layer, std::span<const std::uint32_t> locations) {
    const Camera& camera = layer.camera;
    // Screen pixels per picture pixel: a cell of 32 pixels shows the picture at its own size, one
    // of 48 at 1.5 times.
    const float s = camera.tile_px / 32.0f;
    for (const std::uint32_t index : locations) {
        const rules::world::Location* place = place_at(layer.game, index);
        if (place == nullptr) continue;
        const std::optional<CardPlace> p = card_place(layer.art, *place);
        if (!p) continue;
        const gfx::Vec2 origin = picture_origin(*place, layer.art, camera);
        const ka_art::Slot& r = *p->sprite;
        // Card points are counted from the corner of the full picture, so this takes origin and
        // full_size and not the smaller opaque part.
        const gfx::Rect picture{r.origin[0], r.origin[1], r.full_size[0], r.full_size[1]};
        const gfx::Vec2 tex = texels_of(*p->atlas);
        for (const ka::cards::Card& card : *p->cards) {
            // Standing cards are left out here; draw_cards skips the ground ones in turn, so no
            // card is drawn by both.
            if (!card.ground) continue;
            gfx::Mesh mesh = card_mesh_form(camera, card, origin.x, origin.y, s, picture, tex,
                                            {1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()});
            // card_mesh_form returns a mesh without texture, so it has to be set before drawing.
            mesh.texture = p->atlas->texture;
            sharp::draw_mesh_sharp(mesh, s, s);
        }
    }
}

void picture_shadows(const Layer& layer, std::span<const std::uint32_t> locations, float strength) {
    const Camera& camera = layer.camera;
    const float s = camera.tile_px / 32.0f;
    for (const std::uint32_t index : locations) {
        const rules::world::Location* place = place_at(layer.game, index);
        if (place == nullptr) continue;
        const std::optional<CardPlace> p = card_place(layer.art, *place);
        if (!p) continue;
        const gfx::Vec2 origin = picture_origin(*place, layer.art, camera);
        const ka_art::Slot& r = *p->sprite;
        gfx::DrawTextureParams params;
        // Only the opaque part is drawn here, so its offset within the full picture must be scaled
        // and added to the corner. An offset of 10 at scale 1.5 moves it 15 pixels.
        params.dest_size = gfx::Vec2{s * r.size[0], s * r.size[1]};
        params.source = gfx::Rect{r.src[0], r.src[1], r.src[2], r.src[3]};
        chrome::shadow_only(strength, p->atlas->texture,
                            {origin.x + s * r.offset[0], origin.y + s * r.offset[1]}, params);
    }
}

void marks(const Layer& layer) {
    for (const Mark& m : marks_of(layer.game, layer.args.mark, layer.camera))
        draw_mark(layer.camera, m.at.x, m.at.y, m.picture, m.colour);
    // The route comes after the rings and so lies over them.
    if (const auto route = route_of(layer.game, layer.args.route, layer.camera))
        draw_route(layer.game, *route, layer.camera);
}

void edge_frame(const Layer& layer) {
    if (!edge_wanted()) return;
    for (const EdgeLine& line : edge_lines(layer.game.world.map, layer.camera))
        paint::outline(line.rect, line.thickness, {0.0f, 0.0f, 0.0f, line.alpha});
}

}  // namespace layers

}  // namespace ui::world_view
