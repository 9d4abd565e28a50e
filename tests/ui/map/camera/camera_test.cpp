// The map camera: its scale and centre, the edge clamp, the set-up each view
// switch selects, the starting yaw and pitch, the bar under the map, points
// behind the eye and the cell under the pointer.
#include "ui/map/camera/camera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "rules/game/game.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/trailer_cam.h"

namespace {
namespace camera_tests {

namespace wv = ui::world_view;
using rules::map::Grid;
using wv::Camera;

// The middle is (400, 300), where the tests below expect the camera's centre to land.
constexpr gfx::Rect FRAME{0.0f, 0.0f, 800.0f, 600.0f};

// Builds a w by h map whose cell codes are all 0; the code vector must hold exactly one entry per
// cell.
rules::game::Game game_of(std::int32_t w, std::int32_t h, Grid grid = Grid::Square) {
    rules::game::Game g;
    g.world.map = rules::map::TileMap::from_codes(
        grid, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 0), {});
    return g;
}

// A cell 32 pixels wide at zoom 1.
class MapCamera : public ::testing::Test {
  protected:
    // The scale is shared state that the camera reads while it is built, so it is set before a
    // test and put back to 0 after it.
    void SetUp() override { ui::display::SCALE.store(1.0f / 0.9375f); }
    void TearDown() override { ui::display::SCALE.store(0.0f); }
};

// With default inputs the centre must land on the middle of the frame and one cell to the right
// must be 32 pixels further, on square and hex grids alike.
TEST_F(MapCamera, FlatViewIsPixelExact) {
    for (const Grid grid : {Grid::Square, Grid::Hex}) {
        const auto game = game_of(100, 80, grid);
        const Camera cam = Camera::looking_in(Camera::Inputs{}, game, 1.0f, {50.0f, 30.0f}, FRAME);
        EXPECT_FALSE(cam.tilt);
        EXPECT_FLOAT_EQ(cam.tile_px, 32.0f);
        EXPECT_EQ(cam.square, grid == Grid::Square);
        const gfx::Vec2 mid = cam.screen_at({50.0f, 30.0f});
        EXPECT_NEAR(mid.x, 400.0f, 1e-3f);
        EXPECT_NEAR(mid.y, 300.0f, 1e-3f);
        EXPECT_NEAR(cam.screen_at({51.0f, 30.0f}).x - mid.x, 32.0f, 1e-3f);
    }
    // A view under a pixel, or of no size at all, is flat.
    Camera::Inputs tilted;
    // The tilt is asked for, so a flat result below can only come from the size of the view.
    tilted.tilt = true;
    const auto game = game_of(100, 80);
    EXPECT_FALSE(Camera::looking_in(tilted, game, 1.0f, {50, 30}, {0, 0, 800, 0.5f}).tilt);
    const Camera nan = Camera::looking_in(tilted, game, 1.0f, {50, 30}, {0, 0, NAN, -3});
    EXPECT_FALSE(nan.tilt);
    // A NaN width and a negative height both end as 0, so neither reaches the later arithmetic.
    EXPECT_EQ(nan.size.x, 0.0f);
    EXPECT_EQ(nan.size.y, 0.0f);
}

TEST_F(MapCamera, EdgeClamp) {
    // Rows lie 0.6875 of a cell's width apart, here 22 pixels.
    const float row = 0.6875f * 32.0f;
    struct Case {
        const char* what;
        std::int32_t width;
        bool extend;
        gfx::Vec2 centre;
        float left_edge;  // where the map's left edge lands on the screen
        float top_edge;
    };
    // The centres lie far outside the map to force the clamp. Ten cells are 320 pixels, so
    // centring leaves (800 - 320) / 2 = 240 on the left. Seven cells past the edge are 224 pixels
    // across and 7 * 22 = 154 down. On the far side the left edge lands at 800 - 224 - 3200 =
    // -2624.
    const Case cases[] = {
        {"a narrow map lies against the left edge", 10, false, {5, -50}, 0.0f, 0.0f},
        {"centred with the extended edge", 10, true, {5, -50}, 240.0f, 7.0f * row},
        {"a wide map's corner", 100, false, {-50, -50}, 0.0f, 0.0f},
        {"at most seven cells past it", 100, true, {-50, -50}, 7.0f * 32.0f, 7.0f * row},
        {"the far side", 100, true, {150, -50}, 800.0f - 7.0f * 32.0f - 100.0f * 32.0f, 7.0f * row},
    };
    for (const Case& c : cases) {
        Camera::Inputs in;
        in.extend_edge = c.extend;
        const auto game = game_of(c.width, 80);
        const Camera cam = Camera::looking_in(in, game, 1.0f, c.centre, FRAME);
        // Cells are centred on whole coordinates, so the map's corner lies half a cell left of and
        // half a row above the origin.
        const gfx::Vec2 corner = cam.screen_at({-0.5f, -0.5f * 0.6875f});
        EXPECT_NEAR(corner.x, c.left_edge, 1e-3f) << c.what;
        EXPECT_NEAR(corner.y, c.top_edge, 1e-3f) << c.what;
    }
    // A trailer run may free the camera from the edges.
    Camera::Inputs free;
    // Both flags are set: the run must be active and must also ask for free edges. Its centre
    // replaces the {5, 5} passed in, and x = -50 stays in mid-screen though it is far off the map.
    free.trailer = free.trailer_edges_free = true;
    free.trailer_flat = true;
    free.trailer_centre = std::array<float, 2>{-50.0f, 10.0f};
    const Camera cam = Camera::looking_in(free, game_of(100, 80), 1.0f, {5, 5}, FRAME);
    EXPECT_NEAR(cam.screen_at({-50.0f, 10.0f}).x, 400.0f, 1e-3f);
}

// Tells the set-ups apart by what the built camera holds: no tilt is Flat, an eye tilt is Eyes, a
// tilt with a bend is Behind, and a tilt without one is Free.
TEST_F(MapCamera, ViewSwitchesPickTheSetUp) {
    enum class Setup { Flat, Free, Behind, Eyes };
    struct Case {
        std::optional<std::string_view> view;
        bool tilt, first, eyes;
        Setup want;
    };
    // A known view name wins over the three switches. With no name, tilt must be on for anything
    // but Flat; first then picks the hero camera, and eyes only chooses between Behind and Eyes,
    // so eyes without first stays Free.
    const Case cases[] = {
        {"flat", true, true, true, Setup::Flat},
        {"25d", false, true, true, Setup::Free},
        {"third", false, false, true, Setup::Behind},
        {"fp-chase", false, false, true, Setup::Behind},
        {"fp-eyes", false, false, false, Setup::Eyes},
        {"eyes", false, false, false, Setup::Eyes},
        {" 25d", false, true, true, Setup::Flat},  // compared exactly
        {"bogus", true, true, true, Setup::Free},  // ignored, yet the hero camera goes
        {std::nullopt, true, false, true, Setup::Free},
        {std::nullopt, true, true, false, Setup::Behind},
        {std::nullopt, true, true, true, Setup::Eyes},
        {std::nullopt, false, true, true, Setup::Flat},
    };
    const auto game = game_of(100, 120);
    for (const Case& c : cases) {
        Camera::Inputs in;
        in.view = c.view;
        in.tilt = c.tilt;
        in.first = c.first;
        in.eyes = c.eyes;
        const Camera cam = Camera::looking_in(in, game, 1.0f, {50, 40}, FRAME);
        const std::string what(c.view.value_or("(unset)"));
        Setup got = Setup::Flat;
        if (cam.tilt && cam.tilt->kind == ui::view25::TiltKind::Eye) {
            got = Setup::Eyes;
        } else if (cam.tilt) {
            got = cam.tilt->bend ? Setup::Behind : Setup::Free;
            // Only the tilted set-ups that are not an eye are checked here: 35 degrees for the
            // free camera, 55 for the one behind the hero.
            EXPECT_EQ(cam.tilt->fov, got == Setup::Free ? 35.0f : 55.0f) << what;
        }
        // Cast to int so that a failure prints plain numbers.
        EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.want)) << what;
        // tilt_view answers from the inputs alone and must agree with the camera that was really
        // built.
        EXPECT_EQ(wv::tilt_view(in), c.want != Setup::Flat) << what;
    }
    // A trailer shot asks for the flat view or the tilted one, whatever else says.
    Camera::Inputs shot;
    shot.view = "25d";
    shot.trailer = shot.trailer_flat = true;
    EXPECT_FALSE(wv::tilt_view(shot));
    // The trailer is still on, so with trailer_flat off the shot is tilted even though the view
    // says flat.
    shot.trailer_flat = false;
    shot.view = "flat";
    EXPECT_TRUE(wv::tilt_view(shot));
    // The far ground: MORVEK_VIEW_HORIZON trimmed over the setting.
    for (const auto& [text, far, want] :
         std::vector<std::tuple<std::optional<std::string_view>, std::uint8_t, int>>{
             {" down ", 0, 1},
             {"1", 2, 1},
             {"up", 2, 0},
             {"globe", 0, 2},
             {"x", 2, 2},
             {std::nullopt, 1, 1},
             {std::nullopt, 7, 0}}) {
        Camera::Inputs in;
        in.horizon = text;
        in.far = far;
        // Known words win over the setting; an unknown one such as "x" falls back to it. A setting
        // out of range, such as 7, counts as 0.
        EXPECT_EQ(wv::far_ground_mode(in), want) << text.value_or("(unset)");
    }
}

