// The fog cell of objects and buildings, the showings' cover and extra
// darkness, the sprites' detail divisor and the sprite pass flat, tilted
// and bent.
#include "ui/map/scene/visibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/gfx.h"
#include "rules/world/world.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"

namespace {
namespace visibility_tests {

using namespace scene_test;
using rules::map::Grid;
using rules::map::MapObject;
using rules::map::Tile;
using rules::map::TileMap;

TileMap square(std::int32_t w, std::int32_t h) {
    return TileMap::from_codes(Grid::Square, w, h,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 3), {});
}

TEST(FogCell, ObjectsAndBuildings) {
    const TileMap map = square(32, 32);
    struct Case {
        std::uint8_t kind;
        std::uint8_t number;
        Tile at;
        Tile fog;
    };
    // A 2 x 2 block at (10, 10) covers 9..10 both ways: all four centres tie.
    for (const Case c : {Case{1, 20, {10, 10}, {9, 9}}, Case{1, 30, {10, 10}, {9, 9}},
                         Case{8, 9, {10, 10}, {10, 10}}, Case{0, 30, {10, 10}, {10, 10}},
                         Case{9, 30, {10, 10}, {10, 10}}, Case{2, 10, {4, 5}, {4, 5}}}) {
        MapObject o;
        o.kind = c.kind;
        o.number = c.number;
        o.x = c.at.x;
        o.y = c.at.y;
        EXPECT_EQ(wv::object_fog(map, o), c.fog) << int(c.kind) << " " << int(c.number);
    }
    struct Building {
        std::int32_t w, h;
        Tile fog;
    };
    // 3 x 2 covers 3 x 3 cells (8..10, 8..10); 2 x 3 covers 2 x 3 (9..10, 8..10).
    for (const Building b : {Building{3, 2, {9, 9}}, Building{2, 3, {9, 9}},
                             Building{1, 1, {10, 10}}, Building{0, 0, {10, 10}}}) {
        rules::world::Location l;
        l.anchor = {10, 10};
        l.size = {b.w, b.h};
        EXPECT_EQ(wv::building_fog(map, l), b.fog) << b.w << "x" << b.h;
    }
    // At the map's corner the footprint reaches outside and still decides.
    rules::world::Location corner;
    corner.anchor = {0, 0};
    corner.size = {3, 3};
    EXPECT_EQ(wv::building_fog(map, corner), (Tile{-1, -1}));
}

std::shared_ptr<wv::Showing> showing(std::vector<std::uint8_t> full, std::vector<std::uint8_t> left,
                                     std::vector<wv::Showing::Entry> entries) {
    auto s = std::make_shared<wv::Showing>();
    s->before = std::move(full);
    s->after = std::move(left);
    s->cells = std::move(entries);
    return s;
}

TEST(RevealDarkness, BringsTheDarknessBackAndRecedes) {
    using List = std::vector<std::shared_ptr<const wv::Showing>>;
    // m = 255, o = 0 gives 1; o = 255 gives 0; m = 100, o = 50:
    // ceil(50 x 255 / 205) / 255 = 63 / 255.
    const auto s = showing({255, 255, 100, 10}, {0, 255, 50, 20},
                           {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {9, 0.0f}});
    const auto d = wv::reveal_darkness(List{s}, 4, 0.0);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->size(), 4u);
    EXPECT_FLOAT_EQ((*d)[0], 1.0f);
    EXPECT_FLOAT_EQ((*d)[1], 0.0f);
    EXPECT_NEAR((*d)[2], 63.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ((*d)[3], 0.0f);
    // The entry past n is skipped; fewer cells than entries stay in bounds.
    EXPECT_EQ(wv::reveal_darkness(List{s}, 2, 0.0)->size(), 2u);

    // No live showing, no list: none, an empty one, a wholly dissolved one.
    EXPECT_FALSE(wv::reveal_darkness(List{}, 4, 0.0));
    auto empty = showing({255}, {0}, {{0, 0.0f}});
    empty->empty = true;
    auto gone = showing({255}, {0}, {{0, 0.0f}});
    gone->started = wv::Showing::Started{};
    EXPECT_FALSE(wv::reveal_darkness(List{empty, gone}, 1, 2.0));

    // Just after the dissolve starts the front is at 0: far cells keep
    // their darkness, cells inside it lose it as the front passes.
    auto fading = showing({255, 255}, {0, 0}, {{0, 1.3f}, {1, 0.0f}});
    fading->started = wv::Showing::Started{};
    fading->reach = 10.0f;
    const auto early = wv::reveal_darkness(List{fading}, 2, 0.8001);
    ASSERT_TRUE(early);
    EXPECT_FLOAT_EQ((*early)[0], 1.0f);
    EXPECT_NEAR((*early)[1], 0.5f, 0.01f);
    const auto late = wv::reveal_darkness(List{fading}, 2, 1.9);
    ASSERT_TRUE(late);
    EXPECT_FLOAT_EQ((*late)[0], 0.0f);
    EXPECT_FLOAT_EQ((*late)[1], 0.0f);
}

TEST(RevealCover, LargestAlphaOfTheLiveShowings) {
    auto a = std::make_shared<wv::Showing>();
    a->veil = wv::Showing::Veil{2, 2, std::vector<std::uint8_t>(2 * 2 * 4, 0)};
    a->veil->rgba[(1 * 2 + 1) * 4 + 3] = 51;
    auto b = std::make_shared<wv::Showing>(*a);
    b->veil->rgba[(1 * 2 + 1) * 4 + 3] = 102;
    b->started = wv::Showing::Started{};
    const std::vector<std::shared_ptr<const wv::Showing>> list{a, b};
    EXPECT_FLOAT_EQ(wv::reveal_cover({list, 1.9}, 2, 1, 1), 0.4f);
    // The dissolving one stops counting 2.0 s after its start.
    EXPECT_FLOAT_EQ(wv::reveal_cover({list, 2.0}, 2, 1, 1), 0.2f);
    EXPECT_FLOAT_EQ(wv::reveal_cover({list, 1.0}, 2, 0, 0), 0.0f);
    // Outside the grid: nothing.
    EXPECT_FLOAT_EQ(wv::reveal_cover({list, 1.0}, 2, 5, 1), 0.0f);
    EXPECT_FLOAT_EQ(wv::reveal_cover({list, 1.0}, 2, 1, 7), 0.0f);
}

TEST(SpriteLod, DivisorByScale) {
    struct Case {
        float scale;
        std::optional<std::int32_t> divisor;
    };
    for (const Case c : {Case{5.9f, 4}, Case{6.0f, 2}, Case{11.9f, 2}, Case{12.0f, std::nullopt}}) {
        EXPECT_EQ(wv::sprite_lod_divisor::at(c.scale, false), c.divisor) << c.scale;
        EXPECT_EQ(wv::sprite_lod_divisor::at(c.scale, true), std::nullopt) << c.scale;
    }
}

TEST(InViewSprites, AFlatCameraRunsTheStepAsItIs) {
    const wv::Camera cam = flat(100, 80);
    int runs = 0;
    auto step = [&](const wv::Camera& c) {
        ++runs;
        EXPECT_EQ(c.scroll, cam.scroll);
        EXPECT_EQ(wv::PASS.slot(), 0);
    };
    wv::in_view_sprites(cam, step);
    EXPECT_EQ(runs, 1);
}

class TiltedSprites : public chrome_test::WindowSuite<320, 200> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        game = game_of(40, 40);
    }
    void TearDown() override {
        wv::PASS.slot() = 0;
        wv::SCREEN_VIEW.slot().reset();
        gfx::batcher().flush();
    }
    wv::Camera tilted(bool bend) const {
        wv::Camera::Inputs in;
        in.tilt = true;
        in.first = bend;
        in.far = 1;
        return wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, {0, 0, 320, 200});
    }
    // What the step saw: the camera's scroll and size, the pass and the view.
    struct Seen {
        gfx::Vec2 scroll;
        gfx::Vec2 size;
        std::uint8_t pass = 0;
        std::optional<gfx::Rect> view;
    };
    static std::vector<Seen> run(const wv::Camera& camera) {
        std::vector<Seen> seen;
        auto step = [&](const wv::Camera& c) {
            seen.push_back({c.scroll, c.size, wv::PASS.slot(), wv::SCREEN_VIEW.slot()});
        };
        wv::in_view_sprites(camera, step);
        return seen;
    }

    rules::game::Game game;
};

