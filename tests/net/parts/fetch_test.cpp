// The ranged downloader's coordinator over a scripted transport whose clock
// only the coordinator moves: a round of the coordinator waits until every
// request under way is parked, so the timing rules run without waiting.
#include "net/parts/fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/mirror/pauses.h"
#include "support/support.h"

namespace {
namespace fetch_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using parts::Reply;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Answer = base::Result<Reply, std::string>;

// Exactly 4 * 1024 * 1024 bytes. The tests place this size on the one-stream side and one byte
// more on the eight-piece side, so it marks the last size that is not split.
constexpr std::uint64_t MIB4 = 4'194'304;

// The i / 509 term shifts the sequence a little every 509 bytes, so it repeats only after 253 *
// 509 = 128777 bytes. Pieces of 1048576 bytes do not line up with that period, so a join that
// swapped or shifted pieces would not compare equal to the body.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 509) % 253);
    return bytes;
}

// One recorded request. Both ends of the range are inclusive, as in an HTTP range: 0 to 0 is one
// byte, and from 0 to 1048575 is 1048576 bytes.
struct Call {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    fs::path file;
    bool floored = false;
    std::uint64_t floor = 0;
    // Time on the scripted clock when the request began, not real time. range() fills it in under
    // the lock.
    parts::Instant at;

    // The range alone does not tell a hedge from a retry, since both may begin in the middle of a
    // piece; the name of the file it writes to does.
    bool hedge() const { return file.string().find(".hedge") != std::string::npos; }
};

// Declared ahead because Busy points to it. The destructor of Busy calls settle(), so its body has
// to stand after the class.
class Script;
// A piece's thread between a returned request and its next step (a sleep, a
// wait, another request or its end): the clock waits for it, so a slowly
// scheduled thread is not left behind by whole rounds.
struct Busy {
    Script* owner = nullptr;
    // Runs when the thread ends, as the object is thread_local. A piece whose last request has
    // returned and which takes no further step is thereby taken off the busy count; without this
    // the clock would wait for it until the timeout.
    ~Busy();
};
// One per thread, and a null owner means no busy spell is open, so a thread counts at most once in
// busy_. The pointer does not own the Script: a thread with an open spell must end before that
// Script is destroyed.
thread_local Busy BUSY;

// A transport that answers from a handler in memory and keeps its own clock. Piece threads enter
// through range(), wait() and sleep(); the coordinator's sleep() is the one place where time
// advances. The counters running_, parked_ and busy_ tell it when the threads have come to rest,
// so every change to them is made under lock_ and followed by a notify on changed_.
class Script final : public parts::RangeNet {
  public:
    using Handler =
        std::function<Answer(Script&, const Call&, const update::Progress&, const update::Cancel&)>;

    Script(std::string body, Handler handler)
        : body_(std::move(body)), handler_(std::move(handler)) {}

    // Ends the thread's busy spell, records the request, runs the handler and opens a new busy
    // spell on the way out. From entry to return a piece's thread is thus counted as running or
    // busy, except for the short gap after settle().
    Answer range(std::string_view, std::uint64_t from, std::uint64_t to, const fs::path& file,
                 bool floored, std::uint64_t floor, const update::Progress& progress,
                 const update::Cancel& cancel) override {
        Call call{from, to, file, floored, floor, {}};
        settle();
        {
            // The time, the list entry and the running count change in one hold of the lock, so
            // the clock cannot see a request in calls_ that is not yet counted as running.
            std::lock_guard guard(lock_);
            call.at = now_;
            calls_.push_back(call);
            ++running_;
        }
        changed_.notify_all();
        // Tells sleep() on this thread that it is called from inside a request and must count as
        // parked.
        IN_CALL = true;
        // Called without lock_, because handlers use sleep(), park(), calls() and returned(),
        // which take it themselves, and std::mutex is not recursive.
        auto answer = handler_(*this, call, progress, cancel);
        IN_CALL = false;
        {
            std::lock_guard guard(lock_);
            // running_ falls and busy_ rises under the same lock; between two separate locks the
            // clock could find everything at rest and move on.
            --running_;
            ++returned_;
            // The constructing thread is left out: its branch of sleep() waits for busy_ to be 0
            // and never calls settle(), so a spell opened by the probe there would block its own
            // clock.
            if (std::this_thread::get_id() != caller_ && !BUSY.owner) {
                BUSY.owner = this;
                ++busy_;
            }
        }
        changed_.notify_all();
        return answer;
    }

