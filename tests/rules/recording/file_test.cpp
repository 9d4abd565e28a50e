/*
 * Builds replay files byte by byte, compares them with what a Writer leaves on disk, and feeds
 * whole and damaged ones to the reader. A file is an eight-byte start followed by records, each a
 * five-byte head and a payload. The HEAD record comes first, a SEGMENT opens a stretch of play,
 * and ENTRIES, BATTLE and CHECKPOINT records belong to the segment before them. A Writer queues
 * what it is sent, so a test calls sync or destroys the Writer before it looks for those records
 * in the file.
 */
#include "rules/recording/file.h"

#include "record/record.h"
#include "rules/save/format.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace rules::recording::file {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Heads made from different strings differ in this one field, which lets a test tell which of two
// heads a file holds.
header::ReplayHeader head_of(std::string version) {
    header::ReplayHeader h;
    h.morvek = std::move(version);
    h.platform = "linux x86_64 64-bit";
    h.language = "en";
    return h;
}
// Has to stay above HEAD_JSON, which is made from it: globals of one source file are initialised
// from top to bottom.
const header::ReplayHeader TEST_HEAD = head_of("1.7.1");
const std::string HEAD_JSON = record::to_text(TEST_HEAD);

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string text_of(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The explicit length keeps the three zero bytes, at the first of which a plain literal would end.
std::string file_start() {
    return std::string("MVRP\x01\x00\x00\x00", 8);
}
// The result is five bytes longer than the payload, so rec(6, "x") is 6 bytes. The sizes expected
// further down count on that.
std::string rec(std::uint8_t kind, const std::string& payload) {
    return text_of(record_bytes(kind, bytes_of(payload)));
}
// The default body is no packed snapshot. It serves because reading a file hands the snapshot on
// as it is, and unpacking it is a separate step.
std::string state(std::uint8_t kind, Stamp stamp, std::uint64_t day, std::uint64_t hash,
                  const std::string& body = "zz") {
    return rec(kind, text_of(state_head(stamp, day, hash)) + body);
}
std::string entries(const std::vector<Entry>& list) {
    return rec(ENTRIES, text_of(stream::encode(list)));
}

Entry music(std::uint8_t track, std::uint64_t stretch) {
    return Entry{stream::Music{track}, Stamp{stretch, 0}};
}

// The two empty options are the position to resume at and the tag to check there; without them a
// new file is made.
Writer open_new(const std::filesystem::path& path) {
    auto w = Writer::open(path, TEST_HEAD, std::nullopt, std::nullopt);
    EXPECT_TRUE(w) << (w ? "" : w.error());
    return std::move(*w);
}

TEST(ReplayFile, NewFileIsTheFileHeadAndOneHeadRecord) {
    TempDir dir;
    // The folder "sub" does not exist yet, so opening the file has to create it.
    const auto path = dir / "sub" / "replay-1.mvreplay";
    { Writer w = open_new(path); }
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes, file_start() + rec(HEAD, HEAD_JSON));
    auto file = read(path);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->head, TEST_HEAD);
    EXPECT_TRUE(file->segments.empty());
    EXPECT_EQ(file->end, bytes.size());
}

TEST(ReplayFile, NewFileNeverOverwritesAnOldOne) {
    TempDir dir;
    const auto path = dir / "replay-1.mvreplay";
    write_file(path, "old bytes that must stay");
    EXPECT_FALSE(Writer::open(path, TEST_HEAD, std::nullopt, std::nullopt));
    EXPECT_EQ(read_file(path), "old bytes that must stay");
}

