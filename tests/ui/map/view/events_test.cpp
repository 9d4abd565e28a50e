// The world map's handling of the game's events: the play-log line and the
// message of every event, the batch's dialogs, window and tribute, the
// spell cues and effects, and the tutorial flag in "settings.json".
#include "ui/map/view/events.h"

#include <gtest/gtest.h>

#include <functional>

#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "rules/triggers/story.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/map/scene/map_state.h"
#include "ui/text/language.h"
#include "ui/windows/town/town_fixture.h"

namespace {

namespace g = rules::game;
namespace ev = rules::events;
namespace wv = ui::world_view;
using rules::world::LocationKind;
using town_test::place;

// Millbrook (location 1, id 12) with the hero inside, a second place with a
// name that would break a log line, and two armies: "Grey Wolves#2" (id 7,
// uid 300) and "#x" (id 8, shown without a name).
g::Game game() {
    rules::world::Location v = place(LocationKind::Village, "Millbrook", false);
    // The id differs from the location's index on purpose: events carry the index, 1, while the
    // log prints the id, 12, so mixing them up would show.
    v.id = 12;
    v.tribute_gold = 150;
    v.tribute_mana = 5;
    g::Game out = town_test::game_in(v);
    // A raw line break would split one log entry in two; the log writes it as a backslash and an
    // "n".
    rules::world::Location bad = place(LocationKind::Fort, "Bad\nName");
    bad.id = 13;
    out.world.locations.push_back(bad);
    rules::world::Army wolves;
    wolves.id = 7;
    // Armies are named in three ways: encounters use the index (0), the log prints the id (7) and
    // spell targets hold the uid (300).
    wolves.uid = 300;
    // Messages cut the name at the "#" and show "Grey Wolves", while the log keeps it whole. With
    // "#x" nothing is left before the mark, so messages say "An army".
    wolves.name = "Grey Wolves#2";
    rules::world::Army nameless;
    nameless.id = 8;
    nameless.uid = 301;
    nameless.name = "#x";
    out.world.armies = {wolves, nameless};
    return out;
}

// One event with its expected log line and its message, or nullopt when the player is told
// nothing. `setup` alters the game first and by default does nothing.
struct Row {
    g::Event event;
    std::string line;
    std::optional<std::string> message;
    std::function<void(g::Game&)> setup = [](g::Game&) {};
};

// Every event must give a log line, but only some give a message, so log_line returns plain text
// and describe an optional.
TEST(MapEvents, EveryEventsLogLineAndMessage) {
    i18n::set_lang(i18n::Lang::En);
    // Some rows cover the edges: army index 5 does not exist and falls back to id 0 and an empty
    // name; the day report logs its list of deserters {1, 2, 3} as the count 3; a battle's text is
    // escaped in the log but kept as it is in the message.
    const std::vector<Row> rows = {
        {g::Arrived{1}, "ARRIVED at building 12 «Millbrook»", std::nullopt},
        {g::Arrived{1}, "ARRIVED at building 12 «Millbrook»",
         "Millbrook: the garrison bars your way!",
         [](g::Game& game) { game.foe = g::Garrison{1}; }},
        {g::Encounter{0}, "ENCOUNTER army 7 «Grey Wolves#2» at (0, 0)", "Grey Wolves attacks!"},
        {g::Encounter{1}, "ENCOUNTER army 8 «#x» at (0, 0)", "An army attacks!"},
        {g::Encounter{5}, "ENCOUNTER army 0 «» at (0, 0)", "An army attacks!"},
        {g::Met{0}, "MET army 7 «Grey Wolves#2»",
         "A meeting on the road: Grey Wolves lets you pass."},
        {g::Met{1}, "MET army 8 «#x»", "A meeting on the road: An army lets you pass."},
        {g::Captured{2}, "CAPTURED building 13 «Bad\\nName»", std::nullopt},
        {g::DayReport{3, 40, 12, 1, 2, {1, 2, 3}, 500, 9},
         "NOON income 40 wages 12 unpaid 2 deserted 3 gold 500", std::nullopt},
        {ev::EventOutcome{ev::Fired{4, true}}, "EVENT 4 «Event» fired (message)", std::nullopt},
        {ev::EventOutcome{ev::Fired{4, false}}, "EVENT 4 «Event» fired", std::nullopt},
        {ev::EventOutcome{ev::Question{5}}, "EVENT 5 «Event» asks", std::nullopt},
        {ev::EventOutcome{ev::Declined{6}}, "EVENT 6 «Event» declined", std::nullopt},
        {ev::EventOutcome{ev::QuestAdded{7}}, "QUEST 7 «Event» added", std::nullopt},
        {ev::EventOutcome{ev::QuestCompleted{8, 9}}, "QUEST 8 «Event» completed", std::nullopt},
        {ev::EventOutcome{ev::ItemsLost{2, {1, 2}}}, "EVENT ItemsLost { event: 2, items: [1, 2] }",
         std::nullopt},
        {ev::EventOutcome{ev::UnitsLost{2, {}}}, "EVENT UnitsLost { event: 2, units: [] }",
         std::nullopt},
        {ev::EventOutcome{ev::MeetingArmy{3, 7}}, "EVENT MeetingArmy { event: 3, army: 7 }",
         std::nullopt},
        {ev::EventOutcome{ev::Victory{10}}, "EVENT Victory { event: 10 }", std::nullopt},
        {ev::EventOutcome{ev::Defeat{11}}, "EVENT Defeat { event: 11 }", std::nullopt},
        {ev::EventOutcome{ev::LoopGuard{}}, "EVENT LoopGuard", std::nullopt},
        {ev::EventOutcome{ev::ChainCut{12}}, "EVENT ChainCut { event: 12 }", std::nullopt},
        {rules::ai::AiNews{"Wolves beat the \"Bears\"\n", {3, 4}, 120},
         "Battle { text: \"Wolves beat the \\\"Bears\\\"\\n\", tile: (3, 4), at: 120 }",
         "Wolves beat the \"Bears\"\n"},
        {g::LevelUp{0, 3}, "LevelUp { squad: 0, level: 3 }", "Kind 1 reaches level 3!"},
        {g::LevelUp{4, 3}, "LevelUp { squad: 4, level: 3 }", std::nullopt},
        {g::Tributed{1, g::Gold{150}, 5}, "Tribute { at: 1, paid: Gold(150), mana: 5 }",
         "The village pays its tribute: 150 gold and 5 mana."},
        {g::Tributed{1, g::Item{135}, 5}, "Tribute { at: 1, paid: Item(135), mana: 5 }",
         "The village pays with a Furs and 5 mana."},
        {g::SpellCast{1, rules::magic::ArmyTarget{300}, rules::magic::Done{10, 2, false}},
         "SpellCast { spell: 1, target: Army { uid: 300 }, outcome: Done { hits: 10, killed: 2, "
         "destroyed: false } }",
         "Heal: +10 hits, 2 fell"},
        {g::SpellCast{77, rules::magic::Own{}, rules::magic::Interrupted{}},
         "SpellCast { spell: 77, target: Own, outcome: Interrupted }", std::nullopt},
        {g::EventSpell{9}, "EventSpell { spell: 9 }", std::nullopt},
        {rules::triggers::PendingDialog{"intro", {"Yes", "No"}},
         "Package { id: \"intro\", choices: [\"Yes\", \"No\"] }", std::nullopt},
    };
    for (const Row& row : rows) {
        // Each row gets a new game, so a garrison set as the foe by one row's setup cannot change
        // the messages of the next.
        g::Game state = game();
        row.setup(state);
        EXPECT_EQ(wv::log_line(row.event, state), row.line);
        // The log line is added to a failure because it identifies the row; the loop gives no
        // other hint.
        EXPECT_EQ(wv::describe(row.event, state), row.message) << row.line;
    }
}

TEST(MapEvents, RussianMessages) {
    i18n::set_lang(i18n::Lang::Ru);
    const g::Game state = game();
    EXPECT_EQ(wv::describe(g::Encounter{0}, state), "Grey Wolves нападает!");
    EXPECT_EQ(wv::describe(g::Met{1}, state), "Встреча на дороге: Некое войско пропускает вас.");
    // The language is shared by the whole process, so it has to be put back, or later tests that
    // expect English would depend on the order they run in.
    i18n::set_lang(i18n::Lang::En);
}

// Runs whole batches through handle_events. Language, spell effects and sound cues live outside
// the fixture, so they are emptied both before and after each test; the game, message and dialog
// queue are new for each test.
class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        i18n::set_lang(i18n::Lang::En);
        ui::language::reset_for_tests();
        ui::world_view::SPELL_FX.slot().borrow()->clear();
        (void)ui::audio::take_cues();
    }
    void TearDown() override {
        ui::world_view::SPELL_FX.slot().borrow()->clear();
        (void)ui::audio::take_cues();
        ui::language::reset_for_tests();
    }
    std::optional<ui::Screen> run(std::vector<g::Event> events) {
        // The message and the dialogs are handed over to be changed in place, so a second run in
        // the same test starts from what the first one left.
        return wv::handle_events(state, std::move(events), message, dialogs);
    }
    // The directory must be declared before the variable that takes its path: members are built in
    // this order and destroyed in reverse, so the variable is gone before the directory is.
    testing_support::TempDir dir;
    // Points the program's saves and settings at the temporary directory, so the tests neither
    // read nor overwrite a player's own files.
    testing_support::EnvVar save_dir{"MORVEK_SAVE_DIR", dir.path().string()};
    g::Game state = game();
    std::optional<std::string> message;
    std::deque<ui::dialog::Dialog> dialogs;
};

