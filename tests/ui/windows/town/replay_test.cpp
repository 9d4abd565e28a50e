// What the building window does to the game is recorded rules input: the
// tape holds exactly the player's inputs, and replaying them on the
// starting game gives the same game record.
#include <gtest/gtest.h>

#include "rules/economy/offers.h"
#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "rules/script/run.h"
#include "support/game_record.h"
#include "ui/windows/town/hall_fixture.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

namespace act = rules::recording::actions;

// Replays the tape on a copy, so the caller's starting game stays as it was. An action that the
// rules refuse fails here, and a change made to the played game without going through the tape
// shows up as a difference between the two records.
void replays(const rules::game::Game& start, const rules::game::Game& played,
             const std::vector<act::PlayerAction>& tape) {
    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(played));
}

TEST_F(Town, AHiredShipAndAnsweredOffersReplay) {
    // A ship hired by clicking Hire.
    rules::game::Game port = game_in(place(LocationKind::Shipyard, "Saltport", false));
    // The copy has to be taken before the window runs, because the click changes `port` in place.
    const rules::game::Game port_start = port;
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Ships;
    std::vector<act::PlayerAction> tape;
    {
        // The log lives only inside this block, so the actions are copied out to `tape` before it
        // ends.
        rules_test::TapeLog log;
        input(away());
        run(port, view);
        // The button sits 10 scaled pixels in from the popup's left and bottom edges; adding half
        // its width and height gives its centre.
        const bv::Popup p = bv::popup("Btn3Up");
        click(port, view,
              {p.rect.x + 10 * p.s + p.bw / 2, p.rect.y + p.rect.h - 10 * p.s - p.bh / 2});
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::RentShip>(tape[0]));
    EXPECT_TRUE(port.ship_bought);
    // What is left after the ship's price of 250.
    EXPECT_EQ(port.gold, 250);
    replays(port_start, port, tape);

    // An offer accepted in one village, declined in another.
    for (const bool accepted : {true, false}) {
        rules::world::Location v = place(LocationKind::Village, "Millbrook", false);
        v.tribute_gold = 40;
        v.tribute_mana = 5;
        rules::game::Game g = game_in(v);
        // The offer names location 1 as its village. It is set before `start` is copied, so the
        // replay also begins with the offer open.
        g.offer = std::pair{rules::game::LocationIndex{1}, rules::economy::VillageOffer::Furs};
        g.clock.minutes = 3000;
        const rules::game::Game start = g;
        {
            rules_test::TapeLog log;
            bv::answer_offer(g, accepted, dialogs, map);
            tape = log.actions();
        }
        // A fatal check, because the lines below read tape[0], which does not exist on an empty
        // tape.
        ASSERT_EQ(tape.size(), 1u) << accepted;
        if (accepted)
            EXPECT_TRUE(std::holds_alternative<act::AcceptOffer>(tape[0]));
        else
            EXPECT_TRUE(std::holds_alternative<act::DeclineOffer>(tape[0]));
        replays(start, g, tape);
    }
}

TEST_F(Town, ATakenQuestReplays) {
    rules::game::Game g = hall_game(3);
    const rules::game::Game start = g;
    bv::BuildingView view;
    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        input(away());
        run(g, view);
        const gfx::Rect w = ui::window_layout::window();
        const gfx::Rect L = ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, w);
        // The first of three centred rows, then "Take quest".
        const float bh = L.h * 0.1989f;
        // The list starts 5 pixels under the lower of two edges: the strip of 0.1989 of the
        // height, and the button's bottom at 0.0313 + 0.144 = 0.1753 of it. Here the strip is the
        // lower one.
        const float top = 5 + std::max(L.y + bh, L.y + (0.0313f + 0.144f) * L.h);
        const float ah = L.y + L.h - top;
        // Three rows of 20 pixels, centred in the area less a margin of 4 above and below. With ah
        // = 168 the first row starts at top + 4 + (160 - 60) / 2 = top + 54, and the click 10
        // further down hits its middle.
        const float first = top + 4 + (ah - 8 - 3 * 20) / 2;
        input({L.x + L.w / 2, first + 10}, true);
        run(g, view);
        // Stops here if the row click missed, since the next click needs a chosen entry to take.
        ASSERT_TRUE(view.hall_pick.on);
        // The button's centre: its left edge plus half of its 0.2459 width, and its top plus half
        // of its 0.144 height, as fractions of the lower area.
        click(g, view, {L.x + (0.7471f + 0.2459f / 2) * L.w, L.y + (0.0313f + 0.072f) * L.h});
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 1u);
    const auto* taken = std::get_if<act::TakeHallEntry>(&tape[0]);
    ASSERT_TRUE(taken);
    replays(start, g, tape);
}

}  // namespace
}  // namespace town_test