TEST_F(TiltedSprites, APlaneRunsOnTheViewPlaneAndABendAsBentCards) {
    const gfx::Rect before{1, 2, 3, 4};
    wv::SCREEN_VIEW.slot() = before;
    // Over a plane: once, with the view-plane copy of the camera, the pass kept.
    const wv::Camera plane = tilted(false);
    ASSERT_TRUE(plane.tilt && !plane.tilt->bend);
    const wv::Camera on_plane = wv::footprint_camera(plane);
    ASSERT_NE(on_plane.size, plane.size);
    wv::PASS.slot() = 1;
    std::vector<Seen> seen = run(plane);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].scroll, on_plane.scroll);
    EXPECT_EQ(seen[0].size, on_plane.size);
    EXPECT_EQ(seen[0].pass, 1);
    EXPECT_EQ(seen[0].view, plane.viewport());
    EXPECT_EQ(wv::PASS.slot(), 1);
    EXPECT_EQ(wv::SCREEN_VIEW.slot(), before);
    // Over a bend: once, the camera itself, as bent cards (pass 2).
    wv::PASS.slot() = 0;
    const wv::Camera bent = tilted(true);
    ASSERT_TRUE(bent.tilt && bent.tilt->bend);
    ASSERT_NE(wv::footprint_camera(bent).size, bent.size);
    seen = run(bent);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].scroll, bent.scroll);
    EXPECT_EQ(seen[0].size, bent.size);
    EXPECT_EQ(seen[0].pass, 2);
    EXPECT_EQ(seen[0].view, bent.viewport());
    EXPECT_EQ(wv::PASS.slot(), 0);
    EXPECT_EQ(wv::SCREEN_VIEW.slot(), before);
    // A bend while a target is filled: on the view plane again.
    const gfx::RenderTarget target = gfx::RenderTarget::make(320, 200);
    ui::render_cache::fill_space(target, {0, 0, 320, 200}, [&] { seen = run(bent); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size, wv::footprint_camera(bent).size);
    EXPECT_EQ(seen[0].pass, 0);
    EXPECT_EQ(wv::SCREEN_VIEW.slot(), before);
}

TEST_F(TiltedSprites, AFailingStepPutsThePassAndViewBack) {
    for (const bool bend : {false, true}) {
        const wv::Camera camera = tilted(bend);
        auto step = [](const wv::Camera&) { throw std::runtime_error("step"); };
        EXPECT_THROW(wv::in_view_sprites(camera, step), std::runtime_error) << bend;
        EXPECT_EQ(wv::PASS.slot(), 0) << bend;
        EXPECT_FALSE(wv::SCREEN_VIEW.slot()) << bend;
    }
}

}  // namespace visibility_tests
}  // namespace
