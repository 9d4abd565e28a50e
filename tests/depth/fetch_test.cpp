/*
 * Tests where the depth model is looked up and how it is downloaded, with a test HTTPS server as
 * the release host and a temporary configuration folder as the player's. A download is written to
 * a .part file, checked for length and digest, and only then takes the model's name, so the tests
 * look at both names after each outcome. The phase of a running download is shared state of the
 * fetch code, which is why the last test drives its steps in a fixed order and waits with settled.
 */
#include "depth/fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/http/sha256.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace depth_fetch_tests {

namespace fs = std::filesystem;
using depth::fetch::Phase;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;

std::string digest_of(const std::string& bytes) {
    return update::sha256_hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A configuration folder of its own and no model chosen by the player.
struct Home {
    // Must stay the first member: members are built in the order they are declared, and config
    // reads this path.
    TempDir dir;
    EnvVar config{"XDG_CONFIG_HOME", dir.path().string()};
    EnvVar chosen{"MORVEK_DEPTH_MODEL", std::nullopt};
    fs::path models() const { return dir.path() / "morvek" / "models"; }
    fs::path model() const { return models() / "depth-anything-v2-small-fp16-266.onnx"; }
    fs::path part() const { return models() / "depth-anything-v2-small-fp16-266.onnx.part"; }
};

// The server folder's copy of the release file.
fs::path published(const test_https::Server& server) {
    const auto path = server.root() / "quillane/morvek-community/releases/download/depth-model-v1" /
                      "depth-anything-v2-small-fp16-266.onnx";
    // Only the folders are made here; the test writes the file itself, or leaves it out.
    fs::create_directories(path.parent_path());
    return path;
}

Phase settled(const depth::fetch::Release& release) {
    // Polls for at most 400 × 50 ms, about 20 seconds. A download that hangs comes back as
    // Downloading, so the caller's comparison fails instead of the test never ending.
    for (int i = 0; i < 400; ++i) {
        const auto s = depth::fetch::status(release);
        if (s.phase != Phase::Downloading) return s.phase;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Phase::Downloading;
}

TEST(DepthFetch, ModelFileBySizeOrThePlayersChoice) {
    const Home home;
    const depth::fetch::Release release{"", 5, ""};
    EXPECT_EQ(depth::fetch::models_dir(), home.models());
    EXPECT_FALSE(depth::fetch::model_file(release));
    fs::create_directories(home.models());
    write_file(home.model(), "1234");
    EXPECT_FALSE(depth::fetch::model_file(release));  // one byte short
    write_file(home.model(), "abcde");                // wrong bytes, right size
    // The lookup goes by length alone; the digest is a matter for the download.
    EXPECT_EQ(depth::fetch::model_file(release), home.model());
    EXPECT_EQ(depth::fetch::status(release).phase, Phase::Present);
    {
        const EnvVar empty("MORVEK_DEPTH_MODEL", "");
        EXPECT_FALSE(depth::fetch::model_file(release));
    }
    {
        const EnvVar folder("MORVEK_DEPTH_MODEL", home.models().string());
        // The variable replaces the installed file and does not fall back to it: the right-sized
        // model is still in this folder, yet nothing is found.
        EXPECT_FALSE(depth::fetch::model_file(release));
    }
    write_file(home.dir / "mine.onnx", "any size");
    const EnvVar mine("MORVEK_DEPTH_MODEL", (home.dir / "mine.onnx").string());
    // A file the player names is not held to the release's 5 bytes.
    EXPECT_EQ(depth::fetch::model_file(release), home.dir / "mine.onnx");
}

TEST(DepthFetch, PercentNeverReachesHundred) {
    struct Case {
        std::uint64_t bytes, size;
        int percent;
    };
    // Shares are rounded down, 50 of 101 being 49.5 and so 49, and capped at 99 even for surplus
    // bytes. A size of 0 gives 0 rather than a division by zero. The last two cases rule out
    // shortcuts: multiplying by 100 first would overflow 64 bits, and plain double arithmetic
    // would round the last share up to 50.
    for (const Case& c :
         {Case{50, 101, 49}, Case{51, 101, 50}, Case{101, 101, 99}, Case{500, 101, 99},
          Case{0, 101, 0}, Case{77, 0, 0}, Case{~0ULL, ~0ULL, 99}, Case{~0ULL / 2, ~0ULL, 49}}) {
        EXPECT_EQ(depth::fetch::percent_of(c.bytes, c.size), c.percent) << c.bytes << "/" << c.size;
    }
}

TEST(DepthFetch, CheckTexts) {
    const TempDir dir;
    write_file(dir / "m", "model");
    const std::string good = digest_of("model");
    EXPECT_TRUE(depth::fetch::check(dir / "m", 5, good));
    EXPECT_EQ(depth::fetch::check(dir / "m", 6, good).error(), "5 bytes, not 6");
    const std::string other(64, '0');
    EXPECT_EQ(depth::fetch::check(dir / "m", 5, other).error(),
              "the SHA-256 is " + good + ", not " + other);
    EXPECT_EQ(depth::fetch::check(dir / "none", 5, good).error(),
              (dir / "none").string() + ": No such file or directory");
}

TEST(DepthFetch, DownloadChecksBeforeTheRename) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    const Home home;
    const std::string body(3000, 'w');
    write_file(published(server), body);
    const std::string host = server.url("");

    // An earlier complete file survives every failure.
    fs::create_directories(home.models());
    write_file(home.model(), "old");
    const std::string other(64, 'f');
    // The digest is right and the length one byte off, so the length check alone has to stop this
    // one.
    EXPECT_EQ(depth::fetch::fetch_model({host, 2999, digest_of(body)}).error(),
              "3000 bytes, not 2999");
    EXPECT_FALSE(fs::exists(home.part()));
    EXPECT_EQ(depth::fetch::fetch_model({host, 3000, other}).error(),
              "the SHA-256 is " + digest_of(body) + ", not " + other);
    EXPECT_FALSE(fs::exists(home.part()));
    // The path inside the host field selects how the test server answers.
    EXPECT_EQ(depth::fetch::fetch_model({server.url("/status/404"), 3000, other}).error(),
              "HTTP 404");
    EXPECT_FALSE(fs::exists(home.part()));
    // No release host: the transport's own error.
    EXPECT_FALSE(depth::fetch::fetch_model({"", 3000, other}));
    EXPECT_FALSE(fs::exists(home.part()));
    EXPECT_EQ(testing_support::read_file(home.model()), "old");

    // Leftovers of an earlier attempt must be overwritten, not continued: appending to these 5
    // bytes would give 3005 and fail the check.
    write_file(home.part(), "stale");
    EXPECT_TRUE(depth::fetch::fetch_model({host, 3000, digest_of(body)}));
    EXPECT_EQ(testing_support::read_file(home.model()), body);
    EXPECT_FALSE(fs::exists(home.part()));
}

TEST(DepthFetch, OneDownloadAtATime) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    const Home home;
    const std::string body(20, 'd');
    write_file(published(server), body);
    const depth::fetch::Release good{server.url(""), 20, digest_of(body)};
    // The drip sends the right bytes slowly but the digest is another's.
    const depth::fetch::Release dripping{server.url("/drip"), 20, std::string(64, '0')};

    depth::fetch::start(dripping);
    // Asked right after start, so the phase has to change before start returns and not when the
    // thread first gets to run.
    EXPECT_EQ(depth::fetch::status(dripping).phase, Phase::Downloading);
    depth::fetch::start(good);  // ignored while the first runs
    // Had the second start replaced the first or queued behind it, the good file would have ended
    // as Present. The phase belongs to the one running download, whichever release is asked about.
    EXPECT_EQ(settled(good), Phase::Failed);
    EXPECT_FALSE(fs::exists(home.model()));
    EXPECT_FALSE(fs::exists(home.part()));

    depth::fetch::start(good);  // a new download after a failure
    EXPECT_EQ(settled(good), Phase::Present);
    EXPECT_EQ(testing_support::read_file(home.model()), body);
    // Behind the file the phase itself is back to absent once the thread is done.
    const EnvVar hidden("MORVEK_DEPTH_MODEL", "");
    // Present is reported as soon as the file is found, when the thread may not have finished yet,
    // so this waits again instead of asking once.
    EXPECT_EQ(settled(good), Phase::Absent);
}

}  // namespace depth_fetch_tests
}  // namespace
