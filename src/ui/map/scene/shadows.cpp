/*
 * Builds ground shadows as textured meshes and lays them on the map by multiplying. For a foot
 * point, a strength callback says how much shadow the ground takes and a casts callback lists
 * direction, length and strength; cast_shadows turns these into meshes for buildings and map
 * objects, figure_groups does the same for armies and the hero. Meshes are split by ramp into a
 * first batch drawn with the sharp sheet and a second drawn with the soft one. Point lights go
 * through light_shadows straight to the scene, while sun_shadows lays down layers baked earlier
 * and draws figures directly only when a cached target is being filled.
 */
#include "ui/map/scene/shadows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/siphash.h"
#include "gfx/draw.h"
#include "ka/gfx.h"
#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/map/map_queries.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/shadow.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/figures.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

// The point must be in screen pixels of this same camera: its scroll, origin and tile size are
// handed on as a rules view, through which the point is traced back to the map. A foot computed
// with another camera would be shaded by the wrong ground.
float foot_shade(const rules::game::Game& game, const Camera& camera, gfx::Vec2 p) {
    const rules::map::TileMap& map = game.world.map;
    rules::map::View view;
    view.zoom = camera.tile_px;
    view.scroll = {camera.scroll.x, camera.scroll.y};
    view.offset = {camera.origin.x, camera.origin.y};
    view.grid = map.grid;
    const minimap::FogShown& shown = minimap::SHOWN.slot();
    // The cover comes from the shared fog slot, so shadows fade with the fog as currently shown
    // and not just with the game's own fog state.
    const rules::map::FogCover cover{static_cast<std::int32_t>(shown.width),
                                     static_cast<std::int32_t>(shown.height), shown.darkness};
    return rules::map::shade_at(map, view, game.fog, cover, {p.x, p.y});
}

// Works in map units. The direction runs from the light to the point, so a shadow falls away from
// its light. A result can be empty, in which case callers build nothing for that caster.
std::vector<Cast> light_casts(std::span<const lights::Light> lights, gfx::Vec2 at, bool skip_own,
                              std::uint64_t caster) {
    std::vector<Cast> casts;
    for (const lights::Light& light : lights) {
        // Only lights of the Place kind are compared with the caster, as the caster number is an
        // index into the locations and means nothing for other kinds.
        if (skip_own && light.kind == lights::LightKind::Place && light.place == caster) continue;
        const float dx = at.x - light.pos.x;
        const float dy = at.y - light.pos.y;
        const float e = std::sqrt(dx * dx + dy * dy);
        // A point on top of the light has no direction and would divide by almost zero; one at or
        // past the radius is unlit. A radius of 0 also ends here, before any division by it.
        if (e < 0.001f || e >= light.radius) continue;
        // Squared falloff that reaches 0 smoothly at the radius. With radius 4 and distance 2,
        // near is 1 - 0.25 = 0.75 and the strength 0.75 * 0.75 * 0.8 = 0.45 times the light's
        // night value; the length below is 0.5 + 0.4 = 0.9.
        const float near = 1.0f - (e / light.radius) * (e / light.radius);
        const float strength = light.radius <= 0.0f ? 0.0f : near * near * 0.8f * light.night;
        casts.push_back({{dx / e, dy / e}, (1.0f - e / light.radius) + 0.4f, strength});
    }
    return casts;
}

namespace {

// Where a picture of `size` texels hung from the cell (col, row) by `anchor`
// has its top-left, `lift` texels higher.
gfx::Vec2 hung(const Camera& camera, std::int32_t col, std::int32_t row, gfx::Vec2 anchor,
               std::array<float, 2> size, float lift) {
    // Pictures are drawn at 32 texels to a cell, so this is screen pixels per texel: 2 at a tile
    // size of 64.
    const float s = camera.tile_px * 0.03125f;
    const auto [cx, cy] = rules::map::Grid::center(
        camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex, col, row);
    // The size is subtracted, so the anchor places the picture's bottom right corner and larger
    // pictures grow left and up. At tile size 64, a picture 32 texels wide with anchor 0 starts at
    // 64 * cx - 33 before scroll and origin.
    return {(cx + 0.5f) * camera.tile_px - camera.scroll.x + camera.origin.x +
                (anchor.x - size[0] - 0.5f) * s,
            (cy + half_row(camera)) * camera.tile_px - camera.scroll.y + camera.origin.y +
                (anchor.y - size[1] - lift - 0.5f) * s};
}

// Holds references only, so it must not outlive the cast_shadows call whose locals it points at;
// meshes it pushes land directly in that call's result.
struct Builder {
    const Camera& camera;
    const StrengthAt& strength;
    const CastsAt& casts;
    const gfx::Texture& sheet;
    ShadowBatches& out;

