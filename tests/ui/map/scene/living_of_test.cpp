// When living parts are shown and which record a place's picture finds.
#include "ui/map/scene/living_of.h"

#include <gtest/gtest.h>

#include "rules/world/world.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/sky/holiday.h"

namespace {
namespace living_of_tests {

using namespace scene_test;

// The look and the animation level are saved while the fixture is constructed, before a case can
// change them. The two holiday flags are not saved: TearDown simply turns them off, so a case can
// count on finding them off only if nothing else has set them.
struct LivingOf : ::testing::Test {
    bool living = ui::display::map_switches().living;
    float level = ui::map_anim::clock_state().level;
    void TearDown() override {
        ui::display::map_switches().living = living;
        ui::map_anim::clock_state().level = level;
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
    }
};

TEST_F(LivingOf, ShownOnlyWithTheLookNearAndMoving) {
    wv::Camera cam = flat(100, 80);
    ui::map_anim::clock_state().level = 1.0f;
    ui::display::map_switches().living = false;
    EXPECT_FALSE(wv::living_shown(cam));
    // The holiday look needs its mod running too.
    ui::holiday::ON.slot() = true;
    EXPECT_FALSE(wv::living_shown(cam));
    // The living switch is still off here, so the holiday look with its mod running is enough by
    // itself.
    ui::holiday::MOD_RUNNING.slot() = true;
    EXPECT_TRUE(wv::living_shown(cam));
    ui::holiday::ON.slot() = false;
    ui::display::map_switches().living = true;
    EXPECT_TRUE(wv::living_shown(cam));
    // Faded out at 8 pixels a cell and below, in at 8.1.
    cam.tile_px = 8.0f;
    // The limit itself counts as too far away: exactly 8 is hidden. Both checks change only
    // tile_px.
    EXPECT_FALSE(wv::living_shown(cam));
    cam.tile_px = 8.1f;
    EXPECT_TRUE(wv::living_shown(cam));
    // Level 0 hides the parts although the switch is on and the cell size is large enough.
    ui::map_anim::clock_state().level = 0.0f;
    EXPECT_FALSE(wv::living_shown(cam));
    // No art, no parts.
    ui::map_anim::clock_state().level = 1.0f;
    EXPECT_EQ(wv::living_of(cam, nullptr, rules::world::Location{}), nullptr);
}

TEST_F(LivingOf, FoundByPictureAndNeverOnABridge) {
    ui::ka_art::Atlas atlas;
    // Both records end in 3, 2 like the town's picture and differ only in the first number, so the
    // lookup has to choose between them. Their part sizes, 4 and 8, tell which one was found.
    atlas.living[{1, 3, 2}].parts.push_back({0, 0, 4, 4});
    atlas.living[{2, 3, 2}].parts.push_back({0, 0, 8, 8});
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.picture = {3, 2};
    const ui::ka_art::Living* found = wv::living_in(atlas, town);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->parts.front()[2], 4.0f);
    town.picture = {3, 1};
    // A picture without a record gives null, not a neighbouring record.
    EXPECT_EQ(wv::living_in(atlas, town), nullptr);
    for (const auto kind :
         {rules::world::LocationKind::StoneBridge, rules::world::LocationKind::WoodenBridge}) {
        rules::world::Location bridge;
        bridge.kind = kind;
        bridge.picture = {3, 2};
        // Records ending in 3, 2 do exist, so it is the bridge's kind that rules it out.
        EXPECT_EQ(wv::living_in(atlas, bridge), nullptr);
    }
}

}  // namespace living_of_tests
}  // namespace
