// The minimap: its placement, the ground picture and its cache, the option
// colours and the map point a press on the picture gives.
#include "ui/map/minimap_window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "ka/gfx/encoders.h"
#include "rules/world/world.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/sky/mist.h"

namespace {

namespace mm = ui::minimap;
using mm::Corner;
using rules::map::MapObject;
using rules::map::TileMap;
using rules::world::Location;
using rules::world::LocationKind;

// The four checks are non-fatal, so one wrong rectangle reports each side that is off. A failure
// points at this helper and not at the caller, so looping callers set a trace first.
void expect_rect(gfx::Rect got, gfx::Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

// With no stored size the window is 403 square at scale 1, 10 from the side edge and 2 from the
// top or bottom edge. Top right therefore starts at x = 1280 - 403 - 10 = 867, and bottom left at
// y = 720 - 403 - 2 = 315.
TEST(MinimapPlacement, DefaultSizeInEachCorner) {
    const gfx::Rect area{0, 0, 1280, 720};
    struct Case {
        Corner corner;
        gfx::Rect want;
    };
    // The last case folds size and margin into one number: 413 is 403 + 10 and 405 is 403 + 2, so
    // it keeps the same margins as the others.
    for (const Case& c : {Case{Corner::TopRight, {1280 - 403 - 10, 2, 403, 403}},
                          Case{Corner::TopLeft, {10, 2, 403, 403}},
                          Case{Corner::BottomLeft, {10, 720 - 403 - 2, 403, 403}},
                          Case{Corner::BottomRight, {1280 - 413, 720 - 405, 403, 403}}}) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        expect_rect(mm::outer_sized(area, 1.0f, std::nullopt, 1.0f, c.corner), c.want);
    }
    // At scale 2 the window is 806 square, 20 from the side and 4 from the top.
    expect_rect(mm::outer_sized({0, 0, 2000, 1600}, 2.0f, std::nullopt, 1.0f, Corner::TopRight),
                {2000 - 806 - 20, 4, 806, 806});
}

// Without a stored size each side shrinks on its own: 300 gives 286 and 200 gives 196, so the
// result is no longer square even though the aspect passed in is 1.
TEST(MinimapPlacement, SmallAreasAndStoredSizes) {
    // Shrunk to the available size, never below 120 per side.
    expect_rect(mm::outer_sized({0, 0, 300, 200}, 1.0f, std::nullopt, 1.0f, Corner::TopLeft),
                {10, 2, 286, 196});
    // The same cuts of 14 and 4 would leave 86 x 96, so the floor of 120 wins on both sides. The
    // window then reaches past the area, from 10 to 130 across a width of 100.
    expect_rect(mm::outer_sized({0, 0, 100, 100}, 1.0f, std::nullopt, 1.0f, Corner::TopLeft),
                {10, 2, 120, 120});
    // A stored size keeps the map's aspect between the borders.
    const float b = mm::BORDER;
    // The stored size is square but the map is twice as wide as tall. The width is kept and the
    // height gives way, to b + (300 - b) / 2.
    const gfx::Rect wide = mm::outer_sized({0, 0, 1280, 720}, 1.0f, std::array<float, 2>{300, 300},
                                           2.0f, Corner::TopLeft);
    // The border is taken off both sides before the ratio is formed, because the aspect belongs to
    // the picture inside the frame and not to the whole window.
    EXPECT_NEAR((wide.w - b) / (wide.h - b), 2.0f, 1e-4);
    EXPECT_NEAR(wide.w, 300.0f, 1e-3);
    // A small stored size that fits is raised to the inner floor.
    const gfx::Rect raised = mm::outer_sized({0, 0, 1280, 720}, 1.0f, std::array<float, 2>{50, 50},
                                             1.0f, Corner::TopLeft);
    // The floor applies to the inner picture and the border is added on top. With aspect 1 both
    // sides end at the same value.
    EXPECT_NEAR(raised.w, mm::MIN_INNER + b, 1e-3);
    EXPECT_NEAR(raised.h, mm::MIN_INNER + b, 1e-3);
}

// The corner follows from the window's centre against the area's centre. The first window is
// centred at (500, 400), exactly the middle, and a tie goes right and down. The second is centred
// at (650, 150), so right and top.
TEST(MinimapPlacement, ReleasedCorners) {
    const gfx::Rect area{0, 0, 1000, 800};
    EXPECT_EQ(mm::corner_at({450, 350, 100, 100}, area), Corner::BottomRight);  // exact centre
    EXPECT_EQ(mm::corner_at({600, 100, 100, 100}, area), Corner::TopRight);
    EXPECT_EQ(mm::corner_at({100, 600, 100, 100}, area), Corner::BottomLeft);
    EXPECT_EQ(mm::corner_at({100, 100, 100, 100}, area), Corner::TopLeft);
}

// The border takes 24.367 from each axis and leaves 400 x 200. A cell may be 400 / 40 = 10 wide or
// 200 / 10 = 20 tall, and the smaller wins so that cells stay square. The picture is then 100
// tall, and the 100 left over is split into 50 above and 50 below.
TEST(MinimapPlacement, ThePictureIsCentredWithSquareCells) {
    const mm::PictureRect p = mm::picture_rect({0, 0, 424.367441f, 224.367441f}, 1.0f, 40, 10);
    EXPECT_NEAR(p.cell, 10.0f, 1e-3);
    EXPECT_NEAR(p.rect.w, 400.0f, 1e-3);
    EXPECT_NEAR(p.rect.h, 100.0f, 1e-3);
    EXPECT_NEAR(p.rect.y, 12.183721f + 50.0f, 1e-3);
}

// Rays above the horizon never meet the ground, so the outline has to be capped at a finite
// distance from the target. The first part checks that cap alone, the second the clipping to the
// picture.
TEST(MinimapOutline, AHorizonViewStaysWithinReachAndThePicture) {
    ui::view25::TiltCamera cam;
    cam.target = {50, 40};
    cam.distance = 12.0f;
    cam.pitch = 8.0f;  // the upper corners look over the horizon
    cam.yaw = 30.0f;
    const gfx::Rect screen{0, 0, 1280, 720};
    // Maps world points to themselves, so the outline comes back in world units and can be
    // compared with the target and REACH directly.
    const auto same = [](float x, float y) { return gfx::Vec2{x, y}; };
    // The picture spans two million units each way, far beyond REACH, so clipping removes nothing
    // here.
    const std::vector<gfx::Vec2> all =
        mm::tilted_outline(cam, screen, {-1e6f, -1e6f, 2e6f, 2e6f}, same);
    ASSERT_EQ(all.size(), 16u);
    float farthest = 0.0f;
    for (const gfx::Vec2& p : all)
        farthest = std::max(farthest, std::hypot(p.x - cam.target.x, p.y - cam.target.y));
    EXPECT_LE(farthest, ui::view25::REACH + 1e-2f);
    // The lower bound shows that the cap was really met. Without it an outline shrunk to a point
    // at the target would pass too.
    EXPECT_GT(farthest, ui::view25::REACH - 1.0f);
    // Clipped to a picture round the target.
    const gfx::Rect picture{30, 20, 40, 40};
    const std::vector<gfx::Vec2> clipped = mm::tilted_outline(cam, screen, picture, same);
    // Fewer than three points enclose no area, which is also how a view off the picture is
    // recognised below.
    ASSERT_GE(clipped.size(), 3u);
    for (const gfx::Vec2& p : clipped) {
        EXPECT_GE(p.x, picture.x - 1e-3f);
        EXPECT_LE(p.x, picture.x + picture.w + 1e-3f);
        EXPECT_GE(p.y, picture.y - 1e-3f);
        EXPECT_LE(p.y, picture.y + picture.h + 1e-3f);
    }
    // A view wholly off the picture leaves nothing to draw.
    EXPECT_LT(mm::tilted_outline(cam, screen, {1000, 1000, 10, 10}, same).size(), 3u);
}

// The square from -5 to 5 overlaps the rectangle from 0 to 10 in the quarter from 0 to 5, so four
// corners remain: two edges of the square and two of the rectangle.
TEST(MinimapOutline, ClippingKeepsTheInsideAndCutsTheEdges) {
    const std::vector<gfx::Vec2> square{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    const std::vector<gfx::Vec2> cut = mm::clip_to(square, {0, 0, 10, 10});
    ASSERT_EQ(cut.size(), 4u);
    for (const gfx::Vec2& p : cut) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.x, 5.0f);
        EXPECT_LE(p.y, 5.0f);
    }
    // Compared as whole lists, so a polygon that lies inside must keep its points, their order and
    // its first point.
    EXPECT_EQ(mm::clip_to(square, {-10, -10, 20, 20}), square);
    EXPECT_TRUE(mm::clip_to(square, {20, 20, 5, 5}).empty());
}