    void push(const shadow::Mesh& mesh, shadow::Batch& batch) const {
        batch.push(mesh.vertices, mesh.indices);
    }

    // The picture's box laid down along every cast at its foot.
    void picture(gfx::Vec2 base, gfx::Vec2 foot, const ka_art::Slot& slot, bool skip_own,
                 std::uint64_t caster) const {
        // Strength is taken once at the foot and serves the whole picture, so a shadow reaching
        // over water or into fog keeps the shade of the ground its caster stands on. The negated
        // test also rejects a NaN.
        const float st = strength(foot);
        if (!(st > 0.0f)) return;
        const float s = camera.tile_px * 0.03125f;
        const auto tw = static_cast<float>(sheet.width());
        const auto th = static_cast<float>(sheet.height());
        const shadow::Box box{slot.offset[0], slot.offset[1], slot.size[0], slot.size[1]};
        const gfx::Vec2 offset{slot.origin[0], slot.origin[1]};
        for (const Cast& cast : casts(foot, skip_own, caster)) {
            if (!(cast.strength > 0.0f)) continue;
            // The foot is passed in texels below the picture's top, hence the division by the
            // scale; it is the line the shadow is hinged on.
            const shadow::Projection p{base, cast.dir, s, (foot.y - base.y) / s, cast.length};
            // Both ramps use texture coordinates computed from the sharp sheet's size, so the soft
            // sheet must share its layout. Far has to go to the first batch and Near to the
            // second, because the callers pair the batches with the sheets in that order.
            for (const shadow::Ramp ramp : {shadow::Ramp::Far, shadow::Ramp::Near}) {
                const auto mesh = p.picture_mesh_ramp_box(slot.full_size[1], box, offset, tw, th,
                                                          st, cast.strength, ramp);
                if (mesh) push(*mesh, ramp == shadow::Ramp::Far ? out.first : out.second);
            }
        }
    }
};

}  // namespace

// The guard keeps the table index in range: kind 14, variant 3 reads row 1, column 3, while
// variant 10 gets no offset.
gfx::Vec2 bridge_offset(std::uint8_t kind, std::uint8_t variant) {
    if ((kind != 13 && kind != 14) || variant >= 10) return {};
    const auto& o = ka::gfx::BRIDGE_OFFSETS[kind - 13][variant];
    return {o[0], o[1]};
}

// Texel y grows downward, so a point above the foot has a positive height and one on the foot line
// stays put. With pitch and yaw 30 and foot 60, the point (10, 20) has height 40 and moves to
// (8.4, 0). The sideways shift is capped at 4 texels, which yaw 30 reaches at height 100.
gfx::Vec2 leaned(gfx::Vec2 point, float foot, std::array<float, 2> lean) {
    constexpr float RAD = 0.017453292f;
    const float h = foot - point.y;
    return {point.x + std::clamp(-0.08f * std::sin(lean[1] * RAD) * h, -4.0f, 4.0f),
            point.y + (std::sin(lean[0] * RAD) - 1.0f) * h};
}

