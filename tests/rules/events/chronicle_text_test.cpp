/*
 * Checks how chronicle entries and summaries become lines for the player. Names are looked up in
 * the game when a line is made, so an id in an entry may point at an army, unit or item that is
 * not there and needs a fallback. body makes the line and the optional full text of one entry,
 * rows adds the clock time and the chapter, and highlight_lines words a summary's best moments.
 * The fixture's game is built afresh for each test, so a test may rename the hero or fill the
 * chronicle freely.
 */
#include "rules/events/chronicle_text.h"

#include "record/record.h"
#include "rules/game/event_titles.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"

#include <gtest/gtest.h>

#include "fake_world.h"

#include <memory>
#include <string>
#include <vector>

namespace rules::chronicle_text {
namespace {

using namespace chronicle;

// A game with one unit, item and spell, two places, an army and three map
// events.
class ChronicleText : public ::testing::Test {
  protected:
    void SetUp() override {
        ka::data::UnitDef unit;
        unit.global_index = 4;
        unit.name = "Archer";
        ka::data::ArtefactDef first;
        first.global_index = 6;
        first.name = "Ring";
        // It shares the ring's global_index: a lookup by id must take the first of the two.
        ka::data::ArtefactDef shadowed = first;
        shadowed.name = "Later ring";
        ka::data::SpellDef spell;
        spell.id = 2;
        spell.name = "Bless";
        g.content = std::make_shared<const content::Content>(
            std::vector{unit}, std::vector{first, shadowed}, std::vector{spell},
            ka::data::GlobalOptions{}, true, 6);

        world::Location fort;
        fort.id = 9;
        fort.name = "Fort #2 {foe}";  // the whole stored name, shown as written
        // A place that exists but has no name, which is a different case from an id without a
        // place.
        world::Location bare;
        bare.id = 10;
        g.world.locations = {fort, bare};
        world::Army army;
        army.id = 3;
        army.name = "Raiders";
        g.world.armies = {army};
        g.hero_name = "Ada";

        ka::kam::Event asked;
        asked.title = "  Lost sheep #1";
        asked.question = "Help #HERONAME?";
        // Holds a leading bullet, stray marks, a blank line and padding. Cleaned, it is three
        // lines: "Thanks,", "friend" and "last line".
        asked.message = " * Thanks,#\\@friend^| \r\n   \n|last line ";
        ka::kam::Event blank_message;
        blank_message.question = "Only a question";
        blank_message.message = "  ";
        ka::kam::Event blank_question;
        blank_question.title = "   ";
        blank_question.message = "Only a message";
        // The engine numbers events from 1 in this order: asked is 1, blank_message 2 and
        // blank_question 3.
        g.script = game::Boxed<events::EventEngine>(
            events::testing::engine_of({asked, blank_message, blank_question}));
    }

    // The alternative of TextRef is named outright, so the number is stored as an event reference
    // and not converted to another alternative.
    static Text event_entry(std::uint16_t n, std::optional<bool> answer = std::nullopt) {
        return Text{TextRef(std::in_place_type<std::uint16_t>, n), answer};
    }
    static Text plain(std::string text, std::optional<bool> answer = std::nullopt) {
        return Text{TextRef(std::in_place_type<std::string>, std::move(text)), answer};
    }