// Spaces around the number and a single plus are accepted. A minus, a second sign or a trailing
// letter rejects the whole text. The largest 32-bit value, 4294967295, passes, and one more gives
// no number instead of wrapping round to 0.
TEST(MinimapColours, OptionNumbers) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    };
    for (const Case& c :
         {Case{"255", 255u}, Case{"+255", 255u}, Case{" 65280 ", 65280u}, Case{"-1", std::nullopt},
          Case{"", std::nullopt}, Case{"4294967296", std::nullopt}, Case{"4294967295", 4294967295u},
          Case{"12a", std::nullopt}, Case{"++1", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mm::option_number(c.text), c.want);
    }
}

TEST(MinimapGround, Footprints) {
    // Wider than tall: one more row.
    EXPECT_EQ(mm::footprint(10, 10, 3, 1).size(), 6u);
    // Taller than wide gets no additional row: 1 x 3 stays 3 cells, while 3 x 2 grows to 3 x 3 =
    // 9.
    EXPECT_EQ(mm::footprint(10, 10, 1, 3).size(), 3u);
    EXPECT_EQ(mm::footprint(10, 10, 3, 2).size(), 9u);
    EXPECT_TRUE(mm::footprint(10, 10, 0, 2).empty());
    // The anchor is the lower right cell and comes first. The others run left and up from it, so
    // the 3 x 3 block at (10, 10) ends at (8, 8).
    const auto f = mm::footprint(10, 10, 3, 2);
    EXPECT_EQ(f.front(), (rules::map::Tile{10, 10}));
    EXPECT_EQ(f.back(), (rules::map::Tile{8, 8}));
}