    // Notes the duration asked for, which the tests compare with the expected Retry-After waits,
    // then leaves the waiting itself to the base class.
    bool wait(std::chrono::milliseconds duration, const update::Cancel& cancel) override {
        settle();
        {
            std::lock_guard guard(lock_);
            waits_.push_back(duration);
        }
        return RangeNet::wait(duration, cancel);
    }

    parts::Instant now() override {
        std::lock_guard guard(lock_);
        return now_;
    }

    // On the coordinator's thread the clock moves once every request under
    // way is parked and every piece whose sleep has ended is awake again (a
    // short real pause lets the pieces between two requests reach the next);
    // on a piece's thread the sleep lasts until it has moved that far, parked
    // when it is inside a request.
    void sleep(std::chrono::milliseconds duration) override {
        // The coordinator's branch: wait for rest, advance the time, wake the sleepers.
        if (std::this_thread::get_id() == caller_) {
            std::this_thread::sleep_for(1ms);
            std::unique_lock guard(lock_);
            // All conditions must hold at once. wakes_ is sorted, so its first entry is the
            // earliest: if that is not later than now_, a thread is due to wake and has not yet
            // removed its entry. The 20 s are real time; when they run out the test is marked
            // failed, but the clock still moves, so the run can go on instead of hanging here.
            if (!changed_.wait_for(guard, 20s, [&] {
                    return calls_.size() >= min_calls && running_ == parked_ && busy_ == 0 &&
                           (wakes_.empty() || *wakes_.begin() > now_) && !cancelled_held() &&
                           !(hold && hold(calls_, now_));
                })) {
                ADD_FAILURE() << "the requests never settled";
            }
            now_ += duration;
            guard.unlock();
            changed_.notify_all();
            return;
        }
        // Before the lock is taken, as settle() locks it too.
        settle();
        std::unique_lock guard(lock_);
        const bool in_call = IN_CALL;
        // Only a sleeper inside a request is part of running_. Counting one that sleeps between
        // requests would give, say, 7 running and 8 parked, and the clock would never find the two
        // equal.
        if (in_call) ++parked_;
        changed_.notify_all();
        // The end is computed and entered under one lock, so the clock cannot advance in between.
        // A duration of zero gives wake == now_, and the wait below returns at once.
        const auto wake = now_ + duration;
        const auto mine = wakes_.insert(wake);
        // Has no timeout of its own: it relies on the coordinator continuing to call sleep() until
        // the time is reached.
        changed_.wait(guard, [&] { return now_ >= wake; });
        // Erases by iterator, which removes this thread's entry alone; erasing by value would also
        // drop other threads that wake at the same instant.
        wakes_.erase(mine);
        if (in_call) --parked_;
        guard.unlock();
        changed_.notify_all();
    }

    // Writes `count` bytes of the range from its start into its file.
    void write(const Call& call, std::uint64_t count, const update::Progress& progress) {
        // The offset into the body is the start of this request, not of the piece, so a retry or
        // hedge that begins in the middle gets the bytes that belong there.
        write_file(call.file, body_.substr(call.from, count));
        // Reported after the file is written, and counted from the start of this request rather
        // than of the file.
        progress(count);
    }
    // The whole range, answered 206.
    Answer serve(const Call& call, const update::Progress& progress) {
        // Plus one because `to` is inclusive.
        write(call, call.to - call.from + 1, progress);
        return Reply{206, body_.size(), std::nullopt};
    }
    // Holds the request, counted as parked, until `until` holds or it is
    // cancelled; true when it was cancelled.
    bool park(
        const update::Cancel& cancel, const std::function<bool()>& until = [] { return false; }) {
        // A list, because its iterators stay valid while other requests add and remove their own
        // entries.
        std::list<const update::Cancel*>::iterator held;
        {
            std::lock_guard guard(lock_);
            // Counted as parked and entered in held_ together, so that a cancel which arrives from
            // here on is noticed by the clock's condition.
            ++parked_;
            held = held_.insert(held_.end(), &cancel);
        }
        changed_.notify_all();
        bool cancelled = false;
        for (;;) {
            // Asked before `until`, so a request that is cancelled and released at the same moment
            // reports the cancel.
            if (cancel()) {
                cancelled = true;
                break;
            }
            // Runs without lock_, so the condition may call calls(), returned() or idle().
            if (until()) break;
            // A short real pause between polls; the scripted clock does not move by it.
            std::this_thread::sleep_for(200us);
        }
        {
            std::lock_guard guard(lock_);
            --parked_;
            // The entry points to the caller's `cancel`, so it has to go before this returns and
            // that object may end.
            held_.erase(held);
        }
        changed_.notify_all();
        return cancelled;
    }

