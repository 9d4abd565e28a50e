// The living look: which flag boxes are cloth, the cut-out picture, the
// waving strip, the smoke puff, the environment switch and the art holder
// finding cloth in its atlas.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/gl_fixture.h"
#include "ka/cards.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/living.h"

namespace living_test {

namespace living = ui::living;
using ka::gfx::Image;
using ka::lights::Kind;
using ka::lights::LightPoint;

// A w x h picture, every pixel `px`.
Image filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    Image img = Image::blank(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = px[i % 4];
    return img;
}

void set(Image& img, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> px) {
    std::copy(px.begin(), px.end(), img.rgba.begin() + (std::size_t{y} * img.width + x) * 4);
}

LightPoint flag(float x0, float y0, float x1, float y1) {
    return {{x0, y0, x1, y1}, Kind::Flag};
}

// A 10 x 10 box at (2, 3) with `opaque` opaque pixels, `grey` of them grey and
// the rest of them red; the picture around it opaque grey.
Image box_picture(int opaque, int grey) {
    Image img = filled(16, 16, {120, 120, 120, 255});
    int n = 0;
    for (std::uint32_t y = 3; y < 13; ++y)
        for (std::uint32_t x = 2; x < 12; ++x, ++n) {
            if (n >= opaque) {
                set(img, x, y, {120, 120, 120, 0});
            } else if (n < grey) {
                set(img, x, y, {100, 110, 130, 255});
            } else {
                set(img, x, y, {200, 40, 30, 255});
            }
        }
    return img;
}

TEST(ClothLook, OpaqueShareAndClothColours) {
    const LightPoint box = flag(2, 3, 12, 13);
    struct Case {
        const char* name;
        int opaque;
        int grey;
        bool cloth;
    };
    for (const Case& c :
         {Case{"80 opaque, 40 grey", 80, 40, true}, Case{"70 opaque", 70, 40, false},
          Case{"80 opaque, 39 grey", 80, 39, false}, Case{"all bluish or grey", 100, 100, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(living::cloth_look(box_picture(c.opaque, c.grey), box), c.cloth);
    }
    // Bluish: blue above red + 40 and green + 20.
    Image blue = filled(4, 4, {20, 60, 81, 255});
    EXPECT_TRUE(living::cloth_look(blue, flag(0, 0, 4, 4)));
    set(blue, 0, 0, {20, 61, 81, 255});
    set(blue, 1, 0, {41, 60, 81, 255});
    set(blue, 2, 0, {41, 61, 81, 255});
    EXPECT_TRUE(living::cloth_look(blue, flag(0, 0, 4, 4)));   // 13 of 16
    EXPECT_FALSE(living::cloth_look(blue, flag(0, 0, 3, 1)));  // none of 3
}

TEST(ClothLook, BoxesOutsideOrHalfOutsideThePicture) {
    const Image grey = filled(8, 8, {90, 90, 90, 255});
    EXPECT_FALSE(living::cloth_look(grey, flag(20, 20, 30, 30)));
    EXPECT_FALSE(living::cloth_look(grey, flag(-5, -5, -1, -1)));
    EXPECT_FALSE(living::cloth_look(grey, flag(3, 3, 3, 6)));  // no width
    EXPECT_FALSE(living::cloth_look(grey, flag(NAN, 0, NAN, 4)));
    // Only the part inside counts.
    EXPECT_TRUE(living::cloth_look(grey, flag(-4, -4, 2.5f, 2.5f)));
    EXPECT_TRUE(living::cloth_look(grey, flag(6, 6, 40, 40)));
}

TEST(Cleared, PixelCentresInsideABoxLoseTheirAlphaOnly) {
    const Image img = filled(8, 4, {10, 20, 30, 200});
    // Centres 2.5 (on x0: cleared) to 4.5; 5.5 lies on x1 (kept). Rows: the
    // centre 1.5 lies on y1 (kept).
    const std::vector<LightPoint> parts{flag(2.5f, -1, 5.5f, 1.5f)};
    const Image out = living::cleared(img, parts);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const std::uint8_t* p = &out.rgba[(std::size_t{y} * 8 + x) * 4];
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 30);
            EXPECT_EQ(p[3], (x >= 2 && x <= 4 && y == 0) ? 0 : 200);
        }
    // A box of whole pixels clears exactly them; one past the picture clips.
    const std::vector<LightPoint> whole{flag(6, 2, 12, 9)};
    const Image clipped = living::cleared(img, whole);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(clipped.rgba[(std::size_t{y} * 8 + x) * 4 + 3], (x >= 6 && y >= 2) ? 0 : 200);
}

TEST(PartMesh, SegmentsByWidthAndTheirTriangles) {
    struct Case {
        float width;
        std::size_t segments;
    };
    for (const Case& c : {Case{1.4f, 2}, Case{2.4f, 2}, Case{2.6f, 3}, Case{7.2f, 7}}) {
        SCOPED_TRACE(c.width);
        const gfx::Mesh m =
            living::part_mesh({{1, 2, 1 + c.width, 6}, 0.0f, 0}, 0.0, {}, gfx::WHITE);
        EXPECT_EQ(m.vertices.size(), 2 * (c.segments + 1));
        EXPECT_EQ(m.indices.size(), 6 * c.segments);
        EXPECT_FALSE(m.texture);
    }
    const gfx::Mesh m = living::part_mesh({{0, 0, 1.4f, 4}, 0.0f, 0}, 0.0, {}, gfx::WHITE);
    EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}));
}