TEST_F(Batch, TheLastMessageWins) {
    message = "old";
    // The capture comes last but has no message, and it does not clear the slot. The level-up
    // replaces the encounter's text, and that is what stays.
    EXPECT_FALSE(run({g::Encounter{0}, g::LevelUp{0, 2}, g::Captured{2}}));
    EXPECT_EQ(message, "Kind 1 reaches level 2!");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(Batch, AnOfferWaitingGoesToTheQueueAndOpensNoWindow) {
    state.offer = std::pair{g::LocationIndex{1}, rules::economy::VillageOffer::Furs};
    message = "old";
    EXPECT_FALSE(run({g::Arrived{1}}));
    // The old message goes even though no window opens; the offer's dialog takes the place of
    // both.
    EXPECT_FALSE(message);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front().title, "Millbrook");
    EXPECT_TRUE(dialogs.front().offer);
}

TEST_F(Batch, AFightPendingBarsTheWay) {
    // The same arrival opens the building's window when no fight is pending; with the garrison as
    // foe it only leaves a message.
    state.foe = g::Garrison{1};
    EXPECT_FALSE(run({g::Arrived{1}}));
    EXPECT_EQ(message, "Millbrook: the garrison bars your way!");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(Batch, TheWindowOpensWithTheTributeOfTheBatch) {
    message = "old";
    // The tribute follows the arrival in the batch, yet the window has to show it, so handling the
    // arrival must take the later events into account.
    auto next = run({g::Arrived{1}, g::Tributed{1, g::Item{135}, 5}});
    ASSERT_TRUE(next);
    auto* building = next->get<ui::screens::Building>();
    ASSERT_TRUE(building);
    // Furs were paid in place of gold, so the window shows no gold although the village's own
    // tribute is set to 150; the mana is paid either way.
    EXPECT_EQ(building->view.tribute_gold, 0);
    EXPECT_EQ(building->view.tribute_mana, 5);
    // The tribute's own message came after the window emptied the slot.
    EXPECT_EQ(message, "The village pays with a Furs and 5 mana.");

    auto gold =
        run({g::Arrived{1}, g::Tributed{1, g::Gold{150}, 5}, g::Tributed{1, g::Gold{90}, 2}});
    ASSERT_TRUE(gold);
    // Two tributes in one batch are not added up: the window shows the last, 90 gold and 2 mana,
    // not 240 and 7.
    EXPECT_EQ(gold->get<ui::screens::Building>()->view.tribute_gold, 90);
    EXPECT_EQ(gold->get<ui::screens::Building>()->view.tribute_mana, 2);
}

TEST_F(Batch, ANewDayQueuesItsReport) {
    EXPECT_FALSE(run({g::DayReport{3, 40, 12, 1, 0, {}, 500, 9}}));
    // The report is a dialog only. The message slot stays empty, as describe gives no text for a
    // day report.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(message);
}

// A package story's dialog opens as a window with its title and text in
// the story's language; one its story does not hold, or with no story,
// opens nothing.
TEST_F(Batch, APackageDialogOpensWithItsTexts) {
    rules::triggers::Story story;
    // A dialog holds keys, not the words themselves; title and text are looked up in the story's
    // texts when it opens.
    story.dialogs.push_back({"mill", "mill.title", "mill.text", {}, std::nullopt});
    story.dialogs.push_back({"plain", "Plain title", "mill.lost", {}, std::nullopt});
    story.texts = {{"mill.title", "The Old Mill"}, {"mill.text", "The miller waves you in."}};
    EXPECT_FALSE(run({rules::triggers::PendingDialog{"mill", {"thanks"}}}));
    EXPECT_TRUE(dialogs.empty()) << "no story attached";
    // The game shares a constant copy of the story, so later changes to the local one would not
    // reach it.
    state.story = std::make_shared<const rules::triggers::Story>(story);
    EXPECT_FALSE(run({rules::triggers::PendingDialog{"mill", {"thanks"}},
                      rules::triggers::PendingDialog{"gone", {}},
                      rules::triggers::PendingDialog{"plain", {}}}));
    // Three were asked for but the story has no "gone": an unknown id is skipped without stopping
    // the one after it.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "The Old Mill");
    EXPECT_EQ(dialogs[0].lines, std::vector<std::string>{"The miller waves you in."});
    EXPECT_FALSE(dialogs[0].question);
    // A text the language lacks shows as written.
    EXPECT_EQ(dialogs[1].title, "Plain title");
    EXPECT_EQ(dialogs[1].lines, std::vector<std::string>{"mill.lost"});
}

TEST_F(Batch, SpellsSoundAndShowTheirEffects) {
    // Spell 77 is unknown and leaves neither a cue nor an effect, so three events make two of
    // each, in the batch's order.
    EXPECT_FALSE(run({g::EventSpell{9}, g::EventSpell{1}, g::EventSpell{77}}));
    const auto cues = ui::audio::take_cues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].key(), "Spell-Evil");
    EXPECT_EQ(cues[1].key(), "Spell-Good");
    // The two known spells play at the hero.
    const auto target_of = [](const ui::world_view::SpellFx& fx) {
        // An effect is one of several types, each with a `target`; visiting reads it whichever
        // type is held. An empty target stands for the hero.
        return std::visit([](const auto& e) { return e.target; }, fx);
    };
    {
        // This copies the list. The borrow ends with the statement, so the list can be borrowed
        // again below to clear it.
        const auto fx = *ui::world_view::SPELL_FX.slot().borrow();
        ASSERT_EQ(fx.size(), 2u);
        EXPECT_EQ(target_of(fx[0]), std::nullopt);
        EXPECT_EQ(target_of(fx[1]), std::nullopt);
    }
    // New effects are appended, so without this the two from above would be counted among those of
    // the casts.
    ui::world_view::SPELL_FX.slot().borrow()->clear();

    // Only a cast that landed plays; one on an army first turns the view to it.
    run({g::SpellCast{1, rules::magic::ArmyTarget{300}, rules::magic::Done{}},
         g::SpellCast{1, rules::magic::ArmyTarget{301}, rules::magic::Interrupted{}},
         g::SpellCast{77, rules::magic::ArmyTarget{301}, rules::magic::Done{}},
         g::SpellCast{1, rules::magic::Own{}, rules::magic::Done{}}});
    const auto fx = *ui::world_view::SPELL_FX.slot().borrow();
    // Four casts make three effects: the first gives a glide to the army and then its own effect,
    // the interrupted one and the unknown spell give nothing, and the one on the hero gives a
    // single effect.
    ASSERT_EQ(fx.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ui::world_view::fx::Glide>(fx[0]));
    EXPECT_EQ(target_of(fx[0]), 300u);
    EXPECT_FALSE(std::holds_alternative<ui::world_view::fx::Glide>(fx[1]));
    EXPECT_EQ(target_of(fx[1]), 300u);
    EXPECT_EQ(target_of(fx[2]), std::nullopt);
}

// The flag is looked at after each batch, even one with no events, so a tutorial finished between
// events is still stored.
TEST_F(Batch, TheTutorialFlagIsStoredAfterAnEmptyBatch) {
    const auto file = dir.path() / "settings.json";
    EXPECT_FALSE(run({}));
    // With no engine to ask, or with one whose flag is unset as in the next step, the stored
    // setting must stay false.
    EXPECT_FALSE(ui::language::Settings::load().tutorial_completed);
    state.script = g::Boxed<ev::EventEngine>{};
    EXPECT_FALSE(run({}));
    EXPECT_FALSE(ui::language::Settings::load().tutorial_completed);
    (*state.script)->saved.tutorial_done = true;
    EXPECT_FALSE(run({}));
    // The settings are loaded anew from disk, which shows that the flag was written and not just
    // kept in memory.
    EXPECT_TRUE(ui::language::Settings::load().tutorial_completed);
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
