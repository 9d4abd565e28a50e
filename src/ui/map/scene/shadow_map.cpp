/*
 * Keeps two baked shadow layers of the map, one for each cast, and lays them on the scene. A
 * refresh decides from the map key, the fog stamp and each layer's own key what must be baked
 * again; a bake collects the casters near explored ground and draws their shadows into the layer's
 * texture. Drawing only reads the SHADOW_MAP slot, so the refresh has to run before it in a frame.
 * Both layers share the space stored in that slot.
 */
#include "ui/map/scene/shadow_map.h"

#include <cmath>

#include "gfx/camera.h"
#include "rules/game/game.h"
#include "rules/map/fog.h"
#include "rules/world/footprint.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/render_cache.h"
#include "ui/map/scene/shadows.h"

namespace ui::world_view {

namespace {

// Some cell of the w x h block left and up from (x, y) is explored or
// within 2 cells of an explored one.
bool near_explored(const rules::fog::Fog& fog, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h) {
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i)
            if (fog.explored_near(x - i, y - j, 2)) return true;
    return false;
}

// Bakes a layer when forced or when its key is new; true when it baked.
bool refresh_layer(ShadowLayer& layer, bool force, std::uint64_t key, const ShadowSpace& space,
                   const Cast& cast, const rules::game::Game& game, const ka_art::KaArt& art,
                   Lean lean) {
    // A layer is reused only if it holds a target and its key is unchanged; `force` overrides
    // both.
    if (!force && layer.target && layer.key == key) return false;
    // A held target of the same size is baked over: it is cleared first.
    const bool same = layer.target && layer.target->texture().width() == space.width &&
                      layer.target->texture().height() == space.height;
    gfx::RenderTarget target =
        same ? *layer.target
             : gfx::RenderTarget::make(space.width, space.height, gfx::Filter::Linear);
    if (!bake_layer(game, art, space, cast, target, lean)) {
        // Without sheets the layer stays empty, never showing what the
        // target held before.
        render_cache::fill_space(
            target, {0.0f, 0.0f, static_cast<float>(space.width), static_cast<float>(space.height)},
            [] {
                render_cache::back_to_2d();
                gfx::clear_background(gfx::BLANK);
            });
        render_cache::back_to_2d();
    }
    // The key is stored for an emptied layer too, so missing sheets do not cause a bake on each
    // call; the next try comes with a new key or a forced refresh.
    layer.key = key;
    layer.target = std::move(target);
    return true;
}

}  // namespace

std::int32_t object_side(const rules::map::MapObject& object) {
    // For these kinds the tens of the number are the side: 34 gives 3, while 7 gives 0 and is
    // raised to 1.
    if (object.kind >= 1 && object.kind <= 8) return std::max(1, object.number / 10);
    return 1;
}

// The lists hold indices into the game's locations and objects, so they are valid only until
// either of those changes. Both are emptied first, which lets a caller reuse them.
void shadow_casters(const rules::game::Game& game, CasterLists& out) {
    out.buildings.clear();
    out.objects.clear();
    const rules::fog::Fog& fog = game.fog;
    const auto& locations = game.world.locations;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const rules::world::Location& l = locations[i];
        // Bridges are never listed, so they get no baked shadow.
        if (l.kind == rules::world::LocationKind::StoneBridge ||
            l.kind == rules::world::LocationKind::WoodenBridge)
            continue;
        const auto [w, h] = l.size;
        const auto rows = static_cast<std::int32_t>(rules::world::footprint_rows(w, h));
        // A size of 0 still tests the anchor cell, as the block is at least 1 by 1.
        if (near_explored(fog, l.anchor.first, l.anchor.second, std::max(w, 1), std::max(rows, 1)))
            out.buildings.push_back(static_cast<std::uint32_t>(i));
    }
    const auto& objects = game.world.map.objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const rules::map::MapObject& o = objects[i];
        const std::int32_t n = object_side(o);
        if (near_explored(fog, o.x, o.y, n, n))
            out.objects.push_back(static_cast<std::uint32_t>(i));
    }
}

float baked_strength(const rules::map::TileMap& map, const ShadowSpace& space, gfx::Vec2 texel) {
    // Guards the division below against a space without a scale.
    if (!(space.k > 0.0f)) return 0.0f;
    // Turns a texel back into a map point: texel 100 at 4 texels per unit with origin -8 is 17.
    // Points in the margin fall outside the map and get no shadow.
    const rules::map::Tile t =
        map.tile_at(texel.x / space.k + space.origin.x, texel.y / space.k + space.origin.y);
    if (!map.inside(t.x, t.y)) return 0.0f;
    // Surfaces 0 to 2 take the shadow at half strength.
    return map.surface(t.x, t.y) < 3 ? 0.5f : 1.0f;
}

