/*
 * Draws a building from its depth cards, on one of two paths. building_group collects a place's
 * atlas record, cards, foot and pick target, and draw_building_group chooses the path: on bent
 * ground each standing card goes through the standing procedure by itself, elsewhere the cards are
 * drawn as one group. Both paths take their cards from shifted_cards, which moves them relative to
 * the building's foot. Card points are in source pixels and become screen points through the
 * group's scale and top-left. Pick requests and sprite visibility pass through shared slots, so
 * the order of setting and drawing matters.
 */
#include "ui/map/scene/building_groups.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rules/game/game.h"
#include "rules/world/world.h"
#include "runtime/frame_probe.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/living_of.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/visibility.h"

namespace ui::world_view {

namespace {

// The whole picture in the atlas: its place and its size in source pixels.
gfx::Rect whole_picture(const ka_art::Slot& record) {
    return {record.origin[0], record.origin[1], record.full_size[0], record.full_size[1]};
}

// The opaque part on the flat screen.
gfx::Rect opaque_rect(const BuildingGroup& g) {
    // The offset is where the opaque part begins inside the whole picture: with the picture at x
    // 100, scale 2 and offset 5, it starts at 110.
    const ka_art::Slot& r = *g.record;
    return {g.at.x + g.scale * r.offset[0], g.at.y + g.scale * r.offset[1], g.scale * r.size[0],
            g.scale * r.size[1]};
}

gfx::Vec2 texture_size(const ka_art::Atlas& atlas) {
    const sharp::Size t = sharp::texels(atlas.texture);
    // At least one texel a side, so that dividing by the size cannot divide by zero.
    return {std::max(t[0], 1.0f), std::max(t[1], 1.0f)};
}

PickSource picture_source(const BuildingGroup& g) {
    const ka_art::Slot& r = *g.record;
    return {{r.src[0], r.src[1], r.src[2], r.src[3]}, sprite_alpha::key_of(g.atlas->texture)};
}

std::vector<living::Part> parts_of(const ka_art::Living& living) {
    std::vector<living::Part> parts;
    parts.reserve(living.cloth.size());
    for (const ka_art::Cloth& cloth : living.cloth) parts.push_back(part_of(cloth));
    return parts;
}

// The cleared picture's texture, made on first use; none without it.
const gfx::Texture* cleared_of(const BuildingGroup& g) {
    if (g.living == nullptr || !g.living->cleared) return nullptr;
    // The outer optional records that the texture was tried, the inner one whether it worked, so a
    // failed picture is not made again each frame. Without art the outer one stays empty and a
    // later call can still try.
    if (!g.living->cleared_texture && g.art != nullptr)
        g.living->cleared_texture =
            ka_art::sprite_texture(*g.art, "living picture", *g.living->cleared);
    if (!g.living->cleared_texture || !*g.living->cleared_texture) return nullptr;
    return &**g.living->cleared_texture;
}

// Path A: every standing card on its own foot.
void cards_apart(const Camera& camera, const FrameCtx& ctx, const BuildingGroup& g, float depth) {
    // Without the pitch the cards move sideways only, since each is stood up on its own foot
    // below.
    const std::vector<ka::cards::Card> all = shifted_cards(camera, g.cards, depth, false);
    // The standing cards, each with the screen point of its unshifted foot.
    std::vector<std::pair<const ka::cards::Card*, gfx::Vec2>> cards;
    // shifted_cards keeps count and order, so i names the same card in both lists. Ground cards
    // are left out. The foot comes from the unshifted card, so a card's place on the ground does
    // not slide as the view turns.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].ground) continue;
        const auto [fx, fy] = g.cards[i].foot;
        cards.emplace_back(&all[i], gfx::Vec2{g.at.x + g.scale * fx, g.at.y + g.scale * fy});
    }
    if (cards.empty()) return;
    const gfx::Rect picture = whole_picture(*g.record);
    const gfx::Vec2 tex = texture_size(*g.atlas);
    const gfx::Rect opaque = opaque_rect(g);
    const auto sprite_of = [&](gfx::Vec2 s) {
        Sprite sprite;
        sprite.fog = g.fog;
        // The building's foot is the common anchor of its cards, while turning and drawing use the
        // card's own foot.
        sprite.anchor = g.foot;
        sprite.turning = s;
        sprite.drawing = s;
        sprite.fade = g.vis;
        sprite.picture = opaque;
        return sprite;
    };
    // The outlines of all cards are submitted before the first card, so in drawing order none
    // comes over a neighbouring card.
    if (g.picked) {
        const CardMeshes meshes{g.atlas->texture, std::nullopt};
        for (const auto& [card, s] : cards) {
            auto outline = [&] {
                chrome::silhouette(*card, meshes, g.at, g.scale, SPRITE_VIS.slot());
            };
            // An outline is not to be picked: a request left in the slot is dropped, and the
            // member carries none.
            PICK_NEXT.slot().reset();
            standing(sprite_of(s), camera, ctx, Member{true, std::nullopt}, outline, outline);
        }
    }
    const PickRequest request{g.pick, picture_source(g)};
    bool first = true;
    for (const auto& [card, s] : cards) {
        auto draw = [&] {
            // Counts the building once, however many cards it has and however often the drawing
            // runs.
            if (std::exchange(first, false)) frame_probe::sprite(opaque.w, opaque.h);
            gfx::Mesh mesh = card_mesh_form(camera, *card, g.at.x, g.at.y, g.scale, picture, tex,
                                            {1.0f, 1.0f, 1.0f, SPRITE_VIS.slot()});
            mesh.texture = g.atlas->texture;
            sharp::draw_mesh_sharp(mesh, g.scale, g.scale);
        };
        standing(sprite_of(s), camera, ctx, Member{true, request}, draw, draw);
    }
}

// The cards and their living parts at (x, y), as one group.
void cards_together(const Camera& camera, const BuildingGroup& g,
                    std::span<const ka::cards::Card> cards) {
    const gfx::Texture* cleared = cleared_of(g);
    if (cleared != nullptr) {
        const ka_art::Slot& r = *g.record;
        // The cleared picture holds the opaque part alone, so the whole picture's box starts at
        // minus the offset in its texture. With an offset of 12, picture column 12 falls on texel
        // 0.
        draw_cards(camera, cards, g.at.x, g.at.y, g.scale,
                   {-r.offset[0], -r.offset[1], r.full_size[0], r.full_size[1]}, *cleared,
                   g.picked);
    } else {
        draw_cards(camera, cards, g.at.x, g.at.y, g.scale, whole_picture(*g.record),
                   g.atlas->texture, g.picked);
    }
    if (g.living == nullptr) return;
    const std::vector<living::Part> parts = parts_of(*g.living);
    const gfx::Vec2 pos{g.record->origin[0], g.record->origin[1]};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // The living parts follow their card: its shift is the drawn foot less the original one,
        // so 40 moved to 42 at scale 2 gives 4 screen pixels. draw_parts gets the unshifted cards,
        // or the shift would count twice.
        const float dx = g.scale * (cards[i].foot.first - g.cards[i].foot.first);
        const float dy = g.scale * (cards[i].foot.second - g.cards[i].foot.second);
        draw_parts(parts, g.cards, i, *g.atlas, pos, g.at.x + dx, g.at.y + dy, g.scale);
    }
}