TEST(PartMesh, TheWaveAtTheFreeEnd) {
    const living::Placement at{{100, 50}, {512, 256}, {10, 20}, 2.0f};
    const gfx::Color colour{1.0f, 0.5f, 0.0f, 2.0f};
    // At time 0, phase 0 the wave is q sin(-q): the attached end (the left)
    // stays, the free end sits 3 sin(-3) picture pixels from x1.
    const gfx::Mesh rest = living::part_mesh({{4, 2, 10, 8}, 0.0f, 0}, 0.0, at, colour);
    ASSERT_EQ(rest.vertices.size(), 14u);
    const gfx::Vertex& end = rest.vertices[12];
    EXPECT_NEAR(end.position.x, 10 * 2 + 10 + 3 * std::sin(-3.0) * 2, 1e-4);
    EXPECT_FLOAT_EQ(rest.vertices[0].position.x, 4 * 2 + 10);
    EXPECT_FLOAT_EQ(rest.vertices[0].position.y, 2 * 2 + 20);
    EXPECT_FLOAT_EQ(rest.vertices[1].position.y, 8 * 2 + 20);
    EXPECT_FLOAT_EQ(end.texcoord.x, (10 + 100) / 512.0f);
    EXPECT_FLOAT_EQ(rest.vertices[12].texcoord.y, (2 + 50) / 256.0f);
    EXPECT_FLOAT_EQ(rest.vertices[13].texcoord.y, (8 + 50) / 256.0f);
    EXPECT_EQ(end.color, (std::array<std::uint8_t, 4>{255, 127, 0, 255}));
    EXPECT_EQ(end.normal, gfx::Vec4{});

    // A quarter period on: 3 sin(pi/2 - 3) at full amplitude (scale 2).
    const gfx::Mesh quarter = living::part_mesh({{4, 2, 10, 8}, 0.0f, 0}, 0.6, at, colour);
    const double wave = 3 * std::sin(std::numbers::pi / 2 - 3);
    EXPECT_NEAR(quarter.vertices[12].position.x, (10 + wave) * 2 + 10, 1e-4);
    EXPECT_NEAR(quarter.vertices[0].position.x, 4 * 2 + 10, 1e-5);
    // Attached at the right: the left end swings, the right stays.
    const gfx::Mesh right = living::part_mesh({{4, 2, 10, 8}, 0.0f, 1}, 0.6, at, colour);
    EXPECT_NEAR(right.vertices[12].position.x, 10 * 2 + 10, 1e-5);
    EXPECT_NEAR(right.vertices[0].position.x, (4 + wave) * 2 + 10, 1e-4);
    // Half amplitude at a scale of 0.5: t = 0.5, t^2 (3 - 2t) = 0.5.
    living::Placement half = at;
    half.scale = 0.5f;
    const gfx::Mesh mid = living::part_mesh({{4, 2, 10, 8}, 0.0f, 0}, 0.6, half, colour);
    EXPECT_NEAR(mid.vertices[12].position.x, (10 + wave * 0.5) * 0.5 + 10, 1e-4);
    // The period is 2.4 s, also far along the clock.
    const gfx::Mesh later = living::part_mesh({{4, 2, 10, 8}, 0.0f, 0}, 24000.6, at, colour);
    EXPECT_NEAR(later.vertices[12].position.x, quarter.vertices[12].position.x, 1e-3);
}

TEST(PartMesh, StillAtAScaleOfThreeTenthsOrLess) {
    for (float scale : {0.3f, 0.1f}) {
        const living::Placement at{{0, 0}, {64, 64}, {5, 5}, scale};
        const gfx::Mesh m = living::part_mesh({{4, 2, 10, 8}, 1.3f, 0}, 0.7, at, gfx::WHITE);
        for (std::size_t i = 0; i <= 6; ++i) {
            const float rest = 4.0f + static_cast<float>(i);
            EXPECT_FLOAT_EQ(m.vertices[2 * i].position.x, rest * scale + 5);
            EXPECT_FLOAT_EQ(m.vertices[2 * i + 1].position.x, rest * scale + 5);
        }
    }
}

