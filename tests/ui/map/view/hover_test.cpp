// The map's hover: a place's hover kept beside its footprint and for 0.3 s
// further away, and the cursor the map wants while waiting, busy or walking.
#include "ui/map/view/hover.h"

#include <gtest/gtest.h>

#include "rules/save/load_helpers.h"
#include "rules/world/world.h"
#include "ui/kit/cursor.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;

class Hover : public ::testing::Test {
  protected:
    void SetUp() override {
        rules::world::Location castle;
        castle.kind = rules::world::LocationKind::Castle;
        castle.anchor = {10, 10};
        castle.size = {3, 2};  // 3 wide, 2 high: 3 rows counted
        game.world.locations.push_back(castle);
        view.hover.tag = 1;
        view.hover.location = 0;
        view.hover.tile = {9, 9};
        view.hover.sprite = "Selection-1";
    }
    rules::game::Game game;
    wv::MapView view;
};

TEST_F(Hover, FootprintReachesOneTileAround) {
    const rules::world::Location& c = game.world.locations[0];
    struct Case {
        Tile t;
        bool near;
    };
    const Case cases[] = {{{10, 10}, true}, {{11, 11}, true},  {{7, 7}, true},   {{6, 8}, false},
                          {{7, 6}, false},  {{12, 10}, false}, {{10, 12}, false}};
    for (const Case& k : cases)
        EXPECT_EQ(wv::near_footprint(c, k.t), k.near) << k.t.x << "," << k.t.y;
}

TEST_F(Hover, KeptBesideThePlaceAndForAMomentFurther) {
    wv::hold_hover(view, game, Tile{9, 9}, 1.0, true);
    ASSERT_TRUE(view.hover_hold.on);
    // The pointer moves to the tile beside the castle: the hover there is
    // not the castle's, the hold stays and is renewed.
    view.hover.tag = 0;
    wv::hold_hover(view, game, Tile{11, 10}, 2.0, true);
    EXPECT_TRUE(view.hover_hold.on);
    EXPECT_EQ(view.hover_hold.at, 2.0);
    EXPECT_EQ(wv::shown_hover(view, false).tag, 1);
    // Two tiles away: kept for 0.3 s, then dropped.
    wv::hold_hover(view, game, Tile{13, 10}, 2.29, true);
    EXPECT_TRUE(view.hover_hold.on);
    wv::hold_hover(view, game, Tile{13, 10}, 2.31, true);
    EXPECT_FALSE(view.hover_hold.on);
    EXPECT_EQ(wv::shown_hover(view, false).tag, 0);
    // A widget holding the input turns it off at once; a hidden interface
    // shows no hover.
    view.hover.tag = 1;
    wv::hold_hover(view, game, Tile{9, 9}, 3.0, true);
    wv::hold_hover(view, game, Tile{9, 9}, 3.01, false);
    EXPECT_FALSE(view.hover_hold.on);
    EXPECT_EQ(wv::shown_hover(view, true).tag, 2);
}

TEST(Cursor, ClockWhileWaitingOrBusyNothingWhileWalking) {
    const rules::game::Game game = load_test::demo_game();
    wv::MapView view;
    view.hover_tile = Tile{1, 1};
    wv::CursorState s;
    s.waiting = true;
    wv::update_cursor(view, game, s);
    EXPECT_EQ(view.cursor, ui::cursor::CLOCK);
    EXPECT_FALSE(view.hover_tile);
    s.waiting = false;
    s.busy = true;
    wv::update_cursor(view, game, s);
    EXPECT_EQ(view.cursor, ui::cursor::CLOCK);
    s.busy = false;
    s.walking = true;
    view.hover.sprite = "Selection-0";
    wv::update_cursor(view, game, s);
    EXPECT_EQ(view.cursor, ui::cursor::NORMAL);
    EXPECT_EQ(view.was_busy, 0);
    EXPECT_FALSE(view.hover.sprite);
    // Free again over the hero's tile: the hover is worked out for it once.
    s.walking = false;
    s.pointed = Tile{static_cast<std::int32_t>(game.pos.first), 0};
    wv::update_cursor(view, game, s);
    EXPECT_EQ(view.hover_tile, s.pointed);
    EXPECT_EQ(view.hover.tile, *s.pointed);
}

}  // namespace
