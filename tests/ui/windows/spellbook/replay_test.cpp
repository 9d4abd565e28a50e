// What the spell book and the sanctuary do to the game is recorded rules
// input: the tape holds exactly the casts and the purchase, and replaying
// them on the starting game gives the same game record.
#include <gtest/gtest.h>

#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "support/game_record.h"
#include "ui/core/building_view.h"
#include "ui/windows/spellbook/book_fixture.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/spell_shop.h"

namespace book_test {
namespace {

namespace act = rules::recording::actions;
namespace bv = ui::building_view;

// No map behind the sanctuary: nothing drawn, no events answered, no effects.
struct NoMap : bv::MapSide {
    std::optional<ui::Screen> backdrop(bool) override { return std::nullopt; }
    std::optional<ui::Screen> handle_events(std::vector<rules::game::Event>) override {
        return std::nullopt;
    }
    void spell_effect(std::uint32_t) override {}
};

TEST_F(Book, CastsAndAPurchaseReplay) {
    rules::game::Game g = book_game({OAK_SKIN, MENDING});
    rules::world::Location church;
    church.kind = rules::world::LocationKind::Church;
    church.name = "St. Ash";
    church.spells = {RUST};
    g.world.locations = {rules::world::Location{}, church};
    g.location = 1;
    const rules::game::Game start = g;

    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        // Oak skin on the own army at once, then Mending read over hours.
        input(away());
        run(g);
        const auto slots = grid().slots;
        ASSERT_TRUE(click(g, centre(slots[0])));
        book = {};
        ASSERT_TRUE(click(g, centre(slots[1])));
        EXPECT_TRUE(g.reading);

        // Rust bought in the sanctuary.
        bv::BuildingView view;
        view.tab = bv::BuildingTab::Sanctuary;
        std::deque<ui::dialog::Dialog> dialogs;
        NoMap map;
        const auto frame = [&] { bv::frame(bv::Frame{g, notice, dialogs, map}, view); };
        input(away());
        frame();
        const gfx::Rect w = ui::window_layout::window();
        const gfx::Vec2 b = centre(ui::window_layout::at({w.x, w.y}, 424, 265 - 18, 92, 36));
        input(b, true);
        frame();
        input(b, false, true);
        frame();
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<act::BeginCast>(tape[0]));
    EXPECT_TRUE(std::holds_alternative<act::BeginCast>(tape[1]));
    EXPECT_TRUE(std::holds_alternative<act::LearnSpell>(tape[2]));
    EXPECT_EQ(g.spells.back(), RUST);

    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace book_test
