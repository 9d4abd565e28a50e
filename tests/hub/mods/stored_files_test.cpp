/*
 * Checks files on disk against manifest entries of path, size and SHA-256, and builds such entries
 * from a mod's files. Sizes and hashes describe the plain content, so a file kept as a compressed
 * copy is expected to match the entry of its original. Most checks are direct comparisons, but the
 * one with pipes runs in a forked child under an alarm, since a wrong open there would block. The
 * child reports through stderr and its exit code.
 */
#include "hub/mods/stored_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace stored_files_tests {

namespace fs = std::filesystem;
using hub::mods::ManifestFile;
using testing_support::TempDir;
using testing_support::write_file;

// Hashes the plain text of a file, which is also the right value for its compressed copy.
std::string digest(const std::string& s) {
    return update::sha256_hex(std::vector<std::uint8_t>(s.begin(), s.end()));
}

TEST(HubModFiles, DamagedEntries) {
    const TempDir dir;
    write_file(dir / "Graphics/Pic.ugs", "picture");
    write_file(dir / "Graphics/Pack.ugs", "packed picture");
    ASSERT_TRUE(ka::stored::compress_file(dir / "Graphics/Pack.ugs"));
    write_file(dir / "top.ini", "[a]");
    const std::string upper = [] {
        std::string d = digest("picture");
        // The cast to unsigned char is needed because toupper is undefined for negative values.
        for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return d;
    }();

    struct Case {
        ManifestFile entry;
        bool damaged;
    };
    // The sound cases show that letter case matters neither in the path nor in the hash, and that
    // Pack.ugs is measured unpacked, at 14 bytes. "Graphics/../top.ini" and "Graphics//Pic.ugs"
    // carry the right size and hash of real files, so it is the spelling of the path that makes
    // them damaged.
    for (const Case& c : {
             Case{{"Graphics/Pic.ugs", 7, digest("picture")}, false},
             Case{{"Graphics/PIC.UGS", 7, upper}, false},
             Case{{"Graphics/Pack.ugs", 14, digest("packed picture")}, false},
             Case{{"top.ini", 3, digest("[a]")}, false},
             Case{{"", 0, digest("")}, true},
             Case{{"Graphics/../top.ini", 3, digest("[a]")}, true},
             Case{{"Graphics//Pic.ugs", 7, digest("picture")}, true},
             Case{{"Graphics/None.ugs", 7, digest("picture")}, true},
             Case{{"Graphics/Pic.ugs", 8, digest("picture")}, true},
             Case{{"Graphics/Pic.ugs", 7, digest("pictures")}, true},
             Case{{"Graphics", 0, digest("")}, true},
         })
        EXPECT_EQ(hub::mods::is_damaged(c.entry, dir.path()), c.damaged) << c.entry.path;
}