TEST(Puff, SolidInTheMiddleFadingOutAtSixteen) {
    const auto px = living::puff_pixels();
    const auto alpha = [&](int x, int y) {
        return px[static_cast<std::size_t>(y * 32 + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(20, 16), 255);  // 4.5 pixels from the centre
    EXPECT_EQ(alpha(11, 16), 255);  // 4.5 the other way
    EXPECT_LT(alpha(22, 16), 255);  // 6.5
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 16), 1);  // 15.5 across: t = 0.047, alpha 1.7 cut to 1
    EXPECT_EQ(alpha(16, 31), alpha(31, 16));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(px[i], 255);
        EXPECT_EQ(px[i + 1], 255);
        EXPECT_EQ(px[i + 2], 255);
    }
}

class PuffOnWindow : public gfx_test::GlTest {};

TEST_F(PuffOnWindow, OneLinearTextureAThreadMadeAgainForANewWindow) {
    const gfx::Texture puff = living::puff_texture::get();
    EXPECT_EQ(living::puff_texture::get(), puff);
    EXPECT_EQ(puff.width(), 32u);
    EXPECT_EQ(puff.filter(), gfx::Filter::Linear);
    const auto pixels = living::puff_pixels();
    EXPECT_EQ(puff.read().bytes, std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
    gfx::close_window();
    ASSERT_TRUE(gfx_test::open_test_window(W, H));
    const gfx::Texture again = living::puff_texture::get();
    EXPECT_NE(again, puff);
    EXPECT_TRUE(again.current());
}

TEST(LivingEnv, ExactlyOneAfterTrimming) {
    using ui::env::Raw;
    EXPECT_TRUE(living::parse_on(Raw{"1"}));
    EXPECT_TRUE(living::parse_on(Raw{" 1\n"}));
    EXPECT_FALSE(living::parse_on(Raw{"yes"}));
    EXPECT_FALSE(living::parse_on(Raw{"01"}));
    EXPECT_FALSE(living::parse_on(Raw{""}));
    EXPECT_FALSE(living::parse_on(std::nullopt));
}

// The art holder: a building's flag points that look like cloth move into
// its living parts and out of its cut-out picture.
class LivingOfArt : public art_test::ArtTest {};

TEST_F(LivingOfArt, TheAtlasFindsClothAndCutsItOut) {
    // A 12 x 10 building whose pixels are grey where x + y < 6 (red 51,
    // green 17 (x + y), blue 51) and greenish elsewhere.
    std::vector<art_test::Object> objects = art_test::default_objects();
    objects[2].shade = 3;
    write_full();
    put("Graphics/Objects/Objects.ugs", art_test::objects_file(objects));
    const auto sprites = ka::gfx::map_objects(install);
    ASSERT_TRUE(sprites);
    const ka::gfx::ObjectSprite& building = sprites->sprites[2];
    ASSERT_EQ(building.kind, 1u);
    ka::lights::LightMap lights;
    lights[ka::cards::sprite_key(building.image)] = {
        {flag(1, 1, 3, 3), flag(6, 5, 10, 8), {{8, 1, 10, 3}, Kind::Chimney}}, 12, 10};

    ui::ka_art::Ports ports;
    ports.textures = textures;
    ports.store = &store;
    ports.depth = depth;
    ports.lights = &lights;
    const ui::ka_art::KaArt art = ui::ka_art::KaArt::load(install, ports);
    const ui::ka_art::Atlas* atlas = art.atlas();
    ASSERT_TRUE(atlas);
    const auto found = atlas->living.find({1, 3, 1});
    ASSERT_NE(found, atlas->living.end());
    const ui::ka_art::Living& l = found->second;
    ASSERT_EQ(l.cloth.size(), 1u);
    EXPECT_EQ(l.cloth[0].box, (std::array<float, 4>{1, 1, 3, 3}));
    EXPECT_EQ(l.parts.size(), 1u);
    ASSERT_TRUE(l.cleared);
    // The cut-out picture is the visible box: the flag's pixels are clear,
    // their colour kept; the green box and the chimney stay.
    const ui::ka_art::Slot* slot = atlas->rects.get({1, 3, 1});
    ASSERT_TRUE(slot);
    const auto ox = static_cast<std::uint32_t>(slot->offset[0]);
    const auto oy = static_cast<std::uint32_t>(slot->offset[1]);
    ASSERT_EQ(l.cleared->width, static_cast<std::uint32_t>(slot->size[0]));
    const auto cut = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
        return l.cleared->rgba[(std::size_t{y - oy} * l.cleared->width + (x - ox)) * 4 + c];
    };
    const auto whole = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
        return building.image.rgba[(std::size_t{y} * building.image.width + x) * 4 + c];
    };
    EXPECT_GT(whole(2, 2, 3), 128);
    EXPECT_EQ(cut(1, 1, 3), 0);
    EXPECT_EQ(cut(2, 2, 3), 0);
    EXPECT_EQ(cut(2, 2, 0), whole(2, 2, 0));
    for (const auto& [x, y] : {std::pair{3u, 3u}, {7u, 6u}, {9u, 2u}, {1u, 3u}})
        EXPECT_EQ(cut(x, y, 3), whole(x, y, 3)) << x << ", " << y;
}

}  // namespace living_test
