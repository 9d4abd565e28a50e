#include "net/update/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/http/sha256.h"
#include "net/update/state.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace install_tests {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

const std::string OLD_PROGRAM = "#!/bin/sh\necho old\n";
const std::string NEW_PROGRAM = "#!/bin/sh\necho new \"$@\"\n";

std::string sha_of(const std::string& text) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The output of running `program` with one argument.
std::string run(const fs::path& program) {
    const fs::path out = program.parent_path() / "out.txt";
    EXPECT_TRUE(
        test_https::run_quietly({"sh", "-c", "\"$0\" x > \"$1\"", program.string(), out.string()}));
    return fs::exists(out) ? read_file(out) : std::string();
}

// A folder whose running program is a small helper script, and the release
// files on the loopback server.
class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.up());
        place("morvek");
    }
    void place(const std::string& name) {
        program = dir / "app" / name;
        write_file(program, OLD_PROGRAM);
        fs::permissions(program, fs::perms(0750), fs::perm_options::replace);
    }
    // Serves `files` and a checksum list of `sums`.
    void serve(const std::vector<std::pair<std::string, std::string>>& files,
               const std::string& sums) {
        for (const auto& [name, bytes] : files) write_file(server.root() / name, bytes);
        write_file(server.root() / "SHA256SUMS", sums);
    }
    update::Release release(const std::string& asset, std::optional<std::string> member = {}) {
        update::Release r;
        r.version = {1, 8, 0};
        r.asset = asset;
        r.url = server.url("/" + asset);
        r.sums = server.url("/SHA256SUMS");
        r.member = std::move(member);
        r.page = "https://example.com/release";
        return r;
    }
    // The files left in the program's folder.
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(program.parent_path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_https::Server server;
    TempDir dir;
    fs::path program;
};

TEST_F(Install, PlainAsset) {
    serve({{"morvek-1.8.0-linux", NEW_PROGRAM}}, sha_of(NEW_PROGRAM) + "  morvek-1.8.0-linux\n");
    const auto done = update::install_now(release("morvek-1.8.0-linux"), program);
    ASSERT_TRUE(done) << done.error();
    EXPECT_FALSE(*done);
    EXPECT_EQ(read_file(program), NEW_PROGRAM);
    EXPECT_EQ(read_file(update::old_path(program)), OLD_PROGRAM);
    EXPECT_EQ(left(), (std::vector<std::string>{"morvek", "morvek.old"}));
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::mask, fs::perms(0750));
    EXPECT_EQ(run(program), "new x\n");
}

TEST_F(Install, ZipCheckedByItsMember) {
    TempDir made;
    write_file(made / "morvek", NEW_PROGRAM);
    ASSERT_TRUE(test_https::run_quietly(
        {"sh", "-c", "cd \"$0\" && exec zip -q m.zip morvek", made.path().string()}));
    serve({{"m.zip", read_file(made / "m.zip")}},
          "0000  m.zip\n" + sha_of(NEW_PROGRAM) + " *morvek\n");
    const auto done = update::install_now(release("m.zip", "morvek"), program);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_file(program), NEW_PROGRAM);
    EXPECT_EQ(left(), (std::vector<std::string>{"morvek", "morvek.old"}));
    EXPECT_EQ(run(program), "new x\n");
}

TEST_F(Install, RenamedProgram) {
    fs::remove(program);
    place("Game");
    serve({{"morvek", NEW_PROGRAM}}, sha_of(NEW_PROGRAM) + "  morvek\n");
    ASSERT_TRUE(update::install_now(release("morvek"), program));
    EXPECT_EQ(left(), (std::vector<std::string>{"Game", "Game.old"}));
    EXPECT_EQ(read_file(program), NEW_PROGRAM);
    EXPECT_EQ(update::staged_path(program), dir / "app" / ".morvek.update");
    EXPECT_EQ(update::zip_path(program), dir / "app" / ".morvek.zip.update");
    EXPECT_EQ(update::old_path(program), dir / "app" / "Game.old");
}

