// The minimap's ground: one pixel a tile, the terrain's colour tinted by the
// map's decorations, darkened under the install's art, with the bridges
// painted in. Kept per thread and rebuilt only when its key changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/core/cell_box.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::minimap {

using SurfaceColor = std::function<gfx::Color(std::uint8_t)>;

// What the build reads of the install's art; absent without one.
struct GroundArt {
    // The colour of a terrain code at a tile, or none.
    std::function<std::optional<std::array<std::uint8_t, 3>>(std::uint8_t, std::int32_t,
                                                             std::int32_t)>
        ground;
    // The colour bytes of the decoration of a kind and sub-kind, or null.
    std::function<const std::vector<std::uint8_t>*(std::uint8_t, std::uint8_t)> decoration;
};
GroundArt ground_art(const ka_art::KaArt& art);

// The footprint of a place: (ax - i, ay - j), one more row when it is wider
// than tall; tiles off the map included.
std::vector<rules::map::Tile> footprint(std::int32_t ax, std::int32_t ay, std::int32_t w,
                                        std::int32_t h);

// The key of the picture: map size, art present, surface codes, objects and
// bridge cells.
std::uint64_t ground_key(const rules::map::TileMap& map,
                         const std::vector<rules::world::Location>& locations, bool art);

struct GroundPixels {
    std::vector<std::uint8_t> rgba;  // W x H, alpha 255
    float luma = 0.0f;               // before the bridges
};
GroundPixels build_ground(const rules::map::TileMap& map,
                          const std::vector<rules::world::Location>& locations,
                          const GroundArt* art, const SurfaceColor& colour);

// What the picture was built from, kept to tell a change without hashing.
struct GroundInputs {
    std::int32_t width = 0, height = 0;
    bool art = false;
    std::vector<std::uint8_t> codes;
    struct Object {
        std::int32_t x = 0, y = 0;
        std::uint8_t kind = 0, number = 0;
        friend bool operator==(const Object&, const Object&) = default;
    };
    std::vector<Object> objects;
    std::vector<rules::map::Tile> bridges;
};
GroundInputs ground_inputs(const rules::map::TileMap& map,
                           const std::vector<rules::world::Location>& locations, bool art);
// Whether the map still holds what `kept` was taken from.
bool same_inputs(const GroundInputs& kept, const rules::map::TileMap& map,
                 const std::vector<rules::world::Location>& locations, bool art);

struct Cached {
    gfx::Texture texture;
    std::uint64_t key = 0;
    GroundInputs inputs;
};
inline constinit local::Local<std::optional<Cached>> MINI_TEX{
    [] { return std::optional<Cached>{}; }};
// Builds, for the tests and the benchmark.
inline constinit local::Local<std::uint64_t> GROUND_BUILDS{[] { return std::uint64_t{0}; }};

// The picture, rebuilt first when its key changed; writes GROUND_LUMA. The
// key is hashed only when the kept inputs differ from the map's.
gfx::Texture ground_of(const rules::map::TileMap& map,
                       const std::vector<rules::world::Location>& locations, const GroundArt* art,
                       const SurfaceColor& colour);
gfx::Texture ground(const rules::game::Game& game, const ka_art::KaArt* art,
                    const SurfaceColor& colour);
// The picture and the plain fog built ahead of first use.
void prebuild(const rules::game::Game& game, const ka_art::KaArt* art, const SurfaceColor& colour);
// The cells of `source` (x1, y1 exclusive) of the picture and then the
// plain fog into `dest`.
void picture(const rules::game::Game& game, const ka_art::KaArt* art, const SurfaceColor& colour,
             gfx::Rect dest, CellBox source);

}  // namespace ui::minimap