// One uniform code makes a changed cell, bridge or tint the sole difference between two pictures.
TileMap flat_map(std::int32_t w, std::int32_t h, std::vector<MapObject> objects = {}) {
    return TileMap::from_codes(rules::map::Grid::Square, w, h,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 5),
                               std::move(objects));
}

// Code 5 is grey 200; every other code black.
gfx::Color grey(std::uint8_t code) {
    // Written as a fraction of 255 so that the byte picture gets 200 back, a value the tests
    // compare exactly.
    return code == 5 ? gfx::Color{200.0f / 255, 200.0f / 255, 200.0f / 255, 1}
                     : gfx::Color{0, 0, 0, 1};
}

// Pixels lie row by row, four bytes each, and the alpha byte is left out of the result. The width
// passed must be the picture's own: for width 10, (3, 5) starts at byte (5 * 10 + 3) * 4 = 212.
std::array<std::uint8_t, 3> px(const mm::GroundPixels& g, std::int32_t w, std::int32_t x,
                               std::int32_t y) {
    const std::size_t i = static_cast<std::size_t>(y * w + x) * 4;
    return {g.rgba[i], g.rgba[i + 1], g.rgba[i + 2]};
}

// The anchor is the lower right cell of the bridge, as in the footprints above, so w and h extend
// left and up from it.
Location bridge(std::int32_t ax, std::int32_t ay, std::int32_t w, std::int32_t h) {
    Location l;
    l.kind = LocationKind::StoneBridge;
    l.anchor = {ax, ay};
    l.size = {w, h};
    return l;
}

