// The victory screen's days and texts, and the hand-over's refusals.
#include <gtest/gtest.h>

#include "ka/kam.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "ui/games/victory.h"

namespace {
namespace victory_tests {

namespace sc = ui::screens;
using rules::game::Game;

// The ending carries the event's number counted from 1, so 2 picks the second event, the one given
// the title. The first event is a decoy: its title would show up in the texts if the number were
// used as an index from 0 or the first event were taken.
Game ended_by(std::string title, bool won) {
    Game g;
    rules::events::EventEngine engine;
    ka::kam::Event first;
    first.title = "Not this one";
    ka::kam::Event second;
    second.title = std::move(title);
    engine.events = {first, second};
    // One state for each of the two events.
    engine.saved.state.resize(2);
    if (won) {
        engine.saved.ended = rules::events::Victory{2};
    } else {
        engine.saved.ended = rules::events::Defeat{2};
    }
    g.script = rules::game::Boxed<rules::events::EventEngine>(std::move(engine));
    return g;
}

TEST(VictoryDays, WholeDaysSinceTheStartNeverBelowZero) {
    EXPECT_EQ(sc::days_of_play(std::nullopt), 0u);
    Game g;
    g.world.start.minutes = 2 * 1440 + 1000;
    g.clock.minutes = 5 * 1440 + 30.7;
    // Day numbers are subtracted, not elapsed time: day 5 less day 2 is 3, though only 3350.7
    // minutes, about 2.3 days, have passed.
    EXPECT_EQ(sc::days_of_play(g), 3u);
    g.clock.minutes = 1440;
    // Day 1 lies before the starting day 2; the difference of -1 is held at 0, as the result is
    // unsigned.
    EXPECT_EQ(sc::days_of_play(g), 0u);
    g.clock.minutes = -50;
    EXPECT_EQ(sc::days_of_play(g), 0u);
}

TEST(VictoryTexts, EventTitleOrTheBandits) {
    const auto bandits = sc::victory_texts(std::nullopt, 0);
    EXPECT_EQ(bandits.heading, "The bandits are broken");
    EXPECT_EQ(bandits.line, "Peace returns to the land after 0 days.");

    // The spaces around the title must not reach the line.
    const auto titled = sc::victory_texts(ended_by("  The dragon falls  ", true), 12);
    EXPECT_EQ(titled.heading, "Victory!");
    EXPECT_EQ(titled.line, "The dragon falls, after 12 days.");
    EXPECT_EQ(sc::victory_texts(ended_by("Lost at sea", false), 4).line,
              "Lost at sea, after 4 days.");

    // An event without a title, and a game its script did not end.
    EXPECT_EQ(sc::victory_texts(ended_by("   ", true), 3).heading, "The bandits are broken");
    // The titled event stays in the script; only the ending is cleared, so the title alone must
    // not select the event's text.
    Game plain = ended_by("The dragon falls", true);
    (*plain.script)->saved.ended.reset();
    EXPECT_EQ(sc::victory_texts(plain, 3).line, "Peace returns to the land after 3 days.");
}

TEST(VictoryHandOver, NothingWithoutANextMapOrContent) {
    EXPECT_FALSE(sc::hand_over(std::nullopt, {}, nullptr));
    EXPECT_FALSE(sc::hand_over(Game{}, {}, nullptr));
}

}  // namespace victory_tests
}  // namespace
