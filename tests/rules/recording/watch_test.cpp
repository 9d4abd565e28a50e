// Recording a demo game and watching it again: playback to the end without
// drift, tampered hashes, healing, seeks, battle hand-off and the day strip.
#include "rules/recording/watch.h"

#include "rules/battle/ai.h"
#include "rules/battle/max_ai/moves.h"
#include "rules/battle/max_ai/ponder.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/recording/session.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace rules::recording::watch {

// GoogleTest finds this printer through the namespace of Mark. Inside the unnamed namespace below,
// that lookup would not reach it, and failed comparisons of marks would print raw bytes.
void PrintTo(const Mark& m, std::ostream* os) {
    *os << "{kind " << m.kind.index();
    if (const auto* t = std::get_if<Taken>(&m.kind)) *os << " " << t->name;
    // For one fighter on each side, the enemy unknown to the content, this adds " 1/1 ?": both
    // sizes, then the enemy names.
    if (const auto* b = std::get_if<BattleMark>(&m.kind)) {
        *os << " " << b->player.size() << "/" << b->enemy.size();
        for (const auto& n : b->enemy) *os << " " << n;
    }
    *os << ", day " << m.day << ", " << shown(m.at) << "}";
}

namespace {

using load_test::demo_content;
using testing_support::TempDir;

// Records a demo game and gives the tests the file to play back. The order is fixed: SetUp starts
// the session, frames and the walk or battle fill it, finish closes it, and only then may open
// read the path.
struct Watching : ::testing::Test {
    TempDir dir;
    std::filesystem::path path;
    game::Game game = load_test::demo_game();
    // The session's clock, moved by hand. The session reads it through a lambda that holds this
    // fixture, so time passes for it only where a test adds to it.
    std::chrono::nanoseconds mono{0};
    std::optional<session::Session> live;

    // Runs before the session starts, so what a derived fixture changes in the game is already
    // part of the recording's first snapshot.
    virtual void prepare() {}
    void SetUp() override {
        prepare();
        header::ReplayHeader head = header::ReplayHeader::of(game, 7);
        auto s = session::Session::start(
            dir.path(), game, head,
            session::Clock{[this] { return mono; }, [] { return std::uint64_t{42}; }});
        ASSERT_TRUE(s) << s.error();
        live.emplace(std::move(*s));
        // The session names its file after the second function of its clock, which returns 42
        // here.
        path = dir / "replay-42.mvreplay";
    }
    // The hook's slot outlives the fixture. Emptying it keeps the recorder or playback tables of
    // one test out of the next, also after a failed assertion.
    void TearDown() override { hook::HOOK.slot() = hook::Hook{}; }

    // Frames of live play at the playback's tick.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            (void)game::tick_shown_within(game, play::TICK_SECONDS, [] { return true; });
            // The clock moves a whole second for each tick, whatever the tick's own length, and
            // moves before the pump so that the session sees the new time. 200 frames are 200
            // seconds to the session.
            mono += std::chrono::seconds(1);
            live->pump(game);
        }
    }
    // Walks to a free cell near the hero and waits a few hours.
    void walk_and_wait() {
        const auto at = game.world.map.tile_at(game.pos.first, game.pos.second);
        bool set = false;
        // Tries the cells 3 to 7 steps to the right of the hero in turn and stops at the first
        // that can be a destination, so the test does not depend on one cell being free.
        for (int d = 3; d < 8 && !set; ++d) set = game::set_destination(game, {at.x + d, at.y});
        ASSERT_TRUE(set);
        frames(200);
        game::begin_wait(game, 30);
        frames(400);
    }
    void finish() {
        // close gets the final state of the game. After that the session is destroyed, and the
        // file is ready to be read.
        live->close(&game);
        live.reset();
    }
    ReplayPlayer open() {
        auto v = ReplayPlayer::open(path, demo_content(), std::nullopt, nullptr);
        // error() may be read only when there is no value, hence the condition inside the message.
        EXPECT_TRUE(v) << (v ? "" : v.error());
        return std::move(*v);
    }
    // Pumps to the end; the drift if one stops it.
    static std::optional<Drift> run(ReplayPlayer& v) {
        // The limit turns a playback that never gets to its end into a failed test instead of a
        // hang.
        for (int i = 0; i < 100000; ++i) {
            // A pump that fails carries the drift as its error. With false as the second argument,
            // battles are played inside the player and not handed out.
            auto r = v.pump(1.0e6f, false);
            if (!r) return r.error();
            if (*r == Pumped::Ended) return std::nullopt;
        }
        ADD_FAILURE() << "playback does not end";
        return std::nullopt;
    }
};

