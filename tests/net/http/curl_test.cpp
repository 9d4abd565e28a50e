/*
 * Checks how curl is called and how its results are read, first without a network and then with
 * real curl processes against a loopback HTTPS server. Commands from curl_floored get their output
 * options and address added by the test before run_watched starts them with a byte report and a
 * cancel poll. stream_watched takes the address and target file directly and answers the HTTP
 * status, so a 404 is a normal answer there, while a refused protocol is an error. The host list
 * is shared by the process, so the test that changes it puts the built-in one back.
 */
#include "net/http/curl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/mirror/hosts.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace curl_tests {

using testing_support::TempDir;
using testing_support::write_file;

// The processes named curl whose parent is this test program.
int curl_children() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The name lies between the first opening and the last closing bracket. In "812 (curl) S
        // 700" these are at 4 and 9, so the name has 9 - 4 - 1 = 4 characters, and the state
        // starts two past the closing one.
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && line.substr(open + 1, close - open - 1) == "curl") ++count;
    }
    return count;
}

TEST(Curl, BaseCommandAndFloor) {
    // Without a floor curl gives up only when the speed stays below 1 byte per second for 30
    // seconds, which means a transfer that has practically stopped. The option "=https" allows
    // that protocol alone.
    const auto plain = update::curl_floored("https://example.org/a", std::nullopt);
    EXPECT_EQ(plain.args, (std::vector<std::string>{"-sSL", "--proto", "=https", "-A",
                                                    "morvek/1.7.1", "--connect-timeout", "30",
                                                    "--speed-limit", "1", "--speed-time", "30"}));
    const auto floored = update::curl_floored("https://example.org/a", 50000);
    // A floor changes only the end of the list: the limit becomes the floor and the period drops
    // from 30 to 20 seconds.
    const std::vector<std::string> tail(floored.args.end() - 4, floored.args.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"--speed-limit", "50000", "--speed-time", "20"}));
}

TEST(Curl, ConnectTimeOutByHostKind) {
    mirror::Hosts hosts;
    hosts.own = "own.example";
    mirror::set_hosts(hosts);
    struct Case {
        const char* address;
        const char* timeout;
    };
    // The short time-out needs both the own host and a path under /hub/. The same host with
    // /v1/ping gets 30, as do the other hosts.
    for (const Case& c : {Case{"https://own.example/hub/quillane/morvek/a", "10"},
                          Case{"https://own.example/v1/ping", "30"},
                          Case{"https://github.com/quillane/morvek/a", "30"},
                          Case{"https://example.org/a", "30"}}) {
        const auto args = update::curl_floored(c.address, std::nullopt).args;
        // Index 6 is the value after "--connect-timeout", and the last argument is the value of
        // "--speed-time". Both follow the kind of host, so a new option placed before index 6
        // would break this check.
        EXPECT_EQ(args[6], c.timeout) << c.address;
        EXPECT_EQ(args.back(), c.timeout) << c.address;
    }
    mirror::set_hosts(mirror::Hosts::built_in());
}

TEST(Curl, ToolBesideTheProgramWins) {
    const TempDir dir;
    EXPECT_EQ(update::curl_program(dir / "morvek"), "curl");
    // An empty file is enough: the lookup goes by the file being there and does not try to run it.
    write_file(dir / "curl", "");
    EXPECT_EQ(update::curl_program(dir / "morvek"), dir / "curl");
    // A bare program name or no path at all gives no folder to look in, so the plain name "curl"
    // is the answer.
    EXPECT_EQ(update::curl_program(std::filesystem::path("morvek")), "curl");
    EXPECT_EQ(update::curl_program(std::nullopt), "curl");
}

TEST(Curl, FailureReasons) {
    struct Case {
        std::uint32_t code;
        std::string err;
        std::string why;
    };
    // Code 28 reads "stalled" whatever curl printed. Other codes give the trimmed error text, and
    // when that is blank the exit code itself, in decimal for 3 and in hex for 0x80000005.
    const std::vector<Case> cases = {
        {28, "curl: (28) Operation timed out\n", "stalled"},
        {28, "", "stalled"},
        {6, "  curl: (6) Could not resolve host: x  \r\n", "curl: (6) Could not resolve host: x"},
        {3, "", "curl: exit code: 3"},
        {3, " \n\t", "curl: exit code: 3"},
        {0x80000005U, "", "curl: exit code: 0x80000005"},
    };
    for (const auto& c : cases) EXPECT_EQ(update::curl_why(c.code, c.err), c.why) << c.code;
}

