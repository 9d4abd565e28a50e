// Buildings on the flat screen: the foot at their footprint's centre, their
// picture rectangles raised for wide footprints and shifted for the bridges,
// the placeholder without art with its roof and letter in both languages,
// and the side shading of the sprite by the hour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/display/display_follow.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/sky/daylight.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace {
namespace buildings_tests {

namespace wv = ui::world_view;
using rules::world::LocationKind;

// Compares what building_foot, building_picture and draw_building give for hand-made locations
// with numbers worked out for a flat camera. The geometry tests call the functions directly, and
// BuildingArt first writes a small objects file for its holder to load. The Placeholder suite
// passes no art and reads the result from two process-wide slots, a shape log and a text seam,
// which its SetUp fills and its TearDown empties. ROW is the height of a row against the width of
// a cell, so at 32 pixels a cell a row is 22 pixels high.
constexpr float ROW = 0.6875f;

// Scroll is in pixels, not map units: the foot test subtracts it after multiplying by the cell
// width.
wv::Camera camera(float tile_px, gfx::Vec2 scroll = {}) {
    wv::Camera c = scene_test::flat(1280, 800, scroll);
    c.tile_px = tile_px;
    return c;
}

// What is not passed keeps its default, so a test that needs another state, such as a cleared
// camp, sets it on the result.
rules::world::Location place(LocationKind kind, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, std::pair<std::uint8_t, std::uint8_t> picture = {}) {
    rules::world::Location l;
    l.kind = kind;
    l.anchor = {x, y};
    l.size = {w, h};
    l.picture = picture;
    return l;
}

using scene_test::near;

// The footprint grows left and up from its anchor. For 2 x 3 at (10, 10) the columns are 9 and 10
// and the rows 8 to 10, so the foot is at (9.5, 9). With no width there are no cells to average
// and the anchor itself is the foot.
TEST(BuildingFoot, TheMeanOfTheFootprintsCells) {
    struct Case {
        const char* what;
        rules::world::Location l;
        gfx::Vec2 foot;  // map units
    };
    const Case cases[] = {
        // 3 x 2 counts 3 rows: the mean of nine centres.
        {"3 x 2", place(LocationKind::Town, 10, 10, 3, 2), {9.0f, 9.0f * ROW}},
        {"2 x 3", place(LocationKind::Town, 10, 10, 2, 3), {9.5f, 9.0f * ROW}},
        {"1 x 1", place(LocationKind::Town, 10, 10, 1, 1), {10.0f, 10.0f * ROW}},
        {"no width", place(LocationKind::Town, 10, 10, 0, 2), {10.0f, 10.0f * ROW}},
        // At the map's corner the cells beyond the edge still count.
        {"edge", place(LocationKind::Castle, 0, 0, 2, 2), {-0.5f, -0.5f * ROW}},
    };
    for (const Case& c : cases) {
        // A scroll that differs in x and y shows a lost or swapped offset. The 1 x 1 case comes to
        // 10 x 32 - 5 = 315 and 10 x 22 - 6 = 214.
        const wv::Camera cam = camera(32, {5.0f, 6.0f});
        near(wv::building_foot(c.l, cam), {c.foot.x * 32 - 5, c.foot.y * 32 - 6}, c.what);
    }
}

TEST(BuildingPicture, WithoutArtThePlaceholderWithRoomForItsRoof) {
    // Anchor (5, 5): D = 32 x (5 - (w - 1) / 2), G = 121; the box U tall, 1.5 U with the roof.
    near(wv::building_picture(place(LocationKind::Town, 5, 5, 2, 1), nullptr, camera(32)),
         {112, 121 - 38.4f, 64, 38.4f}, "low: 0.8 of a cell");
    // Three rows are 3 x 22 = 66 pixels, so U is 66 and the rectangle 1.5 x 66 = 99 high. The
    // single row above is only 22, less than 0.8 x 32 = 25.6, and there the larger value counts.
    near(wv::building_picture(place(LocationKind::Castle, 5, 5, 2, 3), nullptr, camera(32)),
         {112, 121 - 99, 64, 99}, "three rows");
}

// --- with the holder's test art ------------------------------------------------------

class BuildingArt : public art_test::ArtTest {
  protected:
    void SetUp() override {
        ArtTest::SetUp();
        // An entry begins with the pair that a location's picture names, then the picture's width
        // and height. {3, 1} is thus 12 x 10 and {13, 8} is 6 x 6, the sizes in which the expected
        // rectangles end.
        put("Graphics/Objects/Objects.ugs", art_test::objects_file({
                                                {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
                                                {3, 1, 12, 10, {1, 2, 11, 9}, 4, 7},
                                                {13, 8, 6, 6, {0, 0, 6, 6}, 4, 8},
                                                {13, 12, 6, 6, {0, 0, 6, 6}, 4, 9},
                                            }));
    }
};

// The two towns share one picture and one anchor, so only the footprint can move it: 3 x 2 lifts
// it by 11 pixels, half a row of 22. Among the stone bridges the picture number decides: 8 moves
// 22 pixels right and down, 12 stays at the corner. The odd halves come from pictures that end
// half a pixel short of their corner, as in 176 - 12.5 + 12 = 175.5.
TEST_F(BuildingArt, WideFootprintsRiseAndBridgesHangByTheirAnchor) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    struct Case {
        const char* what;
        rules::world::Location l;
        gfx::Rect want;
    };
    // Anchor (5, 5): the cell box's corner B at (176, 121).
    const Case cases[] = {
        {"3 x 2 raised 11",
         place(LocationKind::Town, 5, 5, 3, 2, {3, 1}),
         {176 - 12.5f, 121 - 21.5f, 12, 10}},
        {"2 x 3 not",
         place(LocationKind::Town, 5, 5, 2, 3, {3, 1}),
         {176 - 12.5f, 121 - 10.5f, 12, 10}},
        {"stone bridge 8",
         place(LocationKind::StoneBridge, 5, 5, 1, 1, {13, 8}),
         {176 + 22 - 6.5f, 121 + 22 - 6.5f, 6, 6}},
        {"stone bridge 12",
         place(LocationKind::StoneBridge, 5, 5, 1, 1, {13, 12}),
         {176 - 6.5f, 121 - 6.5f, 6, 6}},
    };
    for (const Case& c : cases) near(wv::building_picture(c.l, &art, camera(32)), c.want, c.what);
}

// --- without art ---------------------------------------------------------------------

struct Text {
    // An owned copy, because the seam hands over a view that need not outlive the draw call.
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
};

class Placeholder : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::paint::LOG.slot().emplace();
        // A measured width of zero keeps centring from moving the letter, so the x it is drawn at
        // is the middle of the box itself.
        seam.measure = [](std::string_view, float size) {
            return ui::widgets::TextSize{0.0f, size, 0.8f * size};
        };
        // The colour is dropped here, so these tests say nothing about the letter's colour.
        seam.draw = [this](std::string_view text, float x, float y, float size, gfx::Color) {
            texts.push_back({std::string(text), x, y, size});
        };
        // The slot keeps a pointer into this fixture, so TearDown must clear it before the fixture
        // is destroyed.
        ui::widgets::SEAM.slot() = &seam;
        ui::ka_font::NATIVE_METRICS.slot() = false;
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        ui::widgets::SEAM.slot() = nullptr;
        i18n::set_lang(i18n::Lang::En);
    }
    // Both records are emptied first, so the counts belong to this one call. The shapes come back
    // as a copy, which stays valid when the next call clears the log.
    std::vector<ui::paint::Shape> drawn(const rules::world::Location& l, bool highlighted = false) {
        ui::paint::LOG.slot()->clear();
        texts.clear();
        wv::draw_building(l, nullptr, camera(32), highlighted);
        return *ui::paint::LOG.slot();
    }
    ui::widgets::TextSeam seam;
    std::vector<Text> texts;
};

