// The additive glows read back from the batcher: the wake points by their
// age, the torch glows under the fog's darkness, the pools at lit places and
// the garland bulbs where a place has a card and bulbs, none until the light
// show lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/fog_shown.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/glows.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace glows_tests {

using namespace scene_test;
using scene_test::near;
using ui::lights::Light;
using ui::lights::LightKind;

constexpr int W = 320;
constexpr int H = 200;

// A drawn quad's box and the alpha byte of its first corner.
struct Quad {
    gfx::Rect box;
    std::uint8_t alpha = 0;
    std::array<std::uint8_t, 3> rgb{};
};

class Glows : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::set_default_camera();
        game = game_of(10, 10);
        explore_all(game);
        glow = wv::glow_texture();
    }
    void TearDown() override { ui::minimap::SHOWN.slot() = {}; }

    // The quads a step appends, in order (corners 0 and 2 span each).
    template <class F>
    static std::vector<Quad> quads(F&& step) {
        gfx::flush();
        const auto start = gfx::batch_mark();
        step();
        const auto span = gfx::batch_span(start, gfx::batch_mark());
        std::vector<Quad> out;
        if (!span) {
            ADD_FAILURE() << "the step's vertices were flushed";
            return out;
        }
        const auto& v = span->first;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            float x0 = v[i].position.x, y0 = v[i].position.y, x1 = x0, y1 = y0;
            for (std::size_t k = 1; k < 4; ++k) {
                x0 = std::min(x0, v[i + k].position.x);
                y0 = std::min(y0, v[i + k].position.y);
                x1 = std::max(x1, v[i + k].position.x);
                y1 = std::max(y1, v[i + k].position.y);
            }
            out.push_back({{x0, y0, x1 - x0, y1 - y0},
                           v[i].color[3],
                           {v[i].color[0], v[i].color[1], v[i].color[2]}});
        }
        return out;
    }

    // The shown darkness of cell (x, y) set, every other cell clear.
    void darken(std::int32_t x, std::int32_t y, std::uint8_t darkness) const {
        auto& shown = ui::minimap::SHOWN.slot();
        shown.width = static_cast<std::uint32_t>(game.fog.width);
        shown.height = static_cast<std::uint32_t>(game.fog.height);
        shown.darkness.resize(shown.width * shown.height, 0);
        shown.darkness[static_cast<std::size_t>(y) * shown.width + x] = darkness;
    }

    rules::game::Game game;
    gfx::Texture glow;
};

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f));
}

TEST_F(Glows, AWakePointShowsForOneAndAHalfSecondsFromItsTime) {
    ui::water::Wakes wakes;
    const double now = 100.0;
    for (const double age : {-0.1, 0.0, 0.75, 1.5, 2.0})
        wakes.trails[7].push_back({3, 2, now - age});
    const wv::Camera cam = flat(W, H);
    const auto drawn = quads([&] { wv::draw_wakes(wakes, now, glow, cam, 1.0f); });
    ASSERT_EQ(drawn.size(), 2u);
    // Newborn: 0.3 of a cell wide, 0.6 as high, 0.35 alpha; at half its
    // life 0.5 wide at half that alpha.
    near(drawn[0].box, {3 * 32 - 4.8f, 2 * 32 - 2.88f, 9.6f, 5.76f}, "newborn");
    EXPECT_EQ(drawn[0].alpha, byte(0.35f));
    near(drawn[1].box, {3 * 32 - 8.0f, 2 * 32 - 4.8f, 16.0f, 9.6f}, "half way");
    EXPECT_EQ(drawn[1].alpha, byte(0.175f));
    // Zoomed out to 8 pixels a cell the fade leaves nothing.
    const auto faded = quads([&] { wv::draw_wakes(wakes, now, glow, cam, 0.0f); });
    for (const Quad& q : faded) EXPECT_EQ(q.alpha, 0) << "faded";
}

