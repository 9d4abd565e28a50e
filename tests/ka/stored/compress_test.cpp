/*
 * Runs the converter on small temporary folders and checks both sides of its work: which files
 * remain on disk, and what a reader finds meanwhile. Trees come from the local helpers, which
 * write plain pictures, finished copies or part files; the tests then call the conversion and read
 * back through the lookup functions. Two tests run a second thread against a live conversion and
 * keep their assertions for after the join, so such a thread only fills variables that the main
 * thread reads later. Expected log lines are compared by capturing stderr, so a capture has to
 * start before the call that writes.
 */
#include "ka/stored/compress.h"
#include "ka/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

namespace {
namespace compress_tests {

namespace fs = std::filesystem;
using ka::stored::convert_tree;
using ka::stored::Converting;
using ka::stored::ConvertStats;
using ka::stored::IoError;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string text_of(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

// Builds the same bytes for the same size and seed. Of each 128 bytes the first 32 are noise from
// the generator and the other 96 hold a value that changes only every 700 bytes, so the result
// compresses but not to almost nothing. The generator steps on each byte, used or not.
std::string picture(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = (i / 32) % 4 == 0 ? static_cast<char>(x >> 24) : static_cast<char>(i / 700 + seed);
    }
    return out;
}

// Plants a finished copy straight from the encoder, without running the converter, so a test can
// set up a state that a conversion would otherwise have to produce.
void write_copy(const fs::path& path, const std::string& logical) {
    const auto frame =
        ka::stored::encode(std::vector<std::uint8_t>(logical.begin(), logical.end()));
    write_file(path, text_of(frame));
}

// Directory order is unspecified, so the names are sorted by bytes before a test compares them in
// order; capitals come before small letters.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A game tree of `count` pictures (with a few other files) and their contents
// by relative logical path.
std::map<std::string, std::string> make_tree(const fs::path& root, int count) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < count; ++i) {
        // Every third picture goes into the subfolder, and the ending alternates in both kind and
        // letter case: 0 gives Graphics/Windows/p0.LIT, 1 gives Graphics/p1.ugs. With 36 pictures,
        // 12 land in Windows and 24 directly in Graphics, a split the racing test counts on.
        const std::string rel = (i % 3 == 0 ? "Graphics/Windows/" : "Graphics/") +
                                std::string("p") + std::to_string(i) + (i % 2 ? ".ugs" : ".LIT");
        // The sizes spread out so that files take unequal time: picture 0 has 1000 bytes, picture
        // 35 has 1000 + 277165 = 278165.
        files[rel] =
            picture(static_cast<std::size_t>(1000 + i * 7919 % 300000), static_cast<unsigned>(i));
    }
    // These two must survive a conversion unchanged, and they must not be counted in its totals.
    files["Rus_Units.ini"] = "[units]";
    files["Graphics/readme.txt"] = "not a picture";
    for (const auto& [rel, content] : files) write_file(root / rel, content);
    return files;
}

TEST(StoredConvert, CleansLeftoversAndReplacesStaleCopies) {
    const TempDir dir;
    write_file(dir / "a.ugs", "plain a");
    // The copy differs from the plain file in letter case as well as in content. It still belongs
    // to a.ugs and must go, or the folder would hold two copies of one logical file.
    write_copy(dir / "A.UGS.lz4", "stale a");
    // No b.lit exists beside this part, so its removal cannot depend on a picture being converted.
    write_file(dir / "b.lit.lz4.part", "half");
    write_file(dir / "notes.txt", "notes");
    const auto stats = convert_tree(dir.path());
    ASSERT_TRUE(stats) << stats.error().text;
    EXPECT_EQ(stats->converted, 1u);
    EXPECT_EQ(stats->replaced, 1u);
    EXPECT_EQ(stats->parts_removed, 1u);
    // Seven is the length of "plain a"; the stale copy's content does not count.
    EXPECT_EQ(stats->plain_bytes, 7u);
    EXPECT_EQ(stats->stored_bytes, fs::file_size(dir / "a.ugs.lz4"));
    EXPECT_THAT(names_in(dir.path()), testing::ElementsAre("a.ugs.lz4", "notes.txt"));
    EXPECT_EQ(text_of(*ka::stored::find(dir.path(), "a.ugs")->read(ka::files::GAME_FILE_CAP)),
              "plain a");

    testing::internal::CaptureStderr();
    // Both results are logged inside one capture, so the text can show that the second call added
    // nothing.
    ka::stored::log_conversion(dir.path(), stats);
    // A second run finds nothing to do and says nothing.
    const auto again = convert_tree(dir.path());
    ka::stored::log_conversion(dir.path(), again);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, testing::HasSubstr("stored: " + dir.path().string() +
                                        ": 1 pictures compressed (7 plain bytes to " +
                                        std::to_string(stats->stored_bytes) +
                                        " stored), 1 replaced, 1 leftover parts removed\n"));
    // Searches for the prefix again, starting one character past its first appearance; finding
    // another would mean that the run without work had logged a line.
    EXPECT_EQ(log.find("stored:", log.find("stored:") + 1), std::string::npos) << log;
    EXPECT_EQ(*again, ConvertStats{});
}