gfx::Color c255(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

TEST_F(Placeholder, ABoxUnderARoofWithTheKindsFirstLetter) {
    using K = ui::paint::Kind;
    // Town 2 x 1 at (5, 5): F 112, D 144, G 121, U 25.6, the top at 95.4.
    const auto s = drawn(place(LocationKind::Town, 5, 5, 2, 1));
    // The order is part of the check: fill, outline, then roof. The count is asserted because the
    // lines below index the shapes.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].kind, K::Fill);
    near(s[0].rect, {112, 95.4f, 64, 25.6f}, "box");
    EXPECT_EQ(s[0].color, c255(206, 180, 140));
    EXPECT_EQ(s[1].kind, K::Outline);
    EXPECT_EQ(s[1].thickness, 1.5f);
    EXPECT_EQ(s[1].color, c255(70, 60, 50));
    EXPECT_EQ(s[2].kind, K::Triangle);
    ASSERT_EQ(s[2].points.size(), 3u);
    // The ridge is half of U above the top of the box, 0.5 x 25.6 = 12.8, over the middle of the
    // eaves.
    near(s[2].points[0], {144, 95.4f - 12.8f}, "ridge");
    near(s[2].points[1], {112, 95.4f}, "eave left");
    near(s[2].points[2], {176, 95.4f}, "eave right");
    EXPECT_EQ(s[2].color, c255(170, 64, 48));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "T");
    EXPECT_NEAR(texts[0].x, 144, 1e-3f);
    // The letter is also scaled from U: it is drawn 0.3 x 25.6 = 7.68 above the ground line at a
    // size of 0.6 x 25.6 = 15.36.
    EXPECT_NEAR(texts[0].y, 121 - 7.68f, 1e-3f);
    EXPECT_NEAR(texts[0].size, 15.36f, 1e-3f);
}