TEST_F(Glows, TorchesGlowAndPlacesPoolUnlessTheFogHidesThem) {
    const auto& map = game.world.map;
    const auto at = [&](std::int32_t x, std::int32_t y) {
        const auto [cx, cy] = map.center(x, y);
        return gfx::Vec2{cx, cy};
    };
    const std::vector<Light> lights{{LightKind::Torch, 0, at(2, 2), wv::TORCH_RADIUS, 1.0f},
                                    {LightKind::Torch, 0, at(5, 2), wv::TORCH_RADIUS, 1.0f},
                                    {LightKind::Place, 3, at(7, 7), 2.0f, 0.5f},
                                    {LightKind::Torch, 0, at(4, 4), wv::TORCH_RADIUS, 1.0f},
                                    {LightKind::Torch, 0, {-3.0f, 2.0f}, wv::TORCH_RADIUS, 1.0f}};
    darken(5, 2, 254);  // 0.995 dark
    darken(4, 4, 250);  // 0.98 dark
    const wv::Camera cam = flat(W, H);
    const auto glows = quads([&] { wv::draw_place_glows(lights, cam, game, 0.0, 0.0f, glow); });
    // The torch under 0.995 of darkness, the place and the torch off the map
    // are left out.
    ASSERT_EQ(glows.size(), 2u);
    const float d = wv::TORCH_RADIUS * 32.0f * 2.0f;
    const gfx::Vec2 p = cam.screen_at(at(2, 2));
    near(glows[0].box, {p.x - d / 2, p.y - d / 2, d, d}, "torch");
    // Steady without animation: 0.96 of 0.45.
    EXPECT_EQ(glows[0].alpha, byte(0.96f * 0.45f));
    EXPECT_EQ(glows[0].rgb, (std::array<std::uint8_t, 3>{255, byte(0.65f), byte(0.3f)}));
    EXPECT_EQ(glows[1].alpha, byte((1.0f - 250.0f / 255.0f) * 0.96f * 0.45f));
    // At full animation the flicker swings by the light's place in the list.
    const auto flickered = quads([&] { wv::draw_place_glows(lights, cam, game, 0.0, 1.0f, glow); });
    ASSERT_EQ(flickered.size(), 2u);
    EXPECT_EQ(flickered[0].alpha, byte((std::sin(0.0f) * 0.08f + 0.92f) * 0.45f));

    const auto pools = quads([&] { wv::draw_pools(lights, cam, game, glow); });
    ASSERT_EQ(pools.size(), 1u);
    const gfx::Vec2 q = cam.screen_at(at(7, 7));
    near(pools[0].box, {q.x - 64.0f, q.y - 64.0f, 128.0f, 128.0f}, "pool");
    EXPECT_EQ(pools[0].alpha, byte(0.5f * 0.7f));
    EXPECT_EQ(pools[0].rgb, (std::array<std::uint8_t, 3>{255, byte(0.72f), byte(0.4f)}));
}

TEST_F(Glows, TheDaylightPassMultipliesThenAddsTheNightsGlows) {
    const wv::Camera cam = flat(W, H);
    const auto [x, y] = game.world.map.center(3, 3);
    ui::lights::set_frame(
        ui::lights::Frame{{{LightKind::Torch, 0, {x, y}, wv::TORCH_RADIUS, 1.0f}}, 1.0f, {}});
    // No light: nothing; a dusk below 0.01 of night: the colour only; by
    // night the colour and the torch's glow.
    EXPECT_TRUE(quads([&] { wv::draw_daylight(game, cam, std::nullopt); }).empty());
    const ui::daylight::Light dusk{{0.9f, 0.8f, 0.7f}, 0.005f};
    const auto tinted = quads([&] { wv::draw_daylight(game, cam, dusk); });
    ASSERT_EQ(tinted.size(), 1u);
    near(tinted[0].box, {0, 0, W, H}, "the view");
    EXPECT_EQ(tinted[0].rgb, (std::array<std::uint8_t, 3>{byte(0.9f), byte(0.8f), byte(0.7f)}));
    const auto night = quads([&] { wv::draw_daylight(game, cam, ui::daylight::Light{{}, 1.0f}); });
    ASSERT_EQ(night.size(), 2u);
    EXPECT_EQ(night[1].rgb, (std::array<std::uint8_t, 3>{255, byte(0.65f), byte(0.3f)}));
    ui::lights::set_frame(std::nullopt);
}

TEST_F(Glows, AGlowIsARoundSpotTheRimAddsNothing) {
    gfx::clear_background(gfx::BLACK);
    gfx::flush();
    wv::glow_blend([&] {
        wv::draw_pools(std::vector<Light>{{LightKind::Place, 0, {5.0f, 3.0f}, 1.0f, 1.0f}},
                       flat(W, H), game, glow);
    });
    const gfx::Image shot = gfx::read_screen();
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return std::array<int, 3>{shot.bytes[i], shot.bytes[i + 1], shot.bytes[i + 2]};
    };
    // The pool spans (128, 64) to (192, 128): warm at its centre, black in
    // its corners.
    const auto centre = at(160, 96);
    EXPECT_GT(centre[0], 150);
    EXPECT_GT(centre[0], centre[2]);
    EXPECT_EQ(at(130, 66), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(at(189, 125), (std::array<int, 3>{0, 0, 0}));
}

