/*
 * Runs recording sessions against real files in a temporary folder and checks which records reach
 * the disk, in what order and when. Entries go in through the hook, wait in the session, and are
 * written by a pump on a later day, a save point, an update for watching or a close. The tests
 * then walk the raw file for its record kinds or read it back whole. Game day and clocks are set
 * by hand, so file names and checkpoint times are exact. The later tests resume a file from a
 * save's link, including after the recording process was killed.
 */
#include "rules/recording/session.h"

#include "record/record.h"
#include "rules/game/field.h"
#include "rules/recording/file.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>

namespace rules::recording::session {
namespace {

using namespace rules_test::field;
using std::chrono::seconds;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The kinds of a file's records, in order.
std::vector<int> kinds(const std::filesystem::path& path) {
    // After eight leading bytes, which must be there, each record is one byte of kind, four bytes
    // of length with the lowest first, then that many bytes of content. For example 3, 2, 0, 0, 0
    // and two more bytes is a record of kind 3, and the next one starts seven bytes on. In the
    // tests below 1 is the head, 3 a segment start, 4 entries, 5 a battle's start and 2 a
    // checkpoint.
    const std::string b = read_file(path);
    std::vector<int> out;
    std::size_t at = 8;
    while (b.size() - at >= 5) {
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i)
            len |= std::uint32_t{static_cast<unsigned char>(b[at + 1 + i])} << (8 * i);
        // A last record that is cut short ends the walk, so only complete records are listed.
        if (len > b.size() - at - 5) break;
        out.push_back(static_cast<unsigned char>(b[at]));
        at += 5 + len;
    }
    return out;
}

// The hook is process-wide and is reset around each test. The game starts on day 4, which the day
// counts in the tests build on.
struct RecordingSession : ::testing::Test {
    TempDir dir;
    std::filesystem::path replays = replays_dir(dir.path());
    // The clocks sit behind shared pointers, so a test can move the time after the session has
    // taken its clock functions. The wall time in milliseconds also becomes the number in the
    // file's name.
    std::shared_ptr<std::chrono::nanoseconds> mono = std::make_shared<std::chrono::nanoseconds>(0);
    std::shared_ptr<std::uint64_t> wall = std::make_shared<std::uint64_t>(1700000000123);
    Game game = field_game();
    header::ReplayHeader head;

    void SetUp() override {
        hook::HOOK.slot() = hook::Hook{};
        head.morvek = "1.7.1";
        set_day(4);
    }
    void TearDown() override { hook::HOOK.slot() = hook::Hook{}; }

    Clock clock() {
        return Clock{[m = mono] { return *m; }, [w = wall] { return *w; }};
    }
    // A day has 1440 minutes, and the extra 600 put the game well inside it: day 4 is minute 6360.
    void set_day(std::uint64_t day) { game.clock.minutes = static_cast<double>(day * 1440 + 600); }
    void later(std::int64_t s) { *mono += seconds(s); }
    // Records an entry through the hook, as the rules do.
    void report(std::uint8_t track) { hook::record_at(stream::Stamp{}, stream::Music{track}); }

    Session start() {
        auto s = Session::start(replays, game, head, clock());
        EXPECT_TRUE(s) << (s ? "" : s.error());
        return std::move(*s);
    }
    // Waits for the writer without handing it the pending entries.
    static void written(Session& s) { s.shared()->inner->writer.sync(); }
    std::filesystem::path first_file() const { return replays / "replay-1700000000123.mvreplay"; }
    file::ReplayFile read(const std::filesystem::path& path) {
        auto f = file::read(path);
        EXPECT_TRUE(f) << (f ? "" : f.error());
        return f ? std::move(*f) : file::ReplayFile{};
    }
};

TEST_F(RecordingSession, StartWritesTheHeadAndOneSegmentStart) {
    Session s = start();
    const auto ref = s.save_point();
    EXPECT_EQ(ref.file, "replay-1700000000123.mvreplay");
    // The save point's place is the end of the file, and its bytes are already on disk when the
    // call returns.
    EXPECT_EQ(ref.pos, std::filesystem::file_size(first_file()));
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3}));
    const std::string bytes = read_file(first_file());
    // The tag is a hash of the last 64 bytes before the place, which ties a link to the content
    // and not just to a name and a length.
    EXPECT_EQ(ref.tag, save::fnv1a(bytes.substr(bytes.size() - 64)));
    s.close(nullptr);
    const auto f = read(first_file());
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].day, 4u);
    EXPECT_EQ(f.segments[0].hash, snapshot::state_hash(game));
    EXPECT_EQ(f.head, head);
}

