// The night's point lights: which places and figures carry a light and
// where it stands, the cull margins, the hero's torch in the eyes view, the
// horizon of a bent ground, the glow texture's texels, the light quality's
// text and budget, the sort and the frame's set-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/world/army.h"
#include "rules/world/world.h"
#include "ui/display/display_follow.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/mist.h"

namespace {
namespace lights_tests {

using namespace scene_test;
using rules::world::LocationKind;
using ui::lights::Light;
using ui::lights::LightKind;
using ui::lights::Quality;

// Fields not set here keep their defaults, so a fort made this way has nobody stationed until a
// case adds someone.
rules::world::Location place(LocationKind kind, std::int32_t x, std::int32_t y,
                             std::pair<std::int32_t, std::int32_t> size = {1, 1}) {
    rules::world::Location l;
    l.kind = kind;
    l.anchor = {x, y};
    l.size = size;
    return l;
}

// Keeps the order of the input, which the checks by index, such as lit[0] and lit[1], rely on.
std::vector<Light> of_kind(const std::vector<Light>& all, LightKind kind) {
    std::vector<Light> out;
    for (const Light& l : all)
        if (l.kind == kind) out.push_back(l);
    return out;
}

// Starts each case with an empty memo of explored places.
class Lights : public ::testing::Test {
  protected:
    void SetUp() override { wv::LOC_EXPLORED.slot() = {}; }
    // The switches, the light frame and the mist tint outlive a case, so all are put back here,
    // even when an assertion has ended the case early.
    void TearDown() override {
        wv::LOC_EXPLORED.slot() = {};
        ui::display::map_switches() = saved;
        ui::lights::FRAME.slot().borrow()->reset();
        ui::mist::FRAME_TINT.slot() = {1.0f, 1.0f, 1.0f};
    }
    // Copied while the fixture is constructed, before SetUp and the case's body, so it holds the
    // switches as they were before any change.
    ui::display::MapSwitches saved = ui::display::map_switches();
};

TEST_F(Lights, WhichPlacesAreLit) {
    rules::game::Game g = game_of(20, 20);
    g.world.locations = {
        place(LocationKind::StoneBridge, 3, 3), place(LocationKind::WoodenBridge, 5, 3),
        place(LocationKind::Fort, 7, 3),        place(LocationKind::Fort, 9, 3),
        place(LocationKind::Village, 11, 3),    place(LocationKind::Village, 16, 16)};
    // Place 3, the fort at (9, 3), gets a garrison; place 2, the fort at (7, 3), stays empty.
    g.world.locations[3].stationed.emplace_back();
    // Explores columns 0 to 13 and rows 0 to 5. That takes in the first five places and leaves out
    // the village at (16, 16).
    for (std::int32_t x = 0; x < 14; ++x)
        for (std::int32_t y = 0; y < 6; ++y) g.fog.mark(x, y);
    // Comes after the marks, so that nothing kept under the earlier generation is matched to the
    // fog as it now stands.
    g.fog.generation = rules::fog::FogGeneration::fresh();
    const auto lit = of_kind(wv::point_lights(g, nullptr, flat(640, 640), 0.7f), LightKind::Place);
    // Bridges never, the empty fort not, the held fort and the explored
    // village yes, the village under the fog not.
    ASSERT_EQ(lit.size(), 2u);
    // A light's place is the index into world.locations, not a position among the lit ones: 3 is
    // the held fort and 4 the explored village.
    EXPECT_EQ(lit[0].place, 3u);
    EXPECT_EQ(lit[1].place, 4u);
    EXPECT_EQ(lit[1].radius, 1.0f);
    EXPECT_EQ(lit[1].night, 0.7f);
    // A hero standing in the empty fort lights it.
    g.location = 2;
    // Place 2 joins the two found before. Filtering by kind keeps the hero's own torch out of the
    // count.
    EXPECT_EQ(of_kind(wv::point_lights(g, nullptr, flat(640, 640), 0.7f), LightKind::Place).size(),
              3u);
}

TEST_F(Lights, AWidePlaceAveragesARowMoreThanItHas) {
    rules::game::Game g = game_of(20, 20);
    explore_all(g);
    g.world.locations = {place(LocationKind::Village, 6, 4, {2, 1})};
    const auto lit = of_kind(wv::point_lights(g, nullptr, flat(640, 640), 1.0f), LightKind::Place);
    ASSERT_EQ(lit.size(), 1u);
    const auto& map = g.world.map;
    // The anchor (6, 4) is the place's last column and row, so two columns reach back to 5. Rows 3
    // and 4 are both averaged although the place is one row high, and the midpoint of these
    // opposite corners stands for all four centres.
    const auto [x0, y0] = map.center(5, 3);
    const auto [x1, y1] = map.center(6, 4);
    scene_test::near(lit[0].pos, {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f}, "2 x 1 on 2 x 2 centres");
    // A place of 1 x 1 gets radius 1, as in the case above; this one of 2 x 1 gets 2.
    EXPECT_EQ(lit[0].radius, 2.0f);
}

TEST_F(Lights, ATorchCountsWithinItsMarginOutsideTheView) {
    rules::game::Game g = game_of(20, 20);
    explore_all(g);
    // The view is ten cells high and ends at y = 10, so the hero at y = 15 is well outside and his
    // torch does not add to the counts.
    g.pos = {15.0f, 15.0f};
    const wv::Camera cam = flat(320, 320, {160.0f, 0.0f});  // the view starts at x = 5
    // The two distances bracket the margin: a torch at x = 3.5 still counts, one at x = 3.3 does
    // not.
    for (const auto& [out, counted] :
         std::vector<std::pair<float, bool>>{{1.5f, true}, {1.7f, false}}) {
        rules::world::Army a;
        a.figure = rules::world::FIGURE_KNIGHT;
        a.pos = {5.0f - out, 4.0f};
        // Replaces the whole list, so each pass has exactly one army.
        g.world.armies = {a};
        const auto torches = of_kind(wv::point_lights(g, nullptr, cam, 1.0f), LightKind::Torch);
        ASSERT_EQ(torches.size(), counted ? 1u : 0u) << out;
        // With no torch in the list, torches[0] below would read past its end.
        if (!counted) continue;
        // Without a heading straight up from the feet by 0.6 + 0.24 x 0.866 cells.
        scene_test::near(torches[0].pos, {5.0f - out, 4.0f - 0.6f - 0.24f * 0.8660254f}, "torch");
        EXPECT_EQ(torches[0].radius, wv::TORCH_RADIUS);
    }
    // Aboard a ship, hidden or of no figure look: no torch.
    rules::world::Army ship;
    ship.ship = 2;
    // Both armies stand at (8, 4), inside the view, so the margin cannot be what leaves them out.
    ship.pos = {8.0f, 4.0f};
    rules::world::Army nobody;
    nobody.pos = {8.0f, 4.0f};
    g.world.armies = {ship, nobody};
    EXPECT_TRUE(of_kind(wv::point_lights(g, nullptr, cam, 1.0f), LightKind::Torch).empty());
}

TEST_F(Lights, TheHeroCarriesNoTorchThroughHisOwnEyes) {
    rules::game::Game g = game_of(20, 20);
    explore_all(g);
    g.pos = {4.0f, 4.0f};
    // The hero must show one torch before the switches change, or the empty list at the end would
    // prove nothing.
    EXPECT_EQ(of_kind(wv::point_lights(g, nullptr, flat(320, 320), 1.0f), LightKind::Torch).size(),
              1u);
    // A reference to the shared switches, so these writes take effect at once and last until
    // TearDown puts the saved copy back.
    auto& m = ui::display::map_switches();
    m.tilt_view = true;
    m.first_person = true;
    m.eyes = true;
    // Stops here if the three switches no longer add up to the eyes view. The camera below is the
    // same flat one as before, so the switches alone take the torch away.
    ASSERT_TRUE(wv::eyes_view());
    EXPECT_TRUE(
        of_kind(wv::point_lights(g, nullptr, flat(320, 320), 1.0f), LightKind::Torch).empty());
}

TEST_F(Lights, NoLightBeyondTheHorizon) {
    rules::game::Game g = game_of(40, 40);
    wv::Camera::Inputs in;
    in.tilt = true;
    in.first = true;
    in.far = 1;
    wv::Camera cam = wv::Camera::looking_in(in, g, 1.0f, {20.0f, 20.0f}, {0, 0, 320, 200});
    ASSERT_TRUE(cam.tilt && cam.tilt->bend);
    // Refers into cam itself, so the horizon set next is the one light_screen sees.
    ui::view25::Bend& bend = *cam.tilt->bend;
    bend.horizon = 6.0f;
    const float yaw = bend.yaw * 3.14159265f / 180.0f;
    // The unit vector of the looking direction, from a yaw in degrees turned to radians. At yaw 0
    // it is (0, -1), towards smaller y.
    const gfx::Vec2 u{-std::sin(yaw), -std::cos(yaw)};
    const auto ahead = [&](float d) {
        return gfx::Vec2{bend.center.x + u.x * d, bend.center.y + u.y * d};
    };
    // With the horizon at 6 cells from the bend's centre, a point 3 cells ahead has a screen point
    // and one 9 cells ahead has none.
    EXPECT_TRUE(wv::light_screen(cam, ahead(3.0f)));
    EXPECT_FALSE(wv::light_screen(cam, ahead(9.0f)));
    // Unbent, the camera's own screen point.
    const wv::Camera level = flat(320, 200);
    scene_test::near(*wv::light_screen(level, {2.0f, 3.0f}), level.screen_at({2.0f, 3.0f}), "flat");
}

TEST(LightGlow, TexelsWarmAtTheCentreClearAtTheCorners) {
    const std::vector<std::uint8_t> t = wv::glow_texels();
    ASSERT_EQ(t.size(), 64u * 64u * 4u);
    const auto at = [&](std::size_t x, std::size_t y) {
        // Texels lie row by row with four bytes each: (32, 31) starts at (31 x 64 + 32) x 4 =
        // 8064.
        const std::size_t i = (y * 64 + x) * 4;
        return std::vector<std::uint8_t>{t[i], t[i + 1], t[i + 2], t[i + 3]};
    };
    // Red and green are full at the centre and in the corners alike; blue and alpha fall together
    // from 243 to 0. As 64 is even, the middle lies between texels 31 and 32, so four texels share
    // the centre's value.
    const std::vector<std::uint8_t> centre{255, 255, 243, 243};
    const std::vector<std::uint8_t> corner{255, 255, 0, 0};
    for (const auto& [x, y] :
         std::vector<std::pair<std::size_t, std::size_t>>{{31, 31}, {32, 31}, {31, 32}, {32, 32}})
        EXPECT_EQ(at(x, y), centre) << x << "," << y;
    for (const auto& [x, y] :
         std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(at(x, y), corner) << x << "," << y;
}

TEST(LightQuality, TextAndBudget) {
    // Blanks around the word and its case are ignored, while an unknown word such as "ultra" gives
    // no quality rather than a default.
    for (const auto& [text, want] :
         std::vector<std::pair<std::string, std::optional<Quality>>>{{" Medium ", Quality::Medium},
                                                                     {"HIGH", Quality::High},
                                                                     {"low", Quality::Low},
                                                                     {"ultra", std::nullopt},
                                                                     {"", std::nullopt}})
        EXPECT_EQ(ui::lights::parse(text), want) << text;
    // The environment's reading is the same function.
    EXPECT_EQ(ui::daylight::parse_quality(std::string_view(" Medium ")), Quality::Medium);
    // No text gives no quality, so the caller can tell an absent setting from a chosen one.
    EXPECT_EQ(ui::daylight::parse_quality(std::nullopt), std::nullopt);
    // Each row gives the quality, the number of lights and how many of them are treated. High
    // takes all 3 of 3 but only 8 of 12, so the answer never exceeds the lights there are; Low
    // treats none.
    for (const auto& [quality, count, treated] :
         std::vector<std::tuple<Quality, std::size_t, std::size_t>>{{Quality::Medium, 6, 4},
                                                                    {Quality::Low, 6, 0},
                                                                    {Quality::High, 3, 3},
                                                                    {Quality::High, 12, 8}})
        EXPECT_EQ(ui::lights::budget(quality, count), treated)
            << static_cast<int>(quality) << " of " << count;
}

TEST_F(Lights, TheFrameHoldsTheSortedLightsWhileALightIsOn) {
    rules::game::Game g = game_of(20, 20);
    explore_all(g);
    g.pos = {30.0f, 30.0f};  // the hero's torch off the view
    // Places 0 and 1 share row 4, three columns to either side of the view's centre, so neither
    // has a claim to come first and the sort must leave them as listed. Place 2 is listed last but
    // has to move to the front.
    g.world.locations = {place(LocationKind::Village, 8, 4), place(LocationKind::Village, 2, 4),
                         place(LocationKind::Village, 5, 7)};
    ui::display::map_switches().light_quality = Quality::Medium;
    const wv::Camera cam = flat(320, 320);  // centred on (5, 5)
    // The colour is expected in the mist's tint and the 0.9 in the frame's night.
    ui::daylight::Light light{{0.4f, 0.5f, 0.8f}, 0.9f};
    wv::set_light_frame(g, nullptr, cam, light);
    {
        // The inner block ends this borrow before set_light_frame is called again for the same
        // slot.
        auto frame = ui::lights::FRAME.slot().borrow();
        ASSERT_TRUE(*frame);
        EXPECT_EQ((*frame)->night, 0.9f);
        EXPECT_EQ((*frame)->quality, Quality::Medium);
        std::vector<std::uint64_t> order;
        for (const Light& l : (*frame)->lights) order.push_back(l.place);
        // The village below the centre first; the two either side of it
        // keep their order.
        EXPECT_EQ(order, (std::vector<std::uint64_t>{2, 0, 1}));
    }
    EXPECT_EQ(ui::mist::FRAME_TINT.slot(), (gfx::Vec3{0.4f, 0.5f, 0.8f}));
    // Without a light the call has to empty the frame and turn the tint back to plain white, not
    // leave the values of the call before.
    wv::set_light_frame(g, nullptr, cam, std::nullopt);
    EXPECT_FALSE(*ui::lights::FRAME.slot().borrow());
    EXPECT_EQ(ui::mist::FRAME_TINT.slot(), (gfx::Vec3{1.0f, 1.0f, 1.0f}));
}

}  // namespace lights_tests
}  // namespace
