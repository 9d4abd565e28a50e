/*
 * Tests two ways of fetching a file with curl from the loopback server. download_known works to a
 * size limit and ends in success or curl's error text, while download_watched reports bytes, can
 * continue a partial file and answers the HTTP status. The fixture makes the loopback address the
 * own host, serves one 300,000-byte file and clears the mirror record around each test, because
 * that record and the host list are shared by the process. The last test reads the record back to
 * see what a stalled download leaves in it.
 */
#include "net/http/download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace download_tests {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 256 term keeps the bytes from repeating every 251 positions, so a resumed file
    // joined at a wrong offset would be likely to differ.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 251);
    return bytes;
}

class Downloads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        mirror::Hosts hosts;
        hosts.own = "127.0.0.1";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
        write_file(server_.root() / "file.bin", body_);
    }
    void TearDown() override {
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    const std::string body_ = pattern(300'000);
    test_https::Server server_;
    TempDir dir_;
};

TEST_F(Downloads, KnownDownloadWithinItsLimit) {
    const auto target = dir_ / "file.bin";
    // The limit equals the file size, 300,000 bytes, which shows that a file of exactly the limit
    // is still accepted.
    auto done =
        update::download_known(server_.url("/file.bin"), target, body_.size(), body_.size(), false);
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(read_file(target) == body_);

    auto missing =
        update::download_known(server_.url("/status/404"), dir_ / "404", 1000, std::nullopt, true);
    ASSERT_FALSE(missing);
    // Here an HTTP error status is a failure with curl's code 22, unlike the watched download,
    // which hands the status back.
    EXPECT_EQ(missing.error(), "curl: (22) The requested URL returned error: 404");
}

TEST_F(Downloads, KnownDownloadPastItsLimitFailsAnnouncedOrNot) {
    // The file is served with its length announced, without it, and without it under /hub. In the
    // second and third case the limit of 1000 can only be noticed while the bytes arrive, yet the
    // error must be the same.
    for (const char* path : {"/file.bin", "/nolength/file.bin", "/hub/nolength/file.bin"}) {
        const auto target = dir_ / "capped.bin";
        auto capped = update::download_known(server_.url(path), target, 1000, std::nullopt, false);
        ASSERT_FALSE(capped) << path;
        EXPECT_EQ(capped.error(), "curl: (63) Maximum file size exceeded") << path;
        // Clears whatever the failed download may have left, so that each path starts with no
        // target file; removing a missing file is not an error.
        std::filesystem::remove(target);
    }
    // Within the limit the same unannounced file comes whole.
    const auto target = dir_ / "whole.bin";
    auto whole = update::download_known(server_.url("/nolength/file.bin"), target, body_.size(),
                                        std::nullopt, false);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_TRUE(read_file(target) == body_);
}

TEST_F(Downloads, WatchedDownloadResumesFromItsOffset) {
    const auto target = dir_ / "part";
    // The first 120,000 bytes are already in place, so only the remaining 180,000 have to be
    // fetched and appended.
    write_file(target, body_.substr(0, 120'000));
    std::vector<std::uint64_t> seen;
    auto status = update::download_watched(
        server_.url("/file.bin"), target, 120'000, 60, false, 0,
        [&](std::uint64_t n) { seen.push_back(n); }, [] { return false; });
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 206);
    EXPECT_TRUE(read_file(target) == body_);
    ASSERT_FALSE(seen.empty());
    // Reports count from the start of the file, not from the resume offset: the last one is
    // 300,000, not 180,000.
    EXPECT_EQ(seen.back(), body_.size());
    const auto requests = server_.requests();
    // A resumed download makes a single request, with no one-byte probe ahead of it.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].header("Range"), "bytes=120000-");

    const auto fresh = dir_ / "fresh";
    auto whole = update::download_watched(
        server_.url("/file.bin"), fresh, 0, 60, false, 0, [](std::uint64_t) {},
        [] { return false; });
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(*whole, 200);
    EXPECT_TRUE(read_file(fresh) == body_);
}

TEST_F(Downloads, ATimeOutMarksTheHostSlowOnlyWithAFloor) {
    const auto address = server_.url("/hub/slow");
    // The order matters: the run without a floor comes first, because a mark set by the floored
    // run would stay in the record and make the other check fail.
    for (const bool floored : {false, true}) {
        auto stalled = update::download_watched(
            address, dir_ / "slow", 0, 1, floored, 1'000'000, [](std::uint64_t) {},
            [] { return false; });
        ASSERT_FALSE(stalled);
        EXPECT_EQ(stalled.error(), "stalled");
        // Both runs end as "stalled", but only the one with a floor holds the host back. Neither
        // pauses it, so slow and paused are separate states of a host.
        EXPECT_EQ(mirror::held_back(address), floored);
        EXPECT_FALSE(mirror::paused(address));
    }
}

}  // namespace download_tests
}  // namespace