TEST_F(MapCamera, TrailerOverridesTheFreeCamera) {
    ui::view25::TrailerCam cam = *ui::view25::parse_trailer("pitch=40,fov=60,dist=12,yaw=90");
    Camera::Inputs in;
    in.tilt = true;
    // The inputs hold a pointer, not a copy, so cam must outlive them, and a later change to cam
    // shows in the next camera built from in.
    in.env_cam = &cam;
    const auto game = game_of(100, 120);
    const Camera c = Camera::looking_in(in, game, 1.0f, {50, 40}, FRAME);
    ASSERT_TRUE(c.tilt);
    EXPECT_EQ(c.tilt->pitch, 40.0f);
    EXPECT_EQ(c.tilt->fov, 60.0f);
    EXPECT_EQ(c.tilt->distance, 12.0f);
    EXPECT_EQ(c.tilt->yaw, 90.0f);
    // A bend brings the ground box round the camera instead of the footprint.
    cam.bend = 30.0f;
    // Uses the same inputs again; the new bend arrives through the pointer.
    const Camera bent = Camera::looking_in(in, game, 1.0f, {50, 40}, FRAME);
    ASSERT_TRUE(bent.tilt && bent.tilt->bend);
    EXPECT_EQ(bent.tilt->bend->angle, 30.0f);
    EXPECT_NEAR(bent.footprint.w, 8.0f + 90.0f, 1e-3f);  // yaw 90: behind and ahead run along x
    EXPECT_NEAR(bent.footprint.h, 80.0f, 1e-3f);
    // With a bend the ground box serves for the bar as well, so the two footprints are equal.
    EXPECT_EQ(bent.footprint, bent.bar_footprint);
    // A default record, as a malformed variable leaves, still holds the eyes back.
    const ui::view25::TrailerCam defaults;
    in.env_cam = &defaults;
    in.view = "fp-eyes";
    // Having a record at all is what counts, not its values: the view name asks for the eyes and
    // is still refused.
    EXPECT_FALSE(wv::eyes_view(in));
}