TEST(ReplayFile, WriterRecordsInQueueOrderAndSyncGivesThePosition) {
    TempDir dir;
    const auto path = dir / "replay-2.mvreplay";
    // The file's start is 8 bytes and the head of its first record 5.
    const std::uint64_t head_end = 8 + 5 + HEAD_JSON.size();
    battle_start::BattleStart start;
    start.ordinal = 3;
    {
        Writer w = open_new(path);
        EXPECT_EQ(w.sync(), head_end);
        w.send(State{SEGMENT, R"({"game":1})", Stamp{7, 2}, 4, 0xabc});
        w.send(Record{ENTRIES, stream::encode(std::vector{music(3, 7)})});
        w.battle(start);
        w.send(State{CHECKPOINT, R"({"game":2})", Stamp{9, 0}, 5, 0xdef});
        // Returns only once everything queued is written, so the position can be compared with the
        // file's size while the writer is still open.
        const auto pos = w.sync();
        EXPECT_EQ(pos, std::filesystem::file_size(path));
    }
    auto file = read(path);
    ASSERT_TRUE(file) << file.error();
    ASSERT_EQ(file->segments.size(), 1u);
    const Segment& seg = file->segments[0];
    EXPECT_EQ(seg.stamp, (Stamp{7, 2}));
    EXPECT_EQ(seg.day, 4u);
    EXPECT_EQ(seg.hash, 0xabcu);
    auto body = save::unpack(text_of(seg.snapshot));
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, R"({"game":1})");
    ASSERT_EQ(seg.entries.size(), 2u);
    EXPECT_EQ(seg.entries[0], music(3, 7));
    // Nobody sent this entry: the checkpoint's hash turns up among the entries, under the
    // checkpoint's own stamp.
    EXPECT_EQ(seg.entries[1], (Entry{stream::StateHash{0xdef}, Stamp{9, 0}}));
    ASSERT_EQ(seg.battles.size(), 1u);
    // The number of entries that came before the battle, here the one piece of music.
    EXPECT_EQ(seg.battles[0].first, 1u);
    EXPECT_EQ(seg.battles[0].second, start);
    ASSERT_EQ(seg.keyframes.size(), 1u);
    // Counts the checkpoint's own hash entry too: the music and the hash make 2.
    EXPECT_EQ(seg.keyframes[0].at, 2u);
    EXPECT_EQ(seg.keyframes[0].day, 5u);
}

// A cut record or an unknown kind ends the reading quietly and keeps what came before. A complete
// record that is out of place or cannot be decoded fails the whole file.
TEST(ReplayFile, ReadStopsQuietlyOrFails) {
    const std::string head = file_start() + rec(HEAD, HEAD_JSON);
    const std::string seg = state(SEGMENT, {1, 0}, 0, 9);
    const std::string some = entries({music(1, 2), music(2, 3)});
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;         // empty: reads
        std::size_t entries = 0;   // of the only segment
        // With kind 6 in the middle, reading stops in front of that record, so its 6 bytes and the
        // sound entries after it all lie past `end`.
        std::size_t end_less = 0;  // bytes past `end`
    };
    const Case cases[] = {
        {"eight bytes", file_start(), "a replay without its header"},
        {"twelve bytes", file_start() + "\x01\x02\x00\x00", "a replay without its header"},
        {"short", "MVR", "not a replay file"},
        {"magic", "MVRQ\x01\x00\x00\x00", "not a replay file"},
        {"version", std::string("MVRP\x02\x00\x00\x00", 8), "a replay of format 2"},
        {"cut last record", head + seg + some.substr(0, some.size() - 1), "", 0, some.size() - 1},
        {"kind 0", head + seg + rec(0, "x") + some, "", 0, 6 + some.size()},
        {"kind 6", head + seg + rec(6, "x") + some, "", 0, 6 + some.size()},
        {"whole", head + seg + some, "", 2, 0},
        {"keyframe head", head + seg + rec(CHECKPOINT, std::string(27, 'x')),
         "a keyframe without its head"},
        {"checkpoint first", head + state(CHECKPOINT, {1, 0}, 0, 9),
         "a checkpoint before any segment"},
        {"entries first", head + some, "entries before any segment"},
        {"battle first", head + rec(BATTLE, "{}"), "a battle before any segment"},
        {"bad stream", head + seg + rec(ENTRIES, "\x07"), "not a replay stream of this version"},
        {"bad head", file_start() + rec(HEAD, "{}"), "missing field `format` at line 1 column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = read_bytes(bytes_of(c.bytes));
        if (!c.error.empty()) {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error(), c.error);
            continue;
        }
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(file->end, c.bytes.size() - c.end_less);
        ASSERT_EQ(file->segments.size(), 1u);
        EXPECT_EQ(file->segments[0].entries.size(), c.entries);
    }
}