TEST_F(RecordingSession, ASavesHeaderLinksTheAttachedSession) {
    game.origin = save::Demo{};
    // With no session attached the header is still made, but carries no link.
    EXPECT_FALSE(save::meta_of(game, save::SaveKind::Manual, "x")->replay);
    Session s = start();
    game.session = s.shared();
    report(1);
    const auto meta = save::meta_of(game, save::SaveKind::Manual, "x");
    ASSERT_TRUE(meta);
    ASSERT_TRUE(meta->replay);
    // Making the header wrote the pending entry, so a further save point has nothing to add and
    // gives the same link.
    EXPECT_EQ(*meta->replay, s.save_point()) << "the entries were written first";
    EXPECT_EQ(meta->replay->pos, std::filesystem::file_size(first_file()));
    game.session.reset();
    s.close(nullptr);
}

TEST_F(RecordingSession, ADayIsWrittenAtTheFirstPumpOfTheNext) {
    Session s = start();
    report(1);
    report(2);
    // The day has not changed since the start, so the pump leaves both entries waiting.
    s.pump(game);
    written(s);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3})) << "day 4 still runs";
    set_day(5);
    s.pump(game);
    set_day(6);
    // A day without entries leaves no empty record: only one record of kind 4 follows, holding
    // both entries of day 4.
    s.pump(game);  // day 5 had no entries
    written(s);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4}));
    s.close(nullptr);
    const auto f = read(first_file());
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].entries.size(), 2u);
}

TEST_F(RecordingSession, CheckpointNeedsTenDaysAndThirtySeconds) {
    Session s = start();
    report(1);
    // From day 4 to day 14 is exactly ten days, but one second is still lacking, so the entries
    // are written without a checkpoint.
    set_day(14);
    later(29);
    s.pump(game);
    s.save_point();
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4})) << "10 days in 29 s: no checkpoint";
    // The thirtieth second completes both conditions. The new entry is written before the
    // checkpoint, so the snapshot comes after everything that led to it.
    later(1);
    report(2);
    s.pump(game);
    s.save_point();
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4, 2}));
    s.close(nullptr);
    const auto f = read(first_file());
    ASSERT_EQ(f.segments[0].keyframes.size(), 1u);
    EXPECT_EQ(f.segments[0].keyframes[0].day, 14u);
    EXPECT_EQ(f.segments[0].keyframes[0].at, 3u);
}

TEST_F(RecordingSession, BattleStartGivesTheBattleThenEntriesThenACheckpoint) {
    Session s = start();
    report(1);
    battle_start::BattleStart bs;
    bs.ordinal = 1;
    bs.day = 4;
    hook::record_battle_start(bs);
    hook::HOOK.slot().checkpoint_wanted = true;
    // While the army snap is due, the pump writes the battle but no checkpoint, and the wish for
    // one stays set for a later pump.
    game.snap_due = true;
    s.pump(game);
    written(s);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 5})) << "a due army snap puts it off";
    EXPECT_TRUE(hook::HOOK.slot().checkpoint_wanted);
    game.snap_due = false;
    s.pump(game);
    s.save_point();
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 5, 4, 2}));
    EXPECT_FALSE(hook::HOOK.slot().checkpoint_wanted);
    s.close(nullptr);
    const auto f = read(first_file());
    ASSERT_EQ(f.segments[0].battles.size(), 1u);
    // The battle is filed at 0 although an entry was reported before it, because its record
    // precedes the entries in the file.
    EXPECT_EQ(f.segments[0].battles[0].first, 0u);
    EXPECT_EQ(f.segments[0].battles[0].second, bs);
}

