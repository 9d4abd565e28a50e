// The object pass's rules: which map objects replay from their recorded
// spans, how tiny pictures fade, which places lie flat and which objects the
// small-object pass draws.
#include "ui/map/scene/object_pass.h"

#include <gtest/gtest.h>

#include "rules/world/world.h"
#include "ui/map/scene/scene_fixture.h"

namespace {

namespace op = ui::world_view::object_pass;

// Only the kind is set and the rest keeps its initial value, so the tests below show what follows
// from the kind alone.
rules::map::MapObject pass_object(std::uint8_t kind) {
    rules::map::MapObject o{};
    o.kind = kind;
    return o;
}

// Kind 9 replays only at 0; a half-way 0.5 already rules it out. The other kinds listed replay
// even at 1. The kind is printed as an int because a uint8_t would come out as a character.
TEST(ObjectPass, TreesReplayOnlyWhileTheMapStandsStill) {
    EXPECT_TRUE(op::is_static(pass_object(9), 0.0f));
    EXPECT_FALSE(op::is_static(pass_object(9), 0.5f));
    EXPECT_FALSE(op::is_static(pass_object(9), 1.0f));
    for (const std::uint8_t kind : {1, 4, 8, 10, 11}) {
        EXPECT_TRUE(op::is_static(pass_object(kind), 1.0f)) << int(kind);
    }
}

TEST(ObjectPass, TinyPicturesFadeBySmallerSide) {
    struct Case {
        gfx::Rect picture;
        float dpi, fade;
    };
    // The cases fit the smaller side times the display scale, less 2, held between 0 and 1: 2.5
    // gives 0.5, and 1.5 at scale 2 is 3 and gives 1. The long side has no say, as 1.5 x 40 gives
    // 0.
    const Case cases[] = {
        {{0, 0, 1.5f, 40}, 1.0f, 0.0f},                                  // skipped
        {{0, 0, 40, 2.0f}, 1.0f, 0.0f}, {{0, 0, 3.0f, 40}, 1.0f, 1.0f},  // whole
        {{0, 0, 2.5f, 9}, 1.0f, 0.5f},  {{0, 0, 1.5f, 9}, 2.0f, 1.0f},   // the display scale
        {{0, 0, 40, 40}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(op::tiny_fade(c.picture, c.dpi), c.fade)
            << c.picture.w << "x" << c.picture.h;
    }
}

TEST(ObjectPass, BridgesLieFlatAndHillsAreSmall) {
    using rules::world::LocationKind;
    // One place serves all the cases with only its kind changed, so the answer cannot come from
    // its size or picture.
    rules::world::Location place;
    for (const auto& [kind, flat] : {std::pair{LocationKind::StoneBridge, true},
                                     {LocationKind::WoodenBridge, true},
                                     {LocationKind::Town, false},
                                     {LocationKind::Camp, false}}) {
        place.kind = kind;
        EXPECT_EQ(op::lies_flat(place), flat);
    }
    // Runs over both ends of the range: kinds 0 and 4 must already be outside it.
    for (std::uint8_t kind = 0; kind < 12; ++kind) {
        EXPECT_EQ(op::is_small(pass_object(kind)), kind >= 1 && kind <= 3) << int(kind);
    }
}

TEST(ObjectPass, BuildingCardsHangFromTheAnchorCellsCorner) {
    // Cell (2, 3): its box's bottom-right corner at (80, 77) at 32 pixels a cell.
    rules::world::Location place;
    place.anchor = {2, 3};
    place.picture = {3, 1};
    struct Case {
        std::pair<std::int32_t, std::int32_t> size;
        float tile_px;
        gfx::Vec2 want;
    };
    // The first case is the corner less the picture and half a pixel: 80 - 60 - 0.5 = 19.5 and 77
    // - 52 - 0.5 = 24.5. At 64 pixels a cell everything doubles, the half pixel too: 160 - 120 - 1
    // = 39 and 154 - 104 - 1 = 49.
    const Case cases[] = {
        {{1, 1}, 32, {19.5f, 24.5f}},
        {{2, 1}, 32, {19.5f, 13.5f}},  // wider than tall: 11 pixels higher
        {{1, 1}, 64, {39.0f, 49.0f}},
    };
    for (const Case& c : cases) {
        place.size = c.size;
        ui::world_view::Camera cam = scene_test::flat(320, 200);
        cam.tile_px = c.tile_px;
        scene_test::near(op::cards_at(cam, place, {60, 52}), c.want, std::to_string(c.tile_px));
    }
}

}  // namespace