// Returns empty batches when the art has no shadow sheets. The building atlas may be missing on
// its own; buildings then fall back to their picture boxes.
ShadowBatches cast_shadows(const ka_art::KaArt& art, const Camera& camera,
                           const rules::game::Game& game, const Casters& casters,
                           const StrengthAt& strength, const CastsAt& casts,
                           std::optional<std::array<float, 2>> lean) {
    ShadowBatches out;
    const ka_art::ShadowAtlas* sheets = art.shadow_atlas();
    if (sheets == nullptr) return out;
    const ka_art::Atlas* atlas = art.atlas();
    const Builder build{camera, strength, casts, sheets->sharp, out};
    const float s = camera.tile_px * 0.03125f;
    const auto tw = static_cast<float>(sheets->sharp.width());
    const auto th = static_cast<float>(sheets->sharp.height());
    const auto& places = game.world.locations;
    std::vector<gfx::Vec2> points;
    for (const std::uint32_t i : casters.buildings) {
        // Caster lists are index lists made elsewhere, so an index past the end is dropped instead
        // of read.
        if (i >= places.size()) continue;
        const rules::world::Location& place = places[i];
        const auto [kind, variant] = place.picture;
        const ka_art::Slot* slot = sheets->rects.get({1, kind, variant});
        if (slot == nullptr) continue;
        const bool bridge = kind == 13 || kind == 14;
        // A footprint longer in its first dimension than its second hangs its picture 11 texels
        // higher. The base is shared by all cards below, so their feet move with it.
        const float lift = place.size.first > place.size.second ? 11.0f : 0.0f;
        const gfx::Vec2 base = hung(camera, place.anchor.first, place.anchor.second,
                                    bridge_offset(kind, variant), slot->full_size, lift);
        // Bridges never use cards, even if the atlas has some for them; they take the picture path
        // below.
        const ka_art::Cards* cards =
            bridge || atlas == nullptr ? nullptr : atlas->building_cards(kind, variant);
        if (cards == nullptr || cards->empty()) {
            build.picture(base, building_foot(place, camera), *slot, true, i);
            continue;
        }
        const gfx::Vec2 offset{slot->origin[0], slot->origin[1]};
        for (const ka::cards::Card& card : *cards) {
            if (card.ground) continue;
            // Each card has its own foot, so parts of one building can differ in strength and in
            // the casts that reach them.
            const gfx::Vec2 foot{base.x + card.foot.first * s, base.y + card.foot.second * s};
            const float st = strength(foot);
            if (!(st > 0.0f)) continue;
            points.clear();
            for (const auto& [x, y] : card.verts) {
                // Only the outline leans. The card's foot stays fixed, which keeps the shadow
                // joined to the ground where the card stands.
                points.push_back(lean ? leaned({x, y}, card.foot.second, *lean) : gfx::Vec2{x, y});
            }
            const shadow::Card shape{points, card.tris, card.foot.second};
            for (const Cast& cast : casts(foot, true, i)) {
                if (!(cast.strength > 0.0f)) continue;
                const shadow::Projection p{base, cast.dir, s, card.foot.second, cast.length};
                const shadow::Mesh far =
                    p.card_mesh_ramp(shape, offset, tw, th, st, cast.strength, shadow::Ramp::Far);
                const shadow::Mesh near =
                    p.card_mesh_ramp(shape, offset, tw, th, st, cast.strength, shadow::Ramp::Near);
                out.first.push(far.vertices, far.indices);
                out.second.push(near.vertices, near.indices);
            }
        }
    }
    const auto& objects = game.world.map.objects;
    for (const std::uint32_t i : casters.objects) {
        if (i >= objects.size()) continue;
        const rules::map::MapObject& object = objects[i];
        const ka_art::Slot* slot = sheets->rects.get({0, object.kind, object.number});
        if (slot == nullptr) continue;
        // Kinds 1 to 8 share a fixed anchor, kinds 9 to 11 carry their own offset in the object,
        // and the rest keep a zero anchor.
        gfx::Vec2 anchor;
        if (object.kind >= 1 && object.kind <= 8) {
            anchor = {16.0f, 11.0f};
        } else if (object.kind >= 9 && object.kind <= 11) {
            anchor = {static_cast<float>(object.dx), static_cast<float>(object.dy)};
        }
        const gfx::Vec2 base = hung(camera, object.x, object.y, anchor, slot->full_size, 0.0f);
        // Own lights are not skipped here: this number indexes the objects, and comparing it with
        // a light's place would silence the light of an unrelated building.
        build.picture(base, object_foot(object, camera), *slot, false, i);
    }
    return out;
}

std::vector<FigureCast> figure_casts_list(const rules::game::Game& game, bool eyes) {
    std::vector<FigureCast> out;
    // One clock reading serves every army, so their animation frames belong to the same moment.
    const std::int64_t now = anim_now_ms();
    for (const rules::world::Army& army : game.world.armies) {
        if (army.ship != 0 || rules::game::army_hidden(game, army)) continue;
        const std::optional<rules::game::Figure> figure = rules::game::army_figure(army);
        if (!figure || figure->ship) continue;
        FigureCast c;
        c.name = figure->name;
        c.at = vec_of(rules::game::army_display_pos(game, army));
        // An army on the move faces the centre of the next cell of its path; without a path the
        // heading stays unset and facing_row gets no point.
        if (!army.path.empty())
            c.heading =
                vec_of(game.world.map.center(army.path.front().first, army.path.front().second));
        c.frame = army_frame(game, army, now);
        out.push_back(c);
    }
    if (!eyes && !rules::game::hero_hidden(game) && !rules::game::hero_aboard(game)) {
        const HeroPose pose = hero_pose(game);
        out.push_back({rules::game::hero_model_figure(rules::game::hero_model(game)),
                       vec_of(rules::game::hero_shown_point(game)), pose.frame, pose.heading});
    }
    return out;
}

