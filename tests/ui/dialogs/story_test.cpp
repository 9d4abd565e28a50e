// Map-event outcomes turned into event dialogs on a queue, over a fixture
// engine holding a few events of the built-in content.
#include "ui/dialogs/story.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/texture_factory.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/events/engine.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"

namespace {

namespace story = ui::story;
namespace ev = rules::events;
using ui::dialog::Resource;

// Gives each test a new game over the built-in content, a queue, and a texture factory that
// records what is made. Ids are read from the content, so the tests do not depend on fixed numbers
// in its tables.
struct Story : ::testing::Test {
    Story() {
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        unit = game.content->units().back().global_index;
        item = game.content->items().front().global_index;
        spell = game.content->spells().front().id;
        // The slot holds the plain address of a member, so it is valid only as long as this
        // fixture.
        story::TEXTURES.slot() = &textures;
    }
    // Clears the slot before the member it points to is destroyed; otherwise the next user of the
    // slot would follow a dangling pointer.
    ~Story() override { story::TEXTURES.slot() = nullptr; }
    // Replaces the game's script with an engine over just these events. Outcomes name events by
    // their place counted from 1, so the first one passed is event 1. defeat is the number of the
    // defeat event, and the default 0 names none.
    void engine(std::vector<ka::kam::Event> events, std::uint16_t defeat = 0) {
        game.script = rules::game::Boxed<ev::EventEngine>(
            ev::EventEngine::from_parts(std::move(events), {}, 0, defeat));
    }
    static ka::kam::Event event(std::string message) {
        ka::kam::Event e;
        e.kind = 1;
        e.title = "Well";
        e.message = std::move(message);
        return e;
    }
    rules::game::Game game;
    std::uint32_t unit = 0;
    std::uint32_t item = 0;
    std::uint32_t spell = 0;
    gfx::RecordingTextures textures;
    story::Queue queue;
};

TEST_F(Story, FiredAndQuestions) {
    // The placeholder is replaced with the hero's name when the dialog is built, not when the
    // event is stored.
    ka::kam::Event e = event("Hello #HERONAME");
    // Two blanks count as no question text, which is what makes the question dialog below fall
    // back on the message.
    e.question = "  ";
    e.results.gold = 50;
    e.results.picture = 0;
    engine({e});
    // With false in its second field the outcome queues nothing; the same event with true adds a
    // dialog.
    story::show(game, ev::Fired{1, false}, queue);
    EXPECT_TRUE(queue.empty());
    story::show(game, ev::Fired{1, true}, queue);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.back().title, "Well");
    EXPECT_EQ(queue.back().event, 1);
    EXPECT_EQ(queue.back().text, "Hello " + rules::game::hero_name(game));
    // Gold is the one amount set in this event, and amounts left at 0 make no row.
    EXPECT_EQ(queue.back().resources.size(), 1u);
    // A blank question text shows the message, and a question no gains.
    story::show(game, ev::Question{1}, queue);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue.back().question);
    EXPECT_EQ(queue.back().text, queue.front().text);
    EXPECT_TRUE(queue.back().resources.empty());
    // Beyond the engine's events: the title only.
    const ui::dialog::Dialog none = story::event_dialog(game, 9, false);
    EXPECT_EQ(none.title, "Event");
    EXPECT_FALSE(none.text);
}