TEST(MapCameraSwitches, StartingYawAndPitch) {
    // Angles are wrapped into the range above -180 up to and including 180: 270 - 360 = -90, -190
    // + 360 = 170, and -180 becomes 180. Text that is no finite number gives 0.
    const std::pair<std::optional<std::string_view>, float> yaws[] = {
        {"270", -90.0f}, {"-190", 170.0f}, {"abc", 0.0f},   {std::nullopt, 0.0f},
        {"180", 180.0f}, {"-180", 180.0f}, {"720.5", 0.5f}, {"inf", 0.0f}};
    for (const auto& [text, want] : yaws) EXPECT_EQ(wv::yaw_start_of(text), want) << *text;
    std::thread([] {
        // NAN in tilt_pitch stands for no stored pitch, and then the variable decides. A stored
        // one wins, as 50 does over 60. Either is held to 35 to 75, so 10 gives 35 and 90 gives
        // 75; with neither usable the pitch is 55.
        const struct {
            std::optional<std::string> env;
            float tilt_pitch;
            float want;
        } pitches[] = {{"10", NAN, 35.0f},  {std::nullopt, NAN, 55.0f}, {"80", NAN, 75.0f},
                       {"nan", NAN, 55.0f}, {"60", 50.0f, 50.0f},       {"60", 90.0f, 75.0f}};
        for (const auto& p : pitches) {
            testing_support::EnvVar env("MORVEK_VIEW_PITCH", p.env);
            wv::TILT_PITCH.slot() = p.tilt_pitch;
            EXPECT_EQ(wv::tilt_pitch(), p.want) << p.env.value_or("(unset)");
        }
        testing_support::EnvVar yaw("MORVEK_VIEW_YAW", "-190");
        EXPECT_EQ(wv::tilt_yaw_start(), 170.0f);  // read afresh
    }).join();
}

