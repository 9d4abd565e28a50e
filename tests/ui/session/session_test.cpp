// The play-session keeper with its writer thread, on a temporary games
// folder and the UI clock handed in.
#include "ui/session/session.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ui::session::Keeper;

// Drives the session keeper with made-up clock values and checks the files and shared slots its
// writer thread leaves behind. A tick may park a snapshot in a slot shared with that thread and
// ask it for a flush; the fixture's tick then waits for the writer, so that looking at the files
// does not race with it. The slots and the writer outlive a single keeper, so the fixture resets
// them around each test. The window tests add an offscreen window, since the minimise event
// reaches the keeper through the frame loop.
class KeeperTest : public ::testing::Test {
  protected:
    KeeperTest() : save_dir("MORVEK_SAVE_DIR", dir.path().string()) {
        rules::save::clear_install();
        rules::save::forget_claims();
        // Gives the test a writer with the default starter, whatever starter an earlier test put
        // in.
        ui::session::writer::restart();
        clear_slots();
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    ~KeeperTest() override {
        // The wait comes first: a job still running could fill the slots again after they are
        // cleared. Members are destroyed after this body, so the temporary folder still stands
        // while the last job ends.
        ui::session::wait_for_writer();
        clear_slots();
        rules::save::forget_claims();
    }
    static void clear_slots() {
        {
            // The inner block ends this lock before the next is taken, so the two are not held
            // together and no lock order arises between them.
            std::lock_guard l(ui::session::LATEST.lock);
            ui::session::LATEST.value.reset();
        }
        std::lock_guard w(ui::session::WRITTEN.lock);
        ui::session::WRITTEN.value.reset();
    }
    fs::path session() const { return dir.path() / "auto" / "session.mvsave"; }
    fs::path marker() const { return dir.path() / "session.live"; }
    bool parked() const {
        std::lock_guard l(ui::session::LATEST.lock);
        return ui::session::LATEST.value.has_value();
    }
    // Ticks and lets the writer finish what the tick asked.
    void tick(double now, bool playing = true) {
        keeper.tick(&game, playing, now);
        ui::session::wait_for_writer();
    }

    // Declared before the environment variable, whose initialiser reads this folder's path;
    // members are built in the order of their declaration.
    testing_support::TempDir dir;
    testing_support::EnvVar save_dir;
    rules::game::Game game;
    Keeper keeper;
};

TEST(SessionHash, LeavesOutTheMetadataAndHashesTheWholeTextWithoutTheGameKey) {
    using ui::session::content_hash;
    // a and b differ in the save time alone, a and c in the gold alone, so the hash must start no
    // earlier than the game key.
    const std::string a = R"({"meta":{"saved_at":1},"game":{"gold":5},"map":1})";
    const std::string b = R"({"meta":{"saved_at":2},"game":{"gold":5},"map":1})";
    const std::string c = R"({"meta":{"saved_at":1},"game":{"gold":6},"map":1})";
    EXPECT_EQ(content_hash(a), content_hash(b));
    EXPECT_NE(content_hash(a), content_hash(c));
    // No game key: every byte counts.
    EXPECT_NE(content_hash(R"({"meta":1})"), content_hash(R"({"meta":2})"));
    EXPECT_NE(content_hash("ab"), content_hash("ac"));
    // The key at the very end still counts as found.
    EXPECT_EQ(content_hash(R"(x,"game":)"), content_hash(R"(y,"game":)"));
    // The save layer's own text, the metadata last: a later save time alone
    // changes nothing, the game does.
    auto g = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    auto made = rules::save::session_json(g);
    ASSERT_TRUE(made);
    auto later = made->first;
    later.saved_at += 30;
    const auto again = rules::save::encode_json(later, g);
    ASSERT_TRUE(again);
    // The two texts must really differ here, or the equal hashes below would prove nothing.
    ASSERT_NE(made->second, *again);
    EXPECT_EQ(content_hash(made->second), content_hash(*again));
    g.gold += 10;
    const auto richer = rules::save::encode_json(later, g);
    ASSERT_TRUE(richer);
    EXPECT_NE(content_hash(*richer), content_hash(*again));
}

TEST(SessionFingerprint, EachWordFollowsItsField) {
    auto g = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    const auto base = ui::session::fingerprint_of(g);
    // The squad's size is checked directly; the table below has no entry that changes it.
    EXPECT_EQ(base.words[7], g.squad.size());
    // Pairs the index of a word with the one edit that must change it and leave the other seven
    // alone. The half minute for word 0 could go unseen if whole minutes were stored.
    const std::vector<std::pair<std::size_t, std::function<void(rules::game::Game&)>>> changes{
        {0, [](auto& x) { x.clock.minutes += 0.5; }},
        {1, [](auto& x) { x.pos.first += 1; }},
        {2, [](auto& x) { x.pos.second += 1; }},
        {3, [](auto& x) { x.gold = -1; }},
        {4, [](auto& x) { x.mana += 3; }},
        {5, [](auto& x) { x.location = 3; }},
        {6, [](auto& x) { x.squad[0].xp += 1; }},
    };
    for (const auto& [word, change] : changes) {
        // A fresh copy for each entry, so the edits do not add up and blur which word belongs to
        // which field.
        auto h = g;
        change(h);
        const auto f = ui::session::fingerprint_of(h);
        for (std::size_t i = 0; i < 8; ++i) {
            if (i == word) {
                EXPECT_NE(f.words[i], base.words[i]) << "word " << i;
            } else {
                EXPECT_EQ(f.words[i], base.words[i]) << "word " << i << " changed with " << word;
            }
        }
    }
    auto neg = g;
    neg.gold = -1;
    // Minus one widened to 64 bits with its sign is all ones, so negative gold keeps a value of
    // its own.
    EXPECT_EQ(ui::session::fingerprint_of(neg).words[3], ~std::uint64_t{0});
    neg.location = 4;
    // The location goes in plus one: 4 gives 5.
    EXPECT_EQ(ui::session::fingerprint_of(neg).words[5], 5u);
    neg.squad.clear();
    // An empty squad has no first unit to read the experience from, and the word is 0 instead.
    EXPECT_EQ(ui::session::fingerprint_of(neg).words[6], 0u);
}

TEST_F(KeeperTest, FirstTickWritesTheSessionAndTheMarker) {
    tick(100.0);
    EXPECT_TRUE(fs::exists(session()));
    EXPECT_TRUE(fs::exists(marker()));
    EXPECT_TRUE(keeper.live);
    // Reads the file itself past the metadata cache, so the name is known to be on disk.
    auto meta = rules::save::read_meta_uncached(session());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->name, "Last session");
}

