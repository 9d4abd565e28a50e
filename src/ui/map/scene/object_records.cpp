/*
 * Turns map objects into records of where a picture stands and which atlas boxes it uses, and
 * turns the quads of those records into vertices. A thread's last list is kept with the key it was
 * built for; a request first compares the objects directly, then by hash, and only then rebuilds.
 * Records hold map and drawing units without any zoom or scroll, so moving the camera leaves them
 * valid. The scale comes in at the end, when plain_quad or tree_quad writes the vertices.
 */
#include "ui/map/scene/object_records.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw.h"

#include "ui/map/scene/objects.h"
#include "ui/map/scene/visibility.h"

namespace ui::world_view::object_records {

namespace {

// The standard offset basis and prime of 64-bit FNV-1a.
constexpr std::uint64_t FNV_BASIS = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;

// Going through int64 keeps the sign: -1 becomes 64 set bits, where a cast by way of uint32 would
// leave the upper half zero.
std::uint64_t widened(std::int32_t v) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

// Has to agree with anchor_of in objects.cpp, or a record would stand elsewhere than the same
// object drawn the ordinary way.
std::array<float, 2> anchor_of(const rules::map::MapObject& object) {
    if (object.kind >= 1 && object.kind <= 8) return {16.0f, 11.0f};
    if (object.kind >= 9 && object.kind <= 11)
        return {static_cast<float>(object.dx), static_cast<float>(object.dy)};
    return {0.0f, 0.0f};
}

// `opaque` keeps the slot's trimmed box. `whole` widens it to the untrimmed picture, which starts
// at the slot's origin, has no offset and takes the full size, the same change as whole_of makes;
// the tree leans as that whole picture.
Level level_of(const ka_art::Slot& slot, float w, float h) {
    Level level;
    level.opaque = quad_of(slot, slot.src, w, h);
    ka_art::Slot whole = slot;
    whole.src = {slot.origin[0], slot.origin[1], slot.atlas_size[0], slot.atlas_size[1]};
    whole.offset = {0.0f, 0.0f};
    whole.size = slot.full_size;
    level.whole = quad_of(whole, whole.src, w, h);
    level.tree = level.whole;
    return level;
}

}  // namespace

std::uint64_t hash_objects(std::span<const rules::map::MapObject> objects) {
    std::uint64_t h = FNV_BASIS;
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * FNV_PRIME; };
    for (const rules::map::MapObject& o : objects) {
        mix(widened(o.x));
        mix(widened(o.y));
        mix(o.kind);
        mix(o.number);
        mix(widened(o.dx));
        mix(widened(o.dy));
        mix(widened(o.phase));
    }
    return h;
}

// A box of (32, 16, 64, 48) in an atlas of 256 x 128 gives (0.125, 0.125, 0.375, 0.5). Neither `w`
// nor `h` may be 0.
ReadyQuad quad_of(const ka_art::Slot& sprite, std::array<float, 4> box, float w, float h) {
    return {{box[0] / w, box[1] / h, (box[0] + box[2]) / w, (box[1] + box[3]) / h}, sprite};
}

Rec rec_of(const rules::map::MapObject& object, const rules::map::TileMap& map,
           const ka_art::Atlas& atlas, const Camera& camera, float w, float h) {
    Rec rec;
    const ka_art::Slot* full = atlas.rects.get({0, object.kind, object.number});
    // The empty record keeps its place in the list, so that record i still belongs to object i.
    if (full == nullptr) return rec;
    rec.kind = object.kind == 9 ? Kind::Tree : Kind::Plain;
    rec.phase = object.phase;
    const auto [cx, cy] = rules::map::Grid::center(
        camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex, object.x, object.y);
    // Of the camera only `square` enters a record, here and in the centre above, which is why the
    // key needs no other part of it.
    rec.base = {cx + 0.5f, cy + half_row(camera)};
    const auto a = anchor_of(object);
    rec.draw_offset = {a[0] - full->full_size[0] - 0.5f, a[1] - full->full_size[1] - 0.5f};
    rec.fog_cell = object_fog(map, object);
    rec.copies[0] = level_of(*full, w, h);
    const ka_art::SlotPair* pair =
        atlas.copies ? atlas.copies->get({0, object.kind, object.number}) : nullptr;
    // Without smaller copies both lower levels repeat the full one, so any level from 0 to 2 can
    // be drawn.
    rec.copies[1] = pair ? level_of(pair->first, w, h) : rec.copies[0];
    rec.copies[2] = pair ? level_of(pair->second, w, h) : rec.copies[0];
    return rec;
}