std::array<std::uint8_t, 12> stored_bulb(float x, float y, std::uint8_t colour, std::uint8_t flag) {
    std::array<std::uint8_t, 12> b{};
    std::memcpy(b.data(), &x, 4);
    std::memcpy(b.data() + 4, &y, 4);
    b[8] = colour;
    b[9] = flag;
    return b;
}

std::optional<ui::holiday::BulbShow> full_on(double, std::uint8_t colour, std::uint8_t, float,
                                             float) {
    return ui::holiday::BulbShow{colour, 1.0f};
}

TEST_F(Glows, GarlandBulbsHangFromTheCardsCorner) {
    ui::ka_art::Atlas atlas;
    ui::ka_art::Slot card;
    card.full_size = {60.0f, 52.0f};
    const std::vector<std::pair<ui::ka_art::Triple, ui::ka_art::Slot>> cards{{{1, 7, 0}, card}};
    atlas.rects = ui::ka_art::RectTable<ui::ka_art::Slot>::from_entries(cards);
    atlas.garlands[{1, 7, 0}] = {stored_bulb(10.0f, 4.0f, 2, 1)};
    atlas.garlands[{1, 7, 1}] = {stored_bulb(10.0f, 4.0f, 2, 1)};  // no card
    const auto with = [](rules::world::LocationKind kind, std::uint8_t variant) {
        rules::world::Location l;
        l.kind = kind;
        l.anchor = {5, 5};
        l.picture = {7, variant};
        return l;
    };
    game.world.locations = {with(rules::world::LocationKind::Village, 0),
                            with(rules::world::LocationKind::StoneBridge, 0),
                            with(rules::world::LocationKind::Village, 1)};
    const std::vector<std::uint32_t> all{0, 1, 2};
    const wv::Camera cam = flat(W, H);
    wv::Garlands g{.locations = all,
                   .game = game,
                   .atlas = atlas,
                   .camera = cam,
                   .fog = {},
                   .time = 3.0,
                   .brightness = 0.35f,
                   .no_glow = false,
                   .glow = glow};
    // The light show's steady mode lights it too.
    EXPECT_FALSE(quads([&] { wv::draw_garlands(g); }).empty());

    g.show = full_on;
    // The card's corner: half a pixel left of and above the anchor cell's
    // lower right corner less the card's size.
    near(wv::garland_corner(game.world.locations[0], card, cam), {176.0f - 60.5f, 121.0f - 52.5f},
         "corner");
    gfx::flush();
    auto start = gfx::batch_mark();
    wv::draw_garlands(g);
    auto span = gfx::batch_span(start, gfx::batch_mark());
    ASSERT_TRUE(span);
    // One bulb (the bridge and the place without a card have none): the
    // circle and an 8 x 8 glow at half its alpha, yellow.
    const auto& v = span->first;
    ASSERT_GE(v.size(), 8u);
    float x0 = 1e9f, y0 = 1e9f;
    for (std::size_t i = v.size() - 4; i < v.size(); ++i) {
        x0 = std::min(x0, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
    }
    EXPECT_NEAR(x0, 125.5f - 4.0f, 1e-3f);
    EXPECT_NEAR(y0, 72.5f - 4.0f, 1e-3f);
    EXPECT_EQ(v.back().color[3], byte(0.35f * 0.5f));
    EXPECT_EQ(v.front().color, (std::array<std::uint8_t, 4>{255, 204, 63, byte(0.35f)}));
    const std::size_t with_glow = v.size();

    // The cheap look has no halo; a fog that hides the foot no bulb.
    g.no_glow = true;
    gfx::flush();
    start = gfx::batch_mark();
    wv::draw_garlands(g);
    span = gfx::batch_span(start, gfx::batch_mark());
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first.size(), with_glow - 4);
    g.fog = [](gfx::Vec2) { return 0.005f; };
    EXPECT_TRUE(quads([&] { wv::draw_garlands(g); }).empty());
}

}  // namespace glows_tests
}  // namespace
