/*
 * Exercises the journal's History: which repeated entries it drops, how story quests are
 * rewritten, completed and reopened, and how chapters are named. Each test drives a fresh History
 * through record, push or the story calls, then compares its entries, where order counts as much
 * as content. The current chapter is plain state on History that new and rewritten entries take
 * over, so the tests set it between calls.
 */
#include "rules/events/journal.h"

#include "runtime/i18n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rules::journal {
namespace {

// The text is fixed at "t" because the record calls compared with these entries pass the same;
// story stays at its default, as for an entry that comes from no story.
Entry map_entry(EntryKind kind, std::uint16_t event, std::uint64_t minutes, std::string title,
                std::uint32_t chapter = 0) {
    return Entry{.kind = kind,
                 .event = event,
                 .chapter = chapter,
                 .minutes = minutes,
                 .title = std::move(title),
                 .text = "t"};
}

TEST(JournalPush, RepeatsDropOnlyWithinTheNewestMinute) {
    History h;
    h.record(EntryKind::Rumour, 1, 10, "A", "t");
    h.record(EntryKind::Rumour, 1, 10, "A", "t");  // a twin in the same minute
    h.record(EntryKind::Message, 2, 10, "C", "t");
    // The search for a twin goes back past C, since C carries minute 10 too.
    h.record(EntryKind::Rumour, 1, 10, "A", "t");  // the twin lies behind C, same minute
    EXPECT_EQ(h.entries, (std::vector<Entry>{map_entry(EntryKind::Rumour, 1, 10, "A"),
                                             map_entry(EntryKind::Message, 2, 10, "C")}));
    h.record(EntryKind::Rumour, 1, 11, "A", "t");  // a minute later
    h.record(EntryKind::Quest, 3, 12, "B", "t");
    h.record(EntryKind::Rumour, 1, 11, "A", "t");  // the walk stops at B
    h.chapter = 1;
    h.record(EntryKind::Quest, 3, 12, "B", "t");  // another chapter
    EXPECT_EQ(
        h.entries,
        (std::vector<Entry>{
            map_entry(EntryKind::Rumour, 1, 10, "A"), map_entry(EntryKind::Message, 2, 10, "C"),
            map_entry(EntryKind::Rumour, 1, 11, "A"), map_entry(EntryKind::Quest, 3, 12, "B"),
            map_entry(EntryKind::Rumour, 1, 11, "A"), map_entry(EntryKind::Quest, 3, 12, "B", 1)}));

    // Entries equal but for their story are both kept.
    History s;
    Entry plain = map_entry(EntryKind::Message, 0, 5, "M");
    Entry story = plain;
    // The story is part of equality, so the next two pushes differ from plain, and the second of
    // them is dropped as a twin of the first.
    story.story = "intro";
    s.push(plain);
    s.push(story);
    s.push(story);
    EXPECT_EQ(s.entries, (std::vector<Entry>{plain, story}));
}

TEST(JournalStory, QuestsRewriteInPlaceAndMoveWhenDone) {
    History h;
    h.story_quest("q", 5, "Find", "the ring");
    h.record(EntryKind::Rumour, 1, 6, "R", "t");
    h.chapter = 2;
    // The chapter does move: the entry made in chapter 0 now says 2, while its minute stays 5.
    h.story_quest("q", 9, "Find it", "the gold ring");  // rewrites, keeps minute and place
    ASSERT_EQ(h.entries.size(), 2u);
    EXPECT_EQ(h.entries[0], (Entry{.kind = EntryKind::Quest,
                                   .story = "q",
                                   .chapter = 2,
                                   .minutes = 5,
                                   .title = "Find it",
                                   .text = "the gold ring"}));

    h.story_quest("other", 7, "O", "o");
    EXPECT_FALSE(h.story_quest_done("never", 20));
    h.chapter = 3;
    // Completing takes the new minute and chapter but keeps the last title and text.
    EXPECT_TRUE(h.story_quest_done("q", 20));  // out of the middle, to the end
    ASSERT_EQ(h.entries.size(), 3u);
    EXPECT_EQ(h.entries[0].title, "R");
    EXPECT_EQ(h.entries[1].story, "other");
    EXPECT_EQ(h.entries[2], (Entry{.kind = EntryKind::Completed,
                                   .story = "q",
                                   .chapter = 3,
                                   .minutes = 20,
                                   .title = "Find it",
                                   .text = "the gold ring"}));
    const History done = h;
    EXPECT_FALSE(h.story_quest_done("q", 21));  // already done
    EXPECT_EQ(h, done);

    // The search for a quest to rewrite passes over Completed entries, so the same id may stand in
    // the journal twice.
    h.story_quest("q", 22, "Again", "a");  // a fresh quest; the completed one stays
    ASSERT_EQ(h.entries.size(), 4u);
    EXPECT_EQ(h.entries[3].kind, EntryKind::Quest);
    EXPECT_EQ(h.entries[2].kind, EntryKind::Completed);

    // A move makes no repeat check: a twin of the same minute stays.
    History twins;
    // Once moved, this quest equals the pushed entry in every member; a push would have dropped
    // it.
    twins.story_quest("a", 1, "T", "x");
    twins.push(
        Entry{.kind = EntryKind::Completed, .story = "a", .minutes = 2, .title = "T", .text = "x"});
    EXPECT_TRUE(twins.story_quest_done("a", 2));
    EXPECT_EQ(twins.entries.size(), 2u);
    EXPECT_EQ(twins.entries[0], twins.entries[1]);
}

TEST(JournalStory, MessagesSkipBlankTexts) {
    History h;
    // U+3000, the ideographic space, counts as blank beside the ASCII ones.
    h.story_message("m", 1, "Title", " \n\t\u3000 ");
    EXPECT_TRUE(h.entries.empty());
    // Blanks decide whether the message is kept but are not trimmed from it.
    h.story_message("m", 1, "Title", "  kept  ");
    EXPECT_EQ(h.entries, (std::vector<Entry>{Entry{.kind = EntryKind::Message,
                                                   .story = "m",
                                                   .minutes = 1,
                                                   .title = "Title",
                                                   .text = "  kept  "}}));
}

TEST(JournalChapters, HeadingsNumberFromOne) {
    History h;
    EXPECT_EQ(h.chapter_heading(0), "Chapter 1");
    // An empty title and an index past the list both fall back to the number. The last case needs
    // a sum wider than 32 bits: UINT32_MAX + 1 would wrap to 0.
    h.titles = {"North", "", "South"};
    const struct {
        std::uint32_t chapter;
        std::string heading;
    } cases[] = {{0, "North"},
                 {1, "Chapter 2"},
                 {2, "South"},
                 {4, "Chapter 5"},
                 {UINT32_MAX, "Chapter 4294967296"}};
    for (const auto& c : cases) EXPECT_EQ(h.chapter_heading(c.chapter), c.heading);
    // The override outlives this test, so it must be reset below or later tests would read Russian
    // headings.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(h.chapter_heading(3), "Глава 4");
    i18n::OVERRIDE.slot().reset();
}

}  // namespace
}  // namespace rules::journal