// Path B: one group under one model.
void cards_as_one(const Camera& camera, const FrameCtx& ctx, const BuildingGroup& g, float depth) {
    const std::vector<ka::cards::Card> cards = shifted_cards(camera, g.cards, depth, true);
    const gfx::Rect opaque = opaque_rect(g);
    // The flat view needs no model: the group is drawn directly, and a waiting pick request is
    // cleared so that this drawing does not take it.
    if (!camera.tilt) {
        PICK_NEXT.slot().reset();
        frame_probe::sprite(opaque.w, opaque.h);
        cards_together(camera, g, cards);
        return;
    }
    Sprite sprite;
    sprite.fog = g.fog;
    sprite.anchor = sprite.turning = sprite.drawing = g.foot;
    sprite.fade = g.vis;
    sprite.picture = opaque;
    const PickSource source = picture_source(g);
    auto draw = [&] {
        frame_probe::sprite(opaque.w, opaque.h);
        cards_together(camera, g, cards);
        // The request below has no source of its own; the drawing leaves it in this slot.
        FIGURE_SRC.slot() = source;
    };
    standing(sprite, camera, ctx, Member{true, PickRequest{g.pick, std::nullopt}}, draw, draw);
}

}  // namespace

gfx::Vec2 card_shift(const Camera& camera, float foot_y, float depth, bool pitch) {
    if (!camera.tilt) return {};
    const float d = foot_y - depth;
    // The farther a card's foot lies from the building's, the more it moves. With a yaw sine of
    // 0.5, d = -60 gives 2.4, and d = -200 would give 8 but is held at 4.
    const float x = std::clamp(-0.08f * memo::sin_cos(camera.tilt->yaw).sin * d, -CARD_SHIFT_MOST,
                               CARD_SHIFT_MOST);
    // Seen from straight above the sine is 1 and nothing moves. At a sine of 0.5, a foot 60 behind
    // the building's foot moves down by 30, so the distance halves.
    const float y = pitch ? (memo::sin_cos(camera.tilt->pitch).sin - 1.0f) * d : 0.0f;
    return {x, y};
}