TEST_F(Watching, RecordedGamePlaysBackToTheEndWithoutDrift) {
    walk_and_wait();
    finish();
    ReplayPlayer v = open();
    ASSERT_EQ(v.segments.size(), 1u);
    // Guards against a recording so short that playing it back would prove nothing.
    EXPECT_GT(v.segments[0].entries.size(), 2u);
    const auto drift = run(v);
    EXPECT_FALSE(drift) << shown(*drift);
    EXPECT_TRUE(v.notes.empty());
    // The end is the place one segment past the last, so with a single segment it is segment 1.
    EXPECT_EQ(v.pos.seg, 1u);
    // Playback tables and read-only depth belong to the hook shared with live play, so the player
    // must leave neither behind.
    EXPECT_FALSE(hook::HOOK.slot().playback);
    EXPECT_EQ(hook::HOOK.slot().read_only_depth, 0u);
}

TEST_F(Watching, TamperedStateHashDriftsOrHealsAtTheNextKeyframe) {
    walk_and_wait();
    mono += std::chrono::seconds(60);
    // Asks the session for a checkpoint, which the pump in the single frame below can take. The
    // play after it gives the recording entries beyond that checkpoint.
    hook::HOOK.slot().checkpoint_wanted = true;
    frames(1);
    game::begin_wait(game, 10);
    frames(300);
    finish();
    auto file = file::read(path);
    ASSERT_TRUE(file) << file.error();
    auto& seg = file->segments.at(0);
    ASSERT_GE(seg.keyframes.size(), 2u);
    // A keyframe's place is the index of the entry that follows it, so the entry before it is at
    // one less. That entry is the state hash written with the checkpoint.
    const std::size_t at = seg.keyframes[0].at - 1;
    auto& sh = std::get<stream::StateHash>(seg.entries[at].item);
    // One flipped bit spoils only the recorded number. The game itself still plays back correctly,
    // so this is the one place where a drift can show.
    sh.hash ^= 1;

    {
        ReplayPlayer v(*file, demo_content(), std::nullopt, nullptr);
        const auto drift = run(v);
        ASSERT_TRUE(drift);
        EXPECT_EQ(drift->at, (Place{0, at}));
        EXPECT_EQ(drift->version, "1.7.1");
        const std::string stamp = play::shown(seg.entries[at].stamp);
        EXPECT_EQ(drift->reason.rfind("drift at " + stamp + ": the state hashes ", 0), 0u)
            << drift->reason;
        EXPECT_NE(drift->reason.find(", recorded " + play::hex16(sh.hash)), std::string::npos);
        float b = 1;
        // The player keeps the drift and reports the same one again without moving on. Only a seek
        // clears it.
        EXPECT_EQ(v.step(b, false).error(), *drift) << "a drift stays until a seek";
        // The begin_seek functions return a drift on failure, so an empty result means that the
        // seek was accepted.
        EXPECT_FALSE(v.begin_seek_place(0, 0));
        EXPECT_FALSE(v.drift);
    }
    {
        ReplayPlayer v(*file, demo_content(), std::nullopt, nullptr);
        // With healing on, the same mismatch becomes a note at the same place, and playback goes
        // on to the end.
        v.heal = true;
        const auto drift = run(v);
        EXPECT_FALSE(drift) << shown(*drift);
        ASSERT_EQ(v.notes.size(), 1u);
        EXPECT_EQ(v.notes[0].at, (Place{0, at}));
    }
}

