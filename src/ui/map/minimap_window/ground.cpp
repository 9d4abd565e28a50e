/*
 * Builds the minimap's ground picture on the CPU and keeps it as one texture per thread. ground
 * wraps the optional art for ground_of, which compares the map with the inputs kept in MINI_TEX
 * and returns the kept texture when they match. Otherwise build_ground makes new pixels, the
 * texture is updated or replaced, and fresh inputs are stored for the next comparison. picture
 * draws a cut of that texture with the fog over it, and prebuild fills the same caches ahead of
 * time.
 */
#include "ui/map/minimap_window/ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "base/siphash.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ka/gfx.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/world.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/fog_shown.h"
#include "ui/map/sky/mist.h"

namespace ui::minimap {

namespace {

using rules::world::LocationKind;

bool is_bridge(LocationKind kind) {
    return kind == LocationKind::StoneBridge || kind == LocationKind::WoodenBridge;
}

// Appends the low n bytes of v, lowest first, so the hashed bytes do not depend on the machine's
// byte order.
void put(std::vector<std::uint8_t>& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The key's bytes, kept between frames.
thread_local std::vector<std::uint8_t> key_bytes;

std::uint8_t channel(float c) {
    // The clamp comes before the cast because converting an out-of-range float to a byte is
    // undefined. The fraction is dropped: 0.5 gives 127.
    return static_cast<std::uint8_t>(std::clamp(c * 255.0f, 0.0f, 255.0f));
}

}  // namespace

// Both callbacks hold a reference to `art`, so the result must not outlive it. The decoration
// bytes are likewise pointed to, not copied.
GroundArt ground_art(const ka_art::KaArt& art) {
    GroundArt out;
    out.ground = [&art](std::uint8_t code, std::int32_t x, std::int32_t y) {
        return art.minimap_ground(code, x, y);
    };
    out.decoration = [&art](std::uint8_t kind,
                            std::uint8_t sub) -> const std::vector<std::uint8_t>* {
        const ka::gfx::ObjectSprite* s = art.object_sprites().decoration(kind, sub);
        return s ? &s->extra : nullptr;
    };
    return out;
}

// Anchored at the bottom-right cell and growing left and up. A 3 x 2 place at (10, 10) has 3 rows
// and lists x 10 to 8 for y 10, then y 9, then y 8. same_inputs walks the same order without
// calling this, so both must change together.
std::vector<rules::map::Tile> footprint(std::int32_t ax, std::int32_t ay, std::int32_t w,
                                        std::int32_t h) {
    const std::int32_t rows = w > h ? h + 1 : h;
    std::vector<rules::map::Tile> out;
    if (w < 1 || rows < 1) return out;
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
    for (std::int32_t j = 0; j < rows; ++j)
        for (std::int32_t i = 0; i < w; ++i) out.push_back({ax - i, ay - j});
    return out;
}

std::uint64_t ground_key(const rules::map::TileMap& map,
                         const std::vector<rules::world::Location>& locations, bool art) {
    std::vector<std::uint8_t>& b = key_bytes;
    // Clearing keeps the buffer's capacity, so repeated hashing need not allocate again.
    b.clear();
    put(b, static_cast<std::uint32_t>(map.width), 4);
    put(b, static_cast<std::uint32_t>(map.height), 4);
    b.push_back(art ? 1 : 0);
    // The count goes before the codes, which fixes where the codes end and the objects begin in
    // the byte stream.
    put(b, map.codes.size(), 8);
    b.insert(b.end(), map.codes.begin(), map.codes.end());
    for (const rules::map::MapObject& o : map.objects_in_rows(0, map.height)) {
        put(b, static_cast<std::uint32_t>(o.x), 4);
        put(b, static_cast<std::uint32_t>(o.y), 4);
        b.push_back(o.kind);
        b.push_back(o.number);
    }
    for (const rules::world::Location& l : locations) {
        if (!is_bridge(l.kind)) continue;
        for (const rules::map::Tile& t :
             footprint(l.anchor.first, l.anchor.second, l.size.first, l.size.second)) {
            put(b, static_cast<std::uint32_t>(t.x), 4);
            put(b, static_cast<std::uint32_t>(t.y), 4);
        }
    }
    return base::sip_hash(base::SipKey{}, b, 1, 3);
}

// Takes the snapshot that same_inputs later checks. A new input of the picture has to be added
// here, in same_inputs and in ground_key, or a change to it would not cause a rebuild.
GroundInputs ground_inputs(const rules::map::TileMap& map,
                           const std::vector<rules::world::Location>& locations, bool art) {
    GroundInputs in;
    in.width = map.width;
    in.height = map.height;
    in.art = art;
    in.codes = map.codes;
    const std::span<const rules::map::MapObject> objects = map.objects_in_rows(0, map.height);
    in.objects.reserve(objects.size());
    for (const rules::map::MapObject& o : objects)
        in.objects.push_back({o.x, o.y, o.kind, o.number});
    for (const rules::world::Location& l : locations) {
        if (!is_bridge(l.kind)) continue;
        const std::vector<rules::map::Tile> cells =
            footprint(l.anchor.first, l.anchor.second, l.size.first, l.size.second);
        in.bridges.insert(in.bridges.end(), cells.begin(), cells.end());
    }
    return in;
}

// Runs on each ground request, so it compares the cheap fields first and walks the bridge cells in
// place instead of building a list. The colour function is not compared, and of the art only its
// presence is: a change in either alone leaves the kept picture in use.
bool same_inputs(const GroundInputs& kept, const rules::map::TileMap& map,
                 const std::vector<rules::world::Location>& locations, bool art) {
    if (kept.width != map.width || kept.height != map.height || kept.art != art) return false;
    // The emptiness test keeps memcmp away from the possibly null data pointer of an empty vector.
    if (kept.codes.size() != map.codes.size() ||
        (!map.codes.empty() &&
         std::memcmp(kept.codes.data(), map.codes.data(), map.codes.size()) != 0))
        return false;
    const std::span<const rules::map::MapObject> objects = map.objects_in_rows(0, map.height);
    if (objects.size() != kept.objects.size()) return false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const rules::map::MapObject& o = objects[i];
        const GroundInputs::Object& k = kept.objects[i];
        if (o.x != k.x || o.y != k.y || o.kind != k.kind || o.number != k.number) return false;
    }
    // The bridges' cells in order, as footprint() lists them.
    std::size_t at = 0;
    for (const rules::world::Location& l : locations) {
        if (!is_bridge(l.kind)) continue;
        const std::int32_t w = l.size.first, h = l.size.second;
        const std::int32_t rows = w > h ? h + 1 : h;
        // footprint gives no tiles for such a size, so the kept list holds none to step over.
        if (w < 1 || rows < 1) continue;
        for (std::int32_t j = 0; j < rows; ++j) {
            for (std::int32_t i = 0; i < w; ++i) {
                if (at >= kept.bridges.size()) return false;
                const rules::map::Tile& t = kept.bridges[at++];
                if (t.x != l.anchor.first - i || t.y != l.anchor.second - j) return false;
            }
        }
    }
    // Cells left over mean that a bridge has gone since the snapshot.
    return at == kept.bridges.size();
}

// The order of the passes matters: base colours, decoration tint, darkening, brightness, then
// bridges. Bridges come last so that they are neither darkened nor counted in the brightness.
GroundPixels build_ground(const rules::map::TileMap& map,
                          const std::vector<rules::world::Location>& locations,
                          const GroundArt* art, const SurfaceColor& colour) {
    const std::int32_t w = std::max(map.width, 0);
    const std::int32_t h = std::max(map.height, 0);
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> rgb(n * 3, 0);
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x)) *
               3;
    };
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t code = map.surface_code(x, y);
            std::optional<std::array<std::uint8_t, 3>> c;
            // The art may decline a tile, and then the plain surface colour stands in, or black
            // without a colour function.
            if (art && art->ground) c = art->ground(code, x, y);
            if (!c) {
                const gfx::Color f = colour ? colour(code) : gfx::Color{0, 0, 0, 1};
                c = std::array<std::uint8_t, 3>{channel(f.r), channel(f.g), channel(f.b)};
            }
            std::copy(c->begin(), c->end(), rgb.begin() + static_cast<std::ptrdiff_t>(at(x, y)));
        }
    }
    if (art) {
        for (const rules::map::MapObject& o : map.objects_in_rows(0, h)) {
            const std::vector<std::uint8_t>* d =
                art->decoration ? art->decoration(o.kind, o.number) : nullptr;
            if (!d || d->size() < 3) continue;
            std::int32_t side = 1;
            // For these kinds the tens of the number give the side of a square: 23 tints 2 x 2
            // cells, growing left and up from the object. Numbers below 10 tint nothing. Other
            // kinds tint one cell.
            if (o.kind >= 1 && o.kind <= 8) {
                if (o.number < 10) continue;
                side = o.number / 10;
            }
            for (std::int32_t j = 0; j < side; ++j) {
                for (std::int32_t i = 0; i < side; ++i) {
                    const std::int32_t x = o.x - i, y = o.y - j;
                    if (!map.inside(x, y)) continue;
                    std::uint8_t* p = rgb.data() + at(x, y);
                    // One part decoration to two parts ground: 60 over 120 gives (60 + 240) / 3 =
                    // 100. The decoration's bytes are taken in reverse order. Where objects
                    // overlap, each one blends over the result of those before it.
                    p[0] = static_cast<std::uint8_t>(((*d)[2] + 2 * p[0]) / 3);
                    p[1] = static_cast<std::uint8_t>(((*d)[1] + 2 * p[1]) / 3);
                    p[2] = static_cast<std::uint8_t>(((*d)[0] + 2 * p[2]) / 3);
                }
            }
        }
        // Integer scaling by about 0.85: 200 becomes 170 and 255 becomes 216. The largest product,
        // 255 * 445655, fits in 32 bits.
        for (std::uint8_t& v : rgb) v = static_cast<std::uint8_t>((v * 445655u) >> 19);
    }
    GroundPixels out;
    // An empty map keeps a luma of 0 and avoids dividing by zero.
    if (n > 0) {
        double sum[3] = {0, 0, 0};
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) sum[c] += rgb[i * 3 + static_cast<std::size_t>(c)];
        const double d = static_cast<double>(n) * 255.0;
        out.luma =
            static_cast<float>(0.2126 * sum[0] / d + 0.7152 * sum[1] / d + 0.0722 * sum[2] / d);
    }
    for (const rules::world::Location& l : locations) {
        if (!is_bridge(l.kind)) continue;
        for (const rules::map::Tile& t :
             footprint(l.anchor.first, l.anchor.second, l.size.first, l.size.second)) {
            // footprint also lists tiles beyond the map, and writing those would leave the buffer.
            if (!map.inside(t.x, t.y)) continue;
            std::uint8_t* p = rgb.data() + at(t.x, t.y);
            p[0] = p[1] = p[2] = 230;
        }
    }
    out.rgba.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        out.rgba[i * 4] = rgb[i * 3];
        out.rgba[i * 4 + 1] = rgb[i * 3 + 1];
        out.rgba[i * 4 + 2] = rgb[i * 3 + 2];
        out.rgba[i * 4 + 3] = 255;
    }
    return out;
}