std::vector<ka::cards::Card> shifted_cards(const Camera& camera,
                                           std::span<const ka::cards::Card> cards, float depth,
                                           bool pitch) {
    std::vector<ka::cards::Card> out(cards.begin(), cards.end());
    if (!camera.tilt) return out;
    for (ka::cards::Card& card : out) {
        const gfx::Vec2 d = card_shift(camera, card.foot.second, depth, pitch);
        // Points and foot move by the same amount, so the card keeps its shape.
        for (auto& [x, y] : card.verts) {
            x += d.x;
            y += d.y;
        }
        card.foot.first += d.x;
        card.foot.second += d.y;
    }
    return out;
}

void draw_building_group(const Camera& camera, const FrameCtx& ctx, const BuildingGroup& g) {
    if (g.atlas == nullptr || g.record == nullptr || g.cards.empty() || g.vis <= 0.0f) return;
    // Turns the foot back into source pixels: foot y 300, top 100 and scale 2 give 100. A scale of
    // zero gives 0 instead of a division by it.
    const float depth = g.scale != 0.0f ? (g.foot.y - g.at.y) / g.scale : 0.0f;
    if (camera.tilt && camera.tilt->bend) {
        cards_apart(camera, ctx, g, depth);
    } else {
        cards_as_one(camera, ctx, g, depth);
    }
}

namespace layers {

bool building_group(const Layer& layer, const rules::world::Location& place, gfx::Vec2 at,
                    bool hover) {
    const ka_art::Atlas* atlas = layer.art != nullptr ? layer.art->atlas() : nullptr;
    if (atlas == nullptr) return false;
    const auto [type, variant] = place.picture;
    const ka_art::Slot* record = atlas->rects.get({1, type, variant});
    const ka_art::Cards* cards = atlas->building_cards(type, variant);
    if (record == nullptr || cards == nullptr || cards->empty()) return false;
    const auto& places = layer.game.world.locations;
    BuildingGroup g;
    g.atlas = atlas;
    g.record = record;
    g.cards = *cards;
    g.at = at;
    // A tile is 32 source pixels wide, so 48-pixel tiles give a scale of 1.5.
    g.scale = layer.camera.tile_px / 32.0f;
    g.foot = building_foot(place, layer.camera);
    g.vis = SPRITE_VIS.slot();
    g.living = living_of(layer.camera, layer.art, place);
    g.art = layer.art;
    g.picked = hover;
    // The index is a pointer difference, which is defined only inside one array, so the place must
    // lie in the world's own list first.
    const bool listed =
        !places.empty() && &place >= places.data() && &place < places.data() + places.size();
    g.pick = {2, listed ? static_cast<std::uint64_t>(&place - places.data()) : 0};
    if (layer.camera.tilt) g.fog = building_fog(layer.game.world.map, place);
    draw_building_group(layer.camera, layer.ctx, g);
    return true;
}

}  // namespace layers

}  // namespace ui::world_view