TEST_F(Watching, SeeksStartFromTheNearestCheckpoint) {
    walk_and_wait();
    mono += std::chrono::seconds(60);
    hook::HOOK.slot().checkpoint_wanted = true;
    frames(1);
    game::begin_wait(game, 60);
    frames(400);
    finish();
    ReplayPlayer v = open();
    const auto& seg = v.segments.at(0);
    ASSERT_GE(seg.keyframes.size(), 1u);
    const auto& kf = seg.keyframes[0];

    const auto point = v.checkpoint_before(0, kf.at);
    // The search includes the place itself: asking for the keyframe's own index finds that
    // keyframe, and one entry earlier falls back to the segment's start at 0.
    ASSERT_TRUE(point);
    EXPECT_EQ(point->index, kf.at);
    EXPECT_EQ(v.checkpoint_before(0, kf.at - 1)->index, 0u);
    EXPECT_EQ(v.checkpoint_before(5, 0)->index, seg.keyframes.back().at) << "past the last segment";

    ASSERT_FALSE(v.begin_seek_place(0, kf.at - 1));
    // A seek first jumps to the checkpoint, here the start, and leaves the target in v.seek. The
    // pumps that follow play forward to it.
    EXPECT_EQ(v.pos, (Place{0, 0}));
    ASSERT_TRUE(v.seek);
    EXPECT_FALSE(hook::HOOK.slot().playback) << "a seek leaves no tables installed";
    while (v.seek) ASSERT_TRUE(v.pump(1.0e6f, true));
    EXPECT_EQ(v.pos, (Place{0, kf.at - 1}));

    // A target that is itself a checkpoint needs no play at all, so the seek is over as soon as it
    // has begun.
    ASSERT_FALSE(v.begin_seek_place(0, kf.at));
    EXPECT_EQ(v.pos, (Place{0, kf.at}));
    EXPECT_FALSE(v.seek) << "already at the place";

    ASSERT_FALSE(v.begin_seek_day(kf.day));
    // A seek to a day goes to the latest checkpoint that is not after that day. If the last
    // keyframe is still on the same day, it is preferred to the first.
    EXPECT_EQ(v.pos,
              (Place{0, seg.keyframes.back().day <= kf.day ? seg.keyframes.back().at : kf.at}));
    const std::uint64_t last = v.last_day();
    ASSERT_FALSE(v.begin_seek_day(last));
    while (v.seek) ASSERT_TRUE(v.pump(1.0e6f, true));
    EXPECT_GE(day_of(v.player->game), last);
}

// The hero has met the demo's first army when the recording starts.
struct WatchingBattle : Watching {
    // The meeting has to be in the first snapshot, because the recording holds no walk that would
    // lead to it.
    void prepare() override { game.foe = game::Army{0}; }
};

// The battle against the foe, played by the hero's auto play; a checkpoint is
// taken while it is under way.
void Watching_fight(Watching& t) {
    battle::Battle b = game::start_battle(t.game);
    // The battle screen writes the battle back into the game every frame.
    game::battle_write_back(t.game, b);
    t.mono += std::chrono::seconds(1);
    // The pump runs after the battle has been written back and before it is played on, so the
    // checkpoint falls between the battle's start and its resolve.
    t.live->pump(t.game);
    battle::hero_auto_play_to_end(b);
    ASSERT_NE(b.outcome(), battle::Outcome::Ongoing);
    // The finished battle is written back once more before it is resolved, since the last copy in
    // the game dates from its beginning. The frames afterwards give playback something to check
    // beyond the battle.
    game::battle_write_back(t.game, b);
    (void)game::resolve_battle(t.game, b);
    t.frames(100);
}