// Only a regular file is measured and hashed, without waiting: a pipe, a
// folder and a pipe beside its stored copy are damaged, a 3 GiB sparse file of
// another size is damaged unread, and a file swapped for a pipe again and
// again while it is checked never holds the check. In a child of its own, so
// that a wait ends it.
TEST(HubModFiles, OnlyARegularFileIsHashed) {
    const TempDir dir;
    // Runs in the child and ends it with _Exit on every path, so the child neither returns into
    // the test runner nor runs the destructor of dir, which belongs to the parent.
    const auto run = [&] {
        ::alarm(60);
        // A failed expectation in the child would not reach the parent's test result, so failures
        // are gathered as text.
        std::string wrong;
        const auto expect_damaged = [&](const char* what, const ManifestFile& entry) {
            // The count of bytes read is taken around the call. Growth above 1 MiB, 1048576 bytes,
            // means that the content was read when the type or size should have settled it.
            const std::uint64_t before = testing_support::bytes_read();
            if (!hub::mods::is_damaged(entry, dir.path())) wrong += std::string(what) + ": sound\n";
            if (testing_support::bytes_read() - before > (std::uint64_t{1} << 20))
                wrong += std::string(what) + ": read\n";
        };
        // Exit code 3 marks a failed setup, apart from 1 for a failed check.
        if (::mkfifo((dir / "pipe.ini").c_str(), 0600) != 0) std::_Exit(3);
        // Size 0 and the hash of nothing are what an empty file would have, so the type of the
        // file has to decide. With no writer, a blocking open of the pipe for reading would never
        // return.
        expect_damaged("a pipe", {"pipe.ini", 0, digest("")});
        fs::create_directories(dir / "folder.ini/inside");
        expect_damaged("a folder", {"folder.ini", 0, digest("")});
        write_file(dir / "Pic.ugs", "picture");
        if (!ka::stored::compress_file(dir / "Pic.ugs")) std::_Exit(3);
        // mkfifo fails on an existing name, so this step also depends on compress_file having
        // removed the plain picture.
        if (::mkfifo((dir / "Pic.ugs").c_str(), 0600) != 0) std::_Exit(3);
        expect_damaged("a pipe beside its copy", {"Pic.ugs", 7, digest("picture")});
        write_file(dir / "big.ini", "");
        // Growing an empty file sets its length to 3221225472 bytes without writing that content.
        fs::resize_file(dir / "big.ini", std::uintmax_t{3} << 30);
        expect_damaged("a 3 GiB sparse file", {"big.ini", 1550, digest("")});

        fs::create_directories(dir / "swap");
        write_file(dir / "swap/a.ini", "hello");
        const ManifestFile swapped{"a.ini", 5, digest("hello")};
        // The entry must be sound before the swapping starts, or the loop below would prove
        // nothing about reading it.
        if (hub::mods::is_damaged(swapped, dir / "swap")) wrong += "the swapped file: damaged\n";
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            // A rename replaces its target in one step, so a.ini is at each moment either the pipe
            // or the regular file, never absent.
            while (!stop) {
                ::mkfifo((dir / "swap/pipe").c_str(), 0600);
                fs::rename(dir / "swap/pipe", dir / "swap/a.ini");
                write_file(dir / "swap/file", "hello");
                fs::rename(dir / "swap/file", dir / "swap/a.ini");
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The answer is ignored because either one is right, depending on what the name held at
        // that moment. Returning at all is what counts: a blocked call would outlast the two
        // seconds and meet the alarm.
        while (std::chrono::steady_clock::now() < until)
            (void)hub::mods::is_damaged(swapped, dir / "swap");
        stop = true;
        swapper.join();
        std::fputs(wrong.c_str(), stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child does not come back from this call, so the lines below belong to the parent.
    if (child == 0) run();
    int status = 0;
    // The wait is bounded by the child's own alarm.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by the alarm has not exited normally, so it fails here just as a nonzero code
    // does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(HubModFiles, ManifestOfModFiles) {
    const TempDir dir;
    write_file(dir / "a.ugs", "plain");
    write_file(dir / "b.lit", "copied");
    const auto copy = ka::stored::compress_file(dir / "b.lit");
    ASSERT_TRUE(copy);
    // The second file is present as its compressed copy, with the path and the flag saying so.
    const std::vector<hub::mods::ModFile> files = {
        {"x/a.ugs", "x/a.ugs", dir / "a.ugs", false},
        {"x/b.lit", "x/b.lit.lz4", *copy, true},
    };
    const auto manifest = hub::mods::manifest_files(files);
    ASSERT_TRUE(manifest) << manifest.error();
    // Entries keep the order of the input and use the plain name, not the one ending in .lz4;
    // "copied" counts as 6 bytes.
    EXPECT_EQ(*manifest, (std::vector<ManifestFile>{{"x/a.ugs", 5, digest("plain")},
                                                    {"x/b.lit", 6, digest("copied")}}));
    // One file that cannot be read fails the whole manifest, even though the first is fine.
    const auto failed =
        hub::mods::manifest_files({files[0], {"x/c.ugs", "x/c.ugs", dir / "c.ugs", false}});
    EXPECT_EQ(failed.error(), "x/c.ugs: No such file or directory");
    // Hashes compare without regard to letter case, but a shorter one that is merely a prefix does
    // not match.
    EXPECT_TRUE(hub::mods::matches_entry("ABCdef", "abcdef"));
    EXPECT_FALSE(hub::mods::matches_entry("abcde", "abcdef"));
}

}  // namespace stored_files_tests
}  // namespace
