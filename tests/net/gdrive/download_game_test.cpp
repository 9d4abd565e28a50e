// The game archive over the real curl and the loopback server: its mirror
// list, held-back hosts, the host record of failed addresses, and a cancel
// during the ranged download.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/gdrive/gdrive.h"
#include "net/http/sha256.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace game_download_tests {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The leading slash lets the path follow a host and port directly. It has to be cut off before the
// path is joined to a folder, since joining an absolute path to an fs::path replaces the folder.
constexpr std::string_view ASSET = "/quillane/morvek-community/releases/download/g/game.zip";

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Without the i / 1021 term the bytes would repeat every 239 positions, and a piece written at
    // a wrong offset could match by chance. The term shifts the sequence by one at each 1021
    // bytes: byte 1021 is (17357 + 1) % 239 = 150 instead of 149.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 17 + i / 1021) % 239);
    return bytes;
}

std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// GoogleTest allows one stderr capture at a time, so calls of this helper must not be nested. The
// body takes no arguments and returns nothing; results leave it through captured references.
std::string captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// GitHub stands on "localhost" and the own server on "127.0.0.1", both the
// loopback server on one port; the certificate names only 127.0.0.1, so every
// GitHub address fails.
class GameDownloadLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, so the reset and the
        // built-in hosts are restored in that case too.
        ASSERT_TRUE(server_.up());
        const std::string port = server_.url("").substr(std::string("https://127.0.0.1:").size());
        mirror::Hosts hosts;
        hosts.own = "127.0.0.1:" + port;
        hosts.github_web = "localhost:" + port;
        mirror::set_hosts(hosts);
        // The record of slow hosts outlives a single test, so marks left by an earlier one would
        // change the order of the mirrors here.
        mirror::testing::reset();
        github_ = "https://localhost:" + port + std::string(ASSET);
        // The own server's address carries "/hub" before the asset path, while the file is stored
        // on disk without it. This prefix is what tells the two mirrors apart in the request
        // paths.
        own_ = "https://127.0.0.1:" + port + "/hub" + std::string(ASSET);
    }
    void TearDown() override {
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    gdrive::Archive archive(const std::string& bytes, std::vector<std::string> urls) {
        // Each call writes the file to the server root again, so the size and digest given to the
        // archive describe exactly what is served.
        write_file(server_.root() / std::string(ASSET).substr(1), bytes);
        return gdrive::Archive::at_urls(std::move(urls), bytes.size(), digest(bytes), "game.zip");
    }
    // Only requests that got through the TLS handshake have a path to list. The attempts on
    // "localhost" end at the certificate check and leave nothing here, so they are looked for in
    // the log instead.
    std::vector<std::string> asked() const {
        std::vector<std::string> paths;
        for (const auto& r : server_.requests()) paths.push_back(r.path);
        return paths;
    }

    test_https::Server server_;
    TempDir dir_;
    // This is initialised from dir_, so it must stay declared after it: members are built in the
    // order of declaration.
    fs::path dest_ = dir_ / "game.zip";
    std::string github_;
    std::string own_;
};

