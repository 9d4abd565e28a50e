// Map objects on the flat screen: their foot points, their picture
// rectangles with and without art, the reduced copy chosen by the camera's
// pixels a cell, the leaning trees, the shapes drawn without art, and the
// rectangle of a figure frame.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "rules/world/rng.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/frame_state.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/sprite_vis.h"

namespace {
namespace objects_tests {

namespace wv = ui::world_view;
using scene_test::object;

// Distance between rows in map units, where neighbouring columns lie 1 apart: HEX is half the
// square root of three, for hex maps, and ROW serves square ones. Multiplying by tile_px gives
// pixels, so square rows are 22 pixels apart at 32 pixels a cell.
constexpr float ROW = 0.6875f;
constexpr float HEX = 0.8660254f;

// The cell size is written over the finished flat camera, while the scroll stays in pixels: the
// foot test expects the same shift of 7 and -3 at 32 and at 64 pixels a cell.
wv::Camera camera(float tile_px, bool square = true, gfx::Vec2 scroll = {}) {
    wv::Camera c = scene_test::flat(1280, 800, scroll, square);
    c.tile_px = tile_px;
    return c;
}

using scene_test::near;

// The object comes in by value, so the offset lands on a copy and a case table can build its
// objects in place.
rules::map::MapObject with_offset(rules::map::MapObject o, std::int32_t dx, std::int32_t dy) {
    o.dx = dx;
    o.dy = dy;
    return o;
}

// In these cases the tens of the number give a massif's block side, with one cell as the least: 35
// spans columns and rows 8 to 10, whose mean is 9, while 9 leaves the foot on the object's own
// cell. Kinds 9 and 11 move by dx and dy instead.
TEST(ObjectFoot, MassifsStandOnTheirBlocksAndTreesOnTheirOffset) {
    struct Case {
        const char* what;
        rules::map::MapObject object;
        bool square;
        float tile_px;
        gfx::Vec2 foot;  // map units, before the scale
    };
    const Case cases[] = {
        // A hill of 35 covers 3 x 3 cells ending at its own.
        {"hill of 35", object(10, 10, 1, 35), true, 32, {9.0f, 9.0f * ROW}},
        {"number below 10", object(10, 10, 5, 9), true, 32, {10.0f, 10.0f * ROW}},
        {"stones of 20", object(10, 10, 8, 20), true, 32, {9.5f, 9.5f * ROW}},
        // Hex rows: (10, 10), (9, 10), (10.5, 9), (9.5, 9).
        {"hex hill of 20", object(10, 10, 1, 20), false, 32, {9.75f, 9.5f * HEX}},
        // The tree's offset is in source pixels: two screen pixels each at 64.
        {"tree",
         with_offset(object(4, 4, 9), 3, -2),
         true,
         64,
         {4.0f + 6 / 64.0f, 4 * ROW - 4 / 64.0f}},
        {"thicket",
         with_offset(object(4, 4, 11), -5, 1),
         true,
         32,
         {4 - 5 / 32.0f, 4 * ROW + 1 / 32.0f}},
        {"plants keep no offset", with_offset(object(4, 4, 12), 3, 3), true, 32, {4.0f, 4 * ROW}},
        {"a massif keeps no offset",
         with_offset(object(4, 4, 2, 5), 3, 3),
         true,
         32,
         {4.0f, 4 * ROW}},
    };
    for (const Case& c : cases) {
        const wv::Camera cam = camera(c.tile_px, c.square, {7.0f, -3.0f});
        // The scroll is taken off after scaling, so it does not grow with the cell. The hill of 35
        // stands at (9, 6.1875) map units, which is (288, 198) at 32 pixels and (281, 201) once
        // the scroll (7, -3) is subtracted.
        const gfx::Vec2 want{c.foot.x * c.tile_px - 7.0f, c.foot.y * c.tile_px + 3.0f};
        near(wv::object_foot(c.object, cam), want, c.what);
    }
}

// The square is centred on the foot and stands on it. Cell (4, 2) has its foot at (128, 44), so
// the picture runs from 96 to 160 across and from -20 to 44 down; a top above the screen edge is
// not cut off.
TEST(ObjectPicture, WithoutArtASquareOfTwoCellsAboveTheCell) {
    near(wv::object_picture(object(4, 2, 9), nullptr, camera(32)), {96, 44 - 64, 64, 64}, "square");
    // Hex row 1 shifts the column by half a cell.
    near(wv::object_picture(object(4, 1, 5), nullptr, camera(16, false)),
         {4.5f * 16 - 16, HEX * 16 - 32, 32, 32}, "hex");
}

// Both size and full_size take the picture's own measure, so slots made with the same w and h
// differ only in atlas_size.
ui::ka_art::Slot slot(float w, float h, float atlas_w, float atlas_h) {
    ui::ka_art::Slot s;
    s.full_size = {w, h};
    s.atlas_size = {atlas_w, atlas_h};
    s.size = {w, h};
    return s;
}

// Below 6 pixels a cell the second copy is wanted, from 6 up to but not including 12 the first,
// and from 12 on the full picture. The cases sit on both sides of each limit, so swapping < for <=
// would fail at 6.0 or 12.0. With the off flag set, the full slot comes back at sizes that would
// otherwise pick a copy.
TEST(ObjectCopy, TheCameraPixelsACellChooseTheCopy) {
    const ui::ka_art::Slot full = slot(40, 40, 40, 40);
    // The copies told apart by their size in the atlas.
    const ui::ka_art::SlotPair pair{slot(40, 40, 20, 20), slot(40, 40, 10, 10)};
    ui::ka_art::Atlas atlas;
    // The key is 0, then the object's kind and number, and both tables must use the same one for
    // the tree to find its copies. Number 4, tried further down, has no entry and so falls back to
    // the slot passed in.
    const std::pair<ui::ka_art::Triple, ui::ka_art::Slot> rects[] = {{{0, 9, 3}, full}};
    atlas.rects = ui::ka_art::RectTable<ui::ka_art::Slot>::from_entries(rects);
    const std::pair<ui::ka_art::Triple, ui::ka_art::SlotPair> copies[] = {{{0, 9, 3}, pair}};
    atlas.copies = ui::ka_art::RectTable<ui::ka_art::SlotPair>::from_entries(copies);
    const rules::map::MapObject tree = object(1, 1, 9, 3);
    struct Case {
        float tile_px;
        bool off;
        const ui::ka_art::Slot* want;
    };
    for (const Case& c : {Case{5.9f, false, &pair.second}, Case{6.0f, false, &pair.first},
                          Case{11.9f, false, &pair.first}, Case{12.0f, false, &full},
                          Case{5.9f, true, &full}, Case{6.0f, true, &full}}) {
        EXPECT_EQ(wv::object_copy(atlas, tree, full, c.tile_px, c.off), *c.want)
            << c.tile_px << " off " << c.off;
    }
    // An object without copies, and an atlas without them, draw the full picture.
    EXPECT_EQ(wv::object_copy(atlas, object(1, 1, 9, 4), full, 5.0f, false), full);
    atlas.copies.reset();
    EXPECT_EQ(wv::object_copy(atlas, tree, full, 5.0f, false), full);
}

// The screen and the light frame are shared slots that outlive the test, so the screen is put back
// and the light frame emptied at the end. The checks in between are EXPECT ones, because a failing
// ASSERT would return before that restore.
TEST(ObjectFrame, PicturesAreWholeWhileTheNightIsUp) {
    const wv::Camera cam = camera(32);
    const ui::frame_state::Screen saved = ui::frame_state::SCREEN.slot();
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    ui::lights::FRAME.slot().borrow()->reset();
    // No light frame at all counts as no night, just like a frame whose night is exactly 0; any
    // value above 0 asks for whole pictures.
    EXPECT_FALSE(wv::FrameCtx::of(cam).whole_picture);
    for (const float night : {0.0f, 0.3f}) {
        ui::lights::FRAME.slot().borrow()->emplace().night = night;
        EXPECT_EQ(wv::FrameCtx::of(cam).whole_picture, night > 0.0f) << night;
    }
    ui::lights::FRAME.slot().borrow()->reset();
    ui::frame_state::SCREEN.slot() = saved;
}

// --- with the holder's test art ------------------------------------------------------

class ObjectArt : public art_test::ArtTest {
  protected:
    void SetUp() override {
        ArtTest::SetUp();
        // Each entry starts with kind, number, width and height: a hill of 8 x 6, a tree of 10 x
        // 12 and a plant of 4 x 4. Plant number 2 must stay absent, since the "no sprite" case
        // relies on it. Both files are put in place before a test calls holder().
        put("Graphics/Objects/Objects.ugs", art_test::objects_file({
                                                {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
                                                {9, 1, 10, 12, {1, 0, 9, 12}, 0, 6},
                                                {12, 1, 4, 4, {0, 0, 4, 4}, 0, 7},
                                            }));
        put("Graphics/Units/Knight.ugs", art_test::figure_file(64, 8));
    }
    void TearDown() override {
        // The sprite alpha is a shared slot, and the leaning test leaves it at 0.5; without this
        // reset later tests would draw faded.
        wv::SPRITE_VIS.slot() = 1.0f;
        ArtTest::TearDown();
    }
};

// Pictures scale by tile_px / 32, so the 8 x 6 hill becomes 16 x 12 at 64 pixels. The half pixel
// is taken off before scaling and so counts as a whole screen pixel there. The missing sprite does
// not use B at all: its square stands on the foot (64, 66).
TEST_F(ObjectArt, PicturesHangUpAndLeftOfTheirCellByTheirAnchor) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    struct Case {
        const char* what;
        rules::map::MapObject object;
        float tile_px;
        gfx::Rect want;
    };
    // Cell (2, 3): its box's bottom-right corner B at (2.5, 3 x 0.6875 + 0.34375) cells.
    const Case cases[] = {
        // (16, 11) of a massif at scale 2: B (160, 154) + 2 x (16 - 8 - 0.5, 11 - 6 - 0.5).
        {"hill", object(2, 3, 1, 1), 64, {175, 163, 16, 12}},
        // A tree's own offset at scale 1: B (80, 77) + (3 - 10 - 0.5, -2 - 12 - 0.5).
        {"tree", with_offset(object(2, 3, 9, 1), 3, -2), 32, {72.5f, 62.5f, 10, 12}},
        // Plants have none.
        {"plant", with_offset(object(2, 3, 12, 1), 3, -2), 32, {75.5f, 72.5f, 4, 4}},
        // No sprite of that number: the square of two cells.
        {"no sprite", object(2, 3, 12, 2), 32, {32, 66 - 64, 64, 64}},
    };
    for (const Case& c : cases)
        near(wv::object_picture(c.object, &art, camera(c.tile_px)), c.want, c.what);
}

TEST_F(ObjectArt, ATreeLeansOnlyItsTopEdge) {
    const ui::ka_art::KaArt art = holder();
    const ui::ka_art::Atlas* atlas = art.atlas();
    ASSERT_NE(atlas, nullptr);
    const ui::ka_art::Slot& full = *atlas->rects.get({0, 9, 1});
    const rules::map::MapObject tree = object(2, 3, 9, 1);
    const wv::Camera cam = camera(64);
    const gfx::Rect rect = wv::object_picture(tree, &art, cam);
    struct Case {
        std::int64_t ms;
        float level;
    };
    // Sway -2.5 at 0 ms, 1.5 at 30 steps of 70 ms; level 0 holds the tree still.
    for (const Case& c : {Case{0, 1.0f}, Case{30 * 70, 1.0f}, Case{30 * 70, 0.5f}, Case{0, 0.0f}}) {
        wv::FrameCtx frame;
        frame.now_ms = c.ms;
        frame.anim_level = c.level;
        // The alpha has to be set before the draw, which writes it into the vertex colours. Half
        // of 255 is 127.5 and is stored as 127, so the fraction is cut, not rounded.
        wv::SPRITE_VIS.slot() = 0.5f;
        wv::draw_object(tree, &art, cam, frame);
        // Sway is in source pixels, hence the factor 2 at 64 pixels a cell. The four cases lean by
        // -5, 3, 1.5 and 0 screen pixels, and only the two top corners take the shift.
        const float lean = rules::rng::tree_sway(c.ms, 0) * 2.0f * c.level;
        const gfx::Mesh& mesh = wv::LEAN_MESH.slot();
        // Corners run clockwise from the top left, and the two triangles share the diagonal from 0
        // to 2. The ASSERT stops the test before at() could read past a shorter mesh.
        ASSERT_EQ(mesh.vertices.size(), 4u);
        const auto at = [&](std::size_t i) {
            return gfx::Vec2{mesh.vertices[i].position.x, mesh.vertices[i].position.y};
        };
        const std::string what = std::to_string(c.ms) + " ms";
        near(at(0), {rect.x + lean, rect.y}, what + " top left");
        near(at(1), {rect.x + rect.w + lean, rect.y}, what + " top right");
        near(at(2), {rect.x + rect.w, rect.y + rect.h}, what + " bottom right");
        near(at(3), {rect.x, rect.y + rect.h}, what + " bottom left");
        // The whole picture, not its opaque part; white at the sprite alpha.
        const float tw = static_cast<float>(atlas->width);
        const float th = static_cast<float>(atlas->height);
        EXPECT_FLOAT_EQ(mesh.vertices[0].texcoord.x, full.origin[0] / tw);
        EXPECT_FLOAT_EQ(mesh.vertices[0].texcoord.y, full.origin[1] / th);
        EXPECT_FLOAT_EQ(mesh.vertices[2].texcoord.x, (full.origin[0] + full.atlas_size[0]) / tw);
        EXPECT_FLOAT_EQ(mesh.vertices[2].texcoord.y, (full.origin[1] + full.atlas_size[1]) / th);
        EXPECT_EQ(mesh.vertices[1].color, (std::array<std::uint8_t, 4>{255, 255, 255, 127}));
        EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
        ASSERT_TRUE(mesh.texture);
        EXPECT_EQ(mesh.texture->id(), atlas->texture.id());
    }
}

// The rectangle is centred across on the point, 192 - 8 = 184, and its top lies 0.8 of the frame's
// height above it on land but 0.55 afloat. That gives tops of 115.2 and 119.2, so a figure afloat
// sits 4 pixels lower. An unknown name or a null art holder yields no rectangle.
TEST_F(ObjectArt, AFigureFrameIsAnEighthOfItsSheetAboveItsPoint) {
    const ui::ka_art::KaArt art = holder();
    const wv::Camera cam = camera(64);
    // A sheet of 8 frames of 8 pixels: 16 pixels square at scale 2, point (192, 128).
    const auto land = wv::figure_rect(&art, "Knight", {3.0f, 2.0f}, cam, false);
    const auto ship = wv::figure_rect(&art, "Knight", {3.0f, 2.0f}, cam, true);
    ASSERT_TRUE(land && ship);
    near(*land, {184, 128 - 0.8f * 16, 16, 16}, "land");
    near(*ship, {184, 128 - 0.55f * 16, 16, 16}, "afloat");
    EXPECT_FALSE(wv::figure_rect(&art, "Nobody", {3.0f, 2.0f}, cam, false));
    EXPECT_FALSE(wv::figure_rect(nullptr, "Knight", {3.0f, 2.0f}, cam, false));
}

// --- without art ---------------------------------------------------------------------

class NoArtShapes : public ::testing::Test {
  protected:
    // Filling the log slot gives the painted shapes a place to be recorded, and drawn()
    // dereferences it, so it must be filled before any call. TearDown empties it again to end the
    // recording.
    void SetUp() override { ui::paint::LOG.slot().emplace(); }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        wv::SPRITE_VIS.slot() = 1.0f;
    }
    // Clears the log first, so the result holds the shapes of this one object, and returns a copy
    // that the next call cannot change.
    static std::vector<ui::paint::Shape> drawn(const rules::map::MapObject& o) {
        ui::paint::LOG.slot()->clear();
        wv::draw_object(o, nullptr, camera(32), wv::FrameCtx{});
        return *ui::paint::LOG.slot();
    }
};

// Colour channels are given from 0 to 255, but alpha is already a fraction and is passed through
// undivided.
gfx::Color c255(float r, float g, float b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// The size check keeps the loop inside both lists. A failing ASSERT here leaves only this helper,
// and the calling test goes on.
void same_points(const ui::paint::Shape& s, std::vector<gfx::Vec2> want, const std::string& what) {
    ASSERT_EQ(s.points.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) near(s.points[i], want[i], what);
}

TEST_F(NoArtShapes, EachClassHasItsShape) {
    using K = ui::paint::Kind;
    // Cell (4, 4) at 32 pixels: P (128, 88), the anchor half a row lower at (128, 99).
    constexpr float X = 128.0f;
    constexpr float Y = 99.0f;
    // At k = 2 and 32 pixels the mountain is 57.6 high and 76.8 wide at its base. The cap shares
    // its peak, reaches 12.8 down and comes second, so it is painted over the mountain.
    for (const std::uint8_t kind : {5, 6}) {
        // Number 20: k = 2.
        const auto s = drawn(object(4, 4, kind, 20));
        ASSERT_EQ(s.size(), 2u) << int(kind);
        EXPECT_EQ(s[0].kind, K::Triangle);
        same_points(s[0], {{X, Y - 57.6f}, {X - 38.4f, Y}, {X + 38.4f, Y}}, "mountain");
        EXPECT_EQ(s[0].color, c255(120, 116, 112));
        same_points(s[1], {{X, Y - 57.6f}, {X - 9.6f, Y - 44.8f}, {X + 9.6f, Y - 44.8f}}, "cap");
        EXPECT_EQ(s[1].color, c255(235, 235, 240));
    }
    {
        const auto s = drawn(object(4, 4, 8));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].kind, K::Circle);
        near(s[0].rect, {X, Y - 6.4f, 8.0f, 8.0f}, "stones");
        EXPECT_EQ(s[0].color, c255(150, 150, 150));
    }
    for (const std::uint8_t kind : {9, 10}) {
        const auto s = drawn(object(4, 4, kind));
        ASSERT_EQ(s.size(), 2u);
        same_points(s[0], {{X, Y - 35.2f}, {X - 11.2f, Y - 3.2f}, {X + 11.2f, Y - 3.2f}}, "crown");
        EXPECT_EQ(s[0].color, kind == 9 ? c255(40, 100, 44) : c255(110, 90, 50));
        EXPECT_EQ(s[1].kind, K::Line);
        same_points(s[1], {{X, Y}, {X, Y - 4.8f}}, "trunk");
        EXPECT_EQ(s[1].thickness, 2.0f);
        EXPECT_EQ(s[1].color, c255(80, 60, 40));
    }
    {
        const auto s = drawn(object(4, 4, 11));
        ASSERT_EQ(s.size(), 1u);
        near(s[0].rect, {X, Y - 12.8f, 13.44f, 13.44f}, "thicket");
        EXPECT_EQ(s[0].color, c255(24, 64, 30));
    }
    // Class 7 and the rest: the olive ellipse, k = 1 + 0.4 x the tens.
    for (const auto& [kind, number] : {std::pair<int, int>{7, 0}, {1, 10}, {12, 3}}) {
        const auto s =
            drawn(object(4, 4, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(number)));
        ASSERT_FALSE(s.empty());
        // The division is between integers, so number 3 gives k = 1 and number 10 gives 1.4. For
        // the latter the centre is 8.96 above the anchor, and the ellipse reaches 24.64 to each
        // side and 11.2 up and down.
        const float k = 1.0f + 0.4f * static_cast<float>(number / 10);
        const gfx::Vec2 centre{X, Y - 6.4f * k};
        // The ellipse arrives as a fan of triangles that each start at the centre. Its extent is
        // gathered over all their points, so the test does not depend on how many triangles the
        // fan has.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const auto& t : s) {
            EXPECT_EQ(t.kind, K::Triangle);
            EXPECT_EQ(t.color, c255(120, 140, 70));
            near(t.points[0], centre, "fan centre");
            for (const auto& p : t.points) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
        EXPECT_NEAR(x0, X - 17.6f * k, 1e-3f) << kind;
        EXPECT_NEAR(x1, X + 17.6f * k, 1e-3f) << kind;
        EXPECT_NEAR(y0, centre.y - 8.0f * k, 1e-3f) << kind;
        EXPECT_NEAR(y1, centre.y + 8.0f * k, 1e-3f) << kind;
    }
}

// The alpha multiplies shapes as it does pictures: crown and trunk keep their colour channels, and
// both take 0.25.
TEST_F(NoArtShapes, TheSpriteAlphaFadesTheShapes) {
    wv::SPRITE_VIS.slot() = 0.25f;
    const auto s = drawn(object(4, 4, 9));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].color, c255(40, 100, 44, 0.25f));
    EXPECT_EQ(s[1].color, c255(80, 60, 40, 0.25f));
}

}  // namespace objects_tests
}  // namespace