// What is not a replay the program wrote is refused before it is read, and
// a pipe without waiting for a writer: under a 4 GiB address space, where
// reading the 3 GiB file whole ran out of memory.
TEST(ReplayFile, ReadRefusesAPipeAFolderAndAFilePastItsBound) {
    struct Case {
        const char* name;
        std::uintmax_t size;  // 0: a pipe; 1: a folder
        const char* error;
    };
    const Case cases[] = {
        {"a pipe", 0, "not a regular file"},
        {"a folder", 1, "not a regular file"},
        {"one byte past the bound", READ_CAP + 1, "the file is too long"},
        {"3 GiB", std::uintmax_t{3} << 30, "the file is too long"},
    };
    // This style runs the test binary anew for each child instead of only forking, and the address
    // space limit and the alarm then apply to that child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "replay-1.mvreplay";
        if (c.size == 0) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (c.size == 1) {
            std::filesystem::create_directories(path);
        } else {
            // The file starts as a valid replay and is then stretched, so that only its length can
            // be the reason to refuse it.
            write_file(path, file_start() + rec(HEAD, HEAD_JSON));
            std::filesystem::resize_file(path, c.size);
        }
        const auto run = [&] {
            // The 4 is widened before the shift, since 4 << 30 does not fit in an int.
            const rlim_t four_gib = rlim_t{4} << 30;
            const rlimit limit{four_gib, four_gib};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
            ::alarm(20);
            const auto file = read(path);
            // Exit code 0 means the expected error, 1 any other outcome and 2 that the limit could
            // not be set. If the read hangs, the alarm kills the child by a signal, which does not
            // count as an exit with code 0.
            std::_Exit(!file && file.error() == c.error ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

TEST(ReplayFile, LastHeadRecordWins) {
    const std::string bytes = file_start() + rec(HEAD, record::to_text(head_of("a"))) +
                              rec(HEAD, record::to_text(head_of("b")));
    auto file = read_bytes(bytes_of(bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->head, head_of("b"));
}

// The 64-bit FNV-1a hash, written out here so that tag_in is checked against a separate
// calculation. The loop variable is unsigned because a negative char would flip the upper bits of
// the hash as well.
std::uint64_t fnv(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(ReplayFile, TagHashesUpToSixtyFourBytesBeforeThePlace) {
    TempDir dir;
    const auto path = dir / "t";
    std::string bytes;
    // Steps of 7 give 100 different byte values, so a window that is off by one byte holds
    // different bytes.
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i * 7));
    write_file(path, bytes);
    for (std::uint64_t p : {0u, 1u, 30u, 64u, 65u, 100u}) {
        SCOPED_TRACE(p);
        // Place 30 hashes bytes 0 to 29, place 65 hashes bytes 1 to 64 and place 100 hashes bytes
        // 36 to 99.
        const std::size_t n = std::min<std::uint64_t>(p, 64);
        EXPECT_EQ(tag_in(path, p).value(), fnv(bytes.substr(p - n, n)));
    }
    EXPECT_EQ(tag_in(path, 0).value(), 14695981039346656037ull);
    EXPECT_FALSE(tag_in(path, 101));
}

// Each test starts from a file of three records: head, segment, entries. The members are
// initialised in the order they stand in, so `dir` must come before `path`.
struct Resume : ::testing::Test {
    TempDir dir;
    std::filesystem::path path = dir / "replay-5.mvreplay";
    std::string head = file_start() + rec(HEAD, HEAD_JSON);
    std::string seg = state(SEGMENT, {1, 0}, 0, 9);
    std::string later = entries({music(1, 2)});
    void SetUp() override { write_file(path, head + seg + later); }
    base::Result<Writer, std::string> open_at(std::uint64_t pos,
                                              std::optional<std::uint64_t> tag = std::nullopt) {
        // Passes a head unlike the one in the file, so that a resume which rewrote the head would
        // show in the bytes.
        return Writer::open(path, head_of("other"), pos, tag);
    }
};

TEST_F(Resume, RefusesPlacesThatAreNotARecordEnd) {
    const std::uint64_t size = head.size() + seg.size() + later.size();
    struct Case {
        std::uint64_t pos;
        std::optional<std::uint64_t> tag;
        std::string error;
    };
    // Position 8 is where the head record begins, and that record has to stay. The last case names
    // a true record end, so only the wrong tag can refuse it.
    const Case cases[] = {
        {8, {}, "8 is before the replay's first block"},
        {3, {}, "3 is before the replay's first block"},
        {head.size() + 3, {}, std::to_string(head.size() + 3) + " is inside a block"},
        {size + 1,
         {},
         "the replay ends at " + std::to_string(size) + ", not at " + std::to_string(size + 1)},
        {head.size(), fnv("something else"),
         "the replay before " + std::to_string(head.size()) + " is another line of play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        auto w = open_at(c.pos, c.tag);
        ASSERT_FALSE(w);
        EXPECT_EQ(w.error(), c.error);
    }
    EXPECT_EQ(std::filesystem::file_size(path), size) << "a refused resume touches nothing";

    write_file(path, "MVRQ");
    EXPECT_EQ(open_at(12).error(), "not a replay file to resume");
    // A missing file is refused as well: resuming does not fall back to making a new one.
    std::filesystem::remove(path);
    EXPECT_EQ(open_at(12).error(), "not a replay file to resume");
}

// A link planted at the replay's name is never written through, nor is
// anything that is not a plain file.
TEST_F(Resume, NeverThroughALink) {
    const TempDir elsewhere;
    const auto victim = elsewhere / "victim.mvreplay";
    const std::string whole = head + seg + later;
    std::filesystem::rename(path, victim);
    // The link leads to a complete replay, so the refusal comes from the link and not from what is
    // behind it.
    std::filesystem::create_symlink(victim, path);
    auto w = open_at(head.size());
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), "not a replay file to resume");
    EXPECT_EQ(testing_support::read_file(victim), whole);
    std::filesystem::remove(path);
    // Nothing holds the other end of this pipe, so an open that waited for one would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(open_at(head.size()));
}

TEST_F(Resume, AtTheFileLengthOrWithTheRightTag) {
    const std::uint64_t size = head.size() + seg.size() + later.size();
    {
        auto w = open_at(size);
        ASSERT_TRUE(w) << w.error();
        EXPECT_EQ(w->sync(), size);
    }
    const std::uint64_t cut = head.size() + seg.size();
    // Taken while the file is still whole. It covers only bytes before the cut, so it stays right
    // whatever follows them.
    const auto tag = tag_in(path, cut).value();
    {
        auto w = open_at(cut, tag);
        ASSERT_TRUE(w) << w.error();
        // The cut happens on opening, before anything is sent.
        EXPECT_EQ(std::filesystem::file_size(path), cut);
        w->send(Record{ENTRIES, stream::encode(std::vector{music(9, 4)})});
        w->sync();
    }
    EXPECT_EQ(read_file(path), head + seg + entries({music(9, 4)}))
        << "cut at the place, continued there, head kept";
}

TEST(ReplayFile, CutBytesHoldsNoSegment) {
    battle_start::BattleStart start;
    start.ordinal = 2;
    auto bytes = cut_bytes(TEST_HEAD, start, std::vector{music(4, 1)});
    ASSERT_TRUE(bytes);
    const std::string expect = file_start() + rec(HEAD, HEAD_JSON) +
                               rec(BATTLE, record::to_text(start)) + entries({music(4, 1)});
    EXPECT_EQ(text_of(*bytes), expect);
    // The pieces are in the normal file format, but without a segment in front of the battle they
    // do not read as a replay on their own.
    auto back = read_bytes(*bytes);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), "a battle before any segment");
}

