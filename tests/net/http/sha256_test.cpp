/*
 * Compares update::sha256_file with update::sha256_hex on the same contents, and both with the
 * known digests of the empty input and of "abc". The second test gives sha256_file paths that are
 * no regular files or lie past a byte limit, and measures through testing_support::bytes_read that
 * a refusal costs next to no reading. An alarm ends the run if opening one of them blocks.
 */
#include "net/http/sha256.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"

namespace {
namespace sha256_tests {

using testing_support::TempDir;
using testing_support::write_file;

TEST(Sha256, FileAndBytesAgree) {
    const TempDir dir;
    write_file(dir / "empty", "");
    EXPECT_EQ(*update::sha256_file(dir / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(update::sha256_hex({}), *update::sha256_file(dir / "empty"));
    // Longer than one 64 KiB read.
    std::string big(200000, 'x');
    // Changes every seventh byte so that the blocks differ and a repeated or swapped one would
    // alter the digest. At 200000 bytes the file takes three full reads of 65536 and a rest of
    // 3392.
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i);
    write_file(dir / "big", big);
    EXPECT_EQ(*update::sha256_file(dir / "big"),
              update::sha256_hex(std::vector<std::uint8_t>(big.begin(), big.end())));
    EXPECT_EQ(update::sha256_hex(std::vector<std::uint8_t>{'a', 'b', 'c'}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(update::sha256_file(dir / "absent").error(),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

// A pipe with no writer and a folder are refused at once, a 3 GiB sparse
// file past the caller's bound before any of it is read; a file at its bound
// is hashed whole.
TEST(Sha256, RefusesWhatIsNoRegularFileOrPastItsBoundWithoutReading) {
    namespace fs = std::filesystem;
    // The function make creates the path under test, cap is the limit handed to sha256_file, and a
    // case without a digest expects a refusal with the given message. The limit is inclusive: with
    // 3, "abc" is hashed and "abcd" is refused.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::uint64_t cap;
        std::optional<std::string> digest;
        std::string error;
    } cases[] = {
        {"a pipe with no writer",
         [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, base::NO_CAP,
         std::nullopt, "not a regular file"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, base::NO_CAP,
         std::nullopt, "not a regular file"},
        {"a 3 GiB sparse file past its bound",
         [](const fs::path& f) {
             write_file(f, "");
             // Growing the file this way sets its length to 3221225472 bytes without writing them,
             // and it needs an existing file. The limit of the case is 67108864.
             fs::resize_file(f, std::uintmax_t{3} << 30);
         },
         std::uint64_t{64} << 20, std::nullopt, "the file is too long"},
        {"a byte past its bound", [](const fs::path& f) { write_file(f, "abcd"); }, 3, std::nullopt,
         "the file is too long"},
        {"a file at its bound", [](const fs::path& f) { write_file(f, "abc"); }, 3,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", ""},
    };
    ::alarm(60);  // an open that waits for a writer ends the run
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        c.make(dir / "file");
        // Taken after the file was made, so that only what sha256_file reads is counted.
        const std::uint64_t before = testing_support::bytes_read();
        const auto digest = update::sha256_file(dir / "file", c.cap);
        const std::uint64_t read = testing_support::bytes_read() - before;
        if (c.digest) {
            ASSERT_TRUE(digest) << digest.error().message();
            EXPECT_EQ(*digest, *c.digest);
        } else {
            ASSERT_FALSE(digest);
            EXPECT_EQ(digest.error().message(), c.error);
            // Less than a single full block, so the refusal came before the contents were read.
            EXPECT_LT(read, 65536u);
        }
    }
    ::alarm(0);
}

}  // namespace sha256_tests
}  // namespace
