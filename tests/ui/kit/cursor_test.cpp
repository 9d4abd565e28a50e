// The cursor's sheet frames, the map's cursor choice and the system cursor
// requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/cursor.h"

namespace {

namespace c = ui::cursor;

// Checks how a cursor picture is picked: the sheet frame for a time, the pointer for what lies
// under the mouse, and the per-frame requests kept in shared slots. The first two are tested as
// plain results of their arguments. The slots carry state between calls: begin_frame() resets the
// wishes, while the shape last shown stays until show_system() or draw() changes it.
TEST(Cursor, AnimatedSheetWrapsAtFiftyThenAtItsFrames) {
    // 8 frames at 30 ms: a frame every 30 ms, wrapping after 8.
    EXPECT_EQ(c::frame_index(0, 30, 8), 0u);
    EXPECT_EQ(c::frame_index(29, 30, 8), 0u);
    EXPECT_EQ(c::frame_index(30, 30, 8), 1u);
    EXPECT_EQ(c::frame_index(7 * 30, 30, 8), 7u);
    EXPECT_EQ(c::frame_index(8 * 30, 30, 8), 0u);
    // The index first wraps at 50: frame 50 is 0, not 50 mod 8 = 2.
    EXPECT_EQ(c::frame_index(49 * 30, 30, 8), 1u);
    EXPECT_EQ(c::frame_index(50 * 30, 30, 8), 0u);
    // The sheet has 60 frames, so the second wrap changes nothing: 51 mod 50 = 1. This shows the
    // wrap at 50 applies to longer sheets too.
    EXPECT_EQ(c::frame_index(51 * 30, 30, 60), 1u);
    // A sheet without frames gives 0 instead of dividing by zero.
    EXPECT_EQ(c::frame_index(100, 30, 0), 0u);
}

TEST(Cursor, MapPointerTable) {
    using P = c::Place;
    struct Row {
        const char* what;
        // The pointer chosen before this one. It matters for the friendly village, where an
        // animated question mark stays instead of turning into the house.
        std::uint8_t previous;
        c::Hover hover;
        std::uint8_t want;
    };
    // Wraps the list so that an empty one still counts as present, which the empty bridge, the
    // camp and the obelisk need.
    const auto based = [](std::vector<c::BasedArmy> armies) {
        return std::optional<std::vector<c::BasedArmy>>(std::move(armies));
    };
    c::Hover blocked;
    blocked.blocked = true;
    c::Hover unexplored;
    unexplored.unexplored = true;
    c::Hover army;
    army.standing = 0;
    c::Hover marked_friend;
    marked_friend.standing = 1;
    marked_friend.army_attitude = 1;
    c::Hover hostile_village;
    // One hostile army is enough for swords, even behind a friendly one.
    hostile_village.based = based({{1, false}, {-1, false}});
    hostile_village.place = P::Village;
    c::Hover friendly_village = hostile_village;
    friendly_village.based = based({{1, false}});
    c::Hover bridge_talk;
    // On a bridge the last army decides: the hostile first one would give swords, but the second
    // one talks.
    bridge_talk.based = based({{-1, false}, {2, true}});
    bridge_talk.place = P::WoodenBridge;
    c::Hover empty_bridge;
    empty_bridge.based = based({});
    empty_bridge.place = P::StoneBridge;
    c::Hover guarded_camp;
    guarded_camp.based = based({});
    guarded_camp.place = P::Camp;
    guarded_camp.guarded = true;
    c::Hover friendly_fort = guarded_camp;
    // Differs from the hostile camp in this value alone, which turns the swords into a house.
    friendly_fort.place_attitude = 1;
    c::Hover open_ruins;
    open_ruins.based = based({{-3, false}});
    open_ruins.place = P::Ruins;
    open_ruins.neutral = true;
    c::Hover obelisk;
    obelisk.based = based({});
    obelisk.place = P::Obelisk;
    c::Hover hero_home = friendly_village;
    // Built on the friendly village, so the house would follow if the hero's standing on the cell
    // did not come first.
    hero_home.standing = 3;
    hero_home.targetable = true;

    const std::vector<Row> rows = {
        {"blocked ground", 0, blocked, c::NORMAL},
        {"unexplored", 0, unexplored, c::ASK},
        {"nothing", 0, c::Hover{}, c::DENIED},
        {"an army", 0, army, c::SWORDS},
        {"a marked friendly army", 0, marked_friend, c::ASK_ANIM},
        {"a hostile garrison", 0, hostile_village, c::SWORDS},
        {"a friendly village", 0, friendly_village, c::HOUSE},
        {"the house kept", c::ASK_ANIM, friendly_village, c::ASK_ANIM},
        {"a bridge's last army talks", 0, bridge_talk, c::ASK_ANIM},
        {"an empty bridge", 0, empty_bridge, c::DENIED},
        {"a guarded hostile camp", 0, guarded_camp, c::SWORDS},
        {"a guarded friendly fort", 0, friendly_fort, c::HOUSE},
        {"unguarded neutral ruins", 0, open_ruins, c::ASK_ANIM},
        {"an obelisk", 0, obelisk, c::ASK_ANIM},
        {"the hero on the cell", 0, hero_home, c::NORMAL},
    };
    for (const Row& r : rows) EXPECT_EQ(c::map_pointer(r.previous, r.hover), r.want) << r.what;
}

TEST(Cursor, FrameResetAndHiddenOnlyOnce) {
    auto& s = c::slots();
    // Values other than the defaults, so that the reset below can be seen.
    s.want = c::SWORDS;
    s.system = c::SHAPE_TEXT;
    s.toolkit = true;
    c::begin_frame();
    EXPECT_EQ(s.want, c::NORMAL);
    EXPECT_EQ(s.system, c::SHAPE_NONE);
    EXPECT_FALSE(s.toolkit);
    // With the shown shape unknown, show_system() has to make its request and then records what it
    // asked for.
    s.shown = c::SHAPE_UNKNOWN;
    c::show_system();
    EXPECT_EQ(s.shown, c::SHAPE_NONE);
    // The studio's toolkit owns the cursor: the next frame asks again.
    s.toolkit = true;
    c::draw();
    EXPECT_EQ(s.shown, c::SHAPE_UNKNOWN);
    // Drops the toolkit flag again, as the slots outlive this test.
    c::begin_frame();
}

}  // namespace
