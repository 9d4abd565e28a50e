/*
 * Draws the lit buildings a second time at night, with the windows mask in place of their
 * pictures. draw_building_windows checks for art, a mask and some night, works out occupancy and
 * the garland once, then opens the windows pass and hands window_buildings to the view's sprite
 * step. That function filters the locations by kind, exploration, occupancy and fog, and gives the
 * rest to glow_one with a strength above 0. The frame's lights must be set beforehand, or nothing
 * is drawn.
 */
#include "ui/map/scene/window_glow.h"

#include <algorithm>
#include <cmath>

#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/footprint.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/draw/fog_shown.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/building_groups.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

namespace {

using rules::world::LocationKind;

// Eases 0 to 1 with no slope at either end: 0.25 gives 0.15625, 0.5 gives 0.5. Outside that range
// the curve turns back, so the caller clamps first.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// One lit building drawn through the windows material.
void glow_one(const rules::world::Location& place, const ka_art::KaArt& art,
              const ka_art::Atlas& atlas, const Camera& camera, const FrameCtx& ctx, float l) {
    const ka_art::Slot* sprite = atlas.rects.get({1, place.picture.first, place.picture.second});
    if (sprite == nullptr) return;
    const float s = camera.tile_px / 32.0f;
    const gfx::Rect rect = building_picture(place, &art, camera);
    const gfx::Vec2 foot = building_foot(place, camera);
    if (camera.tilt) {
        const ka_art::Cards* cards =
            atlas.building_cards(place.picture.first, place.picture.second);
        // Without cards, or with an empty group, a tilted building falls through to the single
        // standing picture below.
        if (cards != nullptr && !cards->empty()) {
            BuildingGroup group;
            group.atlas = &atlas;
            group.record = sprite;
            group.cards = *cards;
            group.at = {rect.x, rect.y};
            group.scale = s;
            group.foot = foot;
            group.vis = l;
            group.pick = {PICK_NONE, 0};
            draw_building_group(camera, ctx, group);
            return;
        }
    }
    const ka_art::Slot whole = whole_of(*sprite);
    gfx::DrawTextureParams params;
    params.source = gfx::Rect{whole.src[0], whole.src[1], whole.src[2], whole.src[3]};
    params.dest_size = gfx::Vec2{s * whole.size[0], s * whole.size[1]};
    const float x = rect.x + s * whole.offset[0];
    const float y = rect.y + s * whole.offset[1];
    auto draw = [&] {
        // The flat view can use full alpha because glow_level lets through only a strength of 1
        // there. Tilted, the alpha is read from the slot when the lambda runs, not when it is
        // made.
        const float v = camera.tilt ? SPRITE_VIS.slot() : 1.0f;
        sharp::draw(atlas.texture, x, y, {1.0f, 1.0f, 1.0f, v}, params);
    };
    if (!camera.tilt) {
        draw();
        return;
    }
    Sprite standing_sprite;
    standing_sprite.anchor = standing_sprite.turning = standing_sprite.drawing = foot;
    standing_sprite.fade = l;
    standing_sprite.picture = {x, y, params.dest_size->x, params.dest_size->y};
    standing(standing_sprite, camera, ctx, Member{false, std::nullopt}, draw, draw);
}

}  // namespace

sharp::GarlandLook garland_look(double t, bool on) {
    if (!on) return {};
    // At t = 23.85, k is 2, so mode 2 is fading into 3: 7.85 s of its 8 have passed, and (7.85 -
    // 7.7) / 0.3 gives a fade of 0.5.
    const double k = std::floor(t / 8.0);
    const auto mode = static_cast<std::int64_t>(k) % 5;
    sharp::GarlandLook g;
    g.on = true;
    // The remainder keeps the sign of k, so a negative time is wrapped: t = -1 gives k = -1 and
    // mode 4.
    g.mode = static_cast<std::uint8_t>(mode < 0 ? mode + 5 : mode);
    g.next = static_cast<std::uint8_t>((g.mode + 1) % 5);
    g.fade = smooth(std::clamp(static_cast<float>((t - 8.0 * k - 7.7) / 0.3), 0.0f, 1.0f));
    return g;
}

sharp::GarlandLook frame_garland() {
    return garland_look(clock::now(), holiday::look());
}