TEST(MinimapGround, BridgesDecorationsAndDarkening) {
    const std::vector<std::uint8_t> tint{0, 0, 200};  // blue, green, red
    mm::GroundArt art;
    // Hands out the address of the tint and no copy, so the vector has to outlive the builds that
    // use this art.
    art.decoration = [&](std::uint8_t kind, std::uint8_t sub) -> const std::vector<std::uint8_t>* {
        return (kind == 3 || kind == 9) && sub != 7 ? &tint : nullptr;
    };
    MapObject forest{.x = 3, .y = 5, .kind = 3, .number = 25};
    MapObject small{.x = 6, .y = 2, .kind = 3, .number = 5};
    MapObject tree{.x = 8, .y = 8, .kind = 9, .number = 1};
    const TileMap map = flat_map(10, 10, {small, forest, tree});

    // Without art: 200 stays, no tints; a 3 x 1 bridge paints 3 x 2.
    const mm::GroundPixels plain = mm::build_ground(map, {bridge(5, 1, 3, 1)}, nullptr, grey);
    EXPECT_EQ(px(plain, 10, 0, 0), (std::array<std::uint8_t, 3>{200, 200, 200}));
    // The bridge is anchored at (5, 1) and 3 wide, so it covers x from 3 to 5. Being wider than
    // tall it gains the row above, y = 0.
    for (std::int32_t x = 3; x <= 5; ++x) {
        EXPECT_EQ(px(plain, 10, x, 0)[0], 230);
        EXPECT_EQ(px(plain, 10, x, 1)[0], 230);
    }
    // The forest stands on this tile, yet without art its ground stays as it was.
    EXPECT_EQ(px(plain, 10, 3, 5)[0], 200);

    // With art: 200 darkened to 170; kind 3, sub-kind 25 tints 2 x 2 up-left
    // of its tile, sub-kind 5 nothing, kind 9 one tile.
    const mm::GroundPixels dark = mm::build_ground(map, {}, &art, grey);
    EXPECT_EQ(px(dark, 10, 0, 0), (std::array<std::uint8_t, 3>{170, 170, 170}));
    // A tint is mixed as one part tint to two parts ground in whole numbers, and the result is
    // darkened by 445655 / 2^19, about 0.85. Red gives (200 + 400) / 3 = 200, then 170.
    const std::uint8_t red = static_cast<std::uint8_t>(((200 + 2 * 200) / 3 * 445655u) >> 19);
    // Green and blue have a tint of 0: 400 / 3 = 133 after truncation, then 113 after darkening.
    const std::uint8_t other = static_cast<std::uint8_t>(((2 * 200) / 3 * 445655u) >> 19);
    for (const auto& [x, y] : {std::pair{3, 5}, {2, 5}, {3, 4}, {2, 4}, {8, 8}}) {
        // Packs the tile into one number for the failure message: 305 is (3, 5).
        SCOPED_TRACE(x * 100 + y);
        EXPECT_EQ(px(dark, 10, x, y), (std::array<std::uint8_t, 3>{red, other, other}));
    }
    EXPECT_EQ(px(dark, 10, 1, 5)[0], 170);
    EXPECT_EQ(px(dark, 10, 6, 2)[0], 170);
    EXPECT_EQ(px(dark, 10, 7, 8)[0], 170);
    // The art's own terrain colour wins over the colour function.
    art.ground = [](std::uint8_t, std::int32_t x, std::int32_t) {
        // Answers for the first column alone. Elsewhere the empty result falls back to the colour
        // function.
        return x == 0 ? std::optional<std::array<std::uint8_t, 3>>{{{100, 100, 100}}}
                      : std::nullopt;
    };
    // The art's colour is darkened like the rest: 100 becomes 85.
    EXPECT_EQ(px(mm::build_ground(map, {}, &art, grey), 10, 0, 9)[0], 85);
}

// The brightness is that of the terrain before bridges are painted, so the value with a bridge
// must be exactly the same and not merely close. An empty map gives 0 and no division by its zero
// cells.
TEST(MinimapGround, BrightnessIgnoresBridges) {
    const TileMap map = flat_map(4, 4);
    const float plain = mm::build_ground(map, {}, nullptr, grey).luma;
    EXPECT_NEAR(plain, 200.0f / 255.0f, 1e-5);
    EXPECT_EQ(mm::build_ground(map, {bridge(1, 1, 2, 2)}, nullptr, grey).luma, plain);
    EXPECT_EQ(mm::build_ground(TileMap(), {}, nullptr, grey).luma, 0.0f);
}

// Equal inputs must give equal keys, and whatever alters the picture must alter the key. A town is
// not painted into the ground, so adding one leaves the key alone.
TEST(MinimapGround, KeyFollowsWhatThePictureShows) {
    const TileMap map = flat_map(8, 8, {MapObject{.x = 2, .y = 2, .kind = 3, .number = 20}});
    const std::uint64_t base = mm::ground_key(map, {}, false);
    EXPECT_EQ(mm::ground_key(map, {}, false), base);
    EXPECT_NE(mm::ground_key(map, {}, true), base);
    EXPECT_NE(mm::ground_key(map, {bridge(3, 3, 1, 1)}, false), base);
    Location town;
    town.kind = LocationKind::Town;
    EXPECT_EQ(mm::ground_key(map, {town}, false), base);
    TileMap changed = map;
    changed.codes[10] = 6;
    EXPECT_NE(mm::ground_key(changed, {}, false), base);
    EXPECT_NE(mm::ground_key(flat_map(8, 8), {}, false), base);
}

