// Recording a demo game and watching it again: playback to the end without
// drift, tampered hashes, healing, seeks, battle hand-off and the day strip.
#include "rules/recording/watch.h"

#include "i18n.h"
#include "rules/game/routes.h"
#include "rules/game/step.h"
#include "rules/game/wait.h"
#include "rules/recording/session.h"
#include "rules/recording/snapshot.h"
#include "rules/save/load_helpers.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace rules::recording::watch {
namespace {

using load_test::demo_content;
using testing_support::TempDir;

struct Watching : ::testing::Test {
    TempDir dir;
    std::filesystem::path path;
    game::Game game = load_test::demo_game();
    std::chrono::nanoseconds mono{0};
    std::optional<session::Session> live;

    void SetUp() override {
        header::ReplayHeader head = header::ReplayHeader::of(game, 7);
        auto s = session::Session::start(
            dir.path(), game, head,
            session::Clock{[this] { return mono; }, [] { return std::uint64_t{42}; }});
        ASSERT_TRUE(s) << s.error();
        live.emplace(std::move(*s));
        path = dir / "replay-42.mvreplay";
    }
    void TearDown() override { hook::HOOK.slot() = hook::Hook{}; }

    // Frames of live play at the playback's tick.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            (void)game::tick_shown_within(game, play::TICK_SECONDS, [] { return true; });
            mono += std::chrono::seconds(1);
            live->pump(game);
        }
    }
    // Walks to a free cell near the hero and waits a few hours.
    void walk_and_wait() {
        const auto at = game.world.map.tile_at(game.pos.first, game.pos.second);
        bool set = false;
        for (int d = 3; d < 8 && !set; ++d) set = game::set_destination(game, {at.x + d, at.y});
        ASSERT_TRUE(set);
        frames(200);
        game::begin_wait(game, 30);
        frames(400);
    }
    void finish() {
        live->close(&game);
        live.reset();
    }
    ReplayPlayer open() {
        auto v = ReplayPlayer::open(path, demo_content(), std::nullopt, nullptr);
        EXPECT_TRUE(v) << (v ? "" : v.error());
        return std::move(*v);
    }
    // Pumps to the end; the drift if one stops it.
    static std::optional<Drift> run(ReplayPlayer& v) {
        for (int i = 0; i < 100000; ++i) {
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
    EXPECT_GT(v.segments[0].entries.size(), 2u);
    const auto drift = run(v);
    EXPECT_FALSE(drift) << shown(*drift);
    EXPECT_TRUE(v.notes.empty());
    EXPECT_EQ(v.pos.seg, 1u);
    EXPECT_FALSE(hook::HOOK.slot().playback);
    EXPECT_EQ(hook::HOOK.slot().read_only_depth, 0u);
}

TEST_F(Watching, TamperedStateHashDriftsOrHealsAtTheNextKeyframe) {
    walk_and_wait();
    mono += std::chrono::seconds(60);
    hook::HOOK.slot().checkpoint_wanted = true;
    frames(1);
    game::begin_wait(game, 10);
    frames(300);
    finish();
    auto file = file::read(path);
    ASSERT_TRUE(file) << file.error();
    auto& seg = file->segments.at(0);
    ASSERT_GE(seg.keyframes.size(), 2u);
    const std::size_t at = seg.keyframes[0].at - 1;
    auto& sh = std::get<stream::StateHash>(seg.entries[at].item);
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
        EXPECT_EQ(v.step(b, false).error(), *drift) << "a drift stays until a seek";
        EXPECT_FALSE(v.begin_seek_place(0, 0));
        EXPECT_FALSE(v.drift);
    }
    {
        ReplayPlayer v(*file, demo_content(), std::nullopt, nullptr);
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
    ASSERT_TRUE(point);
    EXPECT_EQ(point->index, kf.at);
    EXPECT_EQ(v.checkpoint_before(0, kf.at - 1)->index, 0u);
    EXPECT_EQ(v.checkpoint_before(5, 0)->index, seg.keyframes.back().at) << "past the last segment";

    ASSERT_FALSE(v.begin_seek_place(0, kf.at - 1));
    EXPECT_EQ(v.pos, (Place{0, 0}));
    ASSERT_TRUE(v.seek);
    EXPECT_FALSE(hook::HOOK.slot().playback) << "a seek leaves no tables installed";
    while (v.seek) ASSERT_TRUE(v.pump(1.0e6f, true));
    EXPECT_EQ(v.pos, (Place{0, kf.at - 1}));

    ASSERT_FALSE(v.begin_seek_place(0, kf.at));
    EXPECT_EQ(v.pos, (Place{0, kf.at}));
    EXPECT_FALSE(v.seek) << "already at the place";

    ASSERT_FALSE(v.begin_seek_day(kf.day));
    EXPECT_EQ(v.pos,
              (Place{0, seg.keyframes.back().day <= kf.day ? seg.keyframes.back().at : kf.at}));
    const std::uint64_t last = v.last_day();
    ASSERT_FALSE(v.begin_seek_day(last));
    while (v.seek) ASSERT_TRUE(v.pump(1.0e6f, true));
    EXPECT_GE(day_of(v.player->game), last);
}

TEST_F(Watching, PumpPutsTheLanguageAndPatchBack) {
    walk_and_wait();
    finish();
    ReplayPlayer v = open();
    v.head.language = " RU ";
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    const battle::PatchGlobals mine{{9, 8}, 7, 6, 5};
    battle::set_patch_globals(mine);
    ASSERT_TRUE(v.pump(0.5f, true));
    EXPECT_EQ(i18n::OVERRIDE.slot(), i18n::Lang::En);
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
    EXPECT_EQ(
        shown(Drift{4, "1.7.1", Place{1, 230}, "the \"x\""}),
        R"(Drift { day: 4, version: "1.7.1", at: Place { seg: 1, index: 230 }, reason: "the \"x\"" })");
    EXPECT_EQ(play::shown(stream::Stamp{12, 0}), "Stamp { stretch: 12, ask: 0 }");
    EXPECT_EQ(play::hex16(0xabc), "0000000000000abc");
}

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
    EXPECT_EQ(spans, (std::vector<Span>{{1, 3}, {4, 6}}));
    EXPECT_FALSE(inside_battle(spans, 1)) << "at the start entry";
    EXPECT_TRUE(inside_battle(spans, 2));
    EXPECT_TRUE(inside_battle(spans, 3)) << "on the closing entry";
    EXPECT_FALSE(inside_battle(spans, 4));
    EXPECT_TRUE(inside_battle(spans, 6));
}

}  // namespace
}  // namespace rules::recording::watch
