// The diary lists: the journal's entries merged with the engine's quests.
#include "rules/script/journal_rows.h"

#include "rules/script/script_fixture.h"

#include <gtest/gtest.h>

namespace rules::journal {
namespace {

using script_test::game_with;
using script_test::global_event;

// Checks how diary rows are merged from two sources: the journal entries stored on the game and
// the event numbers in the engine's saved state. The tests start from quests_game, whose events
// are numbered from 1, then fill the entries or saved lists by hand and compare the rows. An
// expected Row lists time, elapsed minutes, title, text and chapter. Clock and chapter matter too,
// because elapsed times count back from the clock and an engine quest takes its time from an entry
// of the current chapter.
ka::kam::Event quest(std::string title, std::string question, std::string message) {
    ka::kam::Event e = global_event(std::move(message));
    e.kind = 3;
    e.title = std::move(title);
    e.question = std::move(question);
    return e;
}

// Three quests: "Wolves" (with a question), "Bridge" and a blank title.
game::Game quests_game() {
    // The "#x" tail and the carriage return are bait: titles are cut at the "#", and quest rows
    // drop the "\r" while event_texts keeps it.
    game::Game g = game_with({quest("Wolves#x", "Help?", "Kill\r the wolves"),
                              quest("Bridge", "", "Mend it, #HERONAME."), quest("   ", "", "")});
    g.hero_name = "Ada";
    g.clock.minutes = 1000;
    g.journal.chapter = 2;
    return g;
}

Entry map_entry(EntryKind kind, std::uint16_t event, std::uint32_t chapter, std::uint64_t at) {
    return Entry{.kind = kind,
                 .event = event,
                 .chapter = chapter,
                 .minutes = at,
                 .title = "t" + std::to_string(event),
                 .text = "x"};
}

TEST(JournalRows, ActiveEngineQuestsNewestFirstAfterStoryQuests) {
    game::Game g = quests_game();
    auto& saved = (*g.script)->saved;
    saved.journal = {1, 2, 3};
    // State is indexed by event number minus one, so this is event 1.
    saved.state[0].start = 400;   // began 600 minutes ago
    saved.state[1].start = 5000;  // in the future
    // Event 1 has two entries in the current chapter, and its row must show 350, not 300.
    g.journal.entries = {map_entry(EntryKind::Quest, 1, 2, 300),
                         map_entry(EntryKind::Quest, 1, 2, 350),
                         map_entry(EntryKind::Quest, 2, 1, 100),  // an earlier chapter
                         Entry{.kind = EntryKind::Quest,
                               .story = "q",
                               .chapter = 2,
                               .minutes = 1500,
                               .title = "  S ",
                               .text = "Go, #HERONAME"}};
    const std::vector<Row> rows = journal_rows(g, EntryKind::Quest);
    // One story quest plus three engine quests. Entries that name an engine event only lend it a
    // time and add no row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Row{1500.0, 0.0, "S", "Go, Ada", 2}));  // a story quest; elapsed not < 0
    // The saved list 1, 2, 3 comes out backwards, so event 3 leads the engine quests.
    EXPECT_EQ(rows[1], (Row{std::nullopt, std::nullopt, "Event", "", 2}));  // blank title
    // No journal entry in this chapter: no time; a future start: 0 elapsed.
    EXPECT_EQ(rows[2], (Row{std::nullopt, 0.0, "Bridge", "Mend it, #HERONAME.", 2}));
    // The question goes above the message, joined by a newline.
    EXPECT_EQ(rows[3], (Row{350.0, 600.0, "Wolves", "Help?\nKill the wolves", 2}));
}

TEST(JournalRows, CompletedQuestsAppearOncePerChapter) {
    game::Game g = quests_game();
    (*g.script)->saved.completed = {1, 2, 3};
    g.journal.entries = {
        map_entry(EntryKind::Quest, 1, 2, 100),
        map_entry(EntryKind::Completed, 1, 2, 200),  // done in this chapter: shown once
        map_entry(EntryKind::Quest, 2, 2, 150),      // taken here, completion not written
        map_entry(EntryKind::Completed, 3, 1, 50),   // done in an earlier chapter
    };
    const std::vector<Row> rows = journal_rows(g, EntryKind::Completed);
    // Written Completed entries come first, last stored first, so 50 precedes 200. Then the
    // engine's list is read from its end: 3, then 2, with 1 skipped because chapter 2 already has
    // its Completed entry.
    const std::vector<Row> want{
        {50.0, std::nullopt, "t3", "x", 1},
        {200.0, std::nullopt, "t1", "x", 2},
        {std::nullopt, std::nullopt, "Event", "", 2},  // 3 again, from the engine
        {150.0, std::nullopt, "t2", "x", 2},           // 2 from its Quest entry
    };
    EXPECT_EQ(rows, want);
}

TEST(JournalRows, RumoursAndMessagesAndWithoutAnEngine) {
    game::Game g = quests_game();
    g.journal.entries = {map_entry(EntryKind::Rumour, 1, 2, 10),
                         map_entry(EntryKind::Message, 2, 2, 20),
                         map_entry(EntryKind::Rumour, 2, 2, 30)};
    EXPECT_EQ(
        journal_rows(g, EntryKind::Rumour),
        (std::vector<Row>{{30.0, std::nullopt, "t2", "x", 2}, {10.0, std::nullopt, "t1", "x", 2}}));
    EXPECT_EQ(journal_rows(g, EntryKind::Message).size(), 1u);

    // With no engine, lookups by number still answer, with the fallback title and empty texts.
    g.script.reset();
    EXPECT_TRUE(journal_rows(g, EntryKind::Quest).empty());
    EXPECT_EQ(quest_row(g, 1), (Row{std::nullopt, std::nullopt, "Event", "", 2}));
    EXPECT_EQ(event_texts(g, 1), (std::pair<std::string, std::string>{}));
}

TEST(JournalRows, TitlesAndTexts) {
    game::Game g = quests_game();
    EXPECT_EQ(fill_title(g, "  Hi #HERONAME\r "), "Hi Ada");
    EXPECT_EQ(fill_title(g, " \t "), "Event");
    EXPECT_EQ(event_texts(g, 1),
              (std::pair<std::string, std::string>{"Wolves", "Kill\r the wolves"}));
    // Three events make 1 to 3 valid, so 0 and 4 are the nearest numbers outside. Both give empty
    // texts.
    EXPECT_EQ(event_texts(g, 0), (std::pair<std::string, std::string>{}));
    EXPECT_EQ(event_texts(g, 4), (std::pair<std::string, std::string>{}));
    EXPECT_EQ(quest_row(g, 9).title, "Event");
}

}  // namespace
}  // namespace rules::journal