// A write that cannot complete (the file size limit) is cut back, so the
// record after it lands at the same place and the file stays readable.
TEST(ReplayFile, FailedWriteIsCutBackAndLaterRecordsStayAligned) {
    TempDir dir;
    const auto path = dir / "replay-7.mvreplay";
    const std::string small = entries({music(1, 1)});
    std::string huge_json(4096, 'a');
    std::uint64_t before = 0;
    {
        Writer w = open_new(path);
        w.send(State{SEGMENT, "{}", Stamp{}, 0, 1});
        before = w.sync();
        // Lower the limit on this process's file size only while the writer
        // thread writes the big record: it gets EFBIG or a short write.
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default this signal ends the process. Ignored, it leaves the write to fail with an
        // error the writer can handle.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit low = old;
        // Leaves room for 100 of the record's 5 + 4096 bytes, so part of it can reach the disk and
        // has to be cut off again. Only the soft limit is lowered, because an ordinary process
        // could not raise the hard one back.
        low.rlim_cur = before + 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
        w.send(Record{ENTRIES, Bytes(huge_json.begin(), huge_json.end())});
        EXPECT_EQ(w.sync(), before) << "a failed write does not move the position";
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(std::filesystem::file_size(path), before);
        // The writer adds the record head itself, so the five bytes of it are taken off here and
        // the file still grows by the full size of `small`.
        w.send(Record{ENTRIES, bytes_of(small.substr(5))});
        EXPECT_EQ(w.sync(), before + small.size());
    }
    // Reading to the very end shows that no remains of the failed record lie between the segment
    // and the entries.
    auto file = read(path);
    ASSERT_TRUE(file) << file.error();
    ASSERT_EQ(file->segments.size(), 1u);
    EXPECT_EQ(file->segments[0].entries, std::vector{music(1, 1)});
    EXPECT_EQ(file->end, std::filesystem::file_size(path));
}

}  // namespace
}  // namespace rules::recording::file
