// Small games for the world scene's tests: a map of one surface with chosen
// objects, locations and armies, a fog explored where asked, and cameras.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/game/game.h"
#include "rules/map/fog.h"
#include "rules/map/map.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/world_items.h"

namespace scene_test {

namespace wv = ui::world_view;

// A w x h map of grass with the objects; the fog on, nothing explored; the
// hero at (1, 1); no locations, no armies.
inline rules::game::Game game_of(std::int32_t w, std::int32_t h,
                                 std::vector<rules::map::MapObject> objects = {},
                                 rules::map::Grid grid = rules::map::Grid::Square) {
    rules::game::Game g;
    g.world.map = rules::map::TileMap::from_codes(
        grid, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 5),
        std::move(objects));
    g.fog.width = w;
    g.fog.height = h;
    g.fog.bits.assign((static_cast<std::size_t>(w) * h + 63) / 64, 0);
    g.fog.enabled = true;
    g.fog.generation = rules::fog::FogGeneration::fresh();
    g.pos = {1.0f, 1.0f};
    return g;
}

inline void explore_all(rules::game::Game& g) {
    for (std::int32_t y = 0; y < g.fog.height; ++y)
        for (std::int32_t x = 0; x < g.fog.width; ++x) g.fog.mark(x, y);
    g.fog.generation = rules::fog::FogGeneration::fresh();
}

inline rules::map::MapObject object(std::int32_t x, std::int32_t y, std::uint8_t kind,
                                    std::uint8_t number = 0) {
    rules::map::MapObject o;
    o.x = x;
    o.y = y;
    o.kind = kind;
    o.number = number;
    return o;
}

// The flat camera of a w x h pixel view scrolled to (sx, sy), 32 pixels a cell.
inline wv::Camera flat(float w, float h, gfx::Vec2 scroll = {}, bool square = true) {
    wv::Camera c;
    c.scroll = scroll;
    c.size = {w, h};
    c.area = {0, 0, w, h};
    c.tile_px = 32.0f;
    c.square = square;
    return c;
}

// The pass's list for the camera: candidates, object entries, the rest.
struct Listed {
    std::vector<wv::Item> items;
    std::vector<std::uint32_t> hills;
    bool hit = false;
};
inline Listed list_of(const rules::game::Game& game, const wv::Camera& camera) {
    const wv::ViewRange range = wv::view_range(camera, game.world.map.width, game.world.map.height);
    const wv::ViewKey key = wv::view_key(game, camera, range);
    wv::Candidates c;
    wv::find_candidates(game, camera, range, key, c);
    Listed out;
    out.hit = c.hit;
    std::vector<wv::ObjMemo::Entry> fresh;
    auto hill = [&](std::uint32_t i) { out.hills.push_back(i); };
    wv::object_entries(game, camera, c, out.items, fresh, hill);
    wv::rest_of_list(game, nullptr, camera, range, key, nullptr, c, fresh, out.items);
    return out;
}

// Each coordinate within a thousandth of the wanted one.
inline void near(gfx::Vec2 got, gfx::Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

inline void near(gfx::Rect got, gfx::Rect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
}

}  // namespace scene_test
