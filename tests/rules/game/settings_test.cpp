/*
 * Checks how player actions and settings reach the recording and how the game state changes with
 * them. The Recording fixture puts a fake recorder into the thread's hook, so a test can run a
 * setter or an ActionScope and compare what was captured with what the game now holds. The tests
 * after it use a bare Game and look at state alone: shared rule content, event stamps, run marks
 * and queries. The music test at the end joins both sides again through a tape log.
 */
#include "rules/game/settings.h"

#include "rules/game/action.h"
#include "rules/hook/hook.h"
#include "rules/recording/tape.h"
#include "rules/world/music.h"

#include <gtest/gtest.h>

#include "../helpers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace rules::game {
namespace {

namespace hook = recording::hook;
namespace actions = recording::actions;

struct Seen {
    recording::stream::Stamp at;
    actions::PlayerAction action;
};

// Keeps action entries and drops entries of other kinds, so the size of inputs counts recorded
// actions and nothing else.
class FakeRecorder : public hook::Recorder {
  public:
    std::vector<Seen> inputs;
    void record(recording::stream::Entry e) override {
        if (const auto* a = std::get_if<recording::stream::Action>(&e.item))
            inputs.push_back({e.stamp, a->action});
    }
};

// Installs a recorder on this thread for the fixture's lifetime.
class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        // A default Hook first, so a depth or stamp left by earlier code on this thread cannot
        // leak into the assertions.
        hook::HOOK.slot() = hook::Hook{};
        auto owned = std::make_unique<FakeRecorder>();
        // The raw pointer has to be taken before the move, which leaves owned empty. It does not
        // own the recorder and is for use only between SetUp and TearDown.
        recorder = owned.get();
        hook::install_recorder(std::move(owned));
        game.content = std::make_shared<const content::Content>();
    }
    void TearDown() override { hook::HOOK.slot() = hook::Hook{}; }

    FakeRecorder* recorder = nullptr;
    Game game;
};

TEST_F(Recording, ActionIsRecordedAtTheGamePositionBeforeItsWork) {
    // A stamp is the pair of stretches and asks, here {41, 3}. Two different numbers show that the
    // halves are not swapped.
    game.stretches = 41;
    game.asks = 3;
    {
        ActionScope scope(game, actions::LookAround{});
        EXPECT_EQ(hook::HOOK.slot().action_depth, 1u);
        ASSERT_EQ(recorder->inputs.size(), 1u);
        EXPECT_EQ(recorder->inputs[0].at, (recording::stream::Stamp{41, 3}));
        EXPECT_EQ(hook::HOOK.slot().stamp, (recording::stream::Stamp{41, 3}));
    }
    EXPECT_EQ(hook::HOOK.slot().action_depth, 0u);
}

// The depth counts open scopes. The outer scope takes it to 1 and records; the inner one takes it
// to 2 and adds nothing.
TEST_F(Recording, NestedActionsAndTicksRecordNothingMore) {
    {
        ActionScope outer(game, actions::LookAround{});
        ActionScope inner(game, actions::EventChord{});
        EXPECT_EQ(hook::HOOK.slot().action_depth, 2u);
    }
    EXPECT_EQ(recorder->inputs.size(), 1u);
    const recording::stream::Stamp before = hook::HOOK.slot().stamp;
    // Moves the game away from where the stamp was taken. Without this a refreshed stamp would
    // equal the old one and the check below could not tell.
    game.stretches += 5;
    {
        const hook::EngineScope engine;
        ActionScope during_tick(game, actions::EventChord{});
    }
    EXPECT_EQ(recorder->inputs.size(), 1u);
    EXPECT_EQ(hook::HOOK.slot().stamp, before);  // not refreshed either
    EXPECT_EQ(hook::HOOK.slot().action_depth, 0u);
}

TEST_F(Recording, ReadOnlyHookRecordsNothing) {
    {
        const hook::ReadOnly read_only = hook::read_only();
        ActionScope scope(game, actions::LookAround{});
    }
    EXPECT_TRUE(recorder->inputs.empty());
}