    game::Game g;
};

// The last argument asks for the question rather than the message, and when the wanted one is
// blank the other is used. Numbers outside 1 to 3 and a game without a script give nullopt, not an
// empty text.
TEST_F(ChronicleText, EventTextChoosesAndCleans) {
    EXPECT_EQ(event_text(g, 1, false), "Thanks,\nfriend\nlast line");
    EXPECT_EQ(event_text(g, 1, true), "Help Ada?");
    EXPECT_EQ(event_text(g, 2, false), "Only a question");  // the message is blank
    EXPECT_EQ(event_text(g, 3, true), "Only a message");    // the question is empty
    EXPECT_EQ(event_text(g, 0, false), std::nullopt);
    EXPECT_EQ(event_text(g, 4, false), std::nullopt);
    game::Game bare;
    EXPECT_EQ(event_text(bare, 1, false), std::nullopt);
}

TEST_F(ChronicleText, EventTitles) {
    // The title loses its padding and the trailing #1.
    EXPECT_EQ(game::event_title_or(g, 1, "Event"), "Lost sheep");
    EXPECT_EQ(game::event_title_or(g, 2, "Event"), "Event");  // no title
    EXPECT_EQ(game::event_title_or(g, 3, "Event"), "Event");  // blank
    EXPECT_EQ(game::event_title_or(g, 0, "Event"), "Event");
    EXPECT_EQ(game::event_title_or(g, 4, "Event"), "Event");
    EXPECT_EQ(game::with_hero_name(g, "#HERONAME and #HERONAME"), "Ada and Ada");
    // A hero name that contains the placeholder must be put in once and not scanned again, or the
    // replacement would never end.
    g.hero_name = "#HERONAME";
    EXPECT_EQ(game::with_hero_name(g, "a #HERONAME b"), "a #HERONAME b");
}

TEST_F(ChronicleText, LinesOfEveryKind) {
    // Unknown ids read as unknown, but a battle leaves the foe out altogether when there is no
    // name to show. Place 10 exists without a name, so the Entered line keeps an empty one. Braces
    // inside a stored name must come through untouched: {foe} in the fort's name is data, not a
    // placeholder.
    const struct {
        EntryKind kind;
        std::string line;
    } cases[] = {
        {Battle{{0, 0}, ArmyFoe{3}, true, 2, 5},
         "Battle with Raiders: won. Our losses: 2, theirs: 5."},
        {Battle{{0, 0}, ArmyFoe{4}, false, 7, 0},  // the army has left the world
         "Battle: lost. Our losses: 7, theirs: 0."},
        {Battle{{0, 0}, Garrison{10}, false, 1, 1},  // a place without a name
         "Battle: lost. Our losses: 1, theirs: 1."},
        {Battle{{0, 0}, Garrison{9}, true, 1, 1},
         "Battle with Fort #2 {foe}: won. Our losses: 1, theirs: 1."},
        {Captured{9}, "Taken: Fort #2 {foe}."},
        {Captured{77}, "Taken: unknown."},
        {FirstVisit{10}, "Entered: ."},
        {Hired{4, 3}, "Hired: Archer × 3."},
        {Dismissed{5, 1}, "Dismissed: unknown × 1."},
        {Fell{4, 2}, "Fell outside battle: Archer × 2."},
        {LevelUp{-1}, "Hero's level: -1."},
        {SpellLearned{2}, "Spell learnt: Bless."},
        {SpellLearned{3}, "Spell learnt: unknown."},
        {ArtefactFound{6}, "Artefact found: Ring."},  // the first item of that id
        {ArtefactBought{7}, "Artefact bought: unknown."},
        {QuestTaken{1}, "Quest taken: Lost sheep."},
        {QuestDone{3}, "Quest completed: Event."},
        {Noon{-20, 5, 3}, "Noon report: gold -20, income 5, wages 3."},
        {EarlierDaysNotRecorded{}, "Earlier days are not recorded."},
    };
    for (const auto& c : cases) {
        const EntryLine got = body(g, c.kind);
        EXPECT_EQ(got.line, c.line);
        // None of these kinds has a longer text to open, so the line has to say everything.
        EXPECT_EQ(got.full_text, std::nullopt) << c.line;
    }
}

TEST_F(ChronicleText, TextEntries) {
    // The line is the first line of the text plus any answer, while the full text keeps its line
    // breaks and spaces. An empty first line falls back to "A message", yet the full text stays.
    // For event 1 an answer switches from the message to the question. {answer} in a stored text
    // must not be filled in.
    const struct {
        Text entry;
        EntryLine want;
    } cases[] = {
        {event_entry(1), {"Thanks,", "Thanks,\nfriend\nlast line"}},
        {event_entry(1, true), {"Help Ada? Answer: Yes.", "Help Ada?"}},
        {event_entry(2), {"Only a question", "Only a question"}},  // the message is blank
        {event_entry(3, false), {"Only a message Answer: No.", "Only a message"}},
        {event_entry(9), {"A message", std::nullopt}},  // no such event
        {event_entry(9, false), {"A message Answer: No.", std::nullopt}},
        {plain("First\r\nSecond"), {"First", "First\r\nSecond"}},
        {plain("\nSecond"), {"A message", "\nSecond"}},
        {plain("  spaced \r"), {"  spaced \r", "  spaced \r"}},
        {plain("Answer {answer}", false), {"Answer {answer} Answer: No.", "Answer {answer}"}},
        {Text{CatalogText{"Key", {"one", "two"}}, std::nullopt}, {"Key one two", "Key one two"}},
    };
    for (const auto& c : cases) EXPECT_EQ(body(g, c.entry), c.want) << c.want.line;
}

TEST_F(ChronicleText, RowsCarryHeadingsAndChapters) {
    g.chronicle.start("One", 0);
    // 1505 % 1440 = 65, shown as 01:05.
    g.chronicle.record(1505, Hired{4, 1});
    g.chronicle.start("Two", 2000);
    // 3439 % 1440 = 559, shown as 09:19: the clock runs on absolute minutes, not from the
    // chapter's start at 2000.
    g.chronicle.record(2000 + 1439, plain("Line\nMore"));
    const std::vector<journal::Row> want = {
        {.time = 1505.0, .title = "01:05. Hired: Archer × 1.", .text = "", .chapter = 0},
        {.time = 3439.0, .title = "09:19. Line", .text = "Line\nMore", .chapter = 1},
    };
    EXPECT_EQ(rows(g), want);
    EXPECT_TRUE(rows(game::Game{}).empty());
}

TEST_F(ChronicleText, FoeNames) {
    EXPECT_EQ(foe_name(g, ArmyFoe{3}), "Raiders");
    // A missing army, a nameless place and a missing place all give nullopt, so a caller needs one
    // test for all three.
    EXPECT_EQ(foe_name(g, ArmyFoe{1}), std::nullopt);
    EXPECT_EQ(foe_name(g, Garrison{9}), "Fort #2 {foe}");
    EXPECT_EQ(foe_name(g, Garrison{10}), std::nullopt);
    EXPECT_EQ(foe_name(g, Garrison{11}), std::nullopt);
}

TEST_F(ChronicleText, HighlightLines) {
    Summary s;
    s.from_minutes = 3000;
    EXPECT_TRUE(highlight_lines(g, s).empty());
    s.highlights.biggest_battle = Dated<Battle>{Battle{{0, 0}, ArmyFoe{3}, true, 4, 9}, 3000};
    s.highlights.most_hired = Dated<Hired>{Hired{4, 12}, 3000 + 1440};
    s.highlights.richest = Dated<Noon>{Noon{500, 30, 10}, 2000};  // before the start: day 1
    // Absolute day 1 begins at minute 1440, before 3000, so it is shown as day 1 and not as a day
    // below that.
    s.highlights.longest_walk = Walk{1, 40};  // a day before the summary's start
    EXPECT_EQ(highlight_lines(g, s),
              (std::vector<std::string>{
                  "Biggest battle — day 1: against Raiders, won (losses 4 : 9)",
                  "Most hired at once — 12 Archer (day 2)",
                  "Richest moment — 520 (day 1)",  // held after the noon's pay
                  "Longest walk — 40 cells (day 1)",
              }));
    s.highlights = {};
    // (9000 - 3000) / 1440 = 4, so day 5. Without a foe the "against" part is dropped.
    s.highlights.biggest_battle = Dated<Battle>{Battle{{0, 0}, std::nullopt, false, 1, 2}, 9000};
    // Absolute day 4 begins at minute 5760, and (5760 - 3000) / 1440 = 1, so it is shown as day 2.
    // Subtracting the day numbers, 4 - 2 + 1, would give 3.
    s.highlights.longest_walk = Walk{4, 3};
    EXPECT_EQ(highlight_lines(g, s),
              (std::vector<std::string>{"Biggest battle — day 5: lost (losses 1 : 2)",
                                        "Longest walk — 3 cells (day 2)"}));
}

// The richest moment is the gold held after a noon's payment: the stored
// figure, else (an older save) the stored gold + income - wages, never below 0.
TEST_F(ChronicleText, TheRichestMomentIsTheGoldHeldAfterTheNoonsPay) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, Noon>> noons;
        const char* line;
    };
    // 111 + 20 - 6 = 125; 150 + 100 - 10 = 240 beats 200; 10 + 5 - 50 = -35 is shown as 0. In the
    // last case the stored 300 replaces the sum of 100 and beats 250.
    const Case cases[] = {
        {"one noon", {{1440 * 4 + 720, Noon{111, 20, 6}}}, "Richest moment — 125 (day 5)"},
        {"the later noon larger after its pay",
         {{720, Noon{200, 0, 0}}, {1440 + 720, Noon{150, 100, 10}}},
         "Richest moment — 240 (day 2)"},
        {"wages above gold and income", {{720, Noon{10, 5, 50}}}, "Richest moment — 0 (day 1)"},
        {"a stored figure over the sum",
         {{720, Noon{250, 0, 0}}, {1440 + 720, Noon{100, 0, 0, 300}}},
         "Richest moment — 300 (day 2)"},
    };
    for (const Case& c : cases) {
        Chronicle chronicle;
        chronicle.start("Map", 0);
        for (const auto& [at, noon] : c.noons) chronicle.record(at, noon);
        const auto summary = chronicle.summary(0, 1440 * 6, false);
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(highlight_lines(g, *summary), std::vector<std::string>{c.line}) << c.name;
    }

