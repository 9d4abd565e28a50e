/*
 * Checks an HTTP client that sends its requests by running curl as a child process. The first
 * tests feed text to the parsers for curl's header dump and for the status line after the body;
 * the next ones cover the short-lived header files and their private folder. The CloudSend tests
 * then send whole requests to a local HTTPS server, often with a script in curl's place that
 * records how it was called. Environment variables point the temporary and config folders at fresh
 * directories, so the tests can search them afterwards for leftover files and for the key.
 */
#include "net/cloud_http/http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace cloud_http_tests {

using testing_support::EnvVar;
using testing_support::TempDir;

// One fixed value, so that arguments and files can be searched for it.
const std::string KEY = "0123456789abcdef0123456789abcdef";

// The folder must exist, because directory_iterator throws on a missing one. Returning names
// instead of a count lets a failed comparison show what was left.
std::vector<std::string> header_files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("morvek-cloud-")) names.push_back(name);
    }
    return names;
}

// The files under `root` whose bytes hold `needle`.
std::vector<std::string> holding(const std::filesystem::path& root, const std::string& needle) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        if (testing_support::read_file(entry.path()).find(needle) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// A final line end adds no empty entry: "600\n600\n" gives two lines.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(testing_support::read_file(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A view and not a copy, so `text` must outlive its use. A temporary passed within the call to
// send() lives until that call has returned.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string text_of(const cloud::http::Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The last reply in the dump decides: a 503 with 120 followed by a plain 200 gives nothing. Header
// names match in any case and with spaces around them. Of repeated headers the last one counts
// even when it is unusable, so 30 followed by -1 gives nothing. Dates are not read, and 99999999
// is cut to 86400, one day.
TEST(CloudHttp, RetryAfterOfTheLastReply) {
    struct Case {
        const char* dump;
        std::optional<std::uint64_t> seconds;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 503 Busy\r\nRetry-After: 120\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nRetry-After: 5\r\n\r\nHTTP/1.1 429 Slow\r\nretry-after: 7\r\n\r\n", 7},
        {"HTTP/1.1 503 x\nretry-after: 99999999\n", 86400},
        {"HTTP/1.1 503 x\nRetry-After:  +15 \n", 15},
        {"HTTP/1.1 503 x\nRetry-After: Wed, 21 Oct 2015 07:28:00 GMT\n", std::nullopt},
        {"HTTP/1.1 503 x\nRetry-After: 30\nRetry-After: -1\n", std::nullopt},
        {"HTTP/1.1 503 x\nX-Retry-After: 30\nRetry-After-Not: 4\n", std::nullopt},
        {"HTTP/1.1 503 x\n RETRY-AFTER : 12\n", 12},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cloud::http::retry_after_of(c.dump), c.seconds) << c.dump;
}

// The text is split at its last line end, so a body may hold line ends of its own: "a\nb\n+201 "
// gives the body "a\nb" and status 201.
TEST(CloudHttp, StatusAfterTheLastLineEnd) {
    using cloud::http::Tail;
    const auto ok = [](std::string_view out) { return cloud::http::split_status(out); };
    EXPECT_EQ(ok("{\"a\":1}\n200")->status, 200);
    EXPECT_EQ(ok("{\"a\":1}\n200")->body, "{\"a\":1}");
    EXPECT_EQ(ok("\n204")->status, 204);
    EXPECT_EQ(ok("\n204")->body, "");
    EXPECT_EQ(ok("a\nb\n+201 ")->body, "a\nb");
    // 000 is what curl writes when it got no HTTP response. It parses as 0 here, and send() is
    // what turns it into an error.
    EXPECT_EQ(ok("x\n000")->status, 0);
    EXPECT_EQ(ok("200").error(), Tail::NoLine);
    EXPECT_EQ(ok("x\n2x0").error(), Tail::NotNumber);
    EXPECT_EQ(ok("x\n").error(), Tail::NotNumber);
    // All digits, yet refused like text that is no number.
    EXPECT_EQ(ok("x\n70000").error(), Tail::NotNumber);
    EXPECT_EQ(ok("x\n\xff").error(), Tail::NotNumber);
}

TEST(CloudHttp, BuildHeaders) {
    const auto headers = cloud::http::build_headers();
    EXPECT_EQ(headers[0].first, "x-morvek-version");
    EXPECT_EQ(headers[0].second, "1.7.1");
    EXPECT_EQ(headers[1].first, "x-morvek-commit");
    // regex_match has to cover the whole string, so exactly seven lower-case hex digits pass.
    EXPECT_TRUE(std::regex_match(std::string(headers[1].second), std::regex("[0-9a-f]{7}")))
        << headers[1].second;
}

TEST(CloudHttp, HeaderFilesArePrivateUniqueAndDeleted) {
    const TempDir shared;
    const TempDir config;
    const EnvVar tmpdir("TMPDIR", shared.path().string());
    const EnvVar folder("XDG_CONFIG_HOME", config.path().string());
    const auto requests = config / "morvek" / "requests";
    ASSERT_EQ(cloud::http::header_folder(), requests);
    // Copied out of the block, so that the path can still be checked once its HeaderFile is gone.
    std::filesystem::path first;
    {
        auto a = cloud::http::HeaderFile::create("x-morvek-key: k\n");
        // Empty content still makes a file; send() needs such a file for curl to write the reply's
        // headers into.
        auto b = cloud::http::HeaderFile::create("");
        ASSERT_TRUE(a && b);
        first = a->path();
        EXPECT_NE(a->path(), b->path());
        EXPECT_EQ(a->path().parent_path(), requests);
        struct stat dir {};
        // lstat does not follow links, so S_ISDIR proves that a real folder stands here.
        ASSERT_EQ(lstat(requests.c_str(), &dir), 0);
        EXPECT_TRUE(S_ISDIR(dir.st_mode));
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(dir.st_mode & 0777, 0700U);
        EXPECT_TRUE(std::regex_match(a->path().filename().string(),
                                     std::regex("morvek-cloud-[0-9]+-[0-9]+-[0-9]+\\.h")))
            << a->path();
        struct stat info {};
        ASSERT_EQ(stat(a->path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600U);
        EXPECT_EQ(testing_support::read_file(a->path()), "x-morvek-key: k\n");
        EXPECT_EQ(testing_support::read_file(b->path()), "");
    }
    // Both objects ended with the block, and their files went with them.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(header_files(requests).empty());
    // TMPDIR was set to this folder, so its being empty shows that the header files do not go
    // there.
    EXPECT_TRUE(std::filesystem::is_empty(shared.path()));
}

// The folder is made the user's alone; a link or a file in its place is
// refused, never followed.
TEST(CloudHttp, TheHeaderFolderIsNeverALink) {
    const TempDir config;
    const EnvVar folder("XDG_CONFIG_HOME", config.path().string());
    const auto requests = config / "morvek" / "requests";
    std::filesystem::create_directories(requests);
    // The folder is already there and readable by others; create() has to narrow it to 0700 and
    // not just accept it.
    std::filesystem::permissions(requests, std::filesystem::perms(0755));
    ASSERT_TRUE(cloud::http::HeaderFile::create(""));
    struct stat dir {};
    ASSERT_EQ(lstat(requests.c_str(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 0777, 0700U);

    const TempDir elsewhere;
    // This works because the folder is empty again: the header file made above was a temporary and
    // is already deleted. remove() throws on a folder that still holds something.
    std::filesystem::remove(requests);
    std::filesystem::create_directory_symlink(elsewhere.path(), requests);
    EXPECT_EQ(cloud::http::HeaderFile::create("x").error(), std::errc::not_a_directory);
    // Nothing was written through the link before the refusal.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    std::filesystem::remove(requests);
    testing_support::write_file(requests, "");
    EXPECT_FALSE(cloud::http::HeaderFile::create("x"));
}

// Files of a process that no longer runs go; a running process's and other
// names stay.
TEST(CloudHttp, StaleHeaderFilesAreRemoved) {
    const TempDir folder;
    // A child that ends at once gives a process id that was real but no longer runs.
    const pid_t ended = fork();
    // _exit leaves without running the exit handlers and without flushing the output copied from
    // the parent.
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    // The child must be reaped, because until then its id still belongs to an existing process.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string gone = fmt::format("morvek-cloud-{}-1-0.h", ended);
    // The parent is a process other than this one that is sure to be running.
    const std::string live = fmt::format("morvek-cloud-{}-1-0.h", getppid());
    const std::string own = fmt::format("morvek-cloud-{}-1-0.h", getpid());
    // All five files hold the key, so the name alone decides which one goes. "morvek-cloud-x.h"
    // has the prefix but no process id, and stays.
    for (const auto& name :
         {gone, live, own, std::string("morvek-cloud-x.h"), std::string("notes.h")}) {
        testing_support::write_file(folder / name, "x-morvek-key: " + KEY + "\n");
    }
    cloud::http::remove_stale_header_files(folder.path());
    EXPECT_FALSE(std::filesystem::exists(folder / gone));
    for (const auto& name : {live, own, std::string("morvek-cloud-x.h"), std::string("notes.h")})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

// Records its arguments and the modes of the header files it is given, then
// runs the real curl.
constexpr const char* RECORDING = R"SH(
here=$(dirname "$0")
printf '%s\n' "$@" > "$here/args"
: > "$here/modes"
dump=
for arg in "$@"; do
  if [ "$dump" = 1 ]; then stat -c '%a' "$arg" >> "$here/modes"; fi
  dump=; [ "$arg" = -D ] && dump=1
  case "$arg" in @/*) stat -c '%a' "${arg#@}" >> "$here/modes"; cat "${arg#@}" > "$here/keyfile";; esac
done
exec "$REAL_CURL" "$@")SH";

// The order of the members matters. The two folders come before the environment variables that
// take their paths, and the client is made last, when the environment is set. Destruction runs the
// other way, so the variables go before the folders.
class CloudSend : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    test_https::Server server_;
    // The place where the client keeps its header files, given that XDG_CONFIG_HOME is config_.
    std::filesystem::path private_folder() const { return config_ / "morvek" / "requests"; }
    TempDir tmp_;
    TempDir config_;
    EnvVar shared_{"TMPDIR", tmp_.path().string()};
    EnvVar folder_{"XDG_CONFIG_HOME", config_.path().string()};
    std::shared_ptr<cloud::http::Net> net_ = cloud::http::platform_net(30);
};

// The script stands in front of the real curl, so one request can be checked from both ends: what
// the server received and what curl was given.
TEST_F(CloudSend, KeyAndBodyGoThroughFilesAndStandardInput) {
    const test_https::CurlOnPath curl(RECORDING);
    const std::string body = "frame\0bytes";
    auto reply = net_->send("POST", server_.url("/echo?status=201"), KEY, bytes_of(body));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(text_of(reply->body), body);
    EXPECT_EQ(reply->retry_after, std::nullopt);

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("x-morvek-key"), KEY);
    EXPECT_EQ(requests[0].header("x-morvek-version"), "1.7.1");
    EXPECT_TRUE(requests[0].header("x-morvek-commit"));
    EXPECT_EQ(requests[0].header("content-type"), "application/octet-stream");

    const auto args = lines_of(curl.dir() / "args");
    // A command line can be seen by other processes, so the key may not appear in it; curl gets it
    // as an @file argument.
    for (const auto& arg : args) EXPECT_EQ(arg.find(KEY), std::string::npos) << arg;
    EXPECT_EQ(args.back(), server_.url("/echo?status=201"));
    // After --url the address is taken as a value, whatever character it starts with.
    EXPECT_EQ(args[args.size() - 2], "--url");
    // Two files are given to curl, the one for the header dump and the one with the key, each
    // readable by its owner alone.
    EXPECT_EQ(lines_of(curl.dir() / "modes"), (std::vector<std::string>{"600", "600"}));
    // The script copied the key file while curl was being started, since send() has deleted the
    // original by now.
    EXPECT_EQ(testing_support::read_file(curl.dir() / "keyfile"), "x-morvek-key: " + KEY + "\n");
    EXPECT_TRUE(header_files(private_folder()).empty());
}

// Without a key there is no @file argument, and without a body no --data-binary, so the one mode
// recorded is that of the header dump. A 503 is still a reply and not an error: the status and the
// wait are handed to the caller.
TEST_F(CloudSend, WithoutKeyOrBody) {
    const test_https::CurlOnPath curl(RECORDING);
    auto reply =
        net_->send("GET", server_.url("/status/503?retry-after=120"), std::nullopt, std::nullopt);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->retry_after, 120U);
    EXPECT_TRUE(reply->body.empty());
    const auto args = lines_of(curl.dir() / "args");
    for (const auto& arg : args) EXPECT_FALSE(arg.starts_with("@")) << arg;
    EXPECT_EQ(std::count(args.begin(), args.end(), "--data-binary"), 0);
    EXPECT_EQ(lines_of(curl.dir() / "modes"), std::vector<std::string>{"600"});
    EXPECT_FALSE(server_.requests().at(0).header("x-morvek-key"));
    EXPECT_TRUE(header_files(private_folder()).empty());
}

TEST_F(CloudSend, ABigBodyIsFedWhileTheReplyIsRead) {
    // 3 MiB is far more than a pipe usually holds. A client that wrote it all before reading could
    // wait on curl while curl waits on the client.
    std::string body(3 << 20, 'b');
    // The marks are 4099 bytes apart, which does not line up with blocks of 4096, so a lost or
    // swapped block changes the text.
    for (std::size_t i = 0; i < body.size(); i += 4099) body[i] = static_cast<char>(i % 251);
    auto reply = net_->send("POST", server_.url("/echo"), KEY, bytes_of(body));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 200);
    // Compared inside EXPECT_TRUE, so that a failure prints the size and not megabytes of text.
    EXPECT_TRUE(text_of(reply->body) == body) << reply->body.size();
}

// Whatever goes wrong, send() has to give its own message and delete the files it made. The cases
// cover curl failing and curl ending well with output that cannot be used.
TEST_F(CloudSend, FailuresLeaveNoHeaderFile) {
    struct Case {
        const char* script;  // empty: the real curl
        const char* path;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"", "/close", "curl: exit 52"},
        {"cat > /dev/null; printf 'x\\n000'", "/echo", "curl: no HTTP answer"},
        {"printf 'no line end'", "/echo", "curl: no status code"},
        {"printf 'x\\n2x0'", "/echo", "curl: bad status code"},
        {"exit 28", "/echo", "curl: exit 28"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a script does not outlast its turn; an empty one leaves the
        // real curl in place.
        std::optional<test_https::CurlOnPath> stub;
        if (*c.script) stub.emplace(c.script);
        const auto reply =
            net_->send("POST", server_.url(c.path), KEY, bytes_of(std::string("{}")));
        ASSERT_FALSE(reply) << c.failure;
        EXPECT_EQ(reply.error(), c.failure);
        EXPECT_TRUE(header_files(private_folder()).empty()) << c.failure;
    }
    {
        // With an empty folder as PATH curl cannot be found, so the failure comes from starting
        // the process and not from its exit code.
        const TempDir empty;
        const EnvVar path("PATH", empty.path().string());
        const auto reply = net_->send("GET", server_.url("/echo"), KEY, std::nullopt);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error(), "curl: No such file or directory");
        EXPECT_TRUE(header_files(private_folder()).empty());
    }
    {
        const TempDir filed;
        // A plain file stands where the folder "morvek" is needed, so no header file can be
        // created below it. The two messages show the order: the key's file is made first, and
        // without a key the dump is the first to fail.
        testing_support::write_file(filed / "morvek", "");
        const EnvVar gone("XDG_CONFIG_HOME", filed.path().string());
        const auto keyed = net_->send("GET", server_.url("/echo"), KEY, std::nullopt);
        ASSERT_FALSE(keyed);
        EXPECT_TRUE(keyed.error().starts_with("curl: key header: ")) << keyed.error();
        const auto plain = net_->send("GET", server_.url("/echo"), std::nullopt, std::nullopt);
        ASSERT_FALSE(plain);
        EXPECT_TRUE(plain.error().starts_with("curl: header dump: ")) << plain.error();
    }
}

// Only https is spoken: a plain address is refused before any connection.
TEST_F(CloudSend, APlainAddressIsRefusedUnconnected) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `at` is still 0, so the system picks a free one; getsockname below reads back
    // which.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof at;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
    const std::string address = fmt::format("http://127.0.0.1:{}/v1/saves", ntohs(at.sin_port));

    const auto reply = net_->send("GET", address, KEY, std::nullopt);
    ASSERT_FALSE(reply);
    // 1 is curl's code for a protocol it does not support or was not allowed to use.
    EXPECT_EQ(reply.error(), "curl: exit 1");
    pollfd waiting{listener, POLLIN, 0};
    // A listening socket becomes readable once a connection is waiting, even though nothing here
    // accepts it. A result of 0 means that 200 ms went by without one.
    EXPECT_EQ(poll(&waiting, 1, 200), 0) << "a connection reached the port";
    close(listener);
    EXPECT_TRUE(header_files(private_folder()).empty());
}

// A request whose process is killed leaves its key only in the private
// folder, and the next start clears it: no file anywhere holds the key.
TEST_F(CloudSend, AKilledRequestLeavesNoKey) {
    // Empties the output buffers, so the child does not start with a copy of unwritten text.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The child leads a process group of its own, which the curl it starts will join. The
        // parent makes the same call below, so the group exists whichever of the two runs first.
        setpgid(0, 0);
        (void)net_->send("GET", server_.url("/slow"), KEY, std::nullopt);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    setpgid(child, child);
    bool sent = false;
    // Waits at most 500 × 10 ms, about 5 s. Once the server has seen the request, curl has already
    // read the key from its file.
    for (int i = 0; i < 500 && !sent; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& r : server_.requests()) sent = sent || r.path == "/slow";
    }
    EXPECT_TRUE(sent);
    // The files must still be there at this point, or the cleanup below would have nothing to
    // prove.
    EXPECT_FALSE(header_files(private_folder()).empty());
    // The minus sign addresses the whole group, so curl dies along with the child. SIGKILL cannot
    // be caught, so no destructor gets to delete the files.
    kill(-child, SIGKILL);
    // Reaping comes before the cleanup, which keeps the files of a process that still exists.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    // Checked before the cleanup too: the shared temporary folder did not hold the key even while
    // the files were left over.
    EXPECT_EQ(holding(tmp_.path(), KEY), std::vector<std::string>{});
    cloud::http::remove_stale_header_files(private_folder());
    EXPECT_EQ(holding(tmp_.path(), KEY), std::vector<std::string>{});
    EXPECT_EQ(holding(config_.path(), KEY), std::vector<std::string>{});
    EXPECT_TRUE(header_files(private_folder()).empty());
}

}  // namespace cloud_http_tests
}  // namespace