gfx::Texture ground_of(const rules::map::TileMap& map,
                       const std::vector<rules::world::Location>& locations, const GroundArt* art,
                       const SurfaceColor& colour) {
    // A texture of a window closed since is made anew.
    gfx::empty_on_window_close<MINI_TEX>();
    std::optional<Cached>& cache = MINI_TEX.slot();
    if (cache && same_inputs(cache->inputs, map, locations, art != nullptr)) return cache->texture;
    const std::uint64_t key = ground_key(map, locations, art != nullptr);
    frame_probe::tex_rebuilt();
    ++GROUND_BUILDS.slot();
    GroundPixels built = build_ground(map, locations, art, colour);
    // Published only on a rebuild; a cache hit leaves the slot as it was.
    mist::GROUND_LUMA.slot() = built.luma;
    const auto w = static_cast<std::uint32_t>(std::max(map.width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(map.height, 0));
    // With an unchanged size the existing texture gets new pixels, and a new one is made only for
    // a first build or another size.
    if (cache && cache->texture.width() == w && cache->texture.height() == h) {
        cache->texture.update(built.rgba);
    } else {
        cache = Cached{gfx::Texture::make(w, h, built.rgba, gfx::Filter::Linear), key};
    }
    cache->key = key;
    // Stored after the build, so the next call compares against exactly what these pixels show.
    cache->inputs = ground_inputs(map, locations, art != nullptr);
    return cache->texture;
}

gfx::Texture ground(const rules::game::Game& game, const ka_art::KaArt* art,
                    const SurfaceColor& colour) {
    // Without art a null pointer goes down, which turns off the tint and the darkening and is
    // remembered as part of the inputs.
    if (!art) return ground_of(game.world.map, game.world.locations, nullptr, colour);
    const GroundArt a = ground_art(*art);
    return ground_of(game.world.map, game.world.locations, &a, colour);
}

// The returned values are dropped on purpose: the work remains in the ground cache and in the
// fog's SHOWN slot.
void prebuild(const rules::game::Game& game, const ka_art::KaArt* art, const SurfaceColor& colour) {
    (void)ground(game, art, colour);
    const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
    (void)SHOWN.slot().layer(game.fog, hidden);
}

void picture(const rules::game::Game& game, const ka_art::KaArt* art, const SurfaceColor& colour,
             gfx::Rect dest, CellBox source) {
    const gfx::Texture tex = ground(game, art, colour);
    // An empty or reversed box still samples one cell. The fog receives this same rectangle, so
    // both layers stay aligned.
    const gfx::Rect src{static_cast<float>(source.x0), static_cast<float>(source.y0),
                        static_cast<float>(std::max(1, source.x1 - source.x0)),
                        static_cast<float>(std::max(1, source.y1 - source.y0))};
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    params.source = src;
    gfx::draw_texture_ex(tex, dest.x, dest.y, gfx::Color{1, 1, 1, 1}, params);
    const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
    draw_fog_extended(game.fog, hidden, dest, src);
}

}  // namespace ui::minimap