// Each failure leaves the running program as it was and nothing beside it.
TEST_F(Install, FailuresLeaveTheProgramAlone) {
    TempDir made;
    write_file(made / "other", NEW_PROGRAM);
    ASSERT_TRUE(test_https::run_quietly(
        {"sh", "-c", "cd \"$0\" && exec zip -q bad.zip other", made.path().string()}));
    struct Case {
        std::string name;
        update::Release release;
        std::string sums;
        std::string error;
        bool downloads;
    };
    const std::vector<Case> cases = {
        {"no sums line", release("morvek"), "abc  morvek.zip\n", "SHA256SUMS has no morvek", false},
        {"zip sums name only", release("bad.zip", "morvek"), sha_of(NEW_PROGRAM) + "  bad.zip\n",
         "SHA256SUMS has no morvek", false},
        {"wrong digest", release("morvek"), std::string(64, 'a') + "  morvek\n",
         "SHA-256 " + sha_of(NEW_PROGRAM) + " is not the release's " + std::string(64, 'a'), true},
        {"zip without its member", release("bad.zip", "morvek"), sha_of(NEW_PROGRAM) + " morvek\n",
         "the archive has no morvek", true},
        {"missing asset", release("gone"), sha_of(NEW_PROGRAM) + " gone\n", "curl: (22)", true},
    };
    write_file(server.root() / "morvek", NEW_PROGRAM);
    write_file(server.root() / "bad.zip", read_file(made / "bad.zip"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(server.root() / "SHA256SUMS", c.sums);
        const std::size_t before = server.requests().size();
        const auto done = update::install_now(c.release, program);
        ASSERT_FALSE(done);
        EXPECT_TRUE(done.error().starts_with(c.error)) << done.error();
        EXPECT_EQ(read_file(program), OLD_PROGRAM);
        EXPECT_EQ(left(), std::vector<std::string>{"morvek"});
        const std::size_t asked = server.requests().size() - before;
        if (c.downloads)
            EXPECT_GE(asked, 2u);
        else
            EXPECT_EQ(asked, 1u);
    }
    fs::remove(server.root() / "SHA256SUMS");
    EXPECT_TRUE(update::install_now(release("morvek"), program).error().starts_with("curl: (22)"));
    EXPECT_EQ(update::install_now(release("morvek"), std::nullopt).error(),
              "the program's file is unknown");
    EXPECT_EQ(left(), std::vector<std::string>{"morvek"});
}

TEST(UpdateSwap, SecondRenameFailingPutsTheProgramBack) {
    TempDir dir;
    const fs::path program = dir / "morvek";
    write_file(program, OLD_PROGRAM);
    write_file(dir / "morvek.old", "older");
    const auto swapped = update::swap(dir / ".morvek.update", program);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(read_file(program), OLD_PROGRAM);
    EXPECT_FALSE(fs::exists(dir / "morvek.old"));
    // A program that cannot be moved: nothing changes.
    EXPECT_FALSE(update::swap(dir / ".morvek.update", dir / "none"));
    write_file(dir / ".morvek.update", NEW_PROGRAM);
    ASSERT_TRUE(update::swap(dir / ".morvek.update", program));
    EXPECT_EQ(read_file(program), NEW_PROGRAM);
    EXPECT_EQ(read_file(dir / "morvek.old"), OLD_PROGRAM);
    EXPECT_EQ(update::old_path("/"), fs::path("/.old"));
}

TEST(UpdateInit, RemovesWhatTheLastUpdateLeft) {
    TempDir dir;
    const fs::path program = dir / "morvek";
    write_file(program, OLD_PROGRAM);
    update::testing::set_program(program);
    ::testing::internal::CaptureStderr();
    update::init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    write_file(dir / "morvek.old", "old");
    write_file(dir / ".morvek.update", "staged");
    write_file(dir / ".morvek.zip.update", "zip");
    ::testing::internal::CaptureStderr();
    update::init();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const auto old_line = log.find("update: removed " + (dir / "morvek.old").string());
    const auto staged_line = log.find("update: removed " + (dir / ".morvek.update").string());
    ASSERT_NE(old_line, std::string::npos) << log;
    ASSERT_NE(staged_line, std::string::npos) << log;
    EXPECT_LT(old_line, staged_line);
    EXPECT_FALSE(fs::exists(dir / "morvek.old"));
    EXPECT_FALSE(fs::exists(dir / ".morvek.update"));
    EXPECT_TRUE(fs::exists(dir / ".morvek.zip.update"));
    EXPECT_TRUE(fs::exists(program));
    update::testing::reset_program();
}

TEST(UpdateRestart, StartsTheProgramWithTheArgumentsButTheFirst) {
    TempDir dir;
    const fs::path program = dir / "morvek";
    const fs::path seen = dir / "seen.txt";
    write_file(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                            seen.string() + ".part'\nmv '" + seen.string() + ".part' '" +
                            seen.string() + "'\n");
    fs::permissions(program, fs::perms(0755), fs::perm_options::replace);
    update::testing::set_program(program);
    update::testing::reset_restart();
    update::restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(seen));
    update::request_restart();
    update::restart();
    for (int i = 0; i < 500 && !fs::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(seen));
    const std::vector<std::string> args = update::own_arguments();
    ASSERT_FALSE(args.empty());
    std::string expected;
    for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + "\n";
    EXPECT_EQ(read_file(seen), expected);
    update::testing::reset_restart();
    update::testing::reset_program();
}

}  // namespace install_tests
}  // namespace
