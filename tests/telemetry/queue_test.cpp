/*
 * Checks the telemetry queue against real files in a temporary folder. The tests push items under
 * a byte cap, then compare the in-memory list with what lies on disk, because the two must agree
 * after a push, an eviction, a refusal or a purge. An item is one file: a JSON header line, a line
 * feed, then the raw body. Where a change has to outlive the process, a second Queue is opened on
 * the same folder and its list is compared instead.
 */
#include "telemetry/queue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "support/support.h"

namespace telemetry::queue {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The braces pick the iterator-range constructor, as the iterators do not convert to a byte; no
// terminating zero is added.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

Meta meta_of(std::string path, Class klass) {
    Meta m;
    m.path = std::move(path);
    m.klass = klass;
    return m;
}

// Keeps the order of items(), so a comparison checks the order as well as which items are left.
std::vector<std::uint64_t> seqs(const Queue& q) {
    std::vector<std::uint64_t> out;
    for (const auto& item : q.items()) out.push_back(item.meta.seq);
    return out;
}

TEST(TelemetryQueue, FirstItemOfAnEmptyFolder) {
    TempDir dir;
    auto q = Queue::open(dir / "queue", 1000);
    ASSERT_TRUE(q);
    auto seq = q->push(meta_of("/v1/ping", Class::Always), bytes("{}"));
    ASSERT_TRUE(seq);
    EXPECT_EQ(*seq, 1u);
    EXPECT_EQ(
        read_file(dir / "queue" / "00000000000000000001.item"),
        "{\"seq\":1,\"path\":\"/v1/ping\",\"class\":\"always\",\"tries\":0,\"not_before\":0}\n{}");
    // The size is that of the whole file: header, line feed and body. The cap counts the same way.
    EXPECT_EQ(q->items().front().size,
              read_file(dir / "queue" / "00000000000000000001.item").size());
}

TEST(TelemetryQueue, OpeningListsInOrderAndDropsBadFiles) {
    TempDir dir;
    const auto folder = dir / "queue";
    fs::create_directories(folder);
    // Number 7 is written before 3, so the sorted result below cannot come from the order of
    // creation. The header leaves out tries and not_before, which opening accepts.
    write_file(folder / file_name(7),
               "{\"seq\":7,\"path\":\"/v1/out\",\"class\":\"always\"}\nbody");
    write_file(folder / file_name(3),
               "{\"seq\":3,\"path\":\"/v1/events\",\"class\":\"consent\"}\n{\"cut");
    write_file(folder / file_name(9),
               "{\"seq\":9,\"path\":\"/v1/out\",\"class\":\"always\"}");  // no header line
    write_file(folder / file_name(10), "{}\nbody");                       // no path
    // A repeated key spoils the header, even though its first value agrees with the file name.
    write_file(folder / file_name(11),
               "{\"seq\":11,\"seq\":12,\"path\":\"/v1/out\",\"class\":\"always\"}\n");
    write_file(folder / "00000000000000000012.tmp", "left alone");
    auto q = Queue::open(folder, 1000);
    ASSERT_TRUE(q);
    EXPECT_EQ(seqs(*q), (std::vector<std::uint64_t>{3, 7}));
    // The next number follows the highest item kept, 7. The dropped files 9 to 11 and the .tmp
    // file do not move it.
    EXPECT_EQ(q->next_seq(), 8u);
    for (const std::uint64_t gone : {9, 10, 11}) EXPECT_FALSE(fs::exists(folder / file_name(gone)));
    EXPECT_TRUE(fs::exists(folder / "00000000000000000012.tmp"));
    // The cut body is kept as it is.
    auto body = q->body(3);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "{\"cut");
}

TEST(TelemetryQueue, CapRefusesOneByteOverAndEvictsOldestWhateverTheClass) {
    TempDir dir;
    const Meta m = meta_of("/v1/out", Class::Always);
    // Seq 0 is as long as the real seq 1, so this length holds for the first push. The cap then
    // leaves room for a line feed and 10 body bytes, and the 11-byte body below comes to cap + 1.
    const std::uint64_t header =
        std::string(
            "{\"seq\":0,\"path\":\"/v1/out\",\"class\":\"always\",\"tries\":0,\"not_before\":0}")
            .size();
    const std::uint64_t cap = header + 1 + 10;
    auto q = Queue::open(dir / "queue", cap);
    ASSERT_TRUE(q);
    auto big = q->push(m, bytes("01234567890"));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), (PushError{TooBig{cap + 1, cap}}));
    EXPECT_TRUE(q->items().empty());
    // A refused push uses up no number.
    EXPECT_EQ(q->next_seq(), 1u);
    EXPECT_TRUE(fs::is_empty(dir / "queue"));

    // Two items of 5-byte bodies fit; a third evicts the oldest, an "always" item.
    auto wide = Queue::open(dir / "wide", 2 * (header + 1 + 5) + 10);
    ASSERT_TRUE(wide);
    ASSERT_TRUE(wide->push(m, bytes("aaaaa")));
    ASSERT_TRUE(wide->push(meta_of("/v1/out", Class::Consent), bytes("bbbbb")));
    ASSERT_TRUE(wide->push(m, bytes("ccccc")));
    EXPECT_EQ(seqs(*wide), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_FALSE(fs::exists(dir / "wide" / file_name(1)));
}

