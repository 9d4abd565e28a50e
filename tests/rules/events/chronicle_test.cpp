/*
 * Checks the chronicle, a list of chapters that holds dated entries, the route and the steps per
 * day, together with the figures computed from it. The tests write through the note, record and
 * route_step calls and then compare whole entry lists, so an extra or wrongly merged entry fails
 * as surely as a missing one. Writes land in the newest chapter, and a first write opens one at
 * its own minute. Totals, the summary and the copy with texts are read back from those chapters.
 * Times are minutes, 1440 to a day.
 */
#include "rules/events/chronicle.h"

#include "rules/game/game.h"

#include <gtest/gtest.h>

#include "fake_world.h"

#include <climits>
#include <map>
#include <vector>

namespace rules::chronicle {
namespace {

// A completion is skipped when the chapter's newest entry about the same quest is already a
// completion. The search has to pass over entries of other quests, which is why minute 8 adds
// nothing although quest 4 stands last. QuestTaken{3} at minute 9 reopens the quest, so minute 10
// counts and minute 11 does not.
TEST(ChronicleNotes, QuestDoneOncePerTaking) {
    Chronicle c;
    c.note_quest_done(5, 3);  // a first write opens the chapter
    c.note_quest_done(6, 3);  // already noted
    c.record(7, QuestDone{4});
    c.note_quest_done(8, 3);  // the completion of 3 lies behind another quest
    c.record(9, QuestTaken{3});
    c.note_quest_done(10, 3);  // taken again: completed again
    c.note_quest_done(11, 3);
    ASSERT_EQ(c.chapters.size(), 1u);
    EXPECT_EQ(c.chapters[0].from_minutes, 5u);
    EXPECT_EQ(c.chapters[0].entries,
              (std::vector<Entry>{
                  {5, QuestDone{3}}, {7, QuestDone{4}}, {9, QuestTaken{3}}, {10, QuestDone{3}}}));
    // A new chapter does not see the earlier completion.
    c.start("Next", 20);
    c.note_quest_done(21, 3);
    EXPECT_EQ(c.chapters[1].entries, (std::vector<Entry>{{21, QuestDone{3}}}));
}

TEST(ChronicleNotes, AnswerFillsTheNewestOpenQuestion) {
    const auto event = [](std::uint16_t n, std::optional<bool> answer) {
        return Text{TextRef(std::in_place_type<std::uint16_t>, n), answer};
    };
    Chronicle c;
    c.note_text(1, 7);
    c.note_text(2, 8);
    c.record(3, Text{TextRef(std::in_place_type<std::string>, "7"), std::nullopt});
    // Filling sets the answer in place and keeps the entry's minute. The entry of minute 3 holds
    // the string "7", not the number, so it is no match for event 7.
    c.note_answer(4, 7, true);   // fills the entry of minute 1
    c.note_answer(5, 7, false);  // none open: a new answered entry
    c.note_answer(6, 9, true);
    EXPECT_EQ(
        c.chapters[0].entries,
        (std::vector<Entry>{{1, event(7, true)},
                            {2, event(8, std::nullopt)},
                            {3, Text{TextRef(std::in_place_type<std::string>, "7"), std::nullopt}},
                            {5, event(7, false)},
                            {6, event(9, true)}}));
    Chronicle fresh;
    fresh.note_answer(40, 2, false);
    ASSERT_EQ(fresh.chapters.size(), 1u);
    EXPECT_EQ(fresh.chapters[0].from_minutes, 40u);
    EXPECT_EQ(fresh.chapters[0].entries, (std::vector<Entry>{{40, event(2, false)}}));
}

TEST(ChronicleNotes, BeginAfterLoadOnlyOnAnEmptyChronicle) {
    Chronicle c;
    c.begin_after_load("Chapter 1", 300);
    ASSERT_EQ(c.chapters.size(), 1u);
    EXPECT_EQ(c.chapters[0].title, "Chapter 1");
    EXPECT_EQ(c.chapters[0].from_minutes, 300u);
    EXPECT_EQ(c.chapters[0].entries, (std::vector<Entry>{{300, EarlierDaysNotRecorded{}}}));
    const Chronicle before = c;
    // With a chapter present the call must change nothing, or a later load would put the marker
    // after real entries.
    c.begin_after_load("Again", 400);
    EXPECT_EQ(c, before);
}

TEST(ChronicleNotes, DayOfCountsFromTheFirstChapter) {
    Chronicle c;
    EXPECT_EQ(c.day_of(5000), 1u);  // no chapter: the moment itself is the start
    c.start("A", 1000);
    c.start("B", 9000);
    // The day is (at - 1000) / 1440 + 1: 2439 gives 1439 / 1440 = 0, so day 1, and 9000 gives 8000
    // / 1440 = 5, so day 6. Moments before the start stay on day 1 rather than wrapping below
    // zero, and chapter B does not restart the count.
    const struct {
        std::uint64_t at, day;
    } cases[] = {{0, 1}, {999, 1}, {1000, 1}, {2439, 1}, {2440, 2}, {9000, 6}};
    for (const auto& k : cases) EXPECT_EQ(c.day_of(k.at), k.day) << k.at;
}

TEST(ChronicleNotes, WalkDaysCountByTheAbsoluteDay) {
    Chronicle c;
    c.start("", 1000);  // the chapter's start does not shift the days
    // Minute 1439 is on day 0 and minute 1440 on day 1, though both lie within the first 1440
    // minutes of the chapter.
    c.route_step(1439, 1, 1);
    c.route_step(1440, 2, 1);
    c.route_step(1441, 2, 1);  // the same cell counts nothing
    EXPECT_EQ(c.chapters[0].walk_days, (std::map<std::uint64_t, std::uint32_t>{{0, 1}, {1, 1}}));
}

TEST(ChronicleTotals, CountsAndSaturates) {
    Chapter a{.title = "A", .from_minutes = 100};
    // The first battle's own losses are one short of the maximum, so the 5 of the second must stop
    // the sum at UINT32_MAX. Found and bought artefacts share one total, while QuestTaken and
    // Hired add to none.
    a.entries = {{200, Battle{{1, 2}, std::nullopt, true, UINT32_MAX - 1, 4}},
                 {300, Battle{{1, 2}, std::nullopt, false, 5, 6}},
                 {300, Captured{4}},
                 {310, ArtefactFound{1}},
                 {320, ArtefactBought{2}},
                 {330, QuestDone{3}},
                 {340, QuestTaken{3}},
                 {350, Hired{1, 9}}};
    Chapter b{.title = "B", .from_minutes = 5000};
    b.entries = {{9000, Captured{5}}};
    const std::vector<Chapter> run = {a, b};
    const Totals t = totals_of(run, 0);  // the newest entry is the end
    // The run spans minute 100 to the entry at 9000: 8900 / 1440 = 6, plus 1 makes 7 days.
    // Captures are summed over both chapters.
    EXPECT_EQ(t, (Totals{.days = (9000 - 100) / 1440 + 1,
                         .battles_won = 1,
                         .battles_lost = 1,
                         .own_losses = UINT32_MAX,
                         .foe_losses = 10,
                         .places_taken = 2,
                         .artefacts_got = 2,
                         .quests_done = 1}));
    EXPECT_EQ(totals_of(run, 100 + 1440 * 10).days, 11u);  // now is later than every entry
    EXPECT_EQ(totals_of({}, 500), Totals{});
    const std::vector<Chapter> bare = {Chapter{.from_minutes = 500}};
    EXPECT_EQ(totals_of(bare, 500).days, 1u);
    EXPECT_EQ(totals_of(bare, 0).days, 1u);  // an end before the start
}

TEST(ChronicleSummary, RunSitesAndHighlights) {
    Chronicle c;
    EXPECT_FALSE(c.summary(0, 0, false));

    c.start("First", 0);
    c.record(10, Battle{{1, 1}, std::nullopt, true, 50, 50});
    c.record(20, Noon{900, 1, 2});
    c.route_step(30, 1, 1);
    c.route_step(30, 2, 1);
    c.route_step(30, 3, 1);
    c.start("Second", 2000);
    // Both battles cost 5 in all, 2 + 3 and 3 + 2, so only the order of the entries can decide,
    // and the earlier one is kept.
    const Battle tie_first{{4, 5}, ArmyFoe{3}, false, 2, 3};
    const Battle tie_second{{6, 7}, Garrison{9}, true, 3, 2};
    c.record(2010, tie_first);
    c.record(2020, Captured{9});
    c.record(2030, tie_second);
    c.record(2040, Hired{7, 4});
    c.record(2050, Dismissed{8, 1});
    c.record(2060, Hired{8, 4});  // a tie: the earlier stays
    c.record(2070, Noon{-5, 0, 0});
    // -5 + 10 - 1 = 4 beats the -5 of the noon before.
    c.record(2080, Noon{-5, 10, 1});  // as much before the pay, more after it
    // One step each on days 1, 3 and 4: a three-way tie that day 1 wins.
    c.route_step(2090, 9, 9);
    c.route_step(1440 * 3, 8, 9);
    c.route_step(1440 * 4, 7, 9);

    // A first chapter past the last counts the last only.
    const auto last = c.summary(5, 3000, true);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title, "Second");
    EXPECT_EQ(last->first_chapter, 1u);
    EXPECT_EQ(last->from_minutes, 2000u);
    EXPECT_TRUE(last->defeat);
    EXPECT_EQ(last->route, (std::vector<Tile>{{9, 9}, {8, 9}, {7, 9}}));
    // Sites follow the order of the entries. A battle carries its cell and result, a capture its
    // location number; hires and noons make no site.
    EXPECT_EQ(last->sites,
              (std::vector<SummarySite>{{.captured = false, .won = false, .at = {4, 5}},
                                        {.captured = true, .location = 9},
                                        {.captured = false, .won = true, .at = {6, 7}}}));
    EXPECT_EQ(last->highlights.biggest_battle, (Dated<Battle>{tie_first, 2010}));
    EXPECT_EQ(last->highlights.most_hired, (Dated<Hired>{Hired{7, 4}, 2040}));
    EXPECT_EQ(last->highlights.richest, (Dated<Noon>{Noon{-5, 10, 1}, 2080}));
    EXPECT_EQ(last->highlights.longest_walk, (Walk{1, 1}));
    EXPECT_EQ(last->totals.battles_won, 1u);