TEST_F(MapCamera, PlacingAndPicking) {
    const auto game_map = game_of(100, 120);
    // The pointer over the bottom bar finds no cell though the map runs under it.
    std::thread([&] {
        // looking_at is given no rectangle, so the screen size has to be in place before it is
        // called.
        ui::frame_state::SCREEN.slot() = {800.0f, 600.0f, 1.0f};
        const float bar = std::round(ui::chrome::bar_k() * 80.0f);
        // Were the bar of no height, the checks below would prove nothing. A failed ASSERT leaves
        // only this lambda; the eye checks after the join still run.
        ASSERT_GT(bar, 0.0f);
        const Camera cam = Camera::looking_at(game_map, 1.0f, {50.0f, 27.5f});
        // The visible size stops at the bar while the area keeps the full height, which is why the
        // map can run on under the bar.
        EXPECT_EQ(cam.size.y, 600.0f - bar);
        EXPECT_EQ(cam.area.h, 600.0f);
        auto& pointer = ui::widgets::POINTER.slot();
        // Halfway down the bar: inside the area but below the visible part.
        pointer = gfx::Vec2{400.0f, 600.0f - bar / 2.0f};
        EXPECT_FALSE(cam.over_map(pointer->x, pointer->y));
        EXPECT_FALSE(cam.tile_under_mouse());
        // One pixel above the bar the cell is found again.
        pointer = gfx::Vec2{400.0f, 600.0f - bar - 1.0f};
        EXPECT_TRUE(cam.tile_under_mouse());
        EXPECT_FALSE(cam.over_map(900.0f, 10.0f));
        // Photo mode hides the bar and tilts the view.
        wv::PHOTO_MODE.slot() = wv::PhotoAngles{95.0f, 20.0f};
        const Camera photo = Camera::looking_at(game_map, 1.0f, {50.0f, 27.5f});
        EXPECT_EQ(photo.size.y, 600.0f);
        ASSERT_TRUE(photo.tilt);
        // The 95 degrees asked for are capped just short of straight down; the yaw of 20 passes
        // unchanged.
        EXPECT_EQ(photo.tilt->pitch, 89.9f);
        EXPECT_EQ(photo.tilt->yaw, 20.0f);
        wv::PHOTO_MODE.slot().reset();

        // The free tilted camera finds the cell at the view's middle.
        Camera::Inputs in;
        in.tilt = true;
        const Camera tilted = Camera::looking_in(in, game_map, 1.0f, {50.0f, 27.5f}, FRAME);
        ASSERT_TRUE(tilted.tilt);
        EXPECT_NEAR(tilted.tilt->target.x, 50.0f, 1e-4f);
        EXPECT_NEAR(tilted.tilt->target.y, 27.5f, 1e-4f);
        pointer = gfx::Vec2{400.0f, 300.0f};
        const auto cell = tilted.tile_under_mouse();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->x, 50);
        // Row 40, because the target's y of 27.5 divided by the row step of 0.6875 is 40.
        EXPECT_EQ(cell->y, 40);
        const gfx::Vec2 mid = tilted.screen_at({50.0f, 27.5f});
        EXPECT_NEAR(mid.x, 400.0f, 0.01f);
        EXPECT_NEAR(mid.y, 300.0f, 0.01f);
        EXPECT_GT(tilted.footprint.w, 0.0f);
        // The footprint for the bar may reach further down than the visible one, never less far.
        EXPECT_GE(tilted.bar_footprint.h, tilted.footprint.h);
        // Empties the shared pointer slot itself, as pointer is a reference to it.
        pointer.reset();
    }).join();

    // A point behind the eye is placed out of sight.
    auto game = game_of(100, 120);
    // The eye stands at the hero's position, so the points below are placed from y = 40: 60 lies
    // behind it and 30 ahead.
    game.pos = {50.0f, 40.0f};
    Camera::Inputs eyes;
    eyes.view = "fp-eyes";
    const Camera cam = Camera::looking_in(eyes, game, 1.0f, {50.0f, 40.0f}, FRAME);
    ASSERT_TRUE(cam.tilt);
    EXPECT_EQ(cam.tilt->kind, ui::view25::TiltKind::Eye);
    EXPECT_EQ(cam.screen_at({50.0f, 60.0f}), wv::BEHIND_EYE);
    const gfx::Vec2 ahead = cam.screen_at({50.0f, 30.0f});
    EXPECT_NEAR(ahead.x, 400.0f, 0.01f);
    // Ground ahead lies below the eye, so it appears under the middle of the view, while x stays
    // centred.
    EXPECT_GT(ahead.y, 300.0f);
}

TEST(MapCameraTunes, SetAndCompared) {
    // Taken before any change, to compare against at the end.
    const auto before = wv::curve_bits();
    ui::view25::CameraTune third = ui::view25::THIRD_PERSON;
    third.strength = 2.0f;
    wv::set_tunes(third, ui::view25::FIRST_PERSON);
    EXPECT_EQ(wv::tunes()[0], third);
    const auto after = wv::curve_bits();
    EXPECT_NE(after, before);
    // The values are compared as raw float bits; the strength of the first tune sits at index 1.
    EXPECT_EQ(after[1], std::bit_cast<std::uint32_t>(2.0f));
    // The tunes outlast the test, so the defaults go back in, and the bits must then match the
    // first reading exactly.
    wv::set_tunes(ui::view25::THIRD_PERSON, ui::view25::FIRST_PERSON);
    EXPECT_EQ(wv::curve_bits(), before);
}

}  // namespace camera_tests
}  // namespace