    // Returns a copy made under the lock, since piece threads may append while the caller reads
    // it.
    std::vector<Call> calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::vector<std::chrono::milliseconds> waits() {
        std::lock_guard guard(lock_);
        return waits_;
    }
    // Counts every request that has come back, the probe and failed ones included.
    std::size_t returned() {
        std::lock_guard guard(lock_);
        return returned_;
    }
    // Takes no lock itself because now() does. The clock starts at zero, so this is the time since
    // the Script was made.
    double seconds() { return std::chrono::duration<double>(now().time_since_epoch()).count(); }
    // True when no piece's thread is between a returned request and its next
    // step.
    bool idle() {
        std::lock_guard guard(lock_);
        return busy_ == 0;
    }
    // Ends the calling thread's busy spell (Busy below) when it has one.
    void settle() {
        {
            std::lock_guard guard(lock_);
            // Nothing to end when this thread has no spell, or has one that belongs to another
            // Script. This makes repeated calls harmless to the count.
            if (BUSY.owner != this) return;
            BUSY.owner = nullptr;
            --busy_;
        }
        changed_.notify_all();
    }

    const std::string& body() const { return body_; }
    // With the default of 0 the clock could move before the piece threads have made their first
    // requests, since nothing running and nothing parked also counts as rest. Tests that depend on
    // time set 9: the probe and eight pieces.
    std::size_t min_calls = 0;  // the clock waits for this many requests
    // The clock also waits while this holds of the requests so far and the
    // time: for a request the coordinator is due to start from a thread of
    // its own, which may be scheduled late.
    std::function<bool(const std::vector<Call>&, parts::Instant)> hold;

  private:
    // Separate for each thread, so a request on one piece's thread does not make another thread's
    // sleep count as parked.
    static inline thread_local bool IN_CALL = false;
    std::size_t busy_ = 0;
    std::string body_;
    Handler handler_;
    // The thread that constructs the Script is taken for the coordinator's, so a test has to
    // construct it on the thread that calls fetch.
    std::thread::id caller_ = std::this_thread::get_id();
    std::mutex lock_;
    std::condition_variable changed_;
    parts::Instant now_{};
    std::vector<Call> calls_;
    std::vector<std::chrono::milliseconds> waits_;
    // Requests whose handler has not returned. parked_ counts those among them that are waiting in
    // sleep() or park(); when the two are equal, no handler is doing work.
    std::size_t running_ = 0;
    std::size_t parked_ = 0;
    std::size_t returned_ = 0;
    // The cancels of the parked requests: one that has been cancelled is on
    // its way out, and the clock waits for it, however slowly it is scheduled.
    std::list<const update::Cancel*> held_;
    // The caller must hold lock_. The cancels run under it too, so one that took the same lock
    // would block.
    bool cancelled_held() const {
        return std::any_of(held_.begin(), held_.end(), [](const auto* c) { return (*c)(); });
    }
    // A multiset, as several pieces may wake at the same instant.
    std::multiset<parts::Instant> wakes_;  // the ends of the pieces' sleeps
};

Busy::~Busy() {
    if (owner) owner->settle();
}

// The index of the piece whose range begins at `from` for a file of `size`.
std::uint32_t piece_of(std::uint64_t from, std::uint64_t size) {
    // The last piece also takes the remainder, hence the limit of 7. For 4194305 bytes a piece is
    // 524288, and byte 4194304 gives 8, which becomes 7. The size must be at least 8, or the
    // division is by zero.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(from / (size / 8), 7));
}

// A download of one scripted transport into a fresh folder, watching the
// callbacks: both run on this thread, and the progress never falls.
struct Download {
    // Declared before dest, which is built from it; members are initialised in the order of
    // declaration.
    TempDir dir;
    fs::path dest = dir / "file.bin";
    std::vector<std::uint64_t> progress;
    std::function<bool()> stop = [] { return false; };
    std::thread::id caller = std::this_thread::get_id();
    bool off_thread = false;