    // From the first chapter: its bigger battle, richer noon and longer walk.
    const auto whole = c.summary(0, 3000, false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->from_minutes, 0u);
    EXPECT_EQ(whole->title, "Second");
    EXPECT_EQ(whole->sites.size(), 3u);  // sites come from the last chapter only
    EXPECT_EQ(whole->highlights.biggest_battle,
              (Dated<Battle>{Battle{{1, 1}, std::nullopt, true, 50, 50}, 10}));
    EXPECT_EQ(whole->highlights.richest, (Dated<Noon>{Noon{900, 1, 2}, 20}));
    EXPECT_EQ(whole->highlights.longest_walk, (Walk{0, 3}));
    // 3000 / 1440 + 1 = 3. The route steps up to minute 5760 are not entries and do not stretch
    // the run.
    EXPECT_EQ(whole->totals.days, 3u);

    // Without candidates the highlights are absent; loss sums saturate.
    Chronicle quiet;
    quiet.start("Q", 0);
    quiet.record(1, Battle{{0, 0}, std::nullopt, true, UINT32_MAX, 1});
    quiet.record(2, Battle{{0, 0}, std::nullopt, true, 1, UINT32_MAX});  // the same saturated sum
    const auto q = quiet.summary(0, 0, false);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->highlights.biggest_battle->at_minutes, 1u);
    EXPECT_FALSE(q->highlights.most_hired);
    EXPECT_FALSE(q->highlights.richest);
    EXPECT_FALSE(q->highlights.longest_walk);
}