// The kept copy is compared with the present map and locations field by field. It has to agree
// with the key on what matters, or the picture would go stale or be rebuilt for nothing.
TEST(MinimapGround, KeptInputsSeeEveryChangeTheKeySees) {
    const TileMap map = flat_map(8, 8, {MapObject{.x = 2, .y = 2, .kind = 3, .number = 20}});
    const std::vector<Location> bridges{bridge(3, 3, 2, 1)};
    const mm::GroundInputs kept = mm::ground_inputs(map, bridges, false);
    EXPECT_TRUE(mm::same_inputs(kept, map, bridges, false));
    EXPECT_FALSE(mm::same_inputs(kept, map, bridges, true));
    EXPECT_FALSE(mm::same_inputs(kept, map, {}, false));
    EXPECT_FALSE(mm::same_inputs(kept, map, {bridge(3, 4, 2, 1)}, false));
    EXPECT_FALSE(mm::same_inputs(kept, map, {bridge(3, 3, 2, 1), bridge(6, 6, 1, 1)}, false));
    Location town;
    town.kind = LocationKind::Town;
    // The town comes first in the list, so bridges are matched among themselves and not by their
    // position among all locations.
    EXPECT_TRUE(mm::same_inputs(kept, map, {town, bridge(3, 3, 2, 1)}, false));
    TileMap code = map;
    code.codes[10] = 6;
    EXPECT_FALSE(mm::same_inputs(kept, code, bridges, false));
    TileMap sub = map;
    sub.objects[0].number = 30;
    EXPECT_FALSE(mm::same_inputs(kept, sub, bridges, false));
    // The drawing offsets are not part of the picture.
    TileMap sway = map;
    sway.objects[0].dx = 3;
    EXPECT_TRUE(mm::same_inputs(kept, sway, bridges, false));
    EXPECT_FALSE(mm::same_inputs(kept, flat_map(8, 8), bridges, false));
    EXPECT_FALSE(mm::same_inputs(kept, flat_map(4, 16), bridges, false));
}

// The texture and the brightness live in program-wide slots that outlast a test. Clearing the
// texture first makes the first call of a test build it.
class MinimapTexture : public chrome_test::WindowSuite<64, 64> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        mm::MINI_TEX.slot().reset();
    }
    void TearDown() override {
        // Queued drawing goes out before the texture is dropped, so that nothing waiting in the
        // queue still refers to it.
        gfx::batcher().flush();
        mm::MINI_TEX.slot().reset();
        ui::mist::GROUND_LUMA.slot().reset();
    }
};

TEST_F(MinimapTexture, BuiltOnceWhileNothingChanges) {
    TileMap map = flat_map(6, 4);
    // The counter runs on across tests, so builds are counted from its present value.
    const std::uint64_t before = mm::GROUND_BUILDS.slot();
    const gfx::Texture first = mm::ground_of(map, {}, nullptr, grey);
    mm::ground_of(map, {}, nullptr, grey);
    EXPECT_EQ(mm::GROUND_BUILDS.slot(), before + 1);
    EXPECT_NEAR(*ui::mist::GROUND_LUMA.slot(), 200.0f / 255.0f, 1e-5);
    map.codes[0] = 6;
    const gfx::Texture second = mm::ground_of(map, {}, nullptr, grey);
    EXPECT_EQ(mm::GROUND_BUILDS.slot(), before + 2);
    const gfx::Image image = second.read();
    ASSERT_EQ(image.width, 6u);
    ASSERT_EQ(image.height, 4u);
    // Bytes 0 to 3 are the first pixel, now black and opaque. Byte 4 is the red of the second
    // pixel, still 200.
    EXPECT_EQ(image.bytes[0], 0);
    EXPECT_EQ(image.bytes[3], 255);
    EXPECT_EQ(image.bytes[4], 200);
    // A bridge alone rebuilds without moving the brightness.
    ui::mist::GROUND_LUMA.slot() = 0.5f;
    // One of the 24 cells is black by now, so the brightness is 23 / 24 of 200 / 255, about 0.75.
    // That differs from the 0.5 put in the slot, so a match below proves the rebuild wrote it.
    const float luma = mm::build_ground(map, {}, nullptr, grey).luma;
    mm::ground_of(map, {bridge(1, 1, 1, 1)}, nullptr, grey);
    EXPECT_EQ(mm::GROUND_BUILDS.slot(), before + 3);
    EXPECT_EQ(*ui::mist::GROUND_LUMA.slot(), luma);
}