    // Runs the download with a floor of 204800 for the whole file and default hedging. Both
    // callbacks only record, apart from asking `stop`, and expect_sound() judges the record
    // afterwards.
    base::Result<parts::Sized, std::string> fetch(
        Script& net, std::optional<std::uint64_t> expected = std::nullopt,
        std::uint64_t limit = UINT64_MAX) {
        return parts::fetch_sized(
            net, "https://files.example/file.bin", dest, limit, expected, true, 204'800,
            [&](std::uint64_t n) {
                // Once set, the flag stays set, so a single call on a wrong thread is not hidden
                // by later ones.
                off_thread |= std::this_thread::get_id() != caller;
                progress.push_back(n);
            },
            [&] {
                off_thread |= std::this_thread::get_id() != caller;
                return stop();
            },
            parts::Hedging{});
    }
    // What is left in the folder.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            out.push_back(entry.path().filename().string());
        }
        // The directory iterator gives no fixed order; sorting makes the list comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    void expect_sound() const {
        EXPECT_FALSE(off_thread) << "a callback ran on another thread";
        // Equal neighbours pass: the progress may stand still, but not go down.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the progress fell";
    }
};

// Answers the probe with the file's size and serves each range whole, except
// where `piece` answers first.
Script::Handler ranges(std::function<std::optional<Answer>(
                           Script&, const Call&, const update::Progress&, const update::Cancel&)>
                           piece = nullptr) {
    // Holds `piece` by value, since the handler lives on in the Script after this function has
    // returned. Locals that the hook itself captures by reference still have to outlive the
    // download.
    return [piece](Script& net, const Call& call, const update::Progress& progress,
                   const update::Cancel& cancel) -> Answer {
        // The probe asks for the single byte 0. Piece 0 also begins at 0 but ends later, so both
        // ends are tested. As the probe is dealt with here, a hook that sees from == 0 is looking
        // at piece 0.
        if (call.from == 0 && call.to == 0) {
            write_file(call.file, net.body().substr(0, 1));
            return Reply{206, net.body().size(), std::nullopt};
        }
        if (piece) {
            // An empty optional hands the request on to the normal answer below.
            if (auto answer = piece(net, call, progress, cancel)) return std::move(*answer);
        }
        return net.serve(call, progress);
    };
}

// Resets the mirror state around every test, so that pauses noted by one test's busy answers do
// not carry over into the next.
class RangedCoordinator : public ::testing::Test {
  protected:
    void SetUp() override { mirror::testing::reset(); }
    void TearDown() override { mirror::testing::reset(); }

