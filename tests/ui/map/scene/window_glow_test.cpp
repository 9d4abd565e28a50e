// The window glow: the garland's mode and fade by the clock, which places
// are lit, how clearly they are seen, and the buildings drawn once more
// through the glow (none by day, an empty fort dark, bridges never).
#include "ui/map/scene/window_glow.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/draw/sharp.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/sky/holiday.h"

namespace {
namespace window_glow_tests {

using namespace scene_test;
using rules::world::LocationKind;

// Leaves the troops empty, so a test adds the ones it needs. The picture {3, 1} matches an entry
// in the file that GlowDrawn::SetUp() writes; the two have to agree for the drawn tests to find a
// building.
rules::world::Location place(LocationKind kind, std::int32_t x = 5, std::int32_t y = 5) {
    rules::world::Location l;
    l.kind = kind;
    l.anchor = {x, y};
    l.picture = {3, 1};
    return l;
}

// The mode is the number of whole 8 s spans modulo five, and the fade is a smooth step over a
// span's last 0.3 s. At 39.9 s, 7.9 s of span 4 have passed, so x = 0.2 / 0.3 = 0.667 and 3x² -
// 2x³ = 0.7407, fading into mode 0. At -1 s the span is -1, which wraps to mode 4.
TEST(Garland, FiveModesOfEightSecondsFadingOverTheLastThreeTenths) {
    struct Case {
        double t;
        std::uint8_t mode, next;
        float fade;
    };
    const Case cases[] = {
        {0.0, 0, 1, 0.0f},     {7.7, 0, 1, 0.0f},  {15.85, 1, 2, 0.5f}, {16.0, 2, 3, 0.0f},
        {39.9, 4, 0, 0.7407f}, {40.0, 0, 1, 0.0f}, {-1.0, 4, 0, 0.0f},  // a negative k still gives
                                                                        // a mode 0..4
    };
    for (const Case& c : cases) {
        const ui::sharp::GarlandLook g = wv::garland_look(c.t, true);
        EXPECT_TRUE(g.on);
        EXPECT_EQ(g.mode, c.mode) << c.t;
        EXPECT_EQ(g.next, c.next) << c.t;
        EXPECT_NEAR(g.fade, c.fade, 1e-4f) << c.t;
    }
    EXPECT_FALSE(wv::garland_look(15.85, false).on);
}

// Both holiday flags are needed: with ON alone the garland stays off. The fixed clock turns 951
// frames into 951 / 60 = 15.85 s, the halfway fade of the table above.
TEST(Garland, OnlyWhileTheHolidayPackageRuns) {
    ui::clock::fixed::FIXED = true;
    ui::clock::FRAMES = 951;  // 15.85 s
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = false;
    EXPECT_FALSE(wv::frame_garland().on);  // the candle colour only
    ui::holiday::MOD_RUNNING.slot() = true;
    const ui::sharp::GarlandLook g = wv::frame_garland();
    EXPECT_TRUE(g.on);
    EXPECT_EQ(g.mode, 1);
    EXPECT_NEAR(g.fade, 0.5f, 1e-3f);
    // These globals outlive the test, which has no fixture to restore them. The checks above are
    // EXPECTs, so a failed one still gets here.
    ui::holiday::ON.slot() = false;
    ui::holiday::MOD_RUNNING.slot() = false;
    ui::clock::fixed::FIXED = false;
    ui::clock::FRAMES = 0;
}

TEST(WindowsLit, InhabitedPlacesAndTheAlwaysLitKinds) {
    rules::world::Location fort = place(LocationKind::Fort);
    EXPECT_FALSE(wv::windows_lit(fort, false));
    EXPECT_TRUE(wv::windows_lit(fort, true));
    fort.stationed.emplace_back();
    EXPECT_TRUE(wv::windows_lit(fort, false));
    rules::world::Location town = place(LocationKind::Town);
    town.garrison.emplace_back();
    EXPECT_TRUE(wv::windows_lit(town, false));
    for (const LocationKind k :
         {LocationKind::Village, LocationKind::Tavern, LocationKind::Camp, LocationKind::Obelisk})
        EXPECT_TRUE(wv::windows_lit(place(k), false)) << int(k);
    // A bridge is given both reasons to be lit, troops and the flag, and its kind outweighs them.
    for (const LocationKind k : {LocationKind::StoneBridge, LocationKind::WoodenBridge}) {
        rules::world::Location bridge = place(k);
        bridge.stationed.emplace_back();
        EXPECT_FALSE(wv::windows_lit(bridge, true)) << int(k);
    }
}

// Half shade tells the views apart: clear 1 with shade 0.5 gives 0.5 when tilted and no level when
// flat. A clear of 0.005 or a shade of 0 gives no value instead of a tiny number, so a caller must
// test the optional.
TEST(GlowLevel, TheFlatViewGlowsOnlyWhenFullyClear) {
    struct Case {
        float clear, shade;
        bool tilted;
        std::optional<float> level;
    };
    const Case cases[] = {
        {1.0f, 0.5f, false, std::nullopt}, {1.0f, 0.5f, true, 0.5f},
        {1.0f, 1.0f, false, 1.0f},         {0.005f, 1.0f, true, std::nullopt},
        {0.3f, 1.0f, true, 0.3f},          {1.0f, 0.0f, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wv::glow_level(c.clear, c.shade, c.tilted), c.level)
            << c.clear << " " << c.shade << " " << c.tilted;
}

TEST(FootprintClear, OffTheMapDarkWithoutFogOrShownGridClear) {
    rules::game::Game game = game_of(10, 10);
    EXPECT_EQ(wv::footprint_clear(game, place(LocationKind::Town)), 1.0f);  // nothing shown yet
    EXPECT_EQ(wv::footprint_clear(game, place(LocationKind::Town, 0, 0)), 1.0f);
    rules::world::Location wide = place(LocationKind::Town, 0, 0);
    // A footprint runs up and left from its anchor, so 2 by 2 at (0, 0) needs column -1 and row
    // -1, and that part off the map makes the whole place dark.
    wide.size = {2, 2};  // reaches past the map's corner
    EXPECT_EQ(wv::footprint_clear(game, wide), 0.0f);
    game.fog.enabled = false;
    EXPECT_EQ(wv::footprint_clear(game, place(LocationKind::Town)), 1.0f);
}

class GlowDrawn : public art_test::ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(320, 200)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        put("Graphics/Objects/Objects.ugs", art_test::objects_file({
                                                {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
                                                {3, 1, 12, 10, {1, 2, 11, 9}, 4, 7},
                                            }));
        gfx::next_frame();
        game = game_of(20, 20);
        explore_all(game);
    }
    void TearDown() override {
        // The light frame is global, so a later test would otherwise start under this one's day.
        ui::lights::FRAME.slot().borrow()->reset();
        gfx::batcher().flush();
        ArtTest::TearDown();
    }
    // Counts what window_buildings() draws by capturing it. The locations must be set first, since
    // the flags are sized from them; all flags are false, so only troops or the kind can light a
    // place. The capture list and the batch are emptied afterwards to keep one count out of the
    // next.
    std::size_t pieces(const ui::ka_art::KaArt& art, const wv::Camera& cam) {
        ui::sharp::CAPTURED.slot().borrow()->clear();
        ui::sharp::CAPTURING = true;
        const std::vector<bool> occupied(game.world.locations.size(), false);
        ui::sharp::session([&] { wv::window_buildings(game, art, occupied, cam); });
        ui::sharp::CAPTURING = false;
        const std::size_t n = ui::sharp::CAPTURED.slot().borrow()->size();
        ui::sharp::CAPTURED.slot().borrow()->clear();
        gfx::batcher().flush();
        return n;
    }
    rules::game::Game game;
};

TEST_F(GlowDrawn, LitPlacesOnceMoreNeverByDay) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    const wv::Camera cam = flat(320, 200);
    game.world.locations = {place(LocationKind::Fort), place(LocationKind::StoneBridge, 8, 8)};
    EXPECT_EQ(pieces(art, cam), 0u);  // an empty fort, a bridge
    game.world.locations[0].stationed.emplace_back();
    wv::LOC_EXPLORED.slot() = {};
    EXPECT_EQ(pieces(art, cam), 1u);
    // By day the pass draws nothing at all.
    gfx::batcher().flush();
    // Two ways of having no night are tried: no light frame at all, then one whose night is 0. The
    // batch was flushed first, so a call found at the end comes from this pass.
    ui::lights::FRAME.slot().borrow()->reset();
    wv::draw_building_windows(game, &art, cam);
    ui::lights::Frame day;
    day.night = 0.0f;
    ui::lights::set_frame(day);
    wv::draw_building_windows(game, &art, cam);
    EXPECT_TRUE(gfx::batcher().calls().empty());
}

}  // namespace window_glow_tests
}  // namespace
