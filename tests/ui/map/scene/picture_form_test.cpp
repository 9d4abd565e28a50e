// The picture form's corner tint, the form-shaded and plain picture draws,
// depth card meshes with their outline and owned living parts, and the
// screen corners of a standing picture.
#include "ui/map/scene/picture_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "ui/display/display_follow.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/sky/daylight.h"

namespace {
namespace picture_form_tests {

using namespace scene_test;
using ka::cards::Card;

// Toward the sun on the right, at 0.26: the left half shaded, its edge at
// w = 0.26 / 0.52 = 0.5.
constexpr wv::PictureForm RIGHT{true, {1.0f, 0.0f}, 0.26f};

Card quad_card(float x0, float y0, float x1, float y1, std::pair<float, float> foot = {},
               bool ground = false) {
    return Card{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {0, 1, 2, 0, 2, 3}, foot, ground};
}

TEST(CornerTint, ShadesTheSideAwayFromTheSun) {
    struct Case {
        wv::PictureForm form;
        gfx::Vec2 p;
        float w;
    };
    const gfx::Vec2 size{40.0f, 20.0f};
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {RIGHT, {0, 0}, 0.5f},
        {RIGHT, {40, 0}, 0.0f},
        {RIGHT, {40, 20}, 0.0f},
        {RIGHT, {0, 20}, 0.5f},
        {RIGHT, {0, 10}, 0.5f},
        {RIGHT, {10, 10}, 0.25f},
        {RIGHT, {20, 10}, 0.0f},
        // The far corner of a diagonal sun: the whole strength, held at 1 by min.
        {{true, {diagonal, diagonal}, 0.4f}, {0, 0}, 0.4f / 0.52f},
        {{true, {diagonal, diagonal}, 0.4f}, {40, 0}, 0.0f},
        // Off, or a picture of no size: untouched.
        {{false, {1.0f, 0.0f}, 0.26f}, {0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(wv::tint_weight(c.form, c.p, size), c.w, 1e-6f) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(wv::tint_weight(RIGHT, {0, 0}, {0, 0}), 0.0f);
    // Half way to the cool grey, the alpha kept.
    const gfx::Color half = wv::corner_tint(RIGHT, {0, 0}, size, {1.0f, 1.0f, 1.0f, 0.8f});
    EXPECT_NEAR(half.r, 0.74f, 1e-6f);
    EXPECT_NEAR(half.g, 0.75f, 1e-6f);
    EXPECT_NEAR(half.b, 0.81f, 1e-6f);
    EXPECT_EQ(half.a, 0.8f);
    EXPECT_EQ(wv::corner_tint(RIGHT, {40, 0}, size, {0.5f, 0.5f, 0.5f, 1.0f}),
              (gfx::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST(PictureForm, OfTheDaylightForm) {
    EXPECT_EQ(wv::picture_form(std::nullopt), wv::PictureForm{});
    const wv::PictureForm on = wv::picture_form(wv::DaylightForm{{0.6f, 0.8f}, 0.3f});
    EXPECT_EQ(on, (wv::PictureForm{true, {0.6f, 0.8f}, 0.3f}));
}

TEST(PictureQuad, ScreenCornersAndNoneWithACornerBehind) {
    const gfx::Rect viewport{10, 20, 100, 50};
    // NDC straight through: the rectangle (-1, -1) to (1, 1) fills the viewport, y up.
    auto quad = wv::picture_quad(gfx::IDENTITY, viewport, gfx::IDENTITY, {-1, -1, 2, 2});
    ASSERT_TRUE(quad);
    EXPECT_EQ(*quad, (std::array<gfx::Vec2, 4>{{{10, 70}, {110, 70}, {110, 20}, {10, 20}}}));
    // The model matrix moves the picture before the view.
    quad = wv::picture_quad(gfx::IDENTITY, viewport, gfx::translation(0.5f, 0.0f, 0.0f),
                            {-1, 0, 1, 1});
    ASSERT_TRUE(quad);
    EXPECT_EQ((*quad)[0], (gfx::Vec2{35, 45}));
    EXPECT_EQ((*quad)[2], (gfx::Vec2{85, 20}));
    // A projection whose w is y + 0.5: a corner at y = -1 lies behind.
    gfx::Mat4 behind = gfx::IDENTITY;
    behind[7] = 1.0f;
    behind[15] = 0.5f;
    EXPECT_TRUE(wv::picture_quad(behind, viewport, gfx::IDENTITY, {0, 0, 1, 1}));
    EXPECT_FALSE(wv::picture_quad(behind, viewport, gfx::IDENTITY, {0, -1, 1, 1.5f}));
    EXPECT_FALSE(wv::picture_quad(behind, viewport, gfx::IDENTITY, {0, -0.5f, 1, 1}));  // w = 0
}

TEST(OwnerCard, TrianglesThenTheNearestFoot) {
    // Two cards meeting on the edge x = 10, feet far apart.
    const std::vector<Card> cards{quad_card(0, 0, 10, 20, {5, 20}),
                                  quad_card(10, 0, 30, 20, {20, 20}),
                                  quad_card(40, 0, 50, 10, {45, 40})};
    struct Case {
        std::array<float, 4> box;
        std::size_t owner;
    };
    const Case cases[] = {
        {{2, 2, 6, 6}, 0},            // inside the first
        {{12, 2, 16, 6}, 1},          // inside the second
        {{8, 4, 12, 8}, 0},           // on the shared edge: the first
        {{42, 2, 48, 8}, 2},          // inside the third
        {{60, 60, 62, 62}, 2},        // outside every card: the nearest foot
        {{0, 30, 2, 32}, 0},          // nearer the first foot
        {{12.5f, 30, 12.5f, 30}, 0},  // as near the first foot as the second: the earlier
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wv::owner_card(cards, c.box), c.owner) << c.box[0] << "," << c.box[1];
    }
    // One card owns everything; without cards every part is card 0's.
    EXPECT_EQ(wv::owner_card(std::span(cards).first(1), {60, 60, 61, 61}), 0u);
    EXPECT_EQ(wv::owner_card({}, {60, 60, 61, 61}), 0u);
    // A card without triangles holds nothing; the foot decides.
    const std::vector<Card> bare{Card{{{0, 0}}, {}, {100, 100}, false},
                                 quad_card(0, 0, 4, 4, {2, 4})};
    EXPECT_EQ(wv::owner_card(bare, {0, 0, 2, 2}), 1u);
}

TEST(CardMesh, PlacedSampledAndTinted) {
    const Card card = quad_card(0, 0, 20, 10);
    const gfx::Rect picture{100, 50, 20, 10};
    const gfx::Mesh m = wv::card_mesh(RIGHT, card, 5, 7, 2.0f, picture, {200, 100}, gfx::WHITE);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices, card.tris);
    EXPECT_FALSE(m.texture);
    EXPECT_EQ(m.vertices[0].position, (gfx::Vec3{5, 7, 0}));
    EXPECT_EQ(m.vertices[2].position, (gfx::Vec3{45, 27, 0}));
    EXPECT_EQ(m.vertices[0].texcoord, (gfx::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(m.vertices[2].texcoord, (gfx::Vec2{0.6f, 0.6f}));
    // Bytes truncated: 0.74, 0.75 and 0.81 of 255 on the shaded side.
    EXPECT_EQ(m.vertices[0].color, (std::array<std::uint8_t, 4>{188, 191, 206, 255}));
    EXPECT_EQ(m.vertices[3].color, (std::array<std::uint8_t, 4>{188, 191, 206, 255}));
    EXPECT_EQ(m.vertices[1].color, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(m.vertices[0].normal, gfx::Vec4{});
    // The form off: the colour as given.
    const gfx::Mesh plain =
        wv::card_mesh({}, card, 0, 0, 1.0f, picture, {200, 100}, {1.0f, 0.5f, 0.0f, 0.5f});
    EXPECT_EQ(plain.vertices[0].color, (std::array<std::uint8_t, 4>{255, 127, 0, 127}));
    // No points, no triangles: an empty mesh.
    const gfx::Mesh empty =
        wv::card_mesh(RIGHT, Card{}, 0, 0, 1.0f, picture, {200, 100}, gfx::WHITE);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.indices.empty());
}

TEST(CardMesh, TheFormOfTheFramesDaylight) {
    auto& switches = ui::display::map_switches();
    const auto saved = switches.shadows;
    const Card card = quad_card(0, 0, 20, 10);
    const auto first_red = [&] {
        return wv::card_mesh_form(flat(64, 48), card, 0, 0, 1.0f, {0, 0, 20, 10}, {20, 10},
                                  gfx::WHITE)
            .vertices[0]
            .color[0];
    };
    // 06:00, the sun on the right at 0.4 x smoothstep(1/3): w = 0.1037 / 0.52 on the left.
    ui::daylight::LAST_HOUR.slot() = 6.0f;
    switches.shadows = ui::daylight::ShadowMode::Sun;
    const float w = 0.4f * 0.2592593f / 0.52f;
    EXPECT_EQ(first_red(), static_cast<int>((1.0f - w + w * 0.48f) * 255.0f));
    // Painted shadows, or no hour of light: no form.
    switches.shadows = ui::daylight::ShadowMode::Painted;
    EXPECT_EQ(first_red(), 255);
    switches.shadows = ui::daylight::ShadowMode::Sun;
    ui::daylight::LAST_HOUR.slot().reset();
    EXPECT_EQ(first_red(), 255);
    switches.shadows = saved;
}

TEST(PartOf, TheClothsSideAttachesTheRightEnd) {
    const ui::ka_art::Cloth left{{1, 2, 3, 4}, 0.5f, false};
    const ui::ka_art::Cloth right{{1, 2, 3, 4}, 0.5f, true};
    EXPECT_EQ(wv::part_of(left).attached, 0);
    EXPECT_EQ(wv::part_of(right).attached, 1);
    EXPECT_EQ(wv::part_of(right).box, right.box);
    EXPECT_EQ(wv::part_of(right).phase, 0.5f);
}

// --- drawn ------------------------------------------------------------------------------

class FormDrawn : public chrome_test::WindowSuite<64, 48> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        atlas.texture = sharp_test::solid(64, 32, {255, 255, 255, 255});
        atlas.width = 64;
        atlas.height = 32;
        // A 20 x 10 picture at (8, 4) whose opaque part is 12 x 6 at (3, 2).
        record.origin = {8, 4};
        record.full_size = {20, 10};
        record.atlas_size = {20, 10};
        record.src = {11, 6, 12, 6};
        record.offset = {3, 2};
        record.size = {12, 6};
        ui::sharp::CAPTURED.slot().borrow()->clear();
    }
    void TearDown() override {
        ui::sharp::CAPTURING = false;
        ui::sharp::CAPTURED.slot().borrow()->clear();
        ui::paint::LOG.slot().reset();
        wv::SPRITE_VIS.slot() = 1.0f;
        gfx::batcher().flush();
    }
    // The pieces the sharp draws of `draw` give.
    template <class F>
    static std::vector<ui::sharp::Piece> captured(F&& draw) {
        ui::sharp::CAPTURED.slot().borrow()->clear();
        ui::sharp::CAPTURING = true;
        ui::sharp::session(draw);
        ui::sharp::CAPTURING = false;
        std::vector<ui::sharp::Piece> out = *ui::sharp::CAPTURED.slot().borrow();
        ui::sharp::CAPTURED.slot().borrow()->clear();
        gfx::batcher().flush();
        return out;
    }
    static std::array<float, 4> bounds(const ui::sharp::Piece& p) {
        std::array<float, 4> b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const gfx::Vertex& v : p.vertices) {
            b = {std::min(b[0], v.position.x), std::min(b[1], v.position.y),
                 std::max(b[2], v.position.x), std::max(b[3], v.position.y)};
        }
        return b;
    }

    ui::ka_art::Atlas atlas;
    ui::ka_art::Slot record;
};

TEST_F(FormDrawn, FormOffDrawsTheOpaquePartAndOnTheWholePicture) {
    const gfx::Color colour{1.0f, 1.0f, 1.0f, 0.5f};
    const auto off =
        captured([&] { wv::draw_picture_form({}, atlas, record, 100, 50, colour, 2); });
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(bounds(off[0]), (std::array<float, 4>{106, 54, 130, 66}));
    EXPECT_EQ(off[0].texture, atlas.texture.id());
    const auto on =
        captured([&] { wv::draw_picture_form(RIGHT, atlas, record, 100, 50, colour, 2); });
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(bounds(on[0]), (std::array<float, 4>{100, 50, 140, 70}));
    // FORM_MESH: the whole picture's corners, its atlas box, the left corners tinted.
    const gfx::Mesh& form = wv::FORM_MESH.slot();
    ASSERT_EQ(form.vertices.size(), 4u);
    EXPECT_EQ(form.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(form.vertices[0].position, (gfx::Vec3{100, 50, 0}));
    EXPECT_EQ(form.vertices[2].position, (gfx::Vec3{140, 70, 0}));
    EXPECT_EQ(form.vertices[0].texcoord, (gfx::Vec2{8.0f / 64, 4.0f / 32}));
    EXPECT_EQ(form.vertices[2].texcoord, (gfx::Vec2{28.0f / 64, 14.0f / 32}));
    EXPECT_EQ(form.vertices[0].color, (std::array<std::uint8_t, 4>{188, 191, 206, 127}));
    EXPECT_EQ(form.vertices[3].color, (std::array<std::uint8_t, 4>{188, 191, 206, 127}));
    EXPECT_EQ(form.vertices[1].color, (std::array<std::uint8_t, 4>{255, 255, 255, 127}));
    EXPECT_EQ(form.vertices[2].color, (std::array<std::uint8_t, 4>{255, 255, 255, 127}));
    EXPECT_EQ(on[0].vertices[0].color, form.vertices[0].color);
}

TEST_F(FormDrawn, TheShadedSideReadsBackCoolAndTheSunnySideWhite) {
    gfx::set_default_camera();
    gfx::clear_background(gfx::BLACK);
    ui::sharp::session([&] { wv::draw_picture_form(RIGHT, atlas, record, 4, 4, gfx::WHITE, 2); });
    const gfx::Image shot = gfx::read_screen();
    const auto rgb = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t p = shot.pixel(x, y);
        return std::array<int, 3>{int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
    };
    const std::array<int, 3> left = rgb(4, 14);
    const std::array<int, 3> right = rgb(43, 14);
    const std::array<int, 3> want{188, 191, 206};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(left[c], want[c], 4) << c;
        EXPECT_GE(right[c], 250) << c;
    }
    EXPECT_LT(left[0], left[2]);  // blue grey, not a plain darkening
    EXPECT_EQ(rgb(50, 14), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(FormDrawn, CardsStandingOnlyAtTheSpritesAlpha) {
    const std::vector<Card> cards{quad_card(0, 0, 10, 10), quad_card(0, 0, 20, 4, {}, true),
                                  quad_card(10, 0, 20, 10)};
    wv::SPRITE_VIS.slot() = 0.5f;
    const wv::Camera cam = flat(64, 48);
    const auto pieces = captured([&] {
        wv::draw_cards(cam, cards, 30, 20, 2.0f, {8, 4, 20, 10}, atlas.texture, false);
    });
    ASSERT_EQ(pieces.size(), 2u);  // the ground card is the ground overlays'
    EXPECT_EQ(bounds(pieces[0]), (std::array<float, 4>{30, 20, 50, 40}));
    EXPECT_EQ(bounds(pieces[1]), (std::array<float, 4>{50, 20, 70, 40}));
    EXPECT_EQ(pieces[0].vertices[0].color[3], 127);
    EXPECT_EQ(pieces[0].vertices[0].texcoord, (gfx::Vec2{8.0f / 64, 4.0f / 32}));
    EXPECT_EQ(pieces[1].texture, atlas.texture.id());
}

TEST_F(FormDrawn, OutlinedCardsDrawTheChromesSilhouetteThroughTheCardForm) {
    const std::vector<Card> cards{quad_card(0, 0, 10, 10), quad_card(0, 0, 20, 4, {}, true),
                                  quad_card(10, 0, 20, 10)};
    ui::paint::LOG.slot().emplace();
    const wv::Camera cam = flat(64, 48);
    ui::sharp::session([&] {
        wv::draw_cards(cam, cards, 30, 20, 2.0f, {8, 4, 20, 10}, atlas.texture, true);
    });
    std::vector<ui::paint::Shape> meshes;
    for (const auto& s : *ui::paint::LOG.slot())
        if (s.kind == ui::paint::Kind::Mesh) meshes.push_back(s);
    // Eight offsets of max(1, 1.5 x 2) = 3 pixels round both standing cards.
    ASSERT_EQ(meshes.size(), 16u);
    EXPECT_EQ(meshes[0].points[0], (gfx::Vec2{27, 20}));
    EXPECT_EQ(meshes[1].points[0], (gfx::Vec2{47, 20}));
    EXPECT_EQ(meshes[2].points[0], (gfx::Vec2{33, 20}));
    EXPECT_EQ(meshes[0].texture, atlas.texture.id());
    // Without the picture the rims' meshes cut the whole texture.
    const std::optional<gfx::Mesh> m =
        wv::CardMeshes{atlas.texture, std::nullopt}.mesh(cards[0], {0, 0}, 1.0f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vertices[2].texcoord, (gfx::Vec2{10.0f / 64, 10.0f / 32}));
    EXPECT_EQ(m->texture->id(), atlas.texture.id());
}

TEST_F(FormDrawn, PartsOfTheirOwnCardOnly) {
    const std::vector<Card> cards{quad_card(0, 0, 10, 20, {5, 20}),
                                  quad_card(10, 0, 30, 20, {20, 20})};
    const std::vector<ui::living::Part> parts{
        {{1, 1, 5, 5}, 0.0f, 0}, {{12, 1, 20, 5}, 0.0f, 0}, {{8, 10, 12, 14}, 0.0f, 1}};
    const auto first = captured([&] {
        wv::draw_parts(parts, cards, 0, atlas, {8, 4}, 100, 50, 1.0f);
    });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(bounds(first[0])[1], 51.0f, 1e-4f);
    EXPECT_NEAR(bounds(first[1])[1], 60.0f, 1e-4f);
    const auto second = captured([&] {
        wv::draw_parts(parts, cards, 1, atlas, {8, 4}, 100, 50, 1.0f);
    });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].texture, atlas.texture.id());
    EXPECT_TRUE(captured([&] {
                    wv::draw_parts(parts, cards, 2, atlas, {8, 4}, 0, 0, 1.0f);
                }).empty());
    // Without cards every part is card 0's.
    EXPECT_EQ(captured([&] {
                  wv::draw_parts(parts, {}, 0, atlas, {8, 4}, 0, 0, 1.0f);
              }).size(),
              3u);
}

}  // namespace picture_form_tests
}  // namespace