// The counted areas are kept between calls, so they are cleared on both sides of a test. A count
// from another sheet would otherwise answer for this one.
class MinimapSheet : public chrome_test::ChromeWindow {
  protected:
    void SetUp() override {
        ChromeWindow::SetUp();
        mm::house_visible_area::COUNTED.slot() = {};
    }
    void TearDown() override {
        mm::house_visible_area::COUNTED.slot() = {};
        ChromeWindow::TearDown();
    }
};

// The house cells of a sheet whose clear level is the first pixel's, 40: the
// pixels above it count, those at it do not, whatever their grey.
TEST_F(MinimapSheet, HouseAreaCountsTheCellsOpaquePixels) {
    constexpr std::uint16_t W = 112, H = 128;
    gfx_encoders::Bytes pixels;
    // Two bytes per pixel, grey then level. The whole sheet starts at level 40, which makes the
    // first pixel's level the clear one.
    for (int i = 0; i < W * H; ++i) pixels.insert(pixels.end(), {0, 40});
    const auto pixel = [&](int x, int y, std::uint8_t grey, std::uint8_t level) {
        const auto i = static_cast<std::size_t>(y * W + x) * 2;
        pixels[i] = grey;
        pixels[i + 1] = level;
    };
    // Widths 150 and up: the 12-pixel cell at (0, 24), a 5 x 4 block and one
    // pixel just above the clear level; the next cell's pixel is not its.
    for (int y = 26; y < 30; ++y)
        for (int x = 3; x < 8; ++x) pixel(x, y, 255, 255);
    // The last pixel of the cell, which spans x 0 to 11 and y 24 to 35. Its grey is 0 and its
    // level 41, so it counts by level alone: 20 + 1 = 21.
    pixel(11, 35, 0, 41);
    pixel(12, 30, 255, 255);
    // 75 to 149: the 18-pixel cell at (24, 36), all of it but one corner.
    for (int y = 36; y < 54; ++y)
        for (int x = 24; x < 42; ++x) pixel(x, y, 200, 128);
    // Puts one corner back to the clear level, leaving 18 * 18 - 1 = 323.
    pixel(24, 36, 200, 40);
    // Below 75: the 24-pixel cell at (60, 48), seven pixels and a white row
    // at the clear level.
    for (int x = 60; x < 67; ++x) pixel(x, 60, 255, 255);
    for (int x = 60; x < 84; ++x) pixel(x, 61, 255, 40);
    const gfx_encoders::Bytes sheet = gfx_encoders::ugs_still(W, H, pixels);
    put(install.path(), "Windows/MM_Icons.ugs", std::string(sheet.begin(), sheet.end()));
    // The sheet is in place before the first area is asked for, because the counts are kept from
    // then on.
    ui::chrome::set_install(install.path());

    // The three widths sit on the edges of the ranges: 150 is the lowest for the small cell, 75
    // the lowest for the middle one and 74 the highest for the large one.
    EXPECT_EQ(mm::house_area(150), 21.0f);
    EXPECT_EQ(mm::house_area(75), 323.0f);
    EXPECT_EQ(mm::house_area(74), 7.0f);
    const auto& counted = mm::house_visible_area::COUNTED.slot();
    EXPECT_EQ(counted[0], 21.0f);
    EXPECT_EQ(counted[1], 323.0f);
    EXPECT_EQ(counted[2], 7.0f);
}

// The fallback areas are the full squares of the cells: 12 * 12 = 144, 18 * 18 = 324 and 24 * 24 =
// 576.
TEST_F(MinimapSheet, WithoutASheetTheHouseIsTheWholeCell) {
    ui::chrome::set_install(install.path());
    EXPECT_EQ(mm::house_area(150), 144.0f);
    EXPECT_EQ(mm::house_area(100), 324.0f);
    EXPECT_EQ(mm::house_area(10), 576.0f);
    // The fallback is returned without being kept, so the slot for widths from 150 is still empty.
    EXPECT_FALSE(mm::house_visible_area::COUNTED.slot()[0]);
}

}  // namespace