bool windows_lit(const rules::world::Location& place, bool occupied) {
    switch (place.kind) {
        case LocationKind::StoneBridge:
        case LocationKind::WoodenBridge:
            return false;
        case LocationKind::Palace:
        case LocationKind::Town:
        case LocationKind::Castle:
        case LocationKind::Fort:
            return occupied || !place.garrison.empty() || !place.stationed.empty();
        // A kind added to the enum glows whatever its occupancy unless it gets a case above.
        default:
            return true;
    }
}

float footprint_clear(const rules::game::Game& game, const rules::world::Location& place) {
    const rules::map::TileMap& map = game.world.map;
    const minimap::FogShown& shown = minimap::SHOWN.slot();
    // Darkness is indexed by the map's width, so the shown fog is used only when its size and
    // length match the map. Otherwise cells on the map count as clear.
    const bool grid = shown.width == static_cast<std::uint32_t>(map.width) &&
                      shown.height == static_cast<std::uint32_t>(map.height) &&
                      shown.darkness.size() == static_cast<std::size_t>(shown.width) * shown.height;
    float v = 1.0f;
    // The darkest cell decides: darkness 0, 51 and 0 give 1, 0.8 and 1, so the result is 0.8. One
    // cell off the map makes it 0, and a footprint with no cells leaves it at 1.
    for (const rules::map::Tile& cell : rules::world::Footprint::of(place).cells()) {
        float c = 0.0f;
        if (cell.x < 0 || cell.y < 0 || cell.x >= map.width || cell.y >= map.height) {
            c = 0.0f;
        } else if (!game.fog.enabled) {
            c = 1.0f;
        } else {
            const std::size_t at = static_cast<std::size_t>(cell.y) * map.width + cell.x;
            c = grid ? 1.0f - shown.darkness[at] / 255.0f : 1.0f;
        }
        v = std::min(v, c);
    }
    return v;
}

// With clear 0.8 and shade 0.6 the tilted view gets 0.6 and the flat view none, as it has no
// partial glow.
std::optional<float> glow_level(float clear, float shade, bool tilted) {
    if (clear < 0.01f) return std::nullopt;
    const float l = std::min(clear, shade);
    if (!(l > 0.0f)) return std::nullopt;
    if (!tilted && l < 1.0f) return std::nullopt;
    return l;
}

void window_buildings(const rules::game::Game& game, const ka_art::KaArt& art,
                      const std::vector<bool>& occupied, const Camera& camera) {
    const ka_art::Atlas* atlas = art.atlas();
    if (atlas == nullptr) return;
    const FrameCtx ctx = FrameCtx::of(camera);
    const Shade shade{&game.fog, {}, display::map_switches().extend_edge};
    const auto& places = game.world.locations;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const rules::world::Location& place = places[i];
        if (place.kind == LocationKind::StoneBridge || place.kind == LocationKind::WoodenBridge)
            continue;
        if (!location_explored(game, i)) continue;
        // Flags are matched by location index; a list shorter than the locations counts the rest
        // as unoccupied.
        if (!windows_lit(place, i < occupied.size() && occupied[i])) continue;
        const float clear = footprint_clear(game, place);
        const gfx::Vec2 foot = building_foot(place, camera);
        const std::optional<float> l =
            glow_level(clear, shade.at(camera, foot.x, foot.y), camera.tilt.has_value());
        if (!l) continue;
        glow_one(place, art, *atlas, camera, ctx, *l);
    }
}

void draw_building_windows(const rules::game::Game& game, const ka_art::KaArt* art,
                           const Camera& camera) {
    if (art == nullptr || art->atlas() == nullptr) return;
    const ka_art::OptTexture& mask = art->building_mask();
    if (!mask) return;
    float night = 0.0f;
    {
        // The borrow ends with this block, so the light frame is not held while the pass draws.
        auto frame = lights::FRAME.slot().borrow();
        if (!*frame) return;
        night = (*frame)->night;
    }
    if (!(night > 0.0f)) return;
    const std::vector<bool> occupied = rules::game::occupied_locations(game);
    // One garland state serves the whole pass; asking the clock for each building could split them
    // across a change of mode.
    const sharp::GarlandLook garland = frame_garland();
    sharp::windows_pass(*mask, night, garland, [&] {
        auto step = [&](const Camera& view) { window_buildings(game, *art, occupied, view); };
        in_view_sprites(camera, step);
    });
}

}  // namespace ui::world_view
