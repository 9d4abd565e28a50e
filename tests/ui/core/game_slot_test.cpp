// The game slot and the per-game statics: what a window keeps of the held
// game ends when that game is replaced or dropped, not when a first game goes
// into the empty slot (what a staged scene set stays) nor when the held game
// changes in place.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "ui/core/game_slot.h"
#include "ui/core/per_game.h"

namespace {
namespace game_slot_test {

constinit ui::per_game::Local<std::optional<int>> ASKED{[] { return std::optional<int>{}; }};
constinit ui::per_game::Local<std::string> TYPED{[] { return std::string("first"); }};

class SlotState : public testing::Test {
  protected:
    void SetUp() override { ui::per_game::end(); }
    void TearDown() override { ui::per_game::end(); }
    static void ask() {
        ASKED.slot() = 3;
        TYPED.slot() = "typed";
    }
    static bool asked() { return ASKED.slot() == 3 && TYPED.slot() == "typed"; }
    ui::GameSlot slot;
};

TEST_F(SlotState, AFirstGameAndChangesInsideItKeepTheState) {
    ask();
    slot = rules::game::Game{};
    EXPECT_TRUE(asked()) << "a first game ends nothing";
    slot->gold = 7;
    slot.reset();
    EXPECT_FALSE(asked());
    ask();
    slot.reset();
    EXPECT_TRUE(asked()) << "an empty slot emptied ends nothing";
}

TEST_F(SlotState, EachWayOfReplacingOrDroppingTheGameEndsTheState) {
    const std::function<void(ui::GameSlot&)> ways[] = {
        [](ui::GameSlot& s) { s = rules::game::Game{}; },
        [](ui::GameSlot& s) { s = std::optional<rules::game::Game>(rules::game::Game{}); },
        [](ui::GameSlot& s) { s = std::nullopt; },
        [](ui::GameSlot& s) { s.reset(); },
        [](ui::GameSlot& s) { s.emplace(); },
        [](ui::GameSlot& s) { (void)std::exchange(s, std::nullopt); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        slot = rules::game::Game{};
        ask();
        const std::optional<int>* kept = &ASKED.slot();
        ways[i](slot);
        EXPECT_FALSE(asked()) << "way " << i;
        EXPECT_EQ(&ASKED.slot(), kept) << "the value stays where it was, way " << i;
        EXPECT_EQ(TYPED.slot(), "first") << "way " << i;
    }
}

}  // namespace game_slot_test
}  // namespace