    // An older save's noon, without the figure, counts its sum.
    auto older = record::from_text<Chronicle>(
        R"({"chapters":[{"title":"Map","from_minutes":0,"route":[],"entries":[)"
        R"({"at_minutes":720,"kind":{"Noon":{"gold":111,"income":20,"wages":6}}}]}]})");
    // Loading has to accept a noon that lacks the stored figure and leave it absent, so that 111 +
    // 20 - 6 = 125 is used.
    ASSERT_TRUE(older);
    const auto summary = older->summary(0, 1440, false);
    ASSERT_TRUE(summary);
    EXPECT_EQ(highlight_lines(g, *summary),
              std::vector<std::string>{"Richest moment — 125 (day 1)"});
}

// The language is chosen when the rows are built. Entries recorded earlier need no change, and a
// stored text such as "Hi" stays as written while the words around it change.
TEST_F(ChronicleText, RussianLinesFromTheSameEntries) {
    g.chronicle.start("One", 0);
    g.chronicle.record(60, Battle{{0, 0}, std::nullopt, true, 1, 2});
    g.chronicle.record(61, plain("Hi", true));
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    const std::vector<journal::Row> got = rows(g);
    // The override outlives the test, so it is cleared before any assertion: a failing ASSERT_EQ
    // returns at once and would leave later tests in Russian.
    i18n::OVERRIDE.slot().reset();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].title, "01:00. Битва: победа. Наши потери: 1, их потери: 2.");
    EXPECT_EQ(got[1].title, "01:01. Hi Ответ: Да.");
}

}  // namespace
}  // namespace rules::chronicle_text