TEST_F(RecordingSession, CloseWritesPendingEntriesAndAFinalCheckpointOnlyWithAGame) {
    {
        Session s = start();
        report(1);
        // Closing without a game still writes what was pending and takes the recorder off the
        // hook, but there is no state to make a checkpoint from.
        s.close(nullptr);
        EXPECT_FALSE(hook::HOOK.slot().recorder);
    }
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4}));
    *wall += 5;
    {
        Session s = start();
        report(1);
        // With a game the close ends in a checkpoint. The wall clock moved on by 5 ms, hence the
        // name ending in 128.
        s.close(&game);
    }
    EXPECT_EQ(kinds(replays / "replay-1700000000128.mvreplay"), (std::vector{1, 3, 4, 2}));
}

// Brought up to date for watching: the entries, and a checkpoint of today
// once the day is past the last snapshot's, none for a game not at rest.
TEST_F(RecordingSession, UpToDateWritesTodaysCheckpointWhenTheDayMoved) {
    Session s = start();
    report(1);
    const auto at = s.up_to_date(game);
    EXPECT_EQ(at.pos, std::filesystem::file_size(first_file()));
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4})) << "still the first day";
    set_day(6);
    report(2);
    // The day has moved on, but the due snap blocks the checkpoint. The entries are written all
    // the same, so the call after it only has the checkpoint to add.
    game.snap_due = true;
    s.up_to_date(game);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4})) << "the armies not snapped";
    game.snap_due = false;
    const auto ref = s.up_to_date(game);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4, 2}));
    EXPECT_EQ(ref.pos, std::filesystem::file_size(first_file()));
    s.up_to_date(game);
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4, 2})) << "once a day";
    s.close(nullptr);
    const auto f = read(first_file());
    ASSERT_EQ(f.segments[0].keyframes.size(), 1u);
    EXPECT_EQ(f.segments[0].keyframes[0].day, 6u);
}

TEST_F(RecordingSession, ATakenNameMovesToTheNextMillisecond) {
    std::filesystem::create_directories(replays);
    // The name the session would pick is occupied, so it must step from 123 to 124 and leave the
    // other file's content alone.
    write_file(first_file(), "someone else's");
    Session s = start();
    EXPECT_EQ(s.save_point().file, "replay-1700000000124.mvreplay");
    EXPECT_EQ(read_file(first_file()), "someone else's");
    s.close(nullptr);
}

TEST_F(RecordingSession, LoadedSaveContinuesTheFileAfterTheCut) {
    file::ReplayRef at_save;
    {
        Session s = start();
        report(1);
        // The link is taken between the two entries, so everything from the second one on lies
        // behind the cut.
        at_save = s.save_point();
        report(2);
        set_day(5);
        s.pump(game);
        s.close(&game);
    }
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4, 2}));
    *wall += 1000;
    {
        // Resuming cuts the file at the link's place and adds a new segment start there. The
        // second entries record and the final checkpoint go, and 1, 3, 4, 4, 2 becomes 1, 3, 4, 3.
        // The file keeps its name though the wall clock has moved.
        auto s = Session::resume(replays, at_save, game, head, clock());
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->save_point().file, at_save.file);
        s->close(nullptr);
    }
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 3}));
    const auto f = read(first_file());
    ASSERT_EQ(f.segments.size(), 2u);
    EXPECT_EQ(f.segments[0].entries.size(), 1u) << "play after the save is cut off";
}