TEST_F(Story, GainsAndTheirRules) {
    struct Case {
        const char* name;
        std::uint8_t no_meeting;
        std::uint8_t patrol;
        bool items;
        bool rows;
    };
    // A patrol value of 6 together with no_meeting hides both items and resource rows, while 5
    // hides only the rows. Units and spells are shown in all three cases.
    const Case cases[] = {{"plain", 0, 0, true, true},
                          {"no meeting, patrol 6", 1, 6, false, false},
                          {"no meeting, patrol 5", 1, 5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ka::kam::Event e = event("x");
        e.results.mana = 5;
        e.results.experience = -3;
        // The slots are single bytes, so the ids taken from the content must fit in one. The
        // entries 0 and 250 must not appear in the dialog, which leaves just the one item.
        e.results.artifacts_add = {static_cast<std::uint8_t>(item), 0, 250, 0};
        // As with the items, 251 and the zeros are dropped, and only the real unit is listed.
        e.results.units_add = {static_cast<std::uint8_t>(unit), 251, 0, 0};
        e.results.spells_learned = {static_cast<std::uint8_t>(spell), 0, 0, 0};
        e.results.no_meeting = c.no_meeting;
        e.results.patrol_delta = c.patrol;
        engine({e});
        const ui::dialog::Dialog d = story::event_dialog(game, 1, false);
        EXPECT_EQ(d.items,
                  c.items ? std::vector<std::uint32_t>{item} : std::vector<std::uint32_t>{});
        EXPECT_EQ(d.units, std::vector<std::uint32_t>{unit});
        EXPECT_EQ(d.spells, std::vector<std::uint32_t>{spell});
        if (c.rows) {
            // Rows follow a fixed order and write the sign apart from the amount: -3 becomes
            // "Experience - 3".
            EXPECT_EQ(d.resources,
                      (std::vector<std::pair<Resource, std::string>>{
                          {Resource::Mana, "Mana + 5"}, {Resource::Experience, "Experience - 3"}}));
        } else {
            EXPECT_TRUE(d.resources.empty());
        }
    }
}

TEST_F(Story, PicturesAndDefeat) {
    ka::kam::Event own = event("a");
    // 2 x 1 pixels of 16 bits after the width and height.
    own.picture = ka::kam::Bytes{2, 0, 1, 0, 0xff, 0xff, 0x00, 0xf8};
    ka::kam::Event portrait = event("b");
    // A picture number that is a unit's id shows that unit, whereas 199 below matches no unit and
    // gives no picture.
    portrait.results.picture = static_cast<std::uint8_t>(unit);
    ka::kam::Event nobody = event("c");
    nobody.results.picture = 199;
    ka::kam::Event lost = event("d");
    lost.title = "End #DEFEAT";
    // Defeat is reached in two ways: event 4 carries the mark in its title, and event 5 is named
    // as the engine's defeat event.
    engine({own, portrait, nobody, lost, event("e")}, 5);
    // Kept in a local, because tex below points into it.
    const auto custom = story::event_dialog(game, 1, false).picture;
    ASSERT_TRUE(custom);
    const auto* tex = std::get_if<ui::dialog::Picture::Custom>(&custom->value);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->texture.width(), 2u);
    // Checked before the other dialogs are built, so the count covers the event's own picture
    // alone.
    ASSERT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.made[0].filter, gfx::Filter::Nearest);
    EXPECT_EQ(story::event_dialog(game, 2, false).picture,
              ui::dialog::Picture{ui::dialog::Picture::Unit{unit}});
    EXPECT_FALSE(story::event_dialog(game, 3, false).picture);
    EXPECT_TRUE(story::event_dialog(game, 4, false).defeat);
    EXPECT_TRUE(story::event_dialog(game, 5, false).defeat);  // the engine's defeat event
    EXPECT_FALSE(story::event_dialog(game, 3, false).defeat);
    // A width and height of 0 give no picture, so no empty texture is made.
    EXPECT_FALSE(story::custom_picture(ka::kam::Bytes{0, 0, 0, 0}));
}

TEST_F(Story, ChangesToTheWaitingDialog) {
    engine({event("a"), event("b")});
    story::show(game, ev::Fired{1, true}, queue);
    // Outcomes that follow an event change its waiting dialog instead of queueing another. Lost
    // items are kept with the ids they came with, 250 included.
    story::show(game, ev::ItemsLost{1, {3, 250}}, queue);
    EXPECT_EQ(queue.back().items_lost, (std::vector<std::uint32_t>{3, 250}));
    // 99999 is no unit of the content and is dropped, unlike the unchecked item ids above.
    story::show(game, ev::UnitsLost{1, {unit, 99999}}, queue);
    EXPECT_EQ(queue.back().units_lost, std::vector<std::uint32_t>{unit});
    // No picture: the meeting changes nothing.
    story::show(game, ev::MeetingArmy{1, 4}, queue);
    EXPECT_FALSE(queue.back().caption);
    // Set by hand so that the meeting has a picture to act on. The old caption must then go even
    // though the army is not found.
    queue.back().picture = ui::dialog::Picture{ui::dialog::Picture::Unit{unit}};
    queue.back().caption = "old";
    story::show(game, ev::MeetingArmy{1, 4}, queue);  // no army 4
    EXPECT_FALSE(queue.back().caption);
    // Another event's outcome finds no waiting dialog.
    story::show(game, ev::ItemsLost{2, {7}}, queue);
    EXPECT_EQ(queue.back().items_lost.size(), 2u);
}

