// The drawing records of the map objects, built once per map, atlas and row
// layout and kept per thread: where each picture stands and its ready quads at
// the full, half and quarter copy, so that the fast passes draw a plain
// object without looking anything up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gfx/batch.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/camera/camera.h"

namespace ui::world_view::object_records {

// A quad cut from the atlas: its texture box (left u, top v, right u,
// bottom v) and the slot it is cut from.
struct ReadyQuad {
    std::array<float, 4> uv{};
    ka_art::Slot sprite;
    bool operator==(const ReadyQuad&) const = default;
};

// One copy level: the visible box, the whole picture (also the point-light
// quad) and the leaning tree's quad.
struct Level {
    ReadyQuad opaque;
    ReadyQuad whole;
    ReadyQuad tree;
    bool operator==(const Level&) const = default;
};

enum class Kind : std::uint8_t { Plain = 0, Tree = 1, None = 2 };

// The record of one map object; kind None (the atlas has no picture for it)
// is an empty entry.
struct Rec {
    Kind kind = Kind::None;
    std::int32_t phase = 0;
    std::array<float, 2> base{};         // the cell box's bottom-right corner, map units
    std::array<float, 2> draw_offset{};  // the picture's corner from `base`, drawing units
    rules::map::Tile fog_cell;
    std::array<Level, 3> copies{};  // full, half, quarter
    bool empty() const { return kind == Kind::None; }
    bool operator==(const Rec&) const = default;
};
using Recs = std::shared_ptr<const std::vector<Rec>>;

// What a list was built for. The map by its generation and the atlas by its
// texture's id: neither is ever given to another.
struct Key {
    gfx::TextureId texture = 0;
    std::uint64_t map = 0;
    std::uint64_t objects = 0;
    std::uint64_t hash = 0;
    bool square = true;
    std::array<float, 2> atlas_size{};
    bool operator==(const Key&) const = default;
};
inline constinit local::Local<std::optional<std::pair<Key, Recs>>> RECS{
    [] { return std::optional<std::pair<Key, Recs>>{}; }};
// The objects the kept list was made for: while the map's objects equal them
// and the rest of the key holds, the list is kept without hashing them.
inline constinit local::Local<std::vector<rules::map::MapObject>> RECS_OBJECTS{
    [] { return std::vector<rules::map::MapObject>{}; }};

// FNV-1a over whole 64-bit words: each object's x, y, kind, number, dx, dy and
// phase, the signed fields sign-extended, the bytes zero-extended.
std::uint64_t hash_objects(std::span<const rules::map::MapObject> objects);

// The quad of a slot's source box (x, y, w, h) in an atlas of w x h texels.
ReadyQuad quad_of(const ka_art::Slot& sprite, std::array<float, 4> box, float w, float h);

// One object's record; kind None without a picture.
Rec rec_of(const rules::map::MapObject& object, const rules::map::TileMap& map,
           const ka_art::Atlas& atlas, const Camera& camera, float w, float h);

// The records of every map object at its index, shared with `RECS` while the
// key holds.
Recs records(const rules::map::TileMap& map, const ka_art::Atlas& atlas, const Camera& camera,
             float w, float h);

// Asks the cache for the parts of a record a fast pass reads: its place and
// the copy level drawn.
inline void prefetch(const Rec& rec, std::size_t level) {
    const auto* at = reinterpret_cast<const char*>(&rec);
    const auto* copy = reinterpret_cast<const char*>(&rec.copies[level]);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(copy);
    __builtin_prefetch(copy + 64);
}

// How a ready quad is drawn: its tint, the sharp shader's perspective and
// raster factors, and the fog table texel of its cell ((0, 0): unfogged).
struct QuadLook {
    gfx::Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    float perspective = 1.0f;
    float raster = 1.0f;
    std::array<float, 2> fog{};
};

// Writes the four vertices of a picture's quad into `out` (replacing them):
// its box placed by its offset from the picture's corner `at`, `scale`
// screen pixels a drawing unit, in an atlas of `texels`; the same vertices
// as the sharp draw makes of it.
void plain_quad(std::vector<gfx::Vertex>& out, const ReadyQuad& quad, gfx::Vec2 at, float scale,
                const QuadLook& look, gfx::Vec2 texels);

// Writes the four vertices of a leaning tree's quad over `rect` (the whole
// picture on the screen) into `out`: each edge moved sideways by `shift`
// times its height above the foot over the picture's, so that the foot
// stays and the crown moves.
void tree_quad(std::vector<gfx::Vertex>& out, const ReadyQuad& quad, gfx::Rect rect, float shift,
               const QuadLook& look);

}  // namespace ui::world_view::object_records
