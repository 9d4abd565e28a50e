// World-AI news: only what the hero can see, a log of 30, and the names the
// lines use.
#include "rules/ai/report.h"

#include <gtest/gtest.h>

#include <string>

#include "ai_world.h"
#include "rules/records/news.h"
#include "runtime/i18n.h"

namespace {

using namespace ai_test;
using rules::game::Game;

// Calls report and the two naming helpers directly on a fresh game and compares what they store or
// return. A report out of sight leaves both ai_events and ai_log untouched, while the forced flag
// gets the same tile {1, 11} into both.
TEST(AiReport, OnlyWithinSightUnlessForced) {
    Game g = ai_game();
    rules::ai::report(g, "far", {1, 11}, false);
    EXPECT_TRUE(g.ai_events.empty());
    EXPECT_TRUE(g.ai_log.empty());
    rules::ai::report(g, "near", {2, 1}, false);
    rules::ai::report(g, "told", {1, 11}, true);
    ASSERT_EQ(g.ai_log.size(), 2u);
    EXPECT_EQ(g.ai_log[0].text, "near");
    EXPECT_EQ(g.ai_log[1].tile, (std::pair{1, 11}));
    ASSERT_EQ(g.ai_events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<rules::ai::AiNews>(g.ai_events[0]));
}

TEST(AiReport, TheLogKeepsThirty) {
    Game g = ai_game();
    // Numbers 0 to 30 make 31 lines, one above the cap, so "0" drops off the front and "1" to "30"
    // stay in order.
    for (int i = 0; i < 31; ++i) rules::ai::report(g, std::to_string(i), {1, 1}, true);
    ASSERT_EQ(g.ai_log.size(), 30u);
    EXPECT_EQ(g.ai_log.front().text, "1");
    EXPECT_EQ(g.ai_log.back().text, "30");
}

TEST(AiReport, Names) {
    Army a;
    // The name ends at the '#' and loses the space before it; when nothing is left, the default
    // name steps in.
    a.name = "Red band # spare";
    EXPECT_EQ(rules::ai::army_name(a), "Red band");
    a.name = "#";
    EXPECT_EQ(rules::ai::army_name(a), "An army");
    auto l = place(LocationKind::Castle, {3, 3});
    EXPECT_EQ(rules::ai::building_name(l), "a castle");
    l.name = "{place}";
    EXPECT_EQ(rules::ai::building_name(l), "{place}");
    l.name.clear();
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(rules::ai::building_name(l), "замок");
    a.name.clear();
    EXPECT_EQ(rules::ai::army_name(a), "Некое войско");
    // The override outlives the test body, so without this reset later tests in the same process
    // would still get Russian names.
    i18n::OVERRIDE.slot().reset();
}

}  // namespace