TEST(StoredConvert, LinksAreNotFollowedAndAnUnlistableFolderFails) {
    const TempDir dir;
    write_file(dir / "outside/x.ugs", "outside");
    write_file(dir / "game/in.ugs", "inside");
    // One link to a folder and one to a file: neither may lead the converter to x.ugs, so in.ugs
    // is the only picture counted.
    fs::create_directory_symlink(dir / "outside", dir / "game/linked");
    fs::create_symlink(dir / "outside/x.ugs", dir / "game/y.ugs");
    const auto stats = convert_tree(dir / "game");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->converted, 1u);
    EXPECT_TRUE(fs::exists(dir / "outside/x.ugs"));
    EXPECT_FALSE(fs::exists(dir / "outside/x.ugs.lz4"));

    // A root that cannot be listed is an error that keeps its not-found kind, rather than a
    // success with zero counts.
    const auto failed = convert_tree(dir / "absent");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().not_found());
    testing::internal::CaptureStderr();
    ka::stored::log_conversion(dir / "absent", failed);
    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        testing::HasSubstr("stored: " + (dir / "absent").string() +
                           ": the pictures are not compressed: No such file or directory\n"));
    EXPECT_FALSE(ka::stored::conversion_progress(dir / "absent"));
}

TEST(StoredConvert, CompressFileRefusesOtherNamesAndNeverWritesThroughALink) {
    const TempDir dir;
    write_file(dir / "readme.txt", "text");
    EXPECT_EQ(ka::stored::compress_file(dir / "readme.txt").error(),
              IoError::invalid("readme.txt: only .ugs and .lit files are stored compressed"));
    EXPECT_EQ(ka::stored::compress_file(fs::path()).error(), IoError::invalid("no file name"));
    EXPECT_THAT(names_in(dir.path()), testing::ElementsAre("readme.txt"));

    // A part file planted as a link to another file is replaced, not written through.
    write_file(dir / "victim", "keep");
    write_file(dir / "p.lit", "picture");
    // If the part were opened through this link, the compressed frame would overwrite "victim".
    fs::create_symlink(dir / "victim", dir / "p.lit.lz4.part");
    const auto copy = ka::stored::compress_file(dir / "p.lit");
    ASSERT_TRUE(copy) << copy.error().text;
    EXPECT_EQ(*copy, dir / "p.lit.lz4");
    EXPECT_EQ(read_file(dir / "victim"), "keep");
    // symlink_status looks at the link itself instead of its target, so a leftover link would be
    // noticed whatever it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "p.lit.lz4.part")));
    EXPECT_FALSE(fs::exists(dir / "p.lit"));
    EXPECT_EQ(text_of(*ka::stored::Stored{*copy, true}.read(ka::files::PICTURE_CAP)), "picture");
}

