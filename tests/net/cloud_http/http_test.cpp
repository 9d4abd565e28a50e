#include "net/cloud_http/http.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace cloud_http_tests {

using testing_support::EnvVar;
using testing_support::TempDir;

const std::string KEY = "0123456789abcdef0123456789abcdef";

std::vector<std::string> header_files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("morvek-cloud-")) names.push_back(name);
    }
    return names;
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(testing_support::read_file(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string text_of(const cloud::http::Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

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

TEST(CloudHttp, StatusAfterTheLastLineEnd) {
    using cloud::http::Tail;
    const auto ok = [](std::string_view out) { return cloud::http::split_status(out); };
    EXPECT_EQ(ok("{\"a\":1}\n200")->status, 200);
    EXPECT_EQ(ok("{\"a\":1}\n200")->body, "{\"a\":1}");
    EXPECT_EQ(ok("\n204")->status, 204);
    EXPECT_EQ(ok("\n204")->body, "");
    EXPECT_EQ(ok("a\nb\n+201 ")->body, "a\nb");
    EXPECT_EQ(ok("x\n000")->status, 0);
    EXPECT_EQ(ok("200").error(), Tail::NoLine);
    EXPECT_EQ(ok("x\n2x0").error(), Tail::NotNumber);
    EXPECT_EQ(ok("x\n").error(), Tail::NotNumber);
    EXPECT_EQ(ok("x\n70000").error(), Tail::NotNumber);
    EXPECT_EQ(ok("x\n\xff").error(), Tail::NotNumber);
}

TEST(CloudHttp, BuildHeaders) {
    const auto headers = cloud::http::build_headers();
    EXPECT_EQ(headers[0].first, "x-morvek-version");
    EXPECT_EQ(headers[0].second, "1.7.1");
    EXPECT_EQ(headers[1].first, "x-morvek-commit");
    EXPECT_TRUE(std::regex_match(std::string(headers[1].second), std::regex("[0-9a-f]{7}")))
        << headers[1].second;
}

TEST(CloudHttp, HeaderFilesArePrivateUniqueAndDeleted) {
    const TempDir tmp;
    const EnvVar folder("TMPDIR", tmp.path().string());
    std::filesystem::path first;
    {
        auto a = cloud::http::HeaderFile::create("x-morvek-key: k\n");
        auto b = cloud::http::HeaderFile::create("");
        ASSERT_TRUE(a && b);
        first = a->path();
        EXPECT_NE(a->path(), b->path());
        EXPECT_EQ(a->path().parent_path(), tmp.path());
        EXPECT_TRUE(std::regex_match(a->path().filename().string(),
                                     std::regex("morvek-cloud-[0-9]+-[0-9]+-[0-9]+\\.h")))
            << a->path();
        struct stat info {};
        ASSERT_EQ(stat(a->path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600U);
        EXPECT_EQ(testing_support::read_file(a->path()), "x-morvek-key: k\n");
        EXPECT_EQ(testing_support::read_file(b->path()), "");
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(header_files(tmp.path()).empty());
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

class CloudSend : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    test_https::Server server_;
    TempDir tmp_;
    EnvVar folder_{"TMPDIR", tmp_.path().string()};
    std::shared_ptr<cloud::http::Net> net_ = cloud::http::platform_net(30);
};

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
    for (const auto& arg : args) EXPECT_EQ(arg.find(KEY), std::string::npos) << arg;
    EXPECT_EQ(args.back(), server_.url("/echo?status=201"));
    EXPECT_EQ(args[args.size() - 2], "--url");
    EXPECT_EQ(lines_of(curl.dir() / "modes"), (std::vector<std::string>{"600", "600"}));
    EXPECT_EQ(testing_support::read_file(curl.dir() / "keyfile"), "x-morvek-key: " + KEY + "\n");
    EXPECT_TRUE(header_files(tmp_.path()).empty());
}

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
    EXPECT_TRUE(header_files(tmp_.path()).empty());
}

TEST_F(CloudSend, ABigBodyIsFedWhileTheReplyIsRead) {
    std::string body(3 << 20, 'b');
    for (std::size_t i = 0; i < body.size(); i += 4099) body[i] = static_cast<char>(i % 251);
    auto reply = net_->send("POST", server_.url("/echo"), KEY, bytes_of(body));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(text_of(reply->body) == body) << reply->body.size();
}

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
        std::optional<test_https::CurlOnPath> stub;
        if (*c.script) stub.emplace(c.script);
        const auto reply =
            net_->send("POST", server_.url(c.path), KEY, bytes_of(std::string("{}")));
        ASSERT_FALSE(reply) << c.failure;
        EXPECT_EQ(reply.error(), c.failure);
        EXPECT_TRUE(header_files(tmp_.path()).empty()) << c.failure;
    }
    {
        const TempDir empty;
        const EnvVar path("PATH", empty.path().string());
        const auto reply = net_->send("GET", server_.url("/echo"), KEY, std::nullopt);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error(), "curl: No such file or directory");
        EXPECT_TRUE(header_files(tmp_.path()).empty());
    }
    {
        const EnvVar gone("TMPDIR", (tmp_ / "gone").string());
        const auto keyed = net_->send("GET", server_.url("/echo"), KEY, std::nullopt);
        ASSERT_FALSE(keyed);
        EXPECT_TRUE(keyed.error().starts_with("curl: key header: ")) << keyed.error();
        const auto plain = net_->send("GET", server_.url("/echo"), std::nullopt, std::nullopt);
        ASSERT_FALSE(plain);
        EXPECT_TRUE(plain.error().starts_with("curl: header dump: ")) << plain.error();
    }
}

}  // namespace cloud_http_tests
}  // namespace