TEST_F(GameDownloadLoopback, EachMirrorIsTriedOnceAndAFailingOneIsNoted) {
    const std::string body = pattern(300'000);
    // Both links expand to the same two mirrors.
    const auto a = archive(body, {github_, own_});
    gdrive::Progress progress;
    gdrive::Outcome outcome;
    const std::string log = captured([&] {
        gdrive::Http net;
        outcome = gdrive::download_game(net, a, dest_, progress);
    });
    ASSERT_EQ(outcome, gdrive::Outcome{gdrive::Outcome::Done{}}) << log;
    EXPECT_TRUE(read_file(dest_) == body);
    EXPECT_EQ(progress.bytes(), body.size());
    EXPECT_FALSE(fs::exists(dir_ / "game.zip.part"));
    // Code 60 is curl's certificate check failing, which is the expected end of every GitHub
    // address in this fixture.
    EXPECT_NE(log.find("http: localhost: curl: (60)"), std::string::npos) << log;
    EXPECT_NE(log.find("game download: from " + own_), std::string::npos) << log;
    for (const auto& path : asked()) EXPECT_EQ(path, "/hub" + std::string(ASSET));

    // In place it is kept.
    const std::size_t before = asked().size();
    gdrive::Http net;
    // The second call gets the same archive and the same destination. The request count staying
    // equal shows that the finished file was accepted without fetching it from the own server
    // again.
    EXPECT_EQ(gdrive::download_game(net, a, dest_, progress),
              gdrive::Outcome{gdrive::Outcome::Done{}});
    EXPECT_EQ(asked().size(), before);
}

TEST_F(GameDownloadLoopback, AHeldBackHostGoesLastAndEveryFailedAddressIsNoted) {
    const std::string body = pattern(300'000);
    {
        // The own server is slow: it is tried after GitHub, and serves.
        mirror::slowed(own_);
        gdrive::Progress progress;
        gdrive::Http net;
        const std::string log = captured([&] {
            EXPECT_EQ(gdrive::download_game(net, archive(body, {own_}), dest_, progress),
                      gdrive::Outcome{gdrive::Outcome::Done{}});
        });
        const auto github_failed = log.find("http: localhost: curl: (60)");
        const auto served = log.find("game download: from " + own_);
        EXPECT_NE(github_failed, std::string::npos) << log;
        // Positions in the log stand for order in time: the GitHub failure has to be written
        // before the line that names the serving address.
        EXPECT_LT(github_failed, served) << log;
        // A finished file would be kept, and the next block would then pass without any download.
        fs::remove(dest_);
    }
    {
        // GitHub is slow: the own server comes first and GitHub is never asked.
        mirror::testing::reset();
        mirror::slowed(github_);
        gdrive::Progress progress;
        gdrive::Http net;
        const std::string log = captured([&] {
            EXPECT_EQ(gdrive::download_game(net, archive(body, {github_}), dest_, progress),
                      gdrive::Outcome{gdrive::Outcome::Done{}});
        });
        // The search text stops before the error code, so a curl failure of any kind on
        // "localhost" would be found.
        EXPECT_EQ(log.find("http: localhost: curl"), std::string::npos) << log;
        fs::remove(dest_);
    }
    // Nothing serves: each address is noted, the last error stands.
    fs::remove(server_.root() / std::string(ASSET).substr(1));
    mirror::testing::reset();
    gdrive::Progress progress;
    gdrive::Http net;
    gdrive::Outcome outcome;
    const std::string log = captured([&] {
        // The archive is built directly here because the fixture's archive() would write the file
        // back to the server root. GitHub fails on its certificate and the own server then answers
        // 404, and that later error becomes the outcome.
        outcome = gdrive::download_game(
            net, gdrive::Archive::at_urls({github_}, body.size(), digest(body), "game.zip"), dest_,
            progress);
    });
    EXPECT_EQ(outcome, gdrive::Outcome{gdrive::Outcome::Failed{"the server answered HTTP 404"}});
    EXPECT_NE(log.find("http: localhost: curl: (60)"), std::string::npos) << log;
    EXPECT_NE(log.find("http: 127.0.0.1: the server answered HTTP 404"), std::string::npos) << log;
}

TEST_F(GameDownloadLoopback, ACancelledRangedDownloadLeavesNoFileAndTheNextStartsAtZero) {
    const std::string body = pattern(24 * 1024 * 1024);
    const auto a = archive(body, {own_});
    {
        // The player cancels at the first report of the ranged download.
        struct CancelAtFirstReport final : gdrive::Net {
            gdrive::Http http;
            gdrive::Progress* progress = nullptr;
            // Answering true says that this transport can resume, so the missing partial file
            // after the cancel is not explained by a transport without that ability.
            bool resumes() const override { return true; }
            base::Result<std::uint16_t, std::string> get(
                std::string_view address, const fs::path& file, std::uint64_t resume, bool floored,
                std::uint64_t floor, const gdrive::OnBytes& bytes,
                const gdrive::IsCancelled& cancel) override {
                return http.get(
                    address, file, resume, floored, floor,
                    [&](std::uint64_t n) {
                        // The count is passed on before the cancel, so the caller has seen
                        // progress when it finds the download cancelled. Later reports may cancel
                        // again.
                        bytes(n);
                        progress->cancel();
                    },
                    cancel);
            }
        };
        gdrive::Progress progress;
        CancelAtFirstReport net;
        net.progress = &progress;
        EXPECT_EQ(gdrive::download_game(net, a, dest_, progress),
                  gdrive::Outcome{gdrive::Outcome::Cancelled{}});
    }
    // The ranged phase keeps no partial file to resume from.
    EXPECT_TRUE(fs::is_empty(dir_.path()));

    // The server's list still holds the requests of the cancelled run. Its length is the index of
    // the first request made by the new download, and the size check further down guards that
    // access.
    const std::size_t before = server_.requests().size();
    gdrive::Progress progress;
    gdrive::Http net;
    EXPECT_EQ(gdrive::download_game(net, a, dest_, progress),
              gdrive::Outcome{gdrive::Outcome::Done{}});
    EXPECT_EQ(update::sha256_file(dest_).value(), digest(body));
    const auto requests = server_.requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests[before].header("Range"), "bytes=0-0");  // the probe, from the start
    EXPECT_EQ(testing_support::read_file(dest_).size(), body.size());
}

TEST(GameArchive, ComesFromTheRemoteConfiguration) {
    // With nothing installed, game() has to fall back to the built-in configuration, so a
    // configuration left by another test must go first.
    remote_config::testing::reset();
    const remote_config::Game game{{"https://a.example/g.zip"}, std::string(64, 'b'), "g.zip", 9};
    // The two types order their fields differently: the configuration has the digest, name and
    // size, while at_urls takes the size, digest and name. The 64 letters have the length of a
    // SHA-256 digest in hex.
    EXPECT_EQ(gdrive::archive_from(game), gdrive::Archive::at_urls({"https://a.example/g.zip"}, 9,
                                                                   std::string(64, 'b'), "g.zip"));
    EXPECT_EQ(gdrive::game(), gdrive::archive_from(remote_config::Config::builtin().game));
    auto config = remote_config::Config::builtin();
    config.game = game;
    remote_config::install({config, "test", std::nullopt});
    EXPECT_EQ(gdrive::game(), gdrive::archive_from(game));
    // The installed configuration is shared by the whole process and would otherwise reach later
    // tests.
    remote_config::testing::reset();
}

}  // namespace game_download_tests
}  // namespace