TEST(StoredConvert, CrashLeftoversReadCorrectlyAndTheNextRunCleansThem) {
    const TempDir dir;
    // Each state a crash can leave: plain with a finished copy, plain with a
    // part, and converted.
    write_file(dir / "one.ugs", "one");
    write_copy(dir / "one.ugs.lz4", "one");
    write_file(dir / "two.ugs", "two");
    write_file(dir / "two.ugs.lz4.part", "tw");
    write_copy(dir / "three.ugs.lz4", "three");
    for (const std::string name : {"one.ugs", "two.ugs", "three.ugs"}) {
        const auto found = ka::stored::find_path(dir.path(), name);
        ASSERT_TRUE(found) << name;
        // Each file's content is its name without the four-character ending: "one.ugs" holds
        // "one".
        EXPECT_EQ(text_of(*found->read(ka::files::GAME_FILE_CAP)), name.substr(0, name.size() - 4));
    }
    // Five files make three entries: one.ugs and its copy share a logical name, and the part is
    // not listed.
    EXPECT_EQ(ka::stored::list_here(dir.path()).size(), 3u);
    // one.ugs and two.ugs are converted, the first replacing its existing copy and the second
    // losing its old part. three.ugs is already done and adds to no count.
    const auto stats = convert_tree(dir.path());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->converted, 2u);
    EXPECT_EQ(stats->replaced, 1u);
    EXPECT_EQ(stats->parts_removed, 1u);
    EXPECT_THAT(names_in(dir.path()),
                testing::ElementsAre("one.ugs.lz4", "three.ugs.lz4", "two.ugs.lz4"));
}

TEST(StoredConvert, GuardsCountEveryConversion) {
    const TempDir dir;
    const fs::path folder = dir.path();
    EXPECT_FALSE(ka::stored::is_converting(folder));
    // False means there was nothing to wait for; true, further down, means that a conversion was
    // under way.
    EXPECT_FALSE(ka::stored::wait_converted(folder));
    auto first = Converting::enter(folder);
    // The same folder spelled differently must reach the same count. Entering does not block while
    // another guard is held, otherwise this thread would hang here.
    auto second = Converting::enter(dir / "." / "");
    EXPECT_TRUE(ka::stored::is_converting(folder));
    std::atomic<bool> still_converting{false};
    std::thread releaser([&] {
        // Gives the main thread time to reach the wait below. If both guards were released first,
        // the wait would return false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first.release();
        // Sampled between the two releases: with one guard still held, the folder must count as
        // converting.
        still_converting = ka::stored::is_converting(folder);
        second.release();
    });
    EXPECT_TRUE(ka::stored::wait_converted(folder));
    // The wait may return before the releasing thread has ended, so the join comes before the
    // guards go out of scope.
    releaser.join();
    EXPECT_TRUE(still_converting);
    EXPECT_FALSE(ka::stored::is_converting(folder));
}

TEST(StoredConvert, OnlyTheProgramsOwnCopyIsCompressed) {
    const TempDir dir;
    write_file(dir / "user/a.ugs", "user's");
    // This folder has a marker file, but an empty one, and it is not the folder passed as the
    // second argument.
    write_file(dir / "user/.morvek-owned", "");
    write_file(dir / "own/a.ugs", "own");
    testing::internal::CaptureStderr();
    // Not the unpack folder, and the unpack folder without its marker.
    ka::stored::compress_owned_in_background(dir / "user", dir / "own");
    EXPECT_FALSE(ka::stored::is_converting(dir / "user"));
    ka::stored::compress_owned_in_background(dir / "own", dir / "own");
    EXPECT_FALSE(ka::stored::is_converting(dir / "own"));
    ka::stored::compress_owned(dir / "user", dir / "own");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(dir / "user/a.ugs"));
    EXPECT_TRUE(fs::exists(dir / "own/a.ugs"));

    write_file(dir / "own/.morvek-owned", std::string(ka::stored::OWNED_MARKER_TEXT));
    testing::internal::CaptureStderr();
    ka::stored::compress_owned_in_background(dir / "own", dir / "own");
    // The background work may end before the wait begins, which then returns false. In that case
    // the missing plain file proves that the conversion ran.
    EXPECT_TRUE(ka::stored::wait_converted(dir / "own") || !fs::exists(dir / "own/a.ugs"));
    EXPECT_FALSE(ka::stored::is_converting(dir / "own"));
    EXPECT_TRUE(fs::exists(dir / "own/a.ugs.lz4"));
    EXPECT_FALSE(fs::exists(dir / "own/a.ugs"));
    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        testing::HasSubstr("stored: " + (dir / "own").string() + ": 1 pictures compressed"));
}

