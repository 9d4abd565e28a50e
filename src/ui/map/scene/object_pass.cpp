/*
 * Walks the sorted items and, for what stands upright, builds a sprite (foot, picture box, fade,
 * fog) and hands it with a drawing callback to the standing helpers. Map objects take a longer
 * way: the static pass gets the item's position and a callback, and that callback tries the flat
 * fast pass, then the depth one, then the ordinary drawing. Both fast passes are opened before the
 * walk and finished after it, so their work spans the whole list. Hills can also be drawn without
 * the list, straight from an object index and past the fast passes.
 */
#include "ui/map/scene/object_pass.h"

#include <algorithm>
#include <variant>

#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/footprint.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/map/scene/building_groups.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/decor.h"
#include "ui/map/scene/depth_fast.h"
#include "ui/map/scene/figures.h"
#include "ui/map/scene/flat_fast.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/visibility.h"

namespace ui::world_view {

namespace object_pass {

// The level is compared with exactly 0 because the sway in draw_object is multiplied by it: at 0
// the lean comes out 0 and a tree stands still like the other kinds, while at 0.01 it still moves.
bool is_static(const rules::map::MapObject& object, float anim_level) {
    return object.kind != 9 || anim_level == 0.0f;
}

// Smoothstep over the one pixel between 2 and 3. A picture of 10 by 1.125 at dpi 2 has a smaller
// side of 2.25 pixels, so v is 0.25 and the fade 0.0625 * 2.5 = 0.156; at 2.5 pixels it is 0.5.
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

using object_pass::PICK_ARMY;
using object_pass::PICK_HERO;
using object_pass::PICK_PLACE;

// The three points of the sprite start out equal, at the foot, and no caller here moves them
// apart. Without a fog cell the sprite carries none, as for armies, the ship, the hero and spells.
Sprite sprite_of(gfx::Vec2 foot, gfx::Rect picture, float fade,
                 std::optional<rules::map::Tile> fog = std::nullopt) {
    Sprite s;
    s.fog = fog;
    s.anchor = s.turning = s.drawing = foot;
    s.fade = fade;
    s.picture = picture;
    return s;
}

// A map object or decoration standing at its foot (flat screen), faded by
// its size.
void draw_ordinary(const Layer& layer, const rules::map::MapObject& object, gfx::Vec2 foot) {
    const Camera& camera = layer.camera;
    const gfx::Rect picture = object_picture(object, layer.art, camera);
    const float v = object_pass::tiny_fade(picture, layer.ctx.dpi);
    // Written as a negation so that a NaN fade returns here as well as a fade of 0.
    if (!(v > 0.0f)) return;
    const Sprite sprite = sprite_of(foot, picture, v, object_fog(layer.game.world.map, object));
    standing_core(sprite, camera, layer.ctx, object, layer.art, true);
}

// A small map object standing at its foot at full alpha, in its fog.
void draw_small(const Layer& layer, const rules::map::MapObject& object) {
    // The foot is worked out from the object here, as there is no list item to bring it. Unlike
    // draw_ordinary there is no fade by size, so a hill is handed on however small its picture
    // gets.
    const Sprite sprite = sprite_of(object_foot(object, layer.camera),
                                    object_picture(object, layer.art, layer.camera), 1.0f,
                                    object_fog(layer.game.world.map, object));
    standing_core(sprite, layer.camera, layer.ctx, object, layer.art, false);
}

// The frame's fast passes, either or both absent.
struct Fast {
    // When both are open the flat pass is asked first and settles the object, so the depth pass
    // gets objects only while `flat` is absent.
    std::optional<flat_fast::Pass> flat;
    std::optional<depth_fast::Pass> depth;
};

// Runs the ordinary drawing with the pieces it draws captured (and the
// matrices it pushes noted) and hands them over.
template <class Draw>
std::vector<sharp::Piece> captured(Draw&& draw) {
    // Pieces left by an earlier capture would otherwise be counted to this object. The borrow is a
    // temporary that ends with the statement, so it isn't held while draw() runs.
    sharp::CAPTURED.slot().borrow()->clear();
    // Switches capturing off on every way out, also when draw() throws; left on, the flag would go
    // on affecting later drawing that has nothing to do with this object.
    struct Stop {
        ~Stop() { sharp::CAPTURING.store(false, std::memory_order_relaxed); }
    } stop;
    sharp::CAPTURING.store(true, std::memory_order_relaxed);
    draw();
    // The pieces are moved out and an empty list put in their place, before `stop` is destroyed.
    return std::exchange(*sharp::CAPTURED.slot().borrow(), {});
}

// One static map object: through a fast pass when one is open.
void draw_static(const Layer& layer, Fast& fast, std::uint32_t index, gfx::Vec2 foot) {
    const rules::map::MapObject& object = layer.game.world.map.objects[index];
    if (fast.flat) {
        flat_fast::Pass& pass = *fast.flat;
        // In checking mode the object goes through the ordinary drawing under capture, and the
        // pass gets the pieces to compare; build() and draw() aren't called for it.
        if (pass.checking()) {
            const auto pieces = captured([&] { draw_ordinary(layer, object, foot); });
            pass.check(index, pieces);
            return;
        }
        // Build must come before draw, and its answer decides who draws. NotHandled falls back to
        // the ordinary drawing, whereas FadedOut draws nothing, which matches draw_ordinary
        // returning early at a fade of 0.
        switch (pass.build(index)) {
            case flat_fast::Built::NotHandled:
                draw_ordinary(layer, object, foot);
                return;
            case flat_fast::Built::FadedOut:
                return;
            case flat_fast::Built::Built:
                pass.draw();
                return;
        }
    }
    if (fast.depth) {
        depth_fast::Pass& pass = *fast.depth;
        if (pass.checking()) {
            // Emptied before the capture so that the noted matrices are this object's alone, and
            // again after check(), which still reads them.
            depth_fast::PUSHED.slot().clear();
            const Keep<bool> noting(depth_fast::NOTING, true);
            const auto pieces = captured([&] { draw_ordinary(layer, object, foot); });
            pass.check(index, foot, pieces, depth_fast::PUSHED.slot());
            depth_fast::PUSHED.slot().clear();
            return;
        }
        // False means the pass did not take the object, and the ordinary drawing below does it
        // instead.
        if (pass.draw(index, foot)) return;
    }
    draw_ordinary(layer, object, foot);
}

void draw_place(const Layer& layer, std::size_t index) {
    const rules::world::Location& place = layer.game.world.locations[index];
    const Camera& camera = layer.camera;
    // A bridge is drawn directly, through ground() under tilt, and returns before any sprite or
    // pick target is made, so this path registers no pick for it.
    if (object_pass::lies_flat(place)) {
        if (camera.tilt) {
            ground(camera, [&] { draw_building(place, layer.art, camera, false); });
        } else {
            draw_building(place, layer.art, camera, false);
        }
        return;
    }
    // The place's box in the atlas with the key of the atlas texture, passed along for picking. It
    // stays empty without an atlas or without a picture; the place is drawn all the same. The
    // leading 1 of the lookup selects place pictures, where map objects use 0.
    std::optional<PickSource> source;
    if (const ka_art::Atlas* atlas = atlas_of(layer.art)) {
        if (const ka_art::Slot* card =
                atlas->rects.get({1, place.picture.first, place.picture.second})) {
            source = PickSource{{card->src[0], card->src[1], card->src[2], card->src[3]},
                                sprite_alpha::key_of(atlas->texture)};
        }
    }
    const Sprite sprite =
        sprite_of(building_foot(place, camera), building_picture(place, layer.art, camera), 1.0f,
                  building_fog(layer.game.world.map, place));
    standing_picked_map(sprite, camera, layer.ctx, {PICK_PLACE, index}, source, place, layer.art,
                        false);
}

// Tries the place as a group of cards and falls back to draw_place in each other case: a bridge,
// no atlas, no picture, no cards for the picture, or building_group answering false. A false
// answer therefore has to mean that nothing was drawn, or the place would appear twice.
void draw_cards(const Layer& layer, std::size_t index) {
    const rules::world::Location& place = layer.game.world.locations[index];
    const ka_art::Atlas* atlas = atlas_of(layer.art);
    if (!object_pass::lies_flat(place) && atlas != nullptr) {
        if (const ka_art::Slot* entry =
                atlas->rects.get({1, place.picture.first, place.picture.second});
            entry != nullptr &&
            atlas->building_cards(place.picture.first, place.picture.second) != nullptr) {
            const gfx::Vec2 at = object_pass::cards_at(layer.camera, place, entry->full_size);
            if (layers::building_group(layer, place, at, false)) return;
        }
    }
    draw_place(layer, index);
}

void draw_army_item(const Layer& layer, std::size_t index) {
    const rules::game::Game& game = layer.game;
    const rules::world::Army& army = game.world.armies[index];
    const Camera& camera = layer.camera;
    const gfx::Vec2 at = vec_of(rules::game::army_display_pos(game, army));
    const gfx::Vec2 p = flat_point(camera, at);
    // Stays empty when the army has no figure or the figure has no sheet. The sprite then takes a
    // fixed box of 26 by 26 around the point, 21 above it and 5 below, which does not grow with
    // the zoom.
    std::optional<gfx::Rect> rect;
    if (const auto figure = rules::game::army_figure(army))
        rect = figure_rect(layer.art, figure->name, at, camera, figure->ship);
    const Sprite sprite =
        sprite_of(p, rect.value_or(gfx::Rect{p.x - 13.0f, p.y - 21.0f, 26.0f, 26.0f}), 1.0f);
    // A hidden army still goes through the drawing; only its pick kind changes to PICK_NONE.
    const PickTarget target{rules::game::army_hidden(game, army) ? PICK_NONE : PICK_ARMY, index};
    auto draw = [&] { draw_army(game, army, layer.args.assets, layer.art, camera); };
    standing_picked(sprite, camera, layer.ctx, target, std::nullopt, draw);
}

void draw_parked_ship(const Layer& layer) {
    const rules::game::Game& game = layer.game;
    // While the hero is aboard there is no parked ship to draw, so the item is passed over.
    if (!game.ship || game.ship->aboard) return;
    const Camera& camera = layer.camera;
    const gfx::Vec2 at = vec_of(game.world.map.center(game.ship->tile.x, game.ship->tile.y));
    const gfx::Vec2 p = flat_point(camera, at);
    const std::string_view name = rules::world::figure_sprite(rules::world::FIGURE_HERO_SHIP);
    const Sprite sprite =
        sprite_of(p,
                  figure_rect(layer.art, name, at, camera, true)
                      .value_or(gfx::Rect{p.x - 20.0f, p.y - 20.0f, 40.0f, 40.0f}),
                  1.0f);
    // draw_figure reports whether it drew; when it did not, the plain ship is drawn at the same
    // point, so the ship shows without its art too.
    auto draw = [&] {
        if (!draw_figure(layer.art, name, at, std::nullopt, 0, camera, true))
            draw_ship(camera, at.x, at.y, HERO_SAIL);
    };
    standing(sprite, camera, layer.ctx, Member{false, std::nullopt}, draw, draw);
}

void draw_hero_item(const Layer& layer) {
    const rules::game::Game& game = layer.game;
    const Camera& camera = layer.camera;
    const gfx::Vec2 p = flat_point(camera, vec_of(rules::game::hero_shown_point(game)));
    const Sprite sprite = sprite_of(p, hero_picture(game, layer.art, camera), 1.0f);
    // The index is 0 since there is a single hero; PICK_NONE replaces the kind while the hero is
    // hidden.
    const PickTarget target{rules::game::hero_hidden(game) ? PICK_NONE : PICK_HERO, 0};
    auto draw = [&] { draw_hero(game, layer.args.assets, layer.art, camera); };
    without_near_fade(sprite, camera, layer.ctx, target, std::nullopt, draw);
}

void draw_spell_item(const Layer& layer, std::uint8_t slot) {
    const SpellShown* spell = layer.args.spell;
    // The list may hold a spell item while the layer shows no spell; the item then draws nothing.
    if (spell == nullptr) return;
    const gfx::Vec2 p = flat_point(layer.camera, spell->at);
    const Sprite sprite = sprite_of(p, spell_picture(*spell, slot, layer.camera), 1.0f);
    auto draw = [&] { layers::spell_layer(layer, *spell, slot); };
    standing(sprite, layer.camera, layer.ctx, Member{false, std::nullopt}, draw, draw);
}

}  // namespace

namespace object_pass {

// Works in art pixels, 32 to a tile, and scales at the end. With tile_px 64 (s = 2), a picture
// anchor of (16, 11), a card of 64 by 40 and a footprint 2 wide and 1 tall, the corner lies 2 *
// (16 - 64 - 0.5) = -97 from b across and 2 * (11 - 40 - 11 - 0.5) = -81 down.
gfx::Vec2 cards_at(const Camera& camera, const rules::world::Location& place,
                   std::array<float, 2> card) {
    const float s = camera.tile_px / 32.0f;
    const auto [cx, cy] =
        rules::map::Grid::center(camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex,
                                 place.anchor.first, place.anchor.second);
    const auto [ax, ay] = rules::world::bridge_anchor(place.picture.first, place.picture.second);
    // The test is strict, so a footprint as wide as it is tall is not raised.
    const float d = place.size.second < place.size.first ? 11.0f : 0.0f;
    const gfx::Vec2 b = flat_point(camera, {cx + 0.5f, cy + half_row(camera)});
    return {b.x + (static_cast<float>(ax) - card[0] - 0.5f) * s,
            b.y + s * (static_cast<float>(ay) - card[1] - d - 0.5f)};
}

}  // namespace object_pass

namespace layers {

// Reads the switches at each call, so the overload without modes follows them from one frame to
// the next.
FastModes FastModes::of_env() {
    return {flat_fast::mode::MODE.get(), depth_fast::mode::MODE.get()};
}

void draw_items(const Layer& layer, std::span<const Item> items, static_draw::Pass& pass) {
    draw_items(layer, items, pass, FastModes::of_env());
}

void draw_items(const Layer& layer, std::span<const Item> items, static_draw::Pass& pass,
                FastModes modes) {
    const auto& objects = layer.game.world.map.objects;
    const rules::map::TileMap& map = layer.game.world.map;
    Fast fast;
    // Either call may leave its pass empty, and draw_static then goes on to the next way of
    // drawing.
    fast.flat = flat_fast::Pass::begin(map, layer.art, layer.camera, layer.ctx, modes.flat);
    fast.depth = depth_fast::Pass::begin(map, layer.art, layer.camera, layer.ctx, modes.depth);
    decor::List decorations;
    if (decor::on()) decorations = decor::list(layer.game);
    for (std::size_t n = 0; n < items.size(); ++n) {
        const Drawable& item = items[n].second;
        if (const auto* o = std::get_if<item::Object>(&item)) {
            // Object indices are not tested here: the items must have been built from this same
            // map, with its objects unchanged since.
            const rules::map::MapObject& object = objects[o->index];
            // `n` is the position in the sorted list and `o->index` the object's place in the map;
            // the two differ and must not be swapped. The callback holds references to locals, so
            // it has to be done with before this iteration ends.
            pass.object(n, object_pass::is_static(object, layer.ctx.anim_level), o->index,
                        [&] { draw_static(layer, fast, o->index, o->foot); });
        } else if (const auto* d = std::get_if<item::Decor>(&item)) {
            // An item is dropped when decorations are switched off or the fresh list is shorter
            // than the one the item was made from.
            if (decorations && d->index < decorations->size())
                draw_ordinary(layer, (*decorations)[d->index], d->foot);
        } else if (const auto* b = std::get_if<item::Building>(&item)) {
            draw_place(layer, b->index);
        } else if (const auto* c = std::get_if<item::CardBuilding>(&item)) {
            draw_cards(layer, c->index);
        } else if (const auto* a = std::get_if<item::Army>(&item)) {
            draw_army_item(layer, a->index);
        } else if (std::holds_alternative<item::Ship>(item)) {
            draw_parked_ship(layer);
        } else if (std::holds_alternative<item::Hero>(item)) {
            draw_hero_item(layer);
        } else if (const auto* spell = std::get_if<item::Spell>(&item)) {
            draw_spell_item(layer, spell->slot);
        }
    }
    // Finished only after the last item, since any item of the walk may still use the pass.
    if (fast.flat) fast.flat->finish();
    if (fast.depth) fast.depth->finish();
}

void hill(const Layer& layer, std::uint32_t object) {
    const auto& all = layer.game.world.map.objects;
    if (object < all.size()) draw_small(layer, all[object]);
}

void standing_objects(const Layer& layer, std::span<const std::uint32_t> objects,
                      std::span<const std::uint8_t> visible) {
    const auto& all = layer.game.world.map.objects;
    // Flags are matched to objects by position; where the two spans differ in length, the surplus
    // is ignored.
    for (std::size_t i = 0; i < objects.size() && i < visible.size(); ++i) {
        // An index past the map's objects ends the whole pass, not just this entry.
        if (objects[i] >= all.size()) break;
        const rules::map::MapObject& object = all[objects[i]];
        if (visible[i] == 0 || !object_pass::is_small(object)) continue;
        draw_small(layer, object);
    }
}

}  // namespace layers

}  // namespace ui::world_view