// An item that follows another pushes out only items nobody follows; with no
// room left beside the followed ones it is refused and leaves no file.
TEST(TelemetryQueue, AFollowingItemKeepsTheFollowedOnes) {
    TempDir dir;
    // With headers counted, the report, the 60-byte item and the first save together pass 400
    // bytes, while the report and that save fit. So only item 2 goes, although item 1 is older.
    auto q = Queue::open(dir / "queue", 400);
    ASSERT_TRUE(q);
    Meta report = meta_of("/v1/crash", Class::Consent);
    report.token = "r";
    Meta save = meta_of("/v1/crash/save", Class::Consent);
    save.after = "r";
    ASSERT_TRUE(q->push(report, bytes(std::string(100, 'r'))));
    ASSERT_TRUE(q->push(meta_of("/v1/out", Class::Always), bytes(std::string(60, 'o'))));
    ASSERT_TRUE(q->push(save, bytes(std::string(100, 's'))));
    EXPECT_EQ(seqs(*q), (std::vector<std::uint64_t>{1, 3}));
    // Even without item 3, this save would not fit beside the followed report. Item 3 is still
    // listed afterwards, so the refusal comes before anything is evicted.
    auto refused = q->push(save, bytes(std::string(200, 's')));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<TooBig>(refused.error()));
    EXPECT_EQ(seqs(*q), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_FALSE(fs::exists(dir / "queue" / file_name(4)));
}

// A write that fails midway (the file size limit stands in for a full disk)
// queues nothing, leaves no file and keeps the items queued before.
TEST(TelemetryQueue, AFullDiskQueuesNothingAndKeepsTheRest) {
    TempDir dir;
    auto q = Queue::open(dir / "queue", 1 << 20);
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->push(meta_of("/v1/out", Class::Always), bytes("kept")));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an error
    // that push can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the old value can be put back without privileges. The 64
    // KiB body crosses 4096 bytes partway through.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto full = q->push(meta_of("/v1/out", Class::Always), bytes(std::string(64 << 10, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal handler are restored before the next ASSERT, which would otherwise
    // leave the test early and pass both on to later tests.
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(full);
    EXPECT_TRUE(std::holds_alternative<Io>(full.error()));
    EXPECT_EQ(seqs(*q), std::vector<std::uint64_t>{1});
    // Counting regular files also catches a leftover under a temporary name, which a check for one
    // item name would miss.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "queue")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    auto reopened = Queue::open(dir / "queue", 1 << 20);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(seqs(*reopened), std::vector<std::uint64_t>{1});
}

TEST(TelemetryQueue, UnknownNumbersTouchNothing) {
    TempDir dir;
    auto q = Queue::open(dir / "queue", 1000);
    ASSERT_TRUE(q);
    // Written after the open, so the file is on disk but not in the queue's list. Removing and
    // rescheduling go by the list and leave it alone.
    write_file(dir / "queue" / file_name(40), "stray");
    q->remove(40);
    EXPECT_TRUE(fs::exists(dir / "queue" / file_name(40)));
    // Rescheduling an unlisted number counts as success, though nothing is written.
    EXPECT_TRUE(q->reschedule(40, 3, 99));
    EXPECT_EQ(read_file(dir / "queue" / file_name(40)), "stray");
    auto none = q->body(40);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no header");
}

TEST(TelemetryQueue, RescheduleBodyAndPurges) {
    TempDir dir;
    auto q = Queue::open(dir / "queue", 10000);
    ASSERT_TRUE(q);
    Meta framed = meta_of("/v1/crash/save", Class::Consent);
    framed.header = record::Value(record::Value::Object{{"kind", record::Value("save")}});
    framed.token = "t";
    framed.after = "r";
    // The body holds a line feed of its own: only the first one in the file parts header from
    // body.
    const auto a = *q->push(framed, bytes("line\nnext"));
    const auto b = *q->push(meta_of("/v1/ping", Class::Always), {});
    const auto c = *q->push(meta_of("/v1/events", Class::Consent), bytes("e"));
    // An empty body is a valid result, distinct from an error.
    auto empty = q->body(b);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Rescheduling rewrites the stored header, so a second Queue sees the new values, with token,
    // after and the body intact.
    ASSERT_TRUE(q->reschedule(a, 2, 1234));
    auto again = Queue::open(dir / "queue", 10000);
    ASSERT_TRUE(again);
    const Meta& kept = again->items().front().meta;
    EXPECT_EQ(kept.tries, 2u);
    EXPECT_EQ(kept.not_before, 1234u);
    EXPECT_EQ(kept.token, "t");
    EXPECT_EQ(kept.after, "r");
    EXPECT_EQ(kept.header, framed.header);
    auto body = again->body(a);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "line\nnext");

    // Items a and c are of the consent class and go, files included; the ping stays until
    // purge_all.
    q->purge_consent();
    EXPECT_EQ(seqs(*q), (std::vector<std::uint64_t>{b}));
    EXPECT_FALSE(fs::exists(dir / "queue" / file_name(c)));
    q->purge_all();
    EXPECT_TRUE(q->items().empty());
    EXPECT_FALSE(fs::exists(dir / "queue" / file_name(b)));
}

}  // namespace
}  // namespace telemetry::queue
