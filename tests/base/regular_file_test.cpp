/*
 * Runs one capped read against five kinds of path and compares either the text or the exact error.
 * Each case builds its own path first, and an alarm around the loop bounds a read that would hang.
 */
#include "base/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using base::ReadError;

// A regular file within and past the cap, a pipe with no writer (the read
// must return at once), a folder and a missing file.
TEST(RegularFile, ReadsOnlyARegularFileWithinItsCap) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::uint64_t cap;
        // Set when the read should succeed, and then error is not looked at. Empty means the read
        // must fail with an error equal to the one below, including the errno for a system
        // failure.
        std::optional<std::string> text;
        ReadError error;
    } cases[] = {
        {"a file at the cap",
         [](const fs::path& f) { testing_support::write_file(f, "abc"); },
         3,
         "abc",
         {}},
        {"a file past the cap",
         [](const fs::path& f) { testing_support::write_file(f, "abcd"); },
         3,
         std::nullopt,
         {ReadError::Kind::TooLong}},
        {"a pipe",
         [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         base::NO_CAP,
         std::nullopt,
         {ReadError::Kind::NotRegular}},
        {"a folder",
         [](const fs::path& f) { fs::create_directories(f); },
         base::NO_CAP,
         std::nullopt,
         {ReadError::Kind::NotRegular}},
        {"no file",
         [](const fs::path&) {},
         base::NO_CAP,
         std::nullopt,
         {ReadError::Kind::System, ENOENT}},
    };
    ::alarm(30);  // a read that waits for a writer ends the run
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case lets the same name be a file, a pipe, a directory or nothing;
        // mkfifo would fail on a name already taken.
        testing_support::TempDir dir;
        const fs::path file = dir / "file";
        c.make(file);
        const auto read = base::read_regular(file, c.cap);
        if (c.text) {
            ASSERT_TRUE(read) << read.error().text();
            EXPECT_EQ(*read, *c.text);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), c.error);
        }
    }
    ::alarm(0);
    EXPECT_EQ(ReadError{ReadError::Kind::NotRegular}.text(), "not a regular file");
}

}  // namespace
