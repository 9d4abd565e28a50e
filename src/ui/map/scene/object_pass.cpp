#include "ui/map/scene/object_pass.h"

#include <algorithm>
#include <variant>

#include "rules/game/game.h"
#include "rules/world/world.h"
#include "ui/kit/world_view_hooks.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/decor.h"
#include "ui/map/scene/later_layers_standin.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

namespace object_pass {

bool is_static(const rules::map::MapObject& object, float anim_level) {
    return object.kind != 9 || anim_level == 0.0f;
}

float tiny_fade(gfx::Rect picture, float dpi) {
    const float v = std::clamp(std::min(picture.w, picture.h) * dpi - 2.0f, 0.0f, 1.0f);
    return v * v * (3.0f - 2.0f * v);
}

bool lies_flat(const rules::world::Location& place) {
    return place.kind == rules::world::LocationKind::StoneBridge ||
           place.kind == rules::world::LocationKind::WoodenBridge;
}

bool is_small(const rules::map::MapObject& object) {
    return object.kind >= 1 && object.kind <= 3;
}

}  // namespace object_pass

namespace {

// Draws a map object or decoration at the alpha of its fade, on the ground
// of a tilted view.
void draw_faded(const Layer& layer, const rules::map::MapObject& object, float alpha) {
    float& vis = SPRITE_VIS.slot();
    const float before = vis;
    vis = before * alpha;
    if (layer.camera.tilt) {
        ground(layer.camera, [&] { draw_object(object, layer.art, layer.camera, layer.ctx); });
    } else {
        draw_object(object, layer.art, layer.camera, layer.ctx);
    }
    vis = before;
}

void draw_ordinary(const Layer& layer, const rules::map::MapObject& object) {
    const float v =
        object_pass::tiny_fade(object_picture(object, layer.art, layer.camera), layer.ctx.dpi);
    if (v > 0.0f) draw_faded(layer, object, v);
}

void draw_place(const Layer& layer, const rules::world::Location& place) {
    if (layer.camera.tilt) {
        ground(layer.camera, [&] { draw_building(place, layer.art, layer.camera, false); });
    } else {
        draw_building(place, layer.art, layer.camera, false);
    }
}

}  // namespace

namespace layers {

void draw_items(const Layer& layer, std::span<const Item> items, static_draw::Pass& pass) {
    const auto& objects = layer.game.world.map.objects;
    const auto& places = layer.game.world.locations;
    decor::List decorations;
    if (decor::on()) decorations = decor::list(layer.game);
    for (std::size_t n = 0; n < items.size(); ++n) {
        const Drawable& item = items[n].second;
        if (const auto* o = std::get_if<item::Object>(&item)) {
            const rules::map::MapObject& object = objects[o->index];
            pass.object(n, object_pass::is_static(object, layer.ctx.anim_level), o->index,
                        [&] { draw_ordinary(layer, object); });
        } else if (const auto* d = std::get_if<item::Decor>(&item)) {
            if (decorations && d->index < decorations->size())
                draw_ordinary(layer, (*decorations)[d->index]);
        } else if (const auto* b = std::get_if<item::Building>(&item)) {
            draw_place(layer, places[b->index]);
        }
        // Building cards, figures, the parked ship and spell pictures stand up
        // with the standing sprites.
    }
}

void standing_objects(const Layer& layer, std::span<const std::uint32_t> objects,
                      std::span<const std::uint8_t> visible) {
    const auto& all = layer.game.world.map.objects;
    for (std::size_t i = 0; i < objects.size() && i < visible.size(); ++i) {
        if (objects[i] >= all.size()) break;
        const rules::map::MapObject& object = all[objects[i]];
        if (visible[i] != 0 && object_pass::is_small(object)) draw_faded(layer, object, 1.0f);
    }
}

}  // namespace layers

}  // namespace ui::world_view