TEST_F(Recording, FailingBodyLeavesDepthAtZero) {
    auto body = [&] {
        ActionScope scope(game, actions::Hire{7});
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(body(), std::runtime_error);
    EXPECT_EQ(hook::HOOK.slot().action_depth, 0u);
    // The action was recorded before the body failed.
    EXPECT_EQ(recorder->inputs.size(), 1u);
    // One leave too many: the depth must stay at 0 and not go below it, or later actions would no
    // longer start from depth zero.
    hook::leave_action();
    EXPECT_EQ(hook::HOOK.slot().action_depth, 0u);
}

TEST_F(Recording, RuleSettingsRecordOnlyChanges) {
    const RuleSettings same = rule_settings(game);
    set_rule_settings(game, same);
    EXPECT_TRUE(recorder->inputs.empty());

    RuleSettings pace = same;
    // 0.375 is exact in binary floating point, so the plain equality checks below hold without a
    // tolerance.
    pace.walk_pace = 0.375f;
    set_rule_settings(game, pace);
    ASSERT_EQ(recorder->inputs.size(), 1u);
    EXPECT_EQ(std::get<actions::SetRuleSettings>(recorder->inputs[0].action).settings, pace);
    EXPECT_EQ(game.walk_pace, 0.375f);

    RuleSettings nan = pace;
    nan.walk_pace = std::numeric_limits<float>::quiet_NaN();
    set_rule_settings(game, nan);
    set_rule_settings(game, nan);  // NaN never equals: recorded again
    // One entry from the pace change plus two from the NaN calls: the comparison with the current
    // settings fails even when both sides hold NaN.
    EXPECT_EQ(recorder->inputs.size(), 3u);
    EXPECT_TRUE(std::isnan(game.walk_pace));
}

TEST_F(Recording, RuleSettingsStoreEveryValue) {
    const RuleSettings s{1.5f, true, true, true, true, true, false, false};
    set_rule_settings(game, s);
    EXPECT_EQ(rule_settings(game), s);
    EXPECT_TRUE(game.experimental.keep_xp);
    // keep_xp lives in two places, the game's experimental rules and the shared content's rules,
    // and the setter has to update both.
    EXPECT_TRUE(game.content->rules().keep_xp);
}

TEST_F(Recording, HeroNameIsRecordedUntrimmedAndStoredTrimmed) {
    struct Case {
        const char* text;
        std::optional<std::string> stored;
    };
    // Blanks around the name go, blanks inside stay. Text of nothing but a tab, a no-break space
    // and a space is stored as no name.
    const Case cases[] = {
        {"  Ivar  ", "Ivar"},
        {"Anna Maria", "Anna Maria"},
        {"\t\u00a0 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Starts from a set name, so a nullopt result proves that the old name was cleared.
        game.hero_name = "old";
        recorder->inputs.clear();
        set_hero_name(game, c.text);
        EXPECT_EQ(game.hero_name, c.stored) << c.text;
        ASSERT_EQ(recorder->inputs.size(), 1u);
        EXPECT_EQ(std::get<actions::SetHeroName>(recorder->inputs[0].action).text, c.text);
    }
}

TEST(KeepXp, AdoptReplacesTheSharedContentOnlyOnChange) {
    Game game;
    game.content = std::make_shared<const content::Content>();
    // A second owner keeps the old content alive, so its address can be compared and its rules
    // read after the swap.
    const auto before = game.content;
    adopt_keep_xp(game, false);
    EXPECT_EQ(game.content, before);
    adopt_keep_xp(game, true);
    EXPECT_NE(game.content, before);
    EXPECT_TRUE(game.experimental.keep_xp);
    EXPECT_EQ(game.content->rules(), game.experimental);
    // The content is const and shared, so a change puts a new object in place; holders of the old
    // one still see keep_xp off.
    EXPECT_FALSE(before->rules().keep_xp);
}

TEST(KeepXp, OldSaveTakesTheUserChoiceOnce) {
    Game game;
    game.content = std::make_shared<const content::Content>();
    // The pending mark gates the choice. The first call that finds it applies the value and clears
    // the mark, so the last call cannot turn keep_xp off again.
    take_old_keep_xp(game, true);
    EXPECT_FALSE(game.experimental.keep_xp);  // nothing pending
    game.keep_xp_pending = true;
    take_old_keep_xp(game, true);
    EXPECT_TRUE(game.experimental.keep_xp);
    EXPECT_FALSE(game.keep_xp_pending);
    take_old_keep_xp(game, false);
    EXPECT_TRUE(game.experimental.keep_xp);
}

TEST(StampLast, EventsTakeTheSliceOfTheirMark) {
    struct Case {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> marks;
        std::size_t events;
        std::vector<std::uint64_t> stamps;
    };
    // A mark pairs a stretch with the event count up to which it applies. With {7, 2} and {8, 5},
    // events 0 and 1 get 7, events 2 to 4 get 8, and event 5 lies past the last mark and gets the
    // game's current stretches, 99. The mark {3, 0} covers no event, so event 0 falls to {4, 1}.
    const Case cases[] = {
        {{{7, 2}, {8, 5}}, 6, {7, 7, 8, 8, 8, 99}},
        {{}, 2, {99, 99}},
        {{{3, 0}, {4, 1}}, 2, {4, 99}},
        {{{5, 4}}, 0, {}},
    };
    for (const auto& c : cases) {
        Game game;
        game.stretches = 99;
        game.event_marks = c.marks;
        std::vector<Event> events;
        for (std::size_t i = 0; i < c.events; ++i) events.push_back(Captured{i});
        const auto stamped = stamp_last(game, events);
        ASSERT_EQ(stamped.size(), c.stamps.size());
        for (std::size_t i = 0; i < stamped.size(); ++i) {
            EXPECT_EQ(stamped[i].first, c.stamps[i]) << "event " << i;
            EXPECT_EQ(stamped[i].second, events[i]);
        }
        // The marks are used up by the call, even when there were no events to stamp.
        EXPECT_TRUE(game.event_marks.empty());
    }
}

TEST(Queries, MaxSquadFollowsTheFormation) {
    struct Case {
        bool three_rows;
        std::uint8_t cols;
        std::uint64_t max;
    };
    // Two rows give twice the columns and three rows three times, so 5 gives 15, but with 6
    // columns the three-row formation gives 12 and not 18.
    const Case cases[] = {
        {true, 6, 12}, {true, 5, 15}, {false, 6, 12}, {false, 4, 8}, {true, 0, 0}};
    for (const auto& c : cases) {
        Game game;
        game.content = std::make_shared<const content::Content>(
            content::Content{}.with_formation(c.three_rows, c.cols));
        EXPECT_EQ(max_squad(game), c.max) << c.three_rows << " " << int(c.cols);
    }
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

using marks::Level;
using marks::RunMark;

TEST(RunMarks, NoteSettingsGrades) {
    auto rules_with = [](auto set) {
        content::ExperimentalRules r;
        set(r);
        return r;
    };
    using Notes = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::optional<RunMark> mark;
        content::ExperimentalRules rules;
        Notes notes;
        RunMark expected;
        bool cheated = false;
    };
    const RunMark green{};
    const RunMark red{Level::Red, marks::Cheat{"gold"}, {}};
    const RunMark yellow{Level::Yellow, marks::Rule{"Free units"}, {}};
    // The grade rises from Green over Fixes and Yellow to Red. Where a mark existed before, its
    // reason changes only together with a higher level; notes are added to the mark even when the
    // level stays.
    const Case cases[] = {
        {"nothing on keeps green", green, {}, {}, green},
        {"keep_xp alone",
         green,
         rules_with([](auto& r) { r.keep_xp = true; }),
         {},
         RunMark{Level::Fixes, marks::Rule{"Experience kept on promotion"}, {}}},
        {"an inherited fix does not count",
         green,
         rules_with([](auto& r) {
             // With inherited set to 1 this rule leaves the mark green; the next case switches on
             // the same rule without it and reaches Fixes.
             r.bless_once = true;
             r.inherited = 1;
         }),
         {},
         green},
        {"a fix chosen by the player counts",
         green,
         rules_with([](auto& r) { r.bless_once = true; }),
         {},
         RunMark{Level::Fixes, marks::Rule{"Bless once a turn"}, {}}},
        {"a strong switch wins over a mild one",
         green,
         rules_with([](auto& r) {
             r.keep_xp = true;
             r.undying_units = true;
             r.free_units = true;
         }),
         {},
         RunMark{Level::Yellow, marks::Rule{"Free units"}, {}}},
        {"a strong switch leaves yellow as it is",
         yellow,
         rules_with([](auto& r) { r.six_cells = true; }),
         {},
         yellow},
        {"a note on green",
         green,
         {},
         Notes{{"Battle AI strength", "Maximum (Morvek)"}},
         RunMark{Level::Fixes,
                 marks::Setting{"Battle AI strength"},
                 {{"Battle AI strength", "Maximum (Morvek)"}}}},
        {"a note on yellow only adds the pair",
         yellow,
         {},
         Notes{{"Battle AI strength", "Maximum (Morvek)"}},
         RunMark{Level::Yellow,
                 marks::Rule{"Free units"},
                 {{"Battle AI strength", "Maximum (Morvek)"}}}},
        {"no mark takes the default first",
         std::nullopt,
         {},
         {},
         RunMark{Level::Green, marks::Unknown{}, {}}},
        {"a cheat used turns yellow red",
         yellow,
         {},
         {},
         RunMark{Level::Red, marks::Cheat{""}, {}},
         true},
        {"a cheat used, then a strong switch: red stays",
         green,
         rules_with([](auto& r) { r.free_units = true; }),
         {},
         RunMark{Level::Red, marks::Cheat{""}, {}},
         true},
        {"a red mark keeps its reason", red, {}, {}, red, true},
    };
    for (const auto& c : cases) {
        Game g;
        g.run_mark = c.mark;
        g.experimental = c.rules;
        g.cheats.used = c.cheated;
        note_settings(g, c.notes);
        EXPECT_EQ(g.run_mark, c.expected) << c.what;
    }
}

TEST(RunMarks, CheatsAndAbsorbedMarks) {
    Game g;
    g.run_mark.reset();
    EXPECT_EQ(run_mark(g), (RunMark{Level::Green, marks::Unknown{}, {}}));
    note_cheat(g, "gold");
    EXPECT_EQ(g.run_mark, (RunMark{Level::Red, marks::Cheat{"gold"}, {}}));
    note_cheat(g, "speed");  // red already
    EXPECT_EQ(g.run_mark, (RunMark{Level::Red, marks::Cheat{"gold"}, {}}));

    Game h;
    h.run_mark = RunMark{};
    // Merging keeps the higher level: no mark changes nothing, yellow raises green, and a green
    // mark afterwards cannot lower it.
    keep_run_mark(h, std::nullopt);
    EXPECT_EQ(h.run_mark, RunMark{});
    keep_run_mark(h, RunMark{Level::Yellow, marks::Rule{"Free units"}, {}});
    EXPECT_EQ(h.run_mark->level, Level::Yellow);
    keep_run_mark(h, RunMark{});
    EXPECT_EQ(h.run_mark->level, Level::Yellow);
}

TEST(Queries, HeroNameFallsBackToTheUnitName) {
    Game g;
    auto hero = rules_test::unit(1, "Knight");
    hero.hits = 10;
    g.content = std::make_shared<const content::Content>(rules_test::content_of({hero}));
    g.squad = {units::Unit::make(*g.content, content::UnitId(1), formation::Row::Front, 0)};
    EXPECT_EQ(hero_name(g), "Knight");
    set_hero_name(g, "   ");
    EXPECT_EQ(hero_name(g), "Knight");
    set_hero_name(g, " Ivar ");
    EXPECT_EQ(hero_name(g), "Ivar");
    EXPECT_EQ(&game::hero(g), &g.squad[0]);
}

TEST(Queries, StepPlaying) {
    const Point here{3.0f, 2.0f};
    struct Case {
        const char* what;
        float since_step;
        std::optional<std::pair<Point, Point>> glide;
        std::vector<Point> walk;  // of one army standing at `here`
        std::vector<float> minutes;
        bool playing;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A step plays while since_step is below 0.15 and some movement ends exactly where its mover
    // stands. 0.15 itself is already over, and NaN fails the comparison. A glide to (3, 2.5) does
    // not count with the hero at (3, 2).
    const Case cases[] = {
        {"nothing moves", 0.0f, std::nullopt, {}, {}, false},
        {"the hero's glide ends where he stands", 0.1f, {{{0, 0}, here}}, {}, {}, true},
        {"a glide ending elsewhere", 0.1f, {{{0, 0}, {3.0f, 2.5f}}}, {}, {}, false},
        {"the step drawn", 0.15f, {{{0, 0}, here}}, {}, {}, false},
        {"a NaN time", nan, {{{0, 0}, here}}, {}, {}, false},
        {"an army's walk ending where it stands", 0.0f, std::nullopt, {{0, 0}, here}, {5}, true},
        {"an army's walk without moves", 0.0f, std::nullopt, {here}, {}, false},
        {"an army moved elsewhere since", 0.0f, std::nullopt, {{0, 0}, {1, 1}}, {5}, false},
    };
    for (const auto& c : cases) {
        Game g;
        g.pos = here;
        g.since_step = c.since_step;
        g.hero_glide = c.glide;
        world::Army a;
        a.pos = here;
        a.walk.points = c.walk;
        a.walk.minutes = c.minutes;
        // The walking army comes second, so a check that looks at the first army only would fail.
        g.world.armies = {world::Army{}, a};
        EXPECT_EQ(step_playing(g), c.playing) << c.what;
    }
}

TEST(Music, RotateDrawsAnotherTrackAndRecordsIt) {
    const rules_test::TapeLog tape;
    Game g;
    g.stretches = 7;
    g.asks = 2;
    // A copy taken before the call: rotating with it predicts both the track and the generator
    // state that music_rotate must leave in the game.
    rng::Rng expected = g.rng;
    const auto want = music::rotate(4, expected);
    const auto got = music_rotate(g, 4);
    EXPECT_EQ(got, want);
    EXPECT_NE(got.first, 4u);
    EXPECT_EQ(g.rng, expected);
    EXPECT_EQ(tape.entries(),
              (std::vector<recording::stream::Entry>{
                  {recording::stream::Music{static_cast<std::uint8_t>(got.first)}, {7, 2}}}));
}

}  // namespace
}  // namespace rules::game