TEST_F(WatchingBattle, BattlesPlayInsideOrAreHandedToTheScreen) {
    Watching_fight(*this);
    finish();
    {
        ReplayPlayer v = open();
        const auto& seg = v.segments.at(0);
        ASSERT_EQ(seg.battles.size(), 1u);
        ASSERT_EQ(v.spans.at(0).size(), 1u);
        const auto [start, end] = v.spans[0][0];
        // Without a keyframe inside the span, the check that seeks avoid such keyframes would pass
        // for no reason.
        ASSERT_TRUE(std::any_of(seg.keyframes.begin(), seg.keyframes.end(), [&](const auto& k) {
            return inside_battle(v.spans[0], k.at);
        })) << "a checkpoint was taken in the battle";
        const auto point = v.checkpoint_before(0, end);
        ASSERT_TRUE(point);
        // Even for a target on the closing entry, the search must pass over the keyframe inside
        // and go back to the battle's start or earlier.
        EXPECT_TRUE(point->index <= start || point->index > end) << "never inside the battle";

        const auto battle_mark = std::find_if(v.marks.begin(), v.marks.end(), [](const Mark& m) {
            return std::holds_alternative<BattleMark>(m.kind);
        });
        ASSERT_NE(battle_mark, v.marks.end());
        EXPECT_EQ(battle_mark->at, (Place{0, start}));
        EXPECT_FALSE(std::get<BattleMark>(battle_mark->kind).enemy.empty());
        EXPECT_TRUE(std::is_sorted(v.marks.begin(), v.marks.end(),
                                   [](const Mark& a, const Mark& b) { return a.at < b.at; }));
        // The segment's own snapshot counts as a checkpoint and comes before the battle mark at
        // the start of the strip.
        EXPECT_TRUE(std::holds_alternative<Checkpoint>(v.marks.front().kind));

        const auto drift = run(v);
        EXPECT_FALSE(drift) << shown(*drift);
        EXPECT_TRUE(v.notes.empty());
    }
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        ReplayPlayer v = open();
        std::optional<battle::Battle> taken;
        for (int i = 0; i < 100000 && !taken; ++i) {
            // With true as the second argument the pump stops at a battle and reports BattleReady,
            // leaving the battle in v.battle for the caller.
            auto r = v.pump(1.0e6f, true);
            ASSERT_TRUE(r) << shown(r.error());
            ASSERT_NE(*r, Pumped::Ended);
            if (*r == Pumped::BattleReady) taken = std::move(v.battle);
        }
        ASSERT_TRUE(taken);
        // Moving from an optional leaves it holding a moved-from battle, so it is emptied
        // explicitly.
        v.battle.reset();
        const auto acts = v.take_battle_actions();
        EXPECT_EQ(acts.size(), 2u) << "begin and the hero's auto play";
        if (watch) {
            // The battle screen plays the acts on its own copy.
            battle::Battle shown_copy = *taken;
            const hook::ReadOnly quiet;
            for (const auto& a : acts) actions::apply_battle(shown_copy, a);
            EXPECT_NE(shown_copy.outcome(), battle::Outcome::Ongoing);
            EXPECT_TRUE(play::recorded_max_move(shown_copy) == false);
        }
        // The battle goes back as it was taken, together with the acts fetched for it, whether or
        // not a copy was played. An empty result means that the player accepted it.
        EXPECT_FALSE(v.return_battle(*taken, acts));
        const auto drift = run(v);
        EXPECT_FALSE(drift) << shown(*drift);
        EXPECT_TRUE(v.notes.empty());
    }
    {
        SCOPED_TRACE("given back at the wrong place");
        ReplayPlayer v = open();
        v.heal = true;
        std::optional<battle::Battle> taken;
        for (int i = 0; i < 100000 && !taken; ++i) {
            auto r = v.pump(1.0e6f, true);
            ASSERT_TRUE(r) << shown(r.error());
            if (*r == Pumped::BattleReady) taken = std::move(v.battle);
        }
        ASSERT_TRUE(taken);
        // The acts were never fetched, so the player still stands before them and not at the
        // resolve. With healing on this gives a note and no drift, the hook is left clean, and
        // playback can still get to the end.
        EXPECT_FALSE(v.return_battle(*taken, {}));
        ASSERT_EQ(v.notes.size(), 1u);
        EXPECT_EQ(v.notes[0].reason, "the battle's resolve is not at its place");
        EXPECT_FALSE(hook::HOOK.slot().playback);
        EXPECT_EQ(hook::HOOK.slot().read_only_depth, 0u);
        EXPECT_FALSE(run(v));
    }
}