TEST_F(KeeperTest, StandingGameRefreshesEveryThirtySecondsButWritesNothingNew) {
    tick(100.0);
    ASSERT_TRUE(fs::exists(session()));
    // With the file gone, its presence later can only mean a new write.
    fs::remove(session());
    tick(110.0);  // the fingerprint is unchanged: no new snapshot
    EXPECT_EQ(keeper.last_snapshot, 100.0);
    tick(130.0);  // 30 s on: a new snapshot of the same content, no write
    EXPECT_EQ(keeper.last_snapshot, 130.0);
    // The flush time moves on even when the content matches the last write and the file is left
    // alone; the next flush is therefore due at 160, not at once.
    EXPECT_EQ(keeper.last_flush, 130.0);
    EXPECT_FALSE(fs::exists(session()));
    // A change the fingerprint sees is written at the next flush.
    game.gold += 10;
    // Three seconds after the last check the fingerprint is taken again and the new gold parks a
    // snapshot, but 133 is only 3 s past the flush at 130.
    tick(133.0);
    EXPECT_EQ(keeper.last_snapshot, 133.0);
    EXPECT_FALSE(fs::exists(session()));
    // 130 + 30 = 160: the flush falls due exactly at the limit, and the parked gold is written.
    tick(160.0);
    EXPECT_TRUE(fs::exists(session()));
}

TEST_F(KeeperTest, WalkingTakesNoFingerprint) {
    tick(100.0);
    game.gold += 1;
    game.path.push_back({1, 1});
    // Five seconds is well past the 2 s between checks, so only the path still to walk can hold
    // this check back.
    tick(105.0);
    EXPECT_EQ(keeper.last_check, 100.0);
    EXPECT_EQ(keeper.last_snapshot, 100.0);
    game.path.clear();
    tick(105.5);
    EXPECT_EQ(keeper.last_check, 105.5);
    EXPECT_EQ(keeper.last_snapshot, 105.5);
    // Less than 2 s after the last check: no check.
    game.gold += 1;
    // 106.0 - 105.5 is half a second, too soon even with the path empty.
    tick(106.0);
    EXPECT_EQ(keeper.last_check, 105.5);
}

TEST_F(KeeperTest, LostGameIsNeverSnapshotted) {
    // A squad with no unit left alive counts as a lost game.
    for (auto& u : game.squad) u.hp = 0;
    tick(100.0);
    EXPECT_FALSE(parked());
    EXPECT_FALSE(keeper.live);
    EXPECT_FALSE(fs::exists(session()));
    // save_now before a battle refuses a lost game too.
    keeper.save_now(game);
    ui::session::wait_for_writer();
    EXPECT_FALSE(fs::exists(session()));
}

TEST_F(KeeperTest, NoGameEndsTheSessionDeletingTheMarkerAndKeepingTheFile) {
    tick(100.0);
    ASSERT_TRUE(fs::exists(marker()));
    // A null game ends the session even though the last check was only a second ago.
    keeper.tick(nullptr, false, 101.0);
    ui::session::wait_for_writer();
    EXPECT_FALSE(keeper.live);
    EXPECT_FALSE(keeper.fingerprint);
    EXPECT_FALSE(parked());
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(fs::exists(session()));
    // A new game starts a new session at the next check.
    tick(103.0);
    EXPECT_TRUE(keeper.live);
    EXPECT_TRUE(parked());
}