TEST_F(Story, NoticePrecedence) {
    engine({event("a")});
    const std::string added = "Quest added to the journal";
    const std::string done = "Quest completed";
    struct Case {
        std::vector<std::string> notices;
        std::string want;
    };
    // Completion replaces a plain "added" note and is not replaced by it, so the order of the two
    // does not matter. A repeated note is kept once, and other texts are joined with three blanks.
    const Case cases[] = {{{added, done}, done},
                          {{done, added}, done},
                          {{added, added}, added},
                          {{"Gate open", added}, "Gate open   " + added}};
    for (const Case& c : cases) {
        // Starts each case with a new dialog, as notes pile up on the waiting one.
        queue.clear();
        story::show(game, ev::Fired{1, true}, queue);
        for (const std::string& n : c.notices) story::notice(n, 1, queue);
        EXPECT_EQ(queue.back().note, c.want);
    }
    // Continues with the dialog of the last case. Its note is more than the bare "added" text, so
    // completion is appended here instead of replacing it.
    story::show(game, ev::QuestCompleted{9, 1}, queue);
    EXPECT_EQ(queue.back().note, "Gate open   " + added + "   " + done);
    // A dialog that asks a question takes no notes, so the note stays unset after the quest is
    // added.
    queue.back().question = true;
    queue.back().note.reset();
    story::show(game, ev::QuestAdded{1}, queue);
    EXPECT_FALSE(queue.back().note);
}

TEST_F(Story, DiaryLists) {
    using L = story::JournalLine;
    const std::vector<story::DiaryEntry> same{{2, {}, "a"}, {2, {}, "b"}};
    // All entries are of one chapter, so the journal shows no chapter heading; with two chapters,
    // as below, each gets one.
    EXPECT_EQ(story::journal_lines(same), (std::vector<L>{story::Entry{0}, story::Entry{1}}));
    const std::vector<story::DiaryEntry> three{{1, 0.0, "a"}, {1, 10.0, "b"}, {2, 3000.0, "c"}};
    EXPECT_EQ(story::journal_lines(three),
              (std::vector<L>{story::Chapter{1}, story::Entry{0}, story::Entry{1},
                              story::Chapter{2}, story::Entry{2}}));
    // The chronicle also puts a day heading before the first entry of a day. Times 0 and 10 share
    // one heading.
    const std::vector<L> chronicle = story::chronicle_lines(three, game);
    const std::uint64_t d0 = game.chronicle.day_of(0);
    const std::uint64_t d2 = game.chronicle.day_of(3000);
    std::vector<L> want{story::Chapter{1}, story::Day{d0}, story::Entry{0}, story::Entry{1},
                        story::Chapter{2}};
    // Whether time 3000 falls on a later day is up to the game's chronicle, so the expected list
    // follows its answer. A new chapter alone does not repeat the day.
    if (d2 != d0) want.push_back(story::Day{d2});
    want.push_back(story::Entry{2});
    EXPECT_EQ(chronicle, want);

    // A word wider than the width: one character a line; the text ends at
    // a break, so an empty last line follows.
    const std::vector<story::DiaryEntry> word{{1, {}, "abc"}, {1, {}, ""}};
    // At a width of 1 the text breaks after each character. The flag is set on the last line of an
    // entry, so "c" does not carry it and the empty line after it does. The second entry has no
    // text but still takes one line. Unlike the journal, the chronicle heads even a single
    // chapter.
    const std::vector<story::Visual> v =
        story::chronicle_visual(story::chronicle_lines(word, game), word, 1.0f, 12.0f);
    using V = story::Visual;
    EXPECT_EQ(v, (std::vector<V>{story::Chapter{1}, story::Gap{}, story::Day{d0}, story::Gap{},
                                 story::Line{"a", false}, story::Line{"b", false},
                                 story::Line{"c", false}, story::Line{"", true}, story::Gap{},
                                 story::Line{"", true}}));
}

}  // namespace