// The same foe fought with the search AI on the enemy's side: its moves are
// played back from the recorded decisions.
struct WatchingSearchBattle : Watching {
    void prepare() override {
        // Both settings are made before the recording starts, so the first snapshot knows that
        // this foe is played by the search AI.
        game.foe = game::Army{0};
        game.max_ai = true;
    }
};

TEST_F(WatchingSearchBattle, SearchAiMovesComeFromTheRecord) {
    battle::Battle b = game::start_battle(game);
    ASSERT_TRUE(b.max_ai);
    b.start_play();
    battle::max_ai::MaxThinker thinker(battle::Team::Enemy);
    int decisions = 0;
    // The limit also covers rounds that merely wait for the thinker: 2000 rounds of 20 ms are at
    // most 40 seconds of sleep.
    for (int i = 0; i < 2000 && b.outcome() == battle::Outcome::Ongoing; ++i) {
        game::battle_write_back(game, b);
        if (!b.active) break;
        // The hero's side moves through the ordinary auto play and never asks the thinker, which
        // was made for the enemy team.
        if (b.fighters[*b.active].team == battle::Team::Player) {
            battle::hero_auto_step(b);
            continue;
        }
        // A poll has three outcomes: a report to apply, no move, in which case the ordinary AI
        // takes the step, or neither yet, in which case the loop sleeps and asks again.
        auto answer = thinker.poll(b);
        if (const auto* r = std::get_if<battle::max_ai::MaxReport>(&answer)) {
            battle::max_ai::apply_max(b, *r);
            ++decisions;
        } else if (std::holds_alternative<battle::max_ai::NoMove>(answer)) {
            battle::ai_step(b);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_NE(b.outcome(), battle::Outcome::Ongoing);
    // At least one decision has to be recorded, or removing them below would change nothing.
    ASSERT_GT(decisions, 0);
    game::battle_write_back(game, b);
    (void)game::resolve_battle(game, b);
    frames(30);
    finish();

    auto file = file::read(path);
    ASSERT_TRUE(file) << file.error();
    {
        // The player gets a copy of the file, so the entries can be changed afterwards for the
        // second playback.
        ReplayPlayer v(*file, demo_content(), std::nullopt, nullptr);
        const auto drift = run(v);
        EXPECT_FALSE(drift) << shown(*drift);
        EXPECT_TRUE(v.notes.empty());
    }
    // Without its recorded decisions the search AI would have to think.
    auto& entries = file->segments.at(0).entries;
    // Only the decisions go. The rest of the battle stays in place, so playback reaches the
    // enemy's move and finds nothing recorded for it.
    std::erase_if(entries, [](const stream::Entry& e) {
        return std::holds_alternative<stream::Decision>(e.item);
    });
    ReplayPlayer v(*file, demo_content(), std::nullopt, nullptr);
    const auto drift = run(v);
    ASSERT_TRUE(drift);
    EXPECT_EQ(drift->reason, "«Ravirozo» has no recorded move here");
}

TEST_F(Watching, PumpPutsTheLanguageAndPatchBack) {
    walk_and_wait();
    finish();
    ReplayPlayer v = open();
    v.head.language = " RU ";
    // The caller's language is set apart from the one in the recording's header, so a pump that
    // left the recorded language in force would be noticed.
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    const battle::PatchGlobals mine{{9, 8}, 7, 6, 5};
    battle::set_patch_globals(mine);
    ASSERT_TRUE(v.pump(0.5f, true));
    EXPECT_EQ(i18n::OVERRIDE.slot(), i18n::Lang::En);
    // The player keeps the caller's language only while it pumps. This marker shows that nothing
    // is left to put back.
    EXPECT_EQ(v.saved_language, ReplayPlayer::NO_LANGUAGE);
    EXPECT_FALSE(hook::HOOK.slot().playback);
    EXPECT_EQ(hook::HOOK.slot().read_only_depth, 0u);
    i18n::OVERRIDE.slot().reset();
}

// A viewer over hand-made segments, for what needs no game.
file::ReplayFile no_segments() {
    file::ReplayFile f;
    f.head.morvek = "1.7.1";
    return f;
}

TEST(ReplayViewer, WithoutSegments) {
    // With no segment there is no snapshot to start from: days read as 0, a seek returns its
    // reason together with the place asked for, and step and pump end at once without failing.
    ReplayPlayer v(no_segments(), demo_content(), std::nullopt, nullptr);
    EXPECT_TRUE(v.marks.empty());
    EXPECT_EQ(v.first_day(), 0u);
    EXPECT_EQ(v.last_day(), 0u);
    EXPECT_EQ(v.begin_seek_day(3)->reason, "no checkpoint");
    const auto place = v.begin_seek_place(1, 2);
    EXPECT_EQ(place->reason, "no checkpoint before the place");
    EXPECT_EQ(place->at, (Place{1, 2}));
    float b = 1;
    EXPECT_EQ(*v.step(b, true), Status::Ended);
    EXPECT_EQ(*v.pump(1, true), Pumped::Ended);
}

TEST(ReplayViewer, ShownForms) {
    EXPECT_EQ(shown(Place{0, 17}), "Place { seg: 0, index: 17 }");
    // Quotes inside the reason are escaped in the shown form, so the text keeps clear bounds.
    EXPECT_EQ(
        shown(Drift{4, "1.7.1", Place{1, 230}, "the \"x\""}),
        R"(Drift { day: 4, version: "1.7.1", at: Place { seg: 1, index: 230 }, reason: "the \"x\"" })");
    EXPECT_EQ(play::shown(stream::Stamp{12, 0}), "Stamp { stretch: 12, ask: 0 }");
    // The number is padded to 16 digits, so 0xabc gets 13 zeros in front and hashes of any size
    // line up.
    EXPECT_EQ(play::hex16(0xabc), "0000000000000abc");
}

std::string packed_snapshot(const game::Game& g) {
    auto snap = snapshot::capture(g);
    EXPECT_TRUE(snap) << (snap ? "" : snap.error());
    return *save::pack_with(snap->body, 2);
}

// The stamp stays at its default, as spans and marks are worked out here from the items and their
// indexes.
stream::Entry act(actions::PlayerAction a) {
    return stream::Entry{stream::Action{std::move(a)}, {}};
}

TEST(ReplayViewer, BattleSpansAndKeyframesInsideThem) {
    using namespace actions;
    const std::vector<stream::Entry> entries = {
        act(SetDestination{}), act(StartBattle{}), act(Battle{Pass{}}),
        act(ResolveBattle{}),  act(StartBattle{}), act(Battle{Pass{}}),
    };
    const auto spans = battle_spans(entries);
    // The first battle runs from its start at 1 to its resolve at 3. The second, begun at 4, is
    // never resolved, so its span closes at 6, the number of entries.
    EXPECT_EQ(spans, (std::vector<Span>{{1, 3}, {4, 6}}));
    EXPECT_FALSE(inside_battle(spans, 1)) << "at the start entry";
    EXPECT_TRUE(inside_battle(spans, 2));
    // A keyframe at 3 is taken before entry 3 is played, so the battle is not yet resolved there.
    // Inside therefore means after the start and up to the end, the end included.
    EXPECT_TRUE(inside_battle(spans, 3)) << "on the closing entry";
    EXPECT_FALSE(inside_battle(spans, 4));
    EXPECT_TRUE(inside_battle(spans, 6));
}

// Restore points made from changed demo games: places taken, the hero's
// fall (once), a point that does not restore, the victory, two battles with
// a single start entry.
TEST(ReplayViewer, MarksOfTheDayStrip) {
    game::Game g0 = load_test::demo_game();
    hook::HOOK.slot() = hook::Hook{};
    // Places are told apart by their ids; nothing is held at the first point.
    const std::size_t free_place = 1;
    // With no place held at the first point, ownership at a later point counts as newly taken.
    for (auto& l : g0.world.locations) l.owner = world::NeutralOwner{};
    game::Game taken = g0;
    taken.world.locations[free_place].owner = world::PlayerOwner{};
    game::Game fallen = taken;
    for (auto& u : fallen.squad) u.hp = 0;
    game::Game won = taken;
    for (auto& l : won.world.locations) {
        // Clearing all the camps is what makes the last point a victory.
        if (l.kind == world::LocationKind::Camp) l.cleared = true;
    }

    file::ReplayFile f = no_segments();
    file::Segment seg;
    const auto bytes = [](const std::string& s) { return file::Bytes(s.begin(), s.end()); };
    seg.snapshot = bytes(packed_snapshot(g0));
    seg.day = 1;
    seg.entries.push_back(act(actions::StartBattle{}));
    const std::vector<std::pair<std::string, std::uint64_t>> points = {
        {packed_snapshot(taken), 2}, {"not a snapshot", 3},        {packed_snapshot(fallen), 4},
        {packed_snapshot(taken), 5}, {packed_snapshot(fallen), 6}, {packed_snapshot(won), 7},
    };
    for (const auto& [snap, day] : points) {
        seg.entries.push_back(stream::Entry{stream::StateHash{0}, {}});
        // The index is taken after the entry has been added. Entry 0 is the battle's start, so the
        // six points stand at 2 to 7, each right behind its state hash.
        seg.keyframes.push_back(file::Keyframe{bytes(snap), {}, day, 0, seg.entries.size()});
    }
    battle_start::BattleStart first;
    first.day = 1;
    first.player = {{0, g0.squad[0]}};
    first.enemy = {g0.squad[0]};
    // The content has no unit with this id, so the mark has to show "?" as its name.
    first.enemy[0].def = content::UnitId(60000);
    battle_start::BattleStart second = first;
    second.day = 4;
    second.attacker = battle::Team::Enemy;
    // The second battle is listed at index 3, where the entry is a state hash and not a start. Its
    // mark must come from this list and not from a search through the entries.
    seg.battles = {{0, first}, {3, second}};
    f.segments.push_back(seg);

    const battle::PatchGlobals mine{{3, 1}, 4, 1, 5};
    battle::set_patch_globals(mine);
    const ReplayPlayer v(f, demo_content(), std::nullopt, nullptr);
    // Building the marks restores snapshots, and a restore writes the patch globals. The
    // constructor has to put the caller's values back.
    EXPECT_EQ(battle::patch_globals(), mine);

    const std::string hero = demo_content()->unit(g0.squad[0].def).name;
    const std::string place = g0.world.locations[free_place].name;
    // At equal places the checkpoint comes first. The unreadable point at 3 still gets its
    // checkpoint mark. The place is reported once, at 2, and the fall once, at 4, although both
    // show again at later points. A battle mark takes its day from the battle, so at index 3 day 4
    // stands beside the checkpoint's day 3.
    const std::vector<Mark> expect = {
        {Checkpoint{}, 1, {0, 0}}, {BattleMark{{hero}, {"?"}, battle::Team::Player}, 1, {0, 0}},
        {Checkpoint{}, 2, {0, 2}}, {Taken{place}, 2, {0, 2}},
        {Checkpoint{}, 3, {0, 3}}, {BattleMark{{hero}, {"?"}, battle::Team::Enemy}, 4, {0, 3}},
        {Checkpoint{}, 4, {0, 4}}, {HeroFell{}, 4, {0, 4}},
        {Checkpoint{}, 5, {0, 5}}, {Checkpoint{}, 6, {0, 6}},
        {Checkpoint{}, 7, {0, 7}}, {Victory{}, 7, {0, 7}},
    };
    EXPECT_EQ(v.marks, expect);
    // The first day is the segment's own, and the last is that of its final keyframe.
    EXPECT_EQ(v.first_day(), 1u);
    EXPECT_EQ(v.last_day(), 7u);
}

}  // namespace
}  // namespace rules::recording::watch