// Tells only that both atlases exist; bake_layer still checks for the sharp and the soft sheet
// itself.
bool shadow_atlases(const ka_art::KaArt& art) {
    return art.atlas() != nullptr && art.shadow_atlas() != nullptr;
}

bool bake_layer(const rules::game::Game& game, const ka_art::KaArt& art, const ShadowSpace& space,
                const Cast& cast, const gfx::RenderTarget& target, Lean lean) {
    const ka_art::ShadowAtlas* sheets = art.shadow_atlas();
    if (sheets == nullptr || !sheets->sharp || !sheets->soft) return false;
    // A camera whose pixels are the layer's texels. With 4 texels per unit and origin -8 the
    // scroll is -32, so map point 0 lands on texel 32, the inverse of what baked_strength
    // computes.
    Camera flat;
    flat.tile_px = space.k;
    flat.scroll = {space.origin.x * space.k, space.origin.y * space.k};
    flat.origin = {0.0f, 0.0f};
    flat.size = {static_cast<float>(space.width), static_cast<float>(space.height)};
    flat.area = {0.0f, 0.0f, flat.size.x, flat.size.y};
    flat.square = game.world.map.grid.kind() == rules::map::Grid::Square;
    CasterLists casters;
    shadow_casters(game, casters);
    const rules::map::TileMap& map = game.world.map;
    const StrengthAt strength = [&map, &space](gfx::Vec2 p) {
        return baked_strength(map, space, p);
    };
    // The layer is laid on the scene at the cast's strength.
    const Cast whole{cast.dir, cast.length, 1.0f};
    // Position and caster are ignored: one layer holds one cast for the whole map.
    const CastsAt along = [&whole](gfx::Vec2, bool, std::uint64_t) {
        return std::vector<Cast>{whole};
    };
    // The first batch belongs to the sharp sheet and the second to the soft one; swapped, they
    // would sample the wrong picture.
    ShadowBatches batches =
        cast_shadows(art, flat, game, {casters.buildings, casters.objects}, strength, along, lean);
    render_cache::fill_space(target, {0.0f, 0.0f, flat.size.x, flat.size.y}, [&] {
        render_cache::back_to_2d();
        gfx::clear_background(gfx::BLANK);
        batches.first.draw_coverage(sheets->sharp);
        batches.second.draw_coverage(sheets->soft);
    });
    render_cache::back_to_2d();
    return true;
}

Baked refresh_shadow_map(std::uint64_t map_key, const ShadowSpace& space, std::uint64_t fog,
                         double time, const Cast& a, const Cast& b, const rules::game::Game& game,
                         const ka_art::KaArt& art, Lean lean) {
    std::optional<ShadowMap>& slot = SHADOW_MAP.slot();
    bool force = false;
    if (!slot || slot->map_key != map_key) {
        // Replacing the whole record drops both layers of the previous map. The space is taken
        // over only here, so a changed space needs a new map key to have an effect.
        slot = ShadowMap{};
        slot->map_key = map_key;
        slot->fog = fog;
        slot->space = space;
        force = true;
    } else if (slot->fog != fog && time - slot->last_bake >= 0.5) {
        // The new stamp is stored only when the bake is due. Until then the old one stays and
        // keeps the difference visible: after a bake at 10.0, fog that changes at 10.2 is baked by
        // the first call from 10.5 on.
        slot->fog = fog;
        force = true;
    }
    Baked baked;
    // Each layer has its own key, so a change of one cast bakes that layer alone, while `force`
    // bakes both.
    baked.a =
        refresh_layer(slot->a, force, shadow_key(map_key, a), slot->space, a, game, art, lean);
    baked.b =
        refresh_layer(slot->b, force, shadow_key(map_key, b), slot->space, b, game, art, lean);
    // A bake for a changed cast also restarts the half second the fog has to wait.
    if (baked.a || baked.b) slot->last_bake = time;
    return baked;
}

void draw_shadow_map(const Cast& a, const Cast& b, const Camera& camera) {
    const std::optional<ShadowMap>& slot = SHADOW_MAP.slot();
    if (!slot) return;
    // The strength is applied here because the layers are baked at full strength. They are placed
    // with the stored space they were baked for.
    if (a.strength > 0.0f && slot->a.target)
        draw_shadow_space(slot->space, camera, slot->a.target->texture(), a.strength);
    if (b.strength > 0.0f && slot->b.target)
        draw_shadow_space(slot->space, camera, slot->b.target->texture(), b.strength);
}

void drop_shadow_map() {
    // With the slot empty, drawing does nothing and the next refresh bakes both layers anew.
    SHADOW_MAP.slot().reset();
}

}  // namespace ui::world_view