    static std::string log_of(const std::function<void()>& body) {
        ::testing::internal::CaptureStderr();
        // A failed ASSERT inside the body returns from the body alone, so the capture is still
        // closed below and the test goes on with the log.
        body();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(RangedCoordinator, SmallFilesGoToOneStreamAndLargerOnesToEightPieces) {
    {
        // A known small size, or one above the limit, asks nothing.
        Script net(pattern(16), ranges());
        Download run;
        EXPECT_EQ(run.fetch(net, MIB4), parts::Sized::OneStream);
        EXPECT_EQ(run.fetch(net, MIB4 + 10, MIB4 + 9), parts::Sized::OneStream);
        EXPECT_TRUE(net.calls().empty());
    }
    {
        // The probe's size decides as well; its file goes.
        Script net(pattern(MIB4), ranges());
        Download run;
        EXPECT_EQ(run.fetch(net), parts::Sized::OneStream);
        EXPECT_EQ(net.calls().size(), 1U);
        EXPECT_TRUE(run.files().empty());
        Script big(pattern(MIB4 + 100), ranges());
        EXPECT_EQ(run.fetch(big, std::nullopt, MIB4 + 99), parts::Sized::OneStream);
    }

    // The smallest size that is split: one byte above the threshold.
    Script net(pattern(MIB4 + 1), ranges());
    Download run;
    std::string log;
    log = log_of([&] {
        auto done = run.fetch(net);
        ASSERT_TRUE(done) << done.error();
        EXPECT_EQ(*done, parts::Sized::Complete);
    });
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content.
    EXPECT_TRUE(read_file(run.dest) == net.body());
    EXPECT_EQ(run.files(), std::vector<std::string>{"file.bin"});
    EXPECT_EQ(run.progress.back(), MIB4 + 1);
    run.expect_sound();
    EXPECT_NE(log.find("download: 4194305 bytes in 8 pieces from https://files.example/file.bin"),
              std::string::npos)
        << log;

    auto calls = net.calls();
    ASSERT_EQ(calls.size(), 9U);
    EXPECT_FALSE(calls[0].floored);  // the probe has no floor
    // The probe has returned before the pieces start, so it is first. The pieces come from several
    // threads in no fixed order, which is why they are sorted next.
    calls.erase(calls.begin());
    std::sort(calls.begin(), calls.end(), [](auto& a, auto& b) { return a.from < b.from; });
    // 4194305 / 8 = 524288 with one byte over. Pieces 0 to 6 have 524288 bytes each, and piece 7
    // runs from 3670016 to 4194304, which is 524289 bytes.
    const std::uint64_t n = (MIB4 + 1) / 8;
    for (std::uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(calls[k].from, k * n) << k;
        EXPECT_EQ(calls[k].to, k < 7 ? (k + 1) * n - 1 : MIB4) << k;
        EXPECT_TRUE(calls[k].floored);
        // The floor for the whole file is shared out over the pieces: 25600 each.
        EXPECT_EQ(calls[k].floor, 204'800U / 8);
        EXPECT_NE(calls[k].file.filename().string().find(".piece" + std::to_string(k) + ".try"),
                  std::string::npos);
    }
    EXPECT_GT(calls[7].to - calls[7].from, calls[0].to - calls[0].from);  // the remainder
}

TEST_F(RangedCoordinator, TheProbeAnswers) {
    // `log` is a text that must appear; when it is empty, no line about a download may appear at
    // all.
    struct Case {
        std::string name;
        std::vector<Answer> answers;  // of the probes, in turn
        bool one_stream;
        std::string error;
        std::size_t probes;
        std::vector<std::chrono::milliseconds> waits;
        std::string log;
    };
    const auto busy = [](std::uint16_t status, std::optional<std::uint64_t> after) {
        return Answer(Reply{status, std::nullopt, after});
    };
    // Busy answers with a Retry-After are repeated after a wait, at most three times: four 503
    // answers give three waits of 5 s and then the error. A Retry-After of 600 is cut to 60 s.
    // Without the header the first 429 is already the error. Other answers that bring no usable
    // size lead to one stream instead of an error.
    const std::vector<Case> cases{
        {"range ignored", {busy(200, std::nullopt)}, true, "", 1, {}, ""},
        {"206 without a size", {busy(206, std::nullopt)}, true, "", 1, {}, ""},
        {"a failure",
         {Answer(base::err(std::string("curl: (7) refused")))},
         true,
         "",
         1,
         {},
         "download: no range probe, one stream: curl: (7) refused"},
        {"503, Retry-After 5",
         {busy(503, 5), busy(503, 5), busy(503, 5), busy(503, 5)},
         false,
         "the server answered HTTP 503 to the range probe",
         4,
         {5s, 5s, 5s},
         ""},
        {"503 then the size",
         {busy(503, 5), Answer(Reply{206, MIB4, std::nullopt})},
         true,
         "",
         2,
         {5s},
         ""},
        {"Retry-After above a minute",
         {busy(503, 600), busy(200, std::nullopt)},
         true,
         "",
         2,
         {60s},
         ""},
        {"429 without Retry-After",
         {busy(429, std::nullopt)},
         false,
         "the server answered HTTP 429 to the range probe",
         1,
         {},
         ""},
    };
    for (const auto& c : cases) {
        // Reset for each case as well, since the fixture does so only once for the whole table.
        mirror::testing::reset();
        std::size_t probe = 0;
        Script net(pattern(64),
                   [&](Script&, const Call& call, const update::Progress&,
                       const update::Cancel&) -> Answer {
                       // A file is written even for answers that fail, so the check for an empty
                       // folder shows that it was removed.
                       write_file(call.file, "x");
                       // at() throws when more probes arrive than the case has answers for.
                       return c.answers.at(probe++);
                   });
        Download run;
        // No case expects Complete, so a result that was never assigned fails the checks below.
        base::Result<parts::Sized, std::string> got = parts::Sized::Complete;
        const std::string log = log_of([&] { got = run.fetch(net); });
        if (c.one_stream) {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(*got, parts::Sized::OneStream) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), c.error) << c.name;
        }
        EXPECT_EQ(net.calls().size(), c.probes) << c.name;
        EXPECT_EQ(net.waits(), c.waits) << c.name;
        EXPECT_TRUE(run.files().empty()) << c.name;
        if (c.log.empty()) {
            EXPECT_EQ(log.find("download"), std::string::npos) << c.name << ": " << log;
        } else {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
        }
    }
}

TEST_F(RangedCoordinator, APieceCutShortKeepsItsBytesAndAsksForTheRest) {
    const std::uint64_t size = MIB4 * 2;
    const std::uint64_t start = 2 * (size / 8);
    // Half of one piece: 8388608 / 16 = 524288 bytes of the 1048576.
    const std::uint64_t half = size / 16;
    Script net(pattern(size), ranges([&](Script& s, const Call& call, const update::Progress& p,
                                         const update::Cancel&) -> std::optional<Answer> {
                   // Matches the first request of piece 2 alone. The retry begins at 2097152 +
                   // 524288 = 2621440, falls through and is served whole.
                   if (call.from != start) return std::nullopt;
                   s.write(call, half, p);
                   return Answer(base::err(std::string("curl: (18) transfer closed")));
               }));
    Download run;
    std::string log = log_of([&] {
        auto done = run.fetch(net);
        ASSERT_TRUE(done) << done.error();
    });
    EXPECT_TRUE(read_file(run.dest) == net.body());
    EXPECT_EQ(run.files(), std::vector<std::string>{"file.bin"});
    run.expect_sound();
    EXPECT_NE(log.find("download piece 2, try 1 of 3: curl: (18) transfer closed"),
              std::string::npos)
        << log;
    std::vector<std::uint64_t> asked;
    for (const auto& call : net.calls()) {
        if (piece_of(call.from, size) == 2 && call.to != 0) asked.push_back(call.from);
    }
    // The second request starts where the kept bytes end; a restart from the beginning would list
    // `start` twice.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{start, start + half}));
}

TEST_F(RangedCoordinator, APieceThatFailsThreeTimesFailsTheDownload) {
    const std::uint64_t size = MIB4 * 2;
    struct Case {
        std::function<Answer(Script&, const Call&, const update::Progress&)> answer;
        std::string error;
    };
    // In the second case every try brings 10 bytes, and they are kept. The third try therefore
    // asks for 1048576 - 20 = 1048556 bytes, which is the number in its error.
    const std::vector<Case> cases{
        {[](Script&, const Call&, const update::Progress&) {
             return Answer(base::err(std::string("stalled")));
         },
         "stalled"},
        {[](Script& s, const Call& call, const update::Progress& p) {
             s.write(call, 10, p);
             return Answer(Reply{206, std::nullopt, std::nullopt});
         },
         "piece 5 came back with 10 bytes, not " + std::to_string(size / 8 - 20)},
        {[](Script&, const Call&, const update::Progress&) {
             return Answer(Reply{200, std::nullopt, std::nullopt});
         },
         "the server answered HTTP 200 to a range request"},
    };
    for (const auto& c : cases) {
        Script net(pattern(size), ranges([&](Script& s, const Call& call, const update::Progress& p,
                                             const update::Cancel&) -> std::optional<Answer> {
                       // Found by index and not by exact start, because the later tries in the
                       // second case begin 10 and 20 bytes into the piece.
                       if (piece_of(call.from, size) != 5) return std::nullopt;
                       return c.answer(s, call, p);
                   }));
        Download run;
        base::Result<parts::Sized, std::string> got = parts::Sized::Complete;
        const std::string log = log_of([&] { got = run.fetch(net); });
        ASSERT_FALSE(got) << c.error;
        EXPECT_EQ(got.error(), c.error);
        EXPECT_NE(log.find("download piece 5, try 3 of 3: " + c.error), std::string::npos) << log;
        EXPECT_EQ(log.find("try 4"), std::string::npos) << log;
        // The piece files go, the destination is never made.
        EXPECT_TRUE(run.files().empty());
        run.expect_sound();
    }
}

TEST_F(RangedCoordinator, BusyRepliesWaitAtMostThreeTimes) {
    const std::uint64_t size = MIB4 * 2;
    const std::uint64_t start3 = 3 * (size / 8);
    {
        // Twice busy, then served: the waits are no failed tries.
        std::size_t busy = 0;
        Script net(pattern(size), ranges([&](Script&, const Call& call, const update::Progress&,
                                             const update::Cancel&) -> std::optional<Answer> {
                       // The start is tested first, so requests for other pieces never touch
                       // `busy`, which is a plain counter.
                       if (call.from != start3 || busy == 2) return std::nullopt;
                       ++busy;
                       return Answer(Reply{503, std::nullopt, 1});
                   }));
        Download run;
        const std::string log = log_of([&] {
            auto done = run.fetch(net);
            ASSERT_TRUE(done) << done.error();
        });
        EXPECT_TRUE(read_file(run.dest) == net.body());
        EXPECT_EQ(net.waits(), (std::vector<std::chrono::milliseconds>{1s, 1s}));
        EXPECT_NE(log.find("download piece 3: the server is busy, waiting 1 s"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("try 1"), std::string::npos) << log;
        EXPECT_EQ(log.find("hedge"), std::string::npos) << log;
    }
    struct Case {
        std::optional<std::uint64_t> retry_after;
        std::uint16_t status;
        std::size_t waits;
    };
    // With Retry-After 1, three waits are allowed and the fourth 503 is the error. A 429 without
    // the header fails at once, with no wait.
    for (const Case c : {Case{1, 503, 3}, Case{std::nullopt, 429, 0}}) {
        // Piece 0 never ends by itself, so piece 3 is never the last one.
        Script net(pattern(size),
                   ranges([&](Script& s, const Call& call, const update::Progress&,
                              const update::Cancel& cancel) -> std::optional<Answer> {
                       if (call.from == 0) {
                           // Returns once the download cancels piece 0, which it has to do after
                           // piece 3 has failed; otherwise this test would not end.
                           s.park(cancel);
                           return Answer(base::err(std::string("cancelled")));
                       }
                       if (call.from != start3) return std::nullopt;
                       return Answer(Reply{c.status, std::nullopt, c.retry_after});
                   }));
        Download run;
        base::Result<parts::Sized, std::string> got = parts::Sized::Complete;
        log_of([&] { got = run.fetch(net); });
        ASSERT_FALSE(got);
        // The error is that of piece 3, not the "cancelled" of the piece stopped because of it.
        EXPECT_EQ(got.error(),
                  "the server answered HTTP " + std::to_string(c.status) + " to a range request");
        EXPECT_EQ(net.waits().size(), c.waits);
        EXPECT_TRUE(run.files().empty());
    }
}

// Two ways to a hedge. In "stalled" piece 7 has nine tenths of its bytes and the others end at 10
// s, when the hedge is due at once. In "slow" the others end at 0 s with piece 7 at one tenth, and
// the hedge is due at 3 s.
TEST_F(RangedCoordinator, TheLastPieceIsHedgedOnceWhenItStallsOrLagsAndJoinsByteExact) {
    const std::uint64_t size = MIB4 * 2;
    const std::uint64_t n = size / 8;
    struct Case {
        std::string name;
        std::chrono::seconds others;  // how long the other pieces take
        double hedged_at;             // seconds
    };
    for (const Case& c : {Case{"stalled", 10s, 10.0}, Case{"slow", 0s, 3.0}}) {
        // Piece 7 brings part of its bytes, then nothing until it is ended.
        const std::uint64_t reached = c.others > 0s ? n * 9 / 10 : n / 10;
        Script net(pattern(size),
                   ranges([&](Script& s, const Call& call, const update::Progress& p,
                              const update::Cancel& cancel) -> std::optional<Answer> {
                       // The hedge is served whole and so finishes first, while the primary stays
                       // parked until it is cancelled.
                       if (call.hedge()) return std::nullopt;
                       if (call.from == 7 * n) {
                           s.write(call, reached, p);
                           s.park(cancel);
                           return Answer(base::err(std::string("cancelled")));
                       }
                       auto answer = s.serve(call, p);
                       // The bytes are written and reported first; the request then stays open for
                       // this long on the scripted clock.
                       s.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(c.others));
                       return answer;
                   }));
        net.min_calls = 9;
        // Stops the clock half a second after the due time until the hedge request has been
        // recorded, so a late thread cannot push its start past the bound checked below. A hedge
        // that never comes ends in the clock's timeout.
        net.hold = [&](const std::vector<Call>& calls, parts::Instant now) {
            const bool hedged = std::any_of(calls.begin(), calls.end(),
                                            [](const Call& call) { return call.hedge(); });
            return !hedged && std::chrono::duration<double>(now.time_since_epoch()).count() >=
                                  c.hedged_at + 0.5;
        };
        Download run;
        std::string log = log_of([&] {
            auto done = run.fetch(net);
            ASSERT_TRUE(done) << c.name << ": " << done.error();
        });
        EXPECT_TRUE(read_file(run.dest) == net.body()) << c.name;
        EXPECT_EQ(run.files(), std::vector<std::string>{"file.bin"}) << c.name;
        run.expect_sound();

        std::vector<Call> hedges;
        for (const auto& call : net.calls()) {
            if (call.hedge()) hedges.push_back(call);
        }
        // Exactly one, even though the primary goes on making no progress.
        ASSERT_EQ(hedges.size(), 1U) << c.name;
        EXPECT_EQ(hedges[0].from, 7 * n + reached) << c.name;
        EXPECT_EQ(hedges[0].to, size - 1) << c.name;
        const double at = std::chrono::duration<double>(hedges[0].at.time_since_epoch()).count();
        EXPECT_GE(at, c.hedged_at) << c.name;
        // Within ten coordinator rounds of its due time: a loaded machine can
        // hold a returned piece's own steps past a round or two.
        EXPECT_LT(at, c.hedged_at + 1.0) << c.name;
        const std::string from = std::to_string(7 * n + reached);
        EXPECT_NE(log.find("download piece 7: a slow tail, hedged from byte " + from),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("download piece 7: the hedge from byte " + from + " finished first"),
                  std::string::npos)
            << log;
    }
}

TEST_F(RangedCoordinator, AHedgeThatCannotJoinIsDroppedAndThePrimaryFinishes) {
    const std::uint64_t size = MIB4 * 2;
    const std::uint64_t n = size / 8;
    // Counts the requests of the primary for piece 7. Atomic because the hedge's thread reads it
    // while the primary's thread raises it.
    std::atomic<int> tries{0};
    Script net(pattern(size), ranges([&](Script& s, const Call& call, const update::Progress& p,
                                         const update::Cancel& cancel) -> std::optional<Answer> {
                   if (call.from < 7 * n) return std::nullopt;
                   const auto count = [&](auto pick) {
                       const auto calls = s.calls();
                       return std::count_if(calls.begin(), calls.end(), pick);
                   };
                   if (call.hedge()) {
                       // Served once the primary's first request gave up its bytes.
                       s.park(cancel, [&] { return tries.load() == 2; });
                       return std::nullopt;
                   }
                   // The order is forced from both sides: the first try waits for the hedge to
                   // start, the hedge waits for the second try, and the second try waits for the
                   // hedge to end.
                   if (++tries == 1) {
                       // Reports bytes, then answers without the range: they are lost.
                       s.write(call, n / 2, p);
                       s.park(cancel,
                              [&] { return count([](const Call& c) { return c.hedge(); }) == 1; });
                       // Takes away the bytes already reported, so the primary has nothing left
                       // for the hedge's part to follow on.
                       fs::remove(call.file);
                       return Answer(Reply{200, std::nullopt, std::nullopt});
                   }
                   // The next try waits for the hedge to end, then brings the piece.
                   s.park(cancel, [&] { return s.returned() == 9 + 1 && s.idle(); });
                   return std::nullopt;
               }));
    net.min_calls = 9;
    Download run;
    std::string log = log_of([&] {
        auto done = run.fetch(net);
        ASSERT_TRUE(done) << done.error();
    });
    EXPECT_TRUE(read_file(run.dest) == net.body());
    EXPECT_EQ(run.files(), std::vector<std::string>{"file.bin"});
    run.expect_sound();
    EXPECT_NE(log.find("download piece 7: the hedge cannot join the primary's bytes; dropped"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("download piece 7, try 1 of 3: the server answered HTTP 200 to a range "
                       "request"),
              std::string::npos)
        << log;
}

TEST_F(RangedCoordinator, ACancelEndsEveryRequestAndLeavesNoFile) {
    const std::uint64_t size = MIB4 * 2;
    Script net(pattern(size), ranges([&](Script& s, const Call& call, const update::Progress& p,
                                         const update::Cancel& cancel) -> std::optional<Answer> {
                   // Leaves one finished piece file beside seven partial ones, so the cleanup is
                   // checked for both kinds.
                   if (call.from == 0) return std::nullopt;  // piece 0 comes whole
                   s.write(call, 100, p);
                   s.park(cancel);
                   return Answer(base::err(std::string("cancelled")));
               }));
    // Makes sure all eight pieces have asked before the clock can reach the time of the cancel.
    net.min_calls = 9;
    Download run;
    // Bound to the scripted clock, so the cancel comes at the same point of the download however
    // slow the machine is.
    run.stop = [&] { return net.seconds() >= 1.0; };
    std::string log = log_of([&] {
        auto got = run.fetch(net);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), "cancelled");
    });
    EXPECT_TRUE(run.files().empty());
    run.expect_sound();
    EXPECT_LE(net.seconds(), 1.5);                           // within a round of the cancel
    EXPECT_EQ(log.find("try 1"), std::string::npos) << log;  // stopped requests are no tries
}

}  // namespace fetch_tests
}  // namespace