// Positions, sizes and shade come from the first camera, the sheet row from the scene camera. The
// two differ when shadows are drawn into a flat map-wide target but must still match the figures
// as seen.
std::vector<FigureGroup> figure_groups(const ka_art::KaArt& art, const Camera& camera,
                                       const Camera& scene, std::span<const FigureCast> figures,
                                       const Cast& cast, gfx::Rect view,
                                       const rules::game::Game& game) {
    std::vector<FigureGroup> groups;
    if (!(cast.strength > 0.0f)) return groups;
    for (const FigureCast& f : figures) {
        const std::optional<gfx::Rect> rect = figure_rect(&art, f.name, f.at, camera, false);
        if (!rect) continue;
        // The cull margin is the cast's length times the figure's width: a 40 pixel figure with
        // length 0.9 is kept while within 36 pixels of the view, as its shadow may still reach in.
        const float m = cast.length * rect->w;
        if (rect->x + rect->w + m < view.x || rect->x - m > view.x + view.w ||
            rect->y + rect->h + m < view.y || rect->y - m > view.y + view.h)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const FigureGroup& g) { return g.name == f.name; });
        std::optional<ka_art::FigureShadow> sheets;
        // Sheets are looked up only for a name without a group yet, and the group is added after
        // the strength test, so a figure in full fog does not create one.
        if (group == groups.end()) {
            sheets = art.figure_shadow(f.name);
            if (!sheets) continue;
        }
        const gfx::Vec2 foot = flat_point(camera, f.at);
        const float st = foot_shade(game, camera, foot);
        if (!(st > 0.0f)) continue;
        if (group == groups.end()) {
            groups.push_back({{}, {}, sheets->sharp, sheets->soft, sheets->frame_side, f.name});
            // Adding to the vector may move its elements, so the iterator found earlier has to be
            // taken anew.
            group = groups.end() - 1;
        }
        const float c = group->side;
        if (!(c > 0.0f)) continue;
        // Screen pixels per sheet texel; the check above keeps the side from dividing by zero.
        const float s = rect->w / c;
        // Columns run from 0 to 7 and later frames hold the last: with side 64, frame 9 reads the
        // cell starting at texel 448.
        const auto column = static_cast<float>(std::min<std::uint32_t>(f.frame, 7));
        const auto row = static_cast<float>(facing_row(scene, f.at, f.heading));
        const shadow::Projection p{
            {rect->x, rect->y}, cast.dir, s, (foot.y - rect->y) / s, cast.length};
        const auto tw = static_cast<float>(group->sharp.width());
        const auto th = static_cast<float>(group->sharp.height());
        for (const shadow::Ramp ramp : {shadow::Ramp::Far, shadow::Ramp::Near}) {
            const auto mesh =
                p.picture_mesh_ramp_box(c, shadow::Box{0.0f, 0.0f, c, c}, {column * c, row * c}, tw,
                                        th, st, cast.strength, ramp);
            if (!mesh) continue;
            (ramp == shadow::Ramp::Far ? group->first : group->second)
                .push(mesh->vertices, mesh->indices);
        }
    }
    return groups;
}

