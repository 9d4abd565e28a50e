/*
 * Drives the recording hook from both ends: acts, records and battle starts go in through scopes
 * and free functions, and the tests look at what reaches a recorder, the battle tap or neither.
 * The state sits in one hook slot, beside one set of patch globals, so the fixture resets both
 * around each test. Depth counters in the slot decide what gets through: action scopes, engine
 * scopes and read-only guards raise their own counter and lower it on leaving. Playback runs the
 * other way, turning recorded entries into the seeds and patch words that game_start hands back.
 */
#include "rules/hook/hook.h"

#include "base/panic.h"
#include "rules/battle/battle.h"
#include "rules/recording/tape.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace rules::recording {
namespace {

namespace act = actions;
using stream::Entry;
using stream::Stamp;

struct Hooked : ::testing::Test {
    void SetUp() override {
        // The slot outlives a single test, so a recorder, tap or playback left in it would change
        // what the next test sees. Assigning a fresh Hook drops them all at once; TearDown repeats
        // it for tests outside this fixture.
        hook::HOOK.slot() = hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
    }
    void TearDown() override {
        hook::HOOK.slot() = hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
    }
    hook::Hook& h() { return hook::HOOK.slot(); }
};

// Entries are built through a function: braced lists of nested variants make
// the compiler try every alternative at every level.
Entry entry(stream::Item item, Stamp at = {}) {
    Entry e;
    e.item = std::move(item);
    e.stamp = at;
    return e;
}
// Gives an act the same two wrappers, Battle inside Action, that battle_scope puts on the tape, so
// expected and recorded items compare equal.
stream::Item battle_act(act::BattleAct a) {
    return stream::Action{act::Battle{std::move(a)}};
}

const stream::Item PASS = battle_act(act::Pass{});

TEST_F(Hooked, NobodyListeningRecordsNothingAndStillSeeds) {
    // A stamp other than the default shows that having a time base is not enough to make anything
    // be kept.
    h().stamp = {3, 1};
    { const act::Scope s = act::battle_scope(act::Pass{}); }
    hook::record_at(std::nullopt, stream::Music{2});
    hook::record_battle_start(battle_start::BattleStart{});
    EXPECT_FALSE(h().tap);
    EXPECT_TRUE(h().battle_starts.empty());
    EXPECT_EQ(h().action_depth, 0u);
    // The seed comes from the clock.
    hook::game_start(false);
    EXPECT_FALSE(h().playback);
}

TEST_F(Hooked, OnlyTheOutermostActIsRecordedAndDepthsComeBack) {
    rules_test::TapeLog tape;
    h().stamp = {8, 2};
    {
        const act::Scope outer = act::battle_scope(act::Begin{});
        const act::Scope inner = act::battle_scope(act::Pass{});
        EXPECT_EQ(h().action_depth, 2u);
    }
    EXPECT_EQ(h().action_depth, 0u);
    // The scope is left by an exception here, so the depth comes back through the guard's
    // destructor and not through a normal return.
    const auto failing = [] {
        const act::Scope s = act::battle_scope(act::OwnCell{});
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_EQ(h().action_depth, 0u);
    // Pass is missing because it was opened at depth 1, inside Begin. OwnCell is present although
    // its body threw: a failed act stays on the tape. Both entries carry the slot's stamp {8, 2}.
    const std::vector<Entry> want{entry(battle_act(act::Begin{}), {8, 2}),
                                  entry(battle_act(act::OwnCell{}), {8, 2})};
    EXPECT_EQ(tape.entries(), want);
    // An extra leave at depth 0 has to stay at 0. The depth is unsigned, so a plain decrement
    // would wrap to a huge value and every later act would look nested.
    hook::leave_action();
    EXPECT_EQ(h().action_depth, 0u);
}

TEST_F(Hooked, EngineScopesRecordNoActs) {
    rules_test::TapeLog tape;
    {
        const hook::EngineScope engine;
        const hook::EngineScope again;
        EXPECT_EQ(h().engine_depth, 2u);
        // This act is outermost by action depth, so it is the engine depth of 2 that keeps it off
        // the tape.
        const act::Scope s = act::battle_scope(act::Pass{});
    }
    EXPECT_EQ(h().engine_depth, 0u);
    EXPECT_TRUE(tape.entries().empty());
    // A rule decision inside an engine scope is recorded.
    {
        const hook::EngineScope engine;
        hook::record_at(std::nullopt, stream::Decision{1, 0, {}});
    }
    // The size is 1 for the whole test: the decision got through, and the earlier Pass was not
    // held back and added later.
    EXPECT_EQ(tape.entries().size(), 1u);
}

TEST_F(Hooked, ReadOnlyDropsEverythingAndPutsTheTimeBaseBack) {
    rules_test::TapeLog tape;
    // With a recorder installed and the tap armed, both outlets are ready, so an empty result
    // below can only come from the read-only guards.
    hook::arm_battle_tap(true);
    h().stamp = {5, 5};
    h().checkpoint_wanted = true;
    {
        const hook::ReadOnly outer = hook::read_only();
        {
            const hook::ReadOnly inner = hook::read_only();
            // These changes are made under the inner guard, yet the values that return are those
            // from before the outer one, {5, 5} and true. The saved time base therefore belongs to
            // the first guard and must not be overwritten by nested ones.
            h().stamp = {90, 0};
            h().checkpoint_wanted = false;
            hook::record_battle_start(battle_start::BattleStart{});
            hook::record_at(std::nullopt, PASS);
            { const act::Scope s = act::battle_scope(act::Pass{}); }
            hook::game_start(false);
        }
        EXPECT_EQ(h().read_only_depth, 1u);
        EXPECT_EQ(h().stamp, (Stamp{90, 0}));  // back only after the last guard
    }
    EXPECT_EQ(h().read_only_depth, 0u);
    EXPECT_EQ(h().stamp, (Stamp{5, 5}));
    EXPECT_TRUE(h().checkpoint_wanted);
    EXPECT_FALSE(h().saved);
    EXPECT_TRUE(tape.entries().empty());
    EXPECT_FALSE(hook::battle_tap_open());
    EXPECT_TRUE(h().battle_starts.empty());
}

TEST_F(Hooked, BattleTapArmsDisarmsAndIsReplaced) {
    battle_start::BattleStart first;
    first.ordinal = 1;
    battle_start::BattleStart second;
    second.ordinal = 2;

    hook::arm_battle_tap(true);
    // Arming alone opens nothing; the tap opens at the next battle start and keeps that start
    // beside its entries.
    hook::record_battle_start(first);
    ASSERT_TRUE(hook::battle_tap_open());
    hook::record_at(Stamp{1, 0}, stream::Music{4});
    { const act::Scope s = act::battle_scope(act::Pass{}); }  // a tap alone listens
    hook::arm_battle_tap(true);                               // arming again keeps the tap
    ASSERT_TRUE(hook::battle_tap_open());
    EXPECT_EQ(h().tap->entries.size(), 2u);
    EXPECT_TRUE(h().battle_starts.empty());  // no recorder, no list

    hook::record_battle_start(second);  // replaces the held tap
    EXPECT_EQ(h().tap->start.ordinal, 2u);
    EXPECT_TRUE(h().tap->entries.empty());
    hook::record_at(Stamp{2, 0}, stream::Music{5});
    // Taking hands over the start and its entries and closes the tap, but leaves it armed, so the
    // next battle start opens a new one. Disarming, further down, clears both.
    const auto taken = hook::take_battle_tap();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->start.ordinal, 2u);
    EXPECT_EQ(taken->entries, std::vector<Entry>{entry(stream::Music{5}, {2, 0})});
    EXPECT_FALSE(hook::battle_tap_open());
    EXPECT_TRUE(h().tap_armed);

    hook::record_battle_start(first);
    hook::arm_battle_tap(false);  // disarming drops the tap
    EXPECT_FALSE(hook::battle_tap_open());
    hook::record_battle_start(second);
    EXPECT_FALSE(hook::battle_tap_open());
}

TEST_F(Hooked, RecorderGetsStartsAndBattleSetUps) {
    rules_test::TapeLog tape;
    // Each word differs from its default ({0, 0}, 3, 3, 0), so a word that was not reset would
    // show up in the comparison.
    battle::set_patch_globals(battle::PatchGlobals{{7, 8}, 4, 5, 6});
    h().stamp = {2, 9};
    // A start from the clock puts the live patch back at its defaults first.
    const std::uint32_t seed = hook::game_start(true);
    EXPECT_EQ(battle::patch_globals(), battle::PatchGlobals{});
    EXPECT_EQ(tape.entries(),
              std::vector<Entry>{
                  entry(stream::Start{true, seed, stream::PatchWords{{0, 0}, 3, 3, 0}}, {2, 9})});
    hook::record_battle_start(battle_start::BattleStart{});
    EXPECT_EQ(h().battle_starts.size(), 1u);
    EXPECT_FALSE(hook::battle_tap_open());  // not armed
}

TEST_F(Hooked, PlaybackStartsAreTakenInOrderThenTheClock) {
    rules_test::TapeLog tape;
    const stream::PatchWords p1{{1, 2}, 3, 4, 5};
    const stream::PatchWords p2{{6, 7}, 8, 9, 10};
    // Starts are consumed one per game_start call: the first gives seed 111 and p1, the second 222
    // and p2. The third finds none left and falls back to the clock.
    h().playback = hook::Playback::from_entries(
        {entry(stream::Start{false, 111, p1}), entry(stream::Start{true, 222, p2})});
    EXPECT_EQ(hook::game_start(false), 111u);
    EXPECT_EQ(battle::patch_globals(), (battle::PatchGlobals{{1, 2}, 3, 4, 5}));
    EXPECT_EQ(hook::game_start(true), 222u);
    EXPECT_EQ(battle::patch_globals(), (battle::PatchGlobals{{6, 7}, 8, 9, 10}));
    hook::game_start(false);  // from the clock, with the patch's defaults
    EXPECT_EQ(battle::patch_globals(), battle::PatchGlobals{});
    // Played starts are recorded again just like fresh ones, hence three. The third is left
    // unchecked because its seed depends on the clock.
    const auto starts = tape.items<stream::Start>();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], (stream::Start{false, 111, p1}));
    EXPECT_EQ(starts[1], (stream::Start{true, 222, p2}));
}