TEST_F(RecordingSession, ResumeStartsANewFileWhenTheLinkCannotBeContinued) {
    file::ReplayRef at_save;
    {
        Session s = start();
        report(1);
        at_save = s.save_point();
        s.close(nullptr);
    }
    const std::string original = read_file(first_file());
    struct Case {
        const char* name;
        std::function<void(file::ReplayRef&)> spoil;
    };
    // Each case breaks one thing the link depends on: the tag, the length, the file itself or the
    // form of its name. Resuming must still succeed, but in a new file.
    const Case cases[] = {
        {"another line of play", [](file::ReplayRef& r) { r.tag = *r.tag + 1; }},
        {"shorter file",
         [&](file::ReplayRef&) { write_file(first_file(), original.substr(0, 30)); }},
        {"deleted file", [&](file::ReplayRef&) { std::filesystem::remove(first_file()); }},
        {"not a replay name", [](file::ReplayRef& r) { r.file = "../replay-1.mvreplay"; }},
    };
    std::uint64_t ms = 1800000000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins from the intact file, since the case before may have shortened or
        // removed it.
        write_file(first_file(), original);
        file::ReplayRef link = at_save;
        c.spoil(link);
        // Read after the spoiling, so the check below compares with the spoiled file and not the
        // original.
        const std::string before =
            std::filesystem::exists(first_file()) ? read_file(first_file()) : "";
        *wall = ms;
        auto s = Session::resume(replays, link, game, head, clock());
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->save_point().file, "replay-" + std::to_string(ms) + ".mvreplay");
        s->close(nullptr);
        if (!before.empty()) {
            EXPECT_EQ(read_file(first_file()), before) << "left as it was";
        }
        // The new file is named after the wall time, so each case gets a time of its own and
        // cannot meet the file of the case before.
        ms += 10;
    }
}

TEST_F(RecordingSession, AGameNotAtRestTouchesNoFile) {
    // at_rest gives nothing for a game at rest and otherwise the reason it is not, which start
    // hands on as its error.
    ASSERT_TRUE(snapshot::at_rest(game) == std::nullopt);
    Game busy = field_game();
    // A pause with a held reveal is what makes this game busy.
    busy.pause.emplace();
    busy.held_reveals.emplace_back(0, game::Shown{});
    ASSERT_TRUE(snapshot::at_rest(busy));
    auto s = Session::start(replays, busy, head, clock());
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), *snapshot::at_rest(busy));
    EXPECT_FALSE(std::filesystem::exists(replays) && !std::filesystem::is_empty(replays));

    file::ReplayRef link;
    {
        Session live = start();
        link = live.save_point();
        // This entry is written after the link, so the file is longer than the link's place and a
        // wrong cut would show.
        report(1);
        live.close(nullptr);
    }
    const std::string before = read_file(first_file());
    // The refusal has to come before the cut. The old file stays byte for byte the same, and the
    // count below shows that no new one was made either.
    ASSERT_FALSE(Session::resume(replays, link, busy, head, clock()));
    EXPECT_EQ(read_file(first_file()), before) << "not cut";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(replays),
                            std::filesystem::directory_iterator()),
              1);
}

// A recording process killed outright: every complete record reads, and a
// save made before the kill continues the file at its place.
TEST_F(RecordingSession, SurvivesSigkill) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // The child works on its own copy of the fixture. Its entries and its change to day 5 do not
    // reach the parent, whose game is still on day 4 for the resume.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        auto s = Session::start(replays, game, head, clock());
        // _exit leaves at once, without running the rest of the test program a second time in the
        // child.
        if (!s) ::_exit(2);
        report(1);
        const auto ref = s->save_point();
        report(2);
        set_day(5);
        s->pump(game);
        // This save point sees that all records are on disk before the link is sent, so the parent
        // cannot kill the child too early.
        s->save_point();
        const std::string text = record::to_text(ref);
        (void)!::write(pipe_fds[1], text.data(), text.size());
        ::close(pipe_fds[1]);
        // The child waits here for the kill, so its session is never closed and no final
        // checkpoint is written.
        for (;;) ::pause();
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buf[256];
    // The read ends once every writing end of the pipe is closed, which is why the parent closes
    // its own copy first.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(pipe_fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto ref = record::from_text<file::ReplayRef>(text);
    ASSERT_TRUE(ref) << text;

    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 4}));
    const auto f = read(first_file());
    // The reader's end is the size of the file, so no half-written record is left behind the last
    // complete one.
    EXPECT_EQ(f.end, std::filesystem::file_size(first_file()));
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].entries.size(), 2u);

    auto s = Session::resume(replays, *ref, game, head, clock());
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->save_point().file, ref->file);
    s->close(nullptr);
    // The link was made before the second entry, so that record is cut off and the new segment
    // takes its place.
    EXPECT_EQ(kinds(first_file()), (std::vector{1, 3, 4, 3}));
}

}  // namespace
}  // namespace rules::recording::session