TEST(ChronicleWithTexts, EventReferencesBecomeTexts) {
    ka::kam::Event asked;
    asked.message = "Thanks, #HERONAME.";
    asked.question = "Help?";
    game::Game g;
    g.hero_name = "Ada";
    g.chronicle.start("Map", 0);
    g.chronicle.note_text(1, 1);
    g.chronicle.note_answer(2, 1, true);  // fills the entry of minute 1
    g.chronicle.note_text(3, 1);
    g.chronicle.note_text(4, 2);  // no such event
    g.chronicle.record(5, Text{CatalogText{"Key", {"a"}}, std::nullopt});

    // Without an engine nothing changes.
    EXPECT_EQ(g.chronicle.with_texts(g), g.chronicle);

    g.script = game::Boxed<events::EventEngine>(events::testing::engine_of({asked}));
    const Chronicle carried = g.chronicle.with_texts(g);
    const auto text_of = [](std::string t, std::optional<bool> answer) {
        return Text{TextRef(std::in_place_type<std::string>, std::move(t)), answer};
    };
    // An answered entry takes the event's question and an unanswered one its message, with the
    // hero's name filled in. A number without an event and a catalogue text stay as they were.
    EXPECT_EQ(carried.chapters[0].entries,
              (std::vector<Entry>{{1, text_of("Help?", true)},
                                  {3, text_of("Thanks, Ada.", std::nullopt)},
                                  g.chronicle.chapters[0].entries[2],
                                  g.chronicle.chapters[0].entries[3]}));
}

}  // namespace
}  // namespace rules::chronicle