// Three shapes mean box, outline and roof, two mean that the roof is missing, and then the letter
// is missing too. A highlight changes only the outline; the palace keeps its own fill and roof.
TEST_F(Placeholder, RoofsLettersAndOutlinesByKind) {
    struct Case {
        const char* what;
        rules::world::Location l;
        bool highlighted;
        std::size_t shapes;
        gfx::Color fill;
        std::optional<gfx::Color> roof;
    };
    rules::world::Location cleared = place(LocationKind::Camp, 5, 5, 1, 1);
    // Being cleared darkens the roof alone: the fill stays that of an ordinary camp and the letter
    // is still drawn.
    cleared.cleared = true;
    const Case cases[] = {
        {"camp", place(LocationKind::Camp, 5, 5, 1, 1), false, 3, c255(110, 100, 90),
         c255(170, 64, 48)},
        {"cleared camp", cleared, false, 3, c255(110, 100, 90), c255(60, 56, 50)},
        {"stone bridge", place(LocationKind::StoneBridge, 5, 5, 1, 1), false, 2,
         c255(150, 145, 140), std::nullopt},
        {"wooden bridge", place(LocationKind::WoodenBridge, 5, 5, 1, 1), true, 2,
         c255(140, 100, 60), std::nullopt},
        {"palace", place(LocationKind::Palace, 5, 5, 1, 1), true, 3, c255(196, 192, 184),
         c255(170, 64, 48)},
        {"church", place(LocationKind::Church, 5, 5, 1, 1), false, 3, c255(236, 232, 224),
         c255(170, 64, 48)},
    };
    for (const Case& c : cases) {
        const auto s = drawn(c.l, c.highlighted);
        ASSERT_EQ(s.size(), c.shapes) << c.what;
        EXPECT_EQ(s[0].color, c.fill) << c.what;
        EXPECT_EQ(s[1].thickness, c.highlighted ? 2.5f : 1.5f) << c.what;
        if (c.highlighted) {
            EXPECT_EQ(s[1].color, (gfx::Color{1.0f, 0.82f, 0.42f, 0.9f})) << c.what;
        }
        if (c.roof) {
            EXPECT_EQ(s[2].color, *c.roof) << c.what;
        }
        EXPECT_EQ(texts.size(), c.roof ? 1u : 0u) << c.what;
    }
    // The letter's size is held to 10 .. 30.
    drawn(place(LocationKind::Town, 5, 5, 1, 1));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].size, 15.36f, 1e-3f);
    ui::paint::LOG.slot()->clear();
    texts.clear();
    // Nine rows make U 9 x 22 = 198, and 0.6 of that is 118.8, far over the upper limit.
    wv::draw_building(place(LocationKind::Town, 5, 5, 1, 9), nullptr, camera(32), false);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size, 30.0f);
    texts.clear();
    // Called directly because drawn is fixed to 32 pixels a cell. At 8 pixels U is 6.4 and the
    // letter would be 3.84, so the lower limit applies.
    wv::draw_building(place(LocationKind::Town, 5, 5, 1, 1), nullptr, camera(8), false);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size, 10.0f);
}

TEST_F(Placeholder, TheRussianLetterIsTheFirstCharacterOfTheRussianLabel) {
    i18n::set_lang(i18n::Lang::Ru);
    for (const LocationKind kind :
         {LocationKind::Town, LocationKind::Castle, LocationKind::Camp, LocationKind::Entrance}) {
        drawn(place(kind, 5, 5, 1, 1));
        const std::string_view label = rules::world::label(kind);
        // Were the label the English one, the comparison below could pass without testing any
        // Russian text.
        ASSERT_NE(label, rules::world::label_en(kind)) << "no Russian label";
        std::size_t at = 0;
        // next_lossy moves at past the first character, so at is then that character's length in
        // bytes. Taking a single byte instead would cut a Cyrillic letter in half.
        const char32_t first = base::unicode::next_lossy(label, at);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, std::string(label.substr(0, at)));
        EXPECT_GE(first, U'\u0400');  // a Cyrillic letter, two bytes
        EXPECT_EQ(texts[0].text.size(), 2u);
    }
}

}  // namespace buildings_tests
}  // namespace