Recs records(const rules::map::TileMap& map, const ka_art::Atlas& atlas, const Camera& camera,
             float w, float h) {
    auto& cached = RECS.slot();
    std::vector<rules::map::MapObject>& kept = RECS_OBJECTS.slot();
    if (cached) {
        // The same objects hash alike: the comparison saves the hash's long chain.
        const Key& k = cached->first;
        if (k.texture == atlas.texture.id() && k.map == map.generation &&
            k.objects == map.objects.size() && k.square == camera.square &&
            k.atlas_size == std::array<float, 2>{w, h} &&
            std::equal(map.objects.begin(), map.objects.end(), kept.begin(), kept.end())) {
            return cached->second;
        }
    }
    const Key key{atlas.texture.id(),        map.generation, map.objects.size(),
                  hash_objects(map.objects), camera.square,  {w, h}};
    // Reached with an equal key when the objects differ from the kept ones but hash alike. The
    // list stays, and the refreshed objects let the next call return early.
    if (cached && cached->first == key) {
        kept.assign(map.objects.begin(), map.objects.end());
        return cached->second;
    }
    // A new vector each time: callers still holding the earlier list keep it unchanged.
    auto list = std::make_shared<std::vector<Rec>>();
    list->reserve(map.objects.size());
    for (const rules::map::MapObject& object : map.objects)
        list->push_back(rec_of(object, map, atlas, camera, w, h));
    cached.emplace(key, std::move(list));
    // Must change together with the list, since the early return trusts these objects to be the
    // ones it was built from.
    kept.assign(map.objects.begin(), map.objects.end());
    return cached->second;
}

void plain_quad(std::vector<gfx::Vertex>& out, const ReadyQuad& quad, gfx::Vec2 at, float scale,
                const QuadLook& look, gfx::Vec2 texels) {
    const ka_art::Slot& s = quad.sprite;
    gfx::DrawTextureParams params;
    params.source = gfx::Rect{s.src[0], s.src[1], s.src[2], s.src[3]};
    params.dest_size = gfx::Vec2{scale * s.size[0], scale * s.size[1]};
    // The sharp draw's magnification: destination over source, by both factors.
    const float k = look.perspective * look.raster;
    // A source 64 wide drawn 128 wide with perspective 1.5 and raster 2 gives 2 * 3 = 6. The two
    // magnifications travel in the vertex normal, followed by the fog texel.
    const float sx = std::fabs(params.dest_size->x) / params.source->w * k;
    const float sy = std::fabs(params.dest_size->y) / params.source->h * k;
    out.resize(4);
    gfx::quad_vertices(std::span<gfx::Vertex, 4>(out.data(), 4), texels, at.x + scale * s.offset[0],
                       at.y + scale * s.offset[1], look.colour, params,
                       gfx::Vec4{sx, sy, look.fog[0], look.fog[1]});
}

void tree_quad(std::vector<gfx::Vertex>& out, const ReadyQuad& quad, gfx::Rect rect, float shift,
               const QuadLook& look) {
    const ka_art::Slot& s = quad.sprite;
    const float full = s.full_size[1];
    // How far up the picture each edge lies, 1 at the top and 0 at the foot. A picture 80 high
    // whose box starts at 20 and is 40 high gives 0.75 and 0.25, so a shift of 8 moves its edges
    // by 6 and 2. A whole picture gives 1 and 0: the crown takes the full shift and the foot none.
    const float top = full > 0.0f ? 1.0f - s.offset[1] / full : 1.0f;
    const float bottom = full > 0.0f ? 1.0f - (s.offset[1] + s.size[1]) / full : 0.0f;
    // An edge on the foot stays exactly where it is.
    const auto moved = [&](float x, float share) { return share == 0.0f ? x : x + shift * share; };
    // Screen pixels per atlas texel; an empty atlas size counts as a scale of 1 instead of
    // dividing by 0.
    const float sx = s.atlas_size[0] > 0.0f ? rect.w / s.atlas_size[0] : 1.0f;
    const float sy = s.atlas_size[1] > 0.0f ? rect.h / s.atlas_size[1] : 1.0f;
    const gfx::Vec4 normal{std::fabs(sx), std::fabs(sy), look.fog[0], look.fog[1]};
    const std::array<std::uint8_t, 4> colour = gfx::color_bytes(look.colour);
    const auto [u0, v0, u1, v1] = quad.uv;
    out.resize(4);
    out[0] = {{moved(rect.x, top), rect.y, 0.0f}, {u0, v0}, colour, normal};
    out[1] = {{moved(rect.x + rect.w, top), rect.y, 0.0f}, {u1, v0}, colour, normal};
    out[2] = {{moved(rect.x + rect.w, bottom), rect.y + rect.h, 0.0f}, {u1, v1}, colour, normal};
    out[3] = {{moved(rect.x, bottom), rect.y + rect.h, 0.0f}, {u0, v1}, colour, normal};
}

}  // namespace ui::world_view::object_records