TEST_F(Hooked, PlaybackTablesAndThePreBattleFlag) {
    const Entry start = entry(stream::Action{act::StartBattle{}});
    const Entry mark = entry(stream::BattleMark{4, {{1, 1}, 1, 1, 1}});
    const Entry sit = entry(battle_act(act::SitOut{1, true}));
    const Entry pass = entry(PASS);
    const Entry resolve = entry(stream::Action{act::ResolveBattle{}});
    using Flags = std::map<std::uint32_t, bool>;
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        // Keyed by the number in the BattleMark, here 4. A missing key and a false value differ: a
        // mark without a StartBattle gives no key at all, while a battle without a pre-battle act
        // gives false.
        Flags pre_battle;
    };
    // SitOut is the pre-battle act in these rows and Pass is not. The last row shows that the flag
    // covers the whole stretch from StartBattle on: SitOut comes before the mark, and mark 4 still
    // gets true.
    const Case cases[] = {
        {"a pre-battle act", {start, mark, sit, resolve}, {{4, true}}},
        {"no pre-battle act", {start, mark, pass, resolve}, {{4, false}}},
        {"a mark without a start", {mark, sit, resolve}, {}},
        {"still in battle at the end", {start, mark, sit}, {{4, true}}},
        {"a start before the mark's act", {start, sit, mark, pass, resolve}, {{4, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hook::Playback::from_entries(c.entries).pre_battle, c.pre_battle) << c.what;

    // No StartBattle is needed for the patch table, unlike the flag above. The two decisions share
    // the key {4, 0}, so the table ends with one element, and the Music and StateHash entries add
    // no start.
    const hook::Playback p =
        hook::Playback::from_entries({mark, entry(stream::Decision{4, 0, {1, 2, 0, 3}}),
                                      entry(stream::Decision{4, 0, {3, 0, 0, 0}}),
                                      entry(stream::Music{1}), entry(stream::StateHash{5})});
    EXPECT_EQ(p.battle_patches.at(4), (stream::PatchWords{{1, 1}, 1, 1, 1}));
    ASSERT_EQ(p.decisions.size(), 1u);
    EXPECT_EQ(p.decisions.at({4, 0}), (stream::MaxCode{3, 0, 0, 0}));  // the later one
    EXPECT_TRUE(p.starts.empty());
}

TEST_F(Hooked, ARecorderCallingBackIsAFault) {
    struct Loop : hook::Recorder {
        void record(Entry) override { hook::record_at(std::nullopt, stream::Music{1}); }
    };
    // Loop calls back into the hook while the hook is still delivering to it. That must end in a
    // Panic and not in endless recursion, and the borrowed mark must be cleared as the exception
    // passes, or the hook would stay blocked.
    hook::install_recorder(std::make_unique<Loop>());
    EXPECT_THROW(hook::record_at(std::nullopt, stream::Music{1}), base::Panic);
    EXPECT_FALSE(h().borrowed);
}

}  // namespace
}  // namespace rules::recording
