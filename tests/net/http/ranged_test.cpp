// Range requests and ranged downloads through the real curl against the
// loopback server, with ranges honoured and ignored.
#include "net/http/ranged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/http/download.h"
#include "net/http/sha256.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace ranged_tests {

namespace fs = std::filesystem;
using parts::Reply;
using testing_support::TempDir;
using testing_support::write_file;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 4093 term breaks the repeat of 241 bytes, so pieces put together in a wrong order
    // are likely to change the digest.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 4093) % 241);
    return bytes;
}

std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        out.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RangeReply, CurlsWriteOutReads) {
    struct Case {
        std::string out;
        std::optional<Reply> reply;
    };
    // The text is the status, then the content range, a bar and the retry delay: "206 bytes
    // 0-0/300000|" gives 206 and a total of 300000. A total of "*" or a delay written as a date
    // leaves that field empty. Without a readable status there is no reply at all, and 70000 is
    // refused because it does not fit 16 bits.
    const std::vector<Case> cases{
        {"206 bytes 0-0/300000|", Reply{206, 300000, std::nullopt}},
        {" 206 bytes 0-0/ 300000 | \n", Reply{206, 300000, std::nullopt}},
        {"503 |12", Reply{503, std::nullopt, 12}},
        {"429 |Wed, 21 Oct 2015 07:28:00 GMT", Reply{429, std::nullopt, std::nullopt}},
        {"416 bytes */300000|", Reply{416, 300000, std::nullopt}},
        {"206 bytes 0-0/*|", Reply{206, std::nullopt, std::nullopt}},
        {"+200 |", Reply{200, std::nullopt, std::nullopt}},
        {"000 |", Reply{0, std::nullopt, std::nullopt}},
        {"", std::nullopt},
        {"abc |", std::nullopt},
        {"70000 |", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(update::read_range_reply(c.out), c.reply) << c.out;
}

// One server at a time: each trusts its own certificate.
class RangedCurl : public ::testing::Test {
  protected:
    void SetUp() override {
        mirror::Hosts hosts;
        hosts.own = "127.0.0.1";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
    }
    void TearDown() override {
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    std::unique_ptr<test_https::Server> serve(bool ranges) {
        auto server = std::make_unique<test_https::Server>(test_https::Options{.ranges = ranges});
        // The non-fatal check is needed because a fatal one returns without a value, which
        // GoogleTest allows only in functions returning void.
        EXPECT_TRUE(server->up());
        write_file(server->root() / "file.bin", body_);
        return server;
    }

    // The size is 5,242,883 bytes, which does not divide by eight, so the eight pieces of a
    // download cannot all have the same length.
    const std::string body_ = pattern(5 * 1024 * 1024 + 3);
    TempDir dir_;
};

TEST_F(RangedCurl, TheProbeAnswers) {
    struct Case {
        bool ranges;
        std::string path;
        Reply reply;
        bool kept;  // the one byte stays
    };
    const std::vector<Case> cases{
        {true, "/file.bin", Reply{206, body_.size(), std::nullopt}, true},
        {false, "/file.bin", Reply{200, std::nullopt, std::nullopt}, false},
        // A body of unknown length that ignores the range is cut off too.
        {true, "/nolength/file.bin", Reply{200, std::nullopt, std::nullopt}, false},
        {true, "/status/503?retry-after=7", Reply{503, std::nullopt, 7}, false},
        {true, "/status/429", Reply{429, std::nullopt, std::nullopt}, false},
    };
    // One object serves all cases, though each case has a new server, so nothing from an earlier
    // reply may affect a later one.
    update::Ranged net(60);
    for (const auto& c : cases) {
        const auto server = serve(c.ranges);
        const auto file = dir_ / "file.probe";
        // First and last byte are both 0, which asks for a single byte. A 206 tells that ranges
        // work and brings the total size; a 200 means that the range was ignored.
        auto reply = net.range(
            server->url(c.path), 0, 0, file, false, 0, [](std::uint64_t) {}, [] { return false; });
        ASSERT_TRUE(reply) << c.path << ": " << reply.error();
        EXPECT_EQ(*reply, c.reply) << c.path;
        // The byte is kept only with a 206. Content that came with any other status is not the
        // requested range and must not stay on disk.
        EXPECT_EQ(fs::exists(file), c.kept) << c.path;
        if (c.kept) {
            EXPECT_EQ(testing_support::read_file(file), body_.substr(0, 1));
        }
        fs::remove(file);
        // A server that sends more than the byte is cut off before it logs.
        for (const auto& asked : server->requests()) {
            EXPECT_EQ(asked.header("Range"), "bytes=0-0");
        }
    }
}

TEST_F(RangedCurl, KnownAndWatchedDownloadsGiveTheSameFileWithRangesHonouredOrIgnored) {
    // The same checks run with and without range support, so the caller cannot tell from the file,
    // the status or the reports which way was taken.
    for (const bool ranged : {true, false}) {
        const auto server = serve(ranged);
        const auto known = dir_ / "known.bin";
        auto done = update::download_known(server->url("/hub/file.bin"), known, body_.size(),
                                           std::nullopt, true);
        ASSERT_TRUE(done) << done.error();
        const auto watched = dir_ / "watched.bin";
        std::vector<std::uint64_t> seen;
        auto status = update::download_watched(
            server->url("/hub/file.bin"), watched, 0, 60, true, 204'800,
            [&](std::uint64_t n) { seen.push_back(n); }, [] { return false; });
        ASSERT_TRUE(status) << status.error();
        // The answer is 200 even when the file was put together from replies with status 206.
        EXPECT_EQ(*status, 200);
        EXPECT_EQ(update::sha256_file(known).value(), digest(body_)) << ranged;
        EXPECT_EQ(update::sha256_file(watched).value(), digest(body_)) << ranged;
        // The total may stay equal between reports but must not go back, also when it is gathered
        // from several pieces.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), body_.size());
        // Only the two targets remain, so the probe and piece files must be gone once a download
        // returns.
        EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"known.bin", "watched.bin"}));

        const auto requests = server->requests();
        // A piece is a 206 reply to anything but the one-byte probe. With ranges ignored no reply
        // is a 206, so the count is 0.
        const auto pieces = std::count_if(requests.begin(), requests.end(), [](auto& r) {
            return r.status == 206 && r.header("Range") != "bytes=0-0";
        });
        EXPECT_EQ(pieces, ranged ? 16 : 0);  // eight for each download
        fs::remove(known);
        fs::remove(watched);
    }
}

TEST_F(RangedCurl, ACancelledRangedDownloadLeavesNoFile) {
    const auto server = serve(true);
    write_file(server->root() / "big.bin", pattern(24 * 1024 * 1024));
    // The two callbacks share this flag: the first report sets it, and the next cancel poll
    // answers yes. The cancel therefore falls after bytes have begun to arrive.
    bool reported = false;
    auto got = update::download_watched(
        server->url("/big.bin"), dir_ / "big.bin", 0, 60, false, 0,
        [&](std::uint64_t) { reported = true; }, [&] { return reported; });
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "cancelled");
    // Neither the target nor any piece may remain, so a later download has nothing to resume from.
    EXPECT_TRUE(files_in(dir_.path()).empty());
}

}  // namespace ranged_tests
}  // namespace