// A writer that starts its loop only after a pause, so jobs pile up.
bool slow_starter(std::function<void()> loop) {
    std::thread([loop = std::move(loop)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        loop();
    }).detach();
    // Reports success before the loop has begun, so the jobs queued in the meantime must wait for
    // it.
    return true;
}

TEST_F(KeeperTest, EndReturnsOnlyAfterTheEarlierJobs) {
    ui::session::writer::restart(slow_starter);
    // Marker and live flag are set by hand, so that end has a session to close without a tick
    // having run.
    testing_support::write_file(marker(), "");
    keeper.live = true;
    // No wait for the writer follows: end itself must block until the late loop has deleted the
    // marker.
    keeper.end();
    EXPECT_FALSE(fs::exists(marker()));
}

bool refusing_starter(std::function<void()>) {
    return false;
}

TEST_F(KeeperTest, WriterThatCannotStartIsLoggedOnceAndNothingIsWritten) {
    ui::session::writer::restart(refusing_starter);
    testing::internal::CaptureStderr();
    tick(100.0);
    game.gold += 5;
    // Forty seconds on and with other gold, a second flush is due, which would log again if the
    // failure were not remembered.
    tick(140.0);
    keeper.end();  // returns at once
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = err.find("session: "); at != std::string::npos;
         at = err.find("session: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_FALSE(fs::exists(session()));
    ui::session::writer::restart();
}

TEST_F(KeeperTest, FailedFirstWriteLogsOnceAndTheNextFlushWrites) {
    // A plain file where the folder belongs makes the first write fail.
    testing_support::write_file(dir.path() / "auto", "not a folder");
    testing::internal::CaptureStderr();
    tick(100.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("session: "), std::string::npos) << err;
    // First and last match at the same place means exactly one message.
    EXPECT_EQ(err.find("session: "), err.rfind("session: ")) << err;
    EXPECT_FALSE(fs::exists(marker()));
    fs::remove(dir.path() / "auto");
    // The game has not changed since the failed write, so this passes only if that failed content
    // was not noted as written; otherwise its equal hash would skip the write.
    tick(130.0);
    EXPECT_TRUE(fs::exists(session()));
    EXPECT_TRUE(fs::exists(marker()));
}

TEST_F(KeeperTest, ExitDropsTheParkedSnapshotAndKeepsTheLastWrite) {
    tick(100.0);
    const std::string first = testing_support::read_file(session());
    game.gold += 100;
    tick(103.0);  // parked, not flushed (30 s not passed)
    EXPECT_TRUE(parked());
    keeper.end();
    EXPECT_FALSE(parked());
    EXPECT_FALSE(fs::exists(marker()));
    // The extra 100 gold was only parked, so the file must still hold the bytes of the first
    // write.
    EXPECT_EQ(testing_support::read_file(session()), first);
}

TEST_F(KeeperTest, SaveNowWritesAtOnceOffTheMap) {
    // No tick comes before this, so the write, the marker and the fingerprint all stem from this
    // one call.
    keeper.save_now(game);
    ui::session::wait_for_writer();
    EXPECT_TRUE(fs::exists(session()));
    EXPECT_TRUE(fs::exists(marker()));
    EXPECT_TRUE(keeper.fingerprint);
}

// Snapshots parked and flushed while sessions end: once a session's end has
// been handled, its marker never comes back.
TEST_F(KeeperTest, StressEndingSessionsNeverBringsAMarkerBack) {
    for (int round = 0; round < 40; ++round) {
        Keeper k;
        for (int step = 0; step < 4; ++step) {
            game.gold += 1;
            k.save_now(game);
            // No tick has run and the clock plays no part: the call alone must queue the write.
            k.tick(&game, true, 1000.0 * round + 3.0 * step);
        }
        k.end_session();
        // Ending the session only asks for the marker's removal here; without the wait the check
        // could come too early.
        ui::session::wait_for_writer();
        ASSERT_FALSE(fs::exists(marker())) << "round " << round;
    }
    EXPECT_TRUE(fs::exists(session()));
}

class KeeperWindow : public KeeperTest {
  protected:
    void SetUp() override {
        // Must be set before the window opens, as SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = 64;
        config.height = 48;
        config.hidden = true;
        auto opened = gfx::open_window(config);
        ASSERT_TRUE(opened) << opened.error();
        gfx::next_frame();
    }
    void TearDown() override { gfx::close_window(); }
};

TEST_F(KeeperWindow, MinimiseAsksAFlushOffTheMap) {
    // A snapshot parked but not yet due for writing.
    keeper.last_flush = 99.0;
    tick(100.0);
    ASSERT_TRUE(parked());
    EXPECT_FALSE(fs::exists(session()));
    tick(101.0, false);
    EXPECT_FALSE(fs::exists(session()));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // SDL returns 1 for a queued event, 0 for a filtered one and a negative value on error, so
    // only 1 will do.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    gfx::next_frame();
    // Only 3 s after the flush time and with no play on the map, the minimise event is the one
    // reason left to write.
    tick(102.0, false);
    EXPECT_TRUE(fs::exists(session()));
    EXPECT_EQ(keeper.subscriber, static_cast<std::size_t>(gfx::WindowEventConsumer::Session));
}

}  // namespace