TEST(Curl, WatchedRunFetchesAndReportsTheFinalSize) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    const std::string body(70000, 'k');
    write_file(server.root() / "blob", body);
    const TempDir dir;
    const auto target = dir / "blob";

    auto command = update::curl_floored(server.url("/blob"), std::nullopt);
    // The body goes to the file through "-o", so standard output holds only the status written by
    // "-w", and the captured output can be compared with "200" exactly.
    for (const char* arg : {"-w", "%{http_code}", "-o"}) command.args.emplace_back(arg);
    command.args.push_back(target.string());
    command.args.push_back(server.url("/blob"));
    std::vector<std::uint64_t> seen;
    const auto run = update::run_watched(
        command, target, [&](std::uint64_t n) { seen.push_back(n); }, [] { return false; });
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->code, 0U);
    EXPECT_EQ(run->out, "200");
    ASSERT_FALSE(seen.empty());
    // How many reports come before depends on timing; the rule is that the last one carries the
    // full size.
    EXPECT_EQ(seen.back(), body.size());
    EXPECT_EQ(testing_support::read_file(target), body);
}

TEST(Curl, WatchedRunThatCannotStart) {
    const TempDir dir;
    // The temporary folder is empty, so starting the program fails. The system's own error text
    // comes back after "curl: " in place of a run result with an exit code.
    const update::Command command{dir / "no-curl", {"-V"}};
    const auto run = update::run_watched(
        command, dir / "out", [](std::uint64_t) {}, [] { return false; });
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "curl: No such file or directory");
}

TEST(Curl, CancelledRunLeavesNoProcess) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    const TempDir dir;
    auto command = update::curl_floored(server.url("/slow"), std::nullopt);
    command.args.push_back("-o");
    command.args.push_back((dir / "slow").string());
    command.args.push_back(server.url("/slow"));
    int polls = 0;
    // The first two polls answer no and the third yes, so the cancel arrives after the run has
    // begun being watched.
    const auto run = update::run_watched(
        command, dir / "slow", [](std::uint64_t) {}, [&] { return ++polls >= 3; });
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "cancelled");
    // The count includes zombies, so curl must have been both ended and waited for by the time
    // run_watched returned.
    EXPECT_EQ(curl_children(), 0);
}

TEST(Curl, StreamAnswersTheStatusAndKeepsToHttps) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    write_file(server.root() / "small", "hello");
    const TempDir dir;
    const auto none = [](std::uint64_t) {};
    const auto never = [] { return false; };

    auto ok = update::stream_watched(server.url("/small"), dir / "a", 0, 60, false, 0, none, never);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, 200);
    EXPECT_EQ(testing_support::read_file(dir / "a"), "hello");

    auto missing =
        update::stream_watched(server.url("/status/404"), dir / "b", 0, 60, false, 0, none, never);
    ASSERT_TRUE(missing) << missing.error();
    // The status is the answer even for an error page; the caller has to look at it, since success
    // here only means that the exchange took place.
    EXPECT_EQ(*missing, 404);

    // Plain http is refused by curl itself.
    const std::string plain = "http://127.0.0.1:1/x";
    auto refused = update::stream_watched(plain, dir / "c", 0, 60, false, 0, none, never);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("http"), std::string::npos) << refused.error();
    // So is a redirect to plain http.
    auto redirected =
        update::stream_watched(server.url("/to-http"), dir / "d", 0, 60, false, 0, none, never);
    ASSERT_FALSE(redirected);
    EXPECT_NE(redirected.error().find("http"), std::string::npos) << redirected.error();
    // A message about connecting would mean that curl had followed the redirect and tried the
    // plain address. It has to refuse the protocol before that.
    EXPECT_EQ(redirected.error().find("connect"), std::string::npos) << redirected.error();
}

TEST(Curl, AnAddressIsNeverReadAsAnOption) {
    const TempDir dir;
    const auto none = [](std::uint64_t) {};
    const auto never = [] { return false; };
    // As a bare word "-V" would print curl's version and end with code 0.
    auto run = update::stream_watched("-V", dir / "v", 0, 10, false, 0, none, never);
    // The streamed *run is evaluated only when the expectation fails, and then run does hold a
    // status.
    EXPECT_FALSE(run) << *run;
}

}  // namespace curl_tests
}  // namespace