// Packs the 8 scene bytes and then three 4-byte words, lowest byte first, so the key does not
// depend on the machine's byte order. The length fills bytes 16 to 19. Changing this layout
// changes the keys, so compare only keys made by this function.
std::uint64_t shadow_key(std::uint64_t scene, const Cast& cast) {
    std::array<std::uint8_t, 20> bytes{};
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(scene >> (8 * i));
    const std::array<std::uint32_t, 3> words{bits(cast.dir.x), bits(cast.dir.y), bits(cast.length)};
    for (std::size_t w = 0; w < 3; ++w)
        for (std::size_t i = 0; i < 4; ++i)
            bytes[8 + 4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
    return base::sip_hash({0, 0}, bytes, 1, 3);
}

void draw_shadow_space(const ShadowSpace& space, const Camera& camera, const gfx::Texture& texture,
                       float strength) {
    // An empty space has no texture to show, and its sizes are divisors below.
    if (space.width == 0 || space.height == 0) return;
    // The strength travels in the alpha and the colour is a slightly blue grey, so shadows are
    // tinted rather than plain black.
    const std::array<std::uint8_t, 4> colour = gfx::color_bytes({0.48f, 0.5f, 0.62f, strength});
    const gfx::Vec2 corners[4] = {{space.origin.x, space.origin.y},
                                  {space.origin.x + space.size.x, space.origin.y},
                                  {space.origin.x + space.size.x, space.origin.y + space.size.y},
                                  {space.origin.x, space.origin.y + space.size.y}};
    gfx::Mesh mesh;
    for (const gfx::Vec2& c : corners) {
        gfx::Vertex v;
        v.position = {c.x * camera.tile_px - camera.scroll.x + camera.origin.x,
                      c.y * camera.tile_px - camera.scroll.y + camera.origin.y, 0.0f};
        // Corners are in map units and k is texels per unit: with k 16 and width 320, a corner 20
        // units from the origin gets u = 1. The v axis is flipped, giving the top edge v = 1.
        v.texcoord = {(c.x - space.origin.x) * space.k / static_cast<float>(space.width),
                      1.0f - (c.y - space.origin.y) * space.k / static_cast<float>(space.height)};
        v.color = colour;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = texture;
    shadow::draw_multiply(mesh);
}

namespace layers {

void figure_coverage(const rules::game::Game& game, const ka_art::KaArt& art,
                     const Camera& space_camera, const Camera& scene, const Cast& cast) {
    // Whether the hero is listed depends on the scene camera, since the space camera is a flat
    // stand over the map and not a viewpoint.
    const std::vector<FigureCast> figures = figure_casts_list(game, eyes_camera(scene));
    // The target is laid on the scene at the cast's strength.
    const Cast whole{cast.dir, cast.length, 1.0f};
    for (FigureGroup& group :
         figure_groups(art, space_camera, scene, figures, whole, space_camera.area, game)) {
        group.first.draw_coverage(group.sharp);
        group.second.draw_coverage(group.soft);
    }
}

void sun_shadows(const Layer& layer, std::span<const Cast> casts) {
    // The two casts are matched to the two baked layers by position, so their order must be the
    // one used for the bake. With fewer than two casts no baked layer is drawn.
    if (casts.size() >= 2) draw_shadow_map(casts[0], casts[1], layer.camera);
    if (render_cache::filling_target()) {
        if (layer.art == nullptr) return;
        const gfx::Rect view = SCREEN_VIEW.slot().value_or(layer.camera.area);
        std::optional<std::vector<FigureCast>> figures;
        // The figure list is built at the first cast with any strength and reused for the next, so
        // nothing is gathered when both sun and moon are down.
        for (const Cast& cast : casts) {
            if (!(cast.strength > 0.0f)) continue;
            if (!figures) figures = figure_casts_list(layer.game, eyes_camera(layer.camera));
            for (FigureGroup& group : figure_groups(*layer.art, layer.camera, layer.camera,
                                                    *figures, cast, view, layer.game)) {
                group.first.draw(group.sharp);
                group.second.draw(group.soft);
            }
        }
        return;
    }
    const std::optional<FigureMap>& figures = FIGURE_MAP.slot();
    if (!figures) return;
    // Casts and targets are paired by index, and the shorter list sets the limit. Strengths come
    // from the stored casts, not from the argument, so they go with the coverage in the targets.
    const std::size_t n = std::min(figures->casts.size(), figures->targets.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float strength = figures->casts[i].strength;
        if (strength > 0.0f)
            draw_shadow_space(figures->space, layer.camera, figures->targets[i].texture(),
                              strength);
    }
}

void light_shadows(const Layer& layer, std::span<const lights::Light> lights,
                   std::span<const std::uint32_t> objects,
                   std::span<const std::uint32_t> locations) {
    if (layer.art == nullptr) return;
    const ka_art::ShadowAtlas* sheets = layer.art->shadow_atlas();
    if (sheets == nullptr || !sheets->sharp || !sheets->soft) return;
    const Camera& camera = layer.camera;
    const StrengthAt strength = [&](gfx::Vec2 p) { return foot_shade(layer.game, camera, p); };
    const CastsAt casts = [&](gfx::Vec2 p, bool skip_own, std::uint64_t caster) {
        // Undoes the camera's transform, because light positions and radii are in map units: at
        // tile size 64, scroll 128 and origin 0, screen x 64 becomes 3.
        const gfx::Vec2 at{(p.x + camera.scroll.x - camera.origin.x) / camera.tile_px,
                           (p.y + camera.scroll.y - camera.origin.y) / camera.tile_px};
        return light_casts(lights, at, skip_own, caster);
    };
    std::optional<std::array<float, 2>> lean;
    // A bent view has no single lean that fits every card, so its cards stay upright.
    if (camera.tilt && !camera.tilt->bend)
        lean = std::array<float, 2>{camera.tilt->pitch, camera.tilt->yaw};
    // Casters takes buildings first, the reverse of this function's parameters. Both are spans of
    // the same type, so a swap would compile and look up the wrong lists.
    ShadowBatches batches =
        cast_shadows(*layer.art, camera, layer.game, {locations, objects}, strength, casts, lean);
    batches.first.draw(sheets->sharp);
    batches.second.draw(sheets->soft);
}

}  // namespace layers

}  // namespace ui::world_view