TEST(StoredConvert, ReadersRacingTheConverterAlwaysFindWholeFiles) {
    const TempDir dir;
    const auto files = make_tree(dir.path(), 36);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<int> rounds{0};
    std::vector<std::pair<unsigned, unsigned>> seen;
    std::thread reader([&] {
        while (!done) {
            for (const auto& [rel, content] : files) {
                const auto found = ka::stored::find_path(dir.path(), rel);
                const auto bytes = found ? found->read(ka::files::GAME_FILE_CAP)
                                         : ka::stored::IoResult<std::vector<std::uint8_t>>();
                const auto len =
                    found ? found->logical_len() : ka::stored::IoResult<std::uint64_t>();
                // The order of the tests matters: the result is dereferenced only once it is known
                // to hold a value.
                if (!found || !bytes || text_of(*bytes) != content || !len ||
                    *len != content.size())
                    ++failures;
            }
            // 24 pictures directly in Graphics plus readme.txt. The number must stay 25 while
            // plain files turn into copies; a picture seen twice or missed would change it.
            if (ka::stored::list(dir / "Graphics").size() != 25) ++failures;
            if (auto p = ka::stored::conversion_progress(dir.path())) seen.push_back(*p);
            ++rounds;
        }
    });
    // Two conversions of the same tree at once: the second waits for the first.
    ka::stored::IoResult<ConvertStats> other_stats;
    std::thread other([&] { other_stats = convert_tree(dir.path()); });
    const auto stats = convert_tree(dir.path());
    other.join();
    // Let the reader finish at least one round over the converted tree.
    const int before = rounds;
    while (rounds < before + 2) std::this_thread::yield();
    // Two more rounds are needed because the one in progress may have begun before the conversions
    // ended; the next one started after them.
    done = true;
    reader.join();
    ASSERT_TRUE(stats) << stats.error().text;
    ASSERT_TRUE(other_stats) << other_stats.error().text;
    // The split between the two calls depends on timing, but each picture may be counted only
    // once, so the sum is fixed.
    EXPECT_EQ(stats->converted + other_stats->converted, 36u);
    EXPECT_EQ(
        stats->replaced + other_stats->replaced + stats->parts_removed + other_stats->parts_removed,
        0u);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(ka::stored::conversion_progress(dir.path()));
    // The conversion that waited finds nothing left to do and shows (0, 0).
    for (const auto& [files_done, total] : seen) {
        EXPECT_TRUE(total == 36u || (files_done == 0u && total == 0u))
            << files_done << "/" << total;
        EXPECT_LE(files_done, total);
    }
    for (const auto& [rel, content] : files) {
        const bool picture_file = ka::stored::is_compressible(rel);
        EXPECT_EQ(fs::exists(dir / (rel + ".lz4")), picture_file) << rel;
        EXPECT_EQ(fs::exists(dir / rel), !picture_file) << rel;
    }
}

TEST(StoredConvert, ProgressCountsFilesUntilTheConversionEnds) {
    const TempDir dir;
    make_tree(dir.path(), 12);
    EXPECT_FALSE(ka::stored::conversion_progress(dir.path()));
    std::atomic<bool> done{false};
    std::vector<std::pair<unsigned, unsigned>> seen;
    std::thread watcher([&] {
        while (!done) {
            const auto p = ka::stored::conversion_progress(dir.path());
            // Stores only changes, so polling faster than files finish adds no duplicates. Values
            // between two polls may be missed.
            if (p && (seen.empty() || seen.back() != *p)) seen.push_back(*p);
        }
    });
    const auto stats = convert_tree(dir.path());
    done = true;
    watcher.join();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->converted, 12u);
    EXPECT_FALSE(ka::stored::conversion_progress(dir.path()));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The total covers the 12 pictures and not the two other files, and it must be right from
        // the first value seen.
        EXPECT_EQ(seen[i].second, 12u);
        if (i > 0) {
            // Repeats were dropped while recording, so a count that is not greater here would mean
            // that progress went backwards.
            EXPECT_GT(seen[i].first, seen[i - 1].first);
        }
    }
}

}  // namespace compress_tests
}  // namespace
