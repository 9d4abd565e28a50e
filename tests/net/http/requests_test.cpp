#include "net/http/requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/http/curl.h"
#include "net/mirror/first_ok.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace requests_tests {

using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using update::Conditional;
using update::Validators;

// Built from the iterator range, so a zero byte inside a body is kept; the "/bin" case below
// compares four bytes, one of them zero.
std::string text_of(const update::Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A view, not a copy: the string has to outlive the span. A temporary made from a literal in a
// call such as bytes_of("{}") lives until that whole call expression ends, which covers the post
// it is passed to.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The verdict on a body that fetch_cached asks for. It decides whether a new body may be stored
// and whether a stored one may still be used.
const update::Accept YES = [](std::span<const std::uint8_t>) { return true; };
// A refusal does not make fetch_cached fail: the caller still gets the body, but it is not stored,
// and a copy already held no longer counts.
const update::Accept NO = [](std::span<const std::uint8_t>) { return false; };

// The last header block decides the outcome: in the first case the ETag "old" of the 301 is
// dropped for the "new" of the 200 that follows. A 2xx gives a fresh body, a 304 gives
// NotModified, and any other status becomes a failure text.
TEST(Requests, HeaderBlocksOfCannedOutputs) {
    using Result = base::Result<Conditional, std::string>;
    // The expected outcome of a 2xx answer. The two optionals go into Validators in the order
    // etag, then last-modified.
    const auto fresh = [](std::string body, std::optional<std::string> etag,
                          std::optional<std::string> modified) {
        return Result(
            Conditional{Conditional::Fresh{update::Bytes(body.begin(), body.end()),
                                           Validators{std::move(etag), std::move(modified)}}});
    };
    const auto failure = [](const char* text) { return Result(base::err(std::string(text))); };
    const Result not_modified = Conditional{Conditional::NotModified{}};
    struct Case {
        std::string output;
        Result outcome;
    };
    // The second case mixes line endings, writes a header name in lower case and puts a space
    // before a colon; of its two ETags the later one, b, wins. The body starts after the first
    // blank line of the last block, so the blank line between "line one" and "line two" stays part
    // of it. An ETag with a tab and an empty Last-Modified count as absent. Retry-After reaches
    // the failure text only as a number: the later date leaves plain "HTTP 503", and the 9 of a
    // 503 block is not carried over to the 404 behind it.
    const std::vector<Case> cases = {
        {"HTTP/1.1 301 Moved\r\nLocation: /b\r\nETag: \"old\"\r\n\r\n"
         "HTTP/1.1 200 OK\r\nETag: \"new\"\r\n\r\n{\"a\":1}",
         fresh("{\"a\":1}", "\"new\"", std::nullopt)},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/2 201\nlast-modified: Tue, 01 Jul 2025 10:00:00 GMT\n"
         "ETag: a\nEtag : b\n\nline one\r\n\r\nline two",
         fresh("line one\r\n\r\nline two", "b", "Tue, 01 Jul 2025 10:00:00 GMT")},
        {"HTTP/1.1 200 OK\r\nETag: tab\there\r\nLast-Modified: \r\n\r\nx",
         fresh("x", std::nullopt, std::nullopt)},
        {"HTTP/1.1 200 OK\r\n\r\n", fresh("", std::nullopt, std::nullopt)},
        {"HTTP/1.1 304 Not Modified\r\nETag: \"e\"\r\n\r\n", not_modified},
        {"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\n\r\n",
         failure("HTTP 429 retry-after 30")},
        {"HTTP/1.1 503 Busy\r\nRetry-After: 30\r\nRetry-After: Wed, 21 Oct 2015 07:28:00 "
         "GMT\r\n\r\n",
         failure("HTTP 503")},
        {"HTTP/1.1 503 Busy\r\nRetry-After: 9\r\n\r\nHTTP/1.1 404 Gone\r\n\r\n",
         failure("HTTP 404")},
        {"HTTP/1.1 abc\r\n\r\n", failure("curl: no HTTP answer")},
        {"HTTP/1.1\r\n\r\n", failure("curl: no HTTP answer")},
        {"HTTP", failure("curl: no HTTP answer")},
        {"<html>", failure("curl: no HTTP answer")},
        {"", failure("curl: no HTTP answer")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::read_conditional(c.output), c.outcome) << c.output;
}

// Validators come from a server and are sent back later as request header values, so only short
// printable ASCII is kept. Spaces inside or around the value do no harm, while a tab, DEL, a
// non-ASCII byte or a line break drops it; a line break would start a header of its own.
TEST(Requests, UsableValidators) {
    // The longest length that is kept: 256 characters pass, and the same text with one more "e"
    // does not.
    const std::string longest(256, 'e');
    struct Case {
        std::optional<std::string> in;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"\"abc\"", true},      {" W/\"x y\" ", true},          {longest, true},
        {longest + "e", false}, {std::string(300, 'e'), false}, {"", false},
        {"a\tb", false},        {"caf\xc3\xa9", false},         {"a\nIf-Match: *", false},
        {"\x7f", false},        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The same text goes into both fields to show that they obey one rule; the comparison of
        // the two results below relies on it.
        const auto clean = Validators::clean({c.in, c.in});
        EXPECT_EQ(clean.etag.has_value(), c.kept) << c.in.value_or("(none)");
        EXPECT_EQ(clean.last_modified, clean.etag);
    }
    // Each field is judged by itself: an etag that is too long is dropped without costing the
    // usable date beside it.
    const auto mixed = Validators::clean({std::string(300, 'e'), "Tue"});
    EXPECT_EQ(mixed, (Validators{std::nullopt, "Tue"}));
}

// Against the loopback server, which also stands for the own server: "/hub/"
// addresses of 127.0.0.1 are the own host's.
class Loopback : public ::testing::Test {
  protected:
    // The hosts must be in place before the first request, because pauses are kept per kind of
    // host and the kind depends on this setting. A failed assertion here makes the test framework
    // skip the test body.
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        mirror::Hosts hosts;
        hosts.own = "127.0.0.1";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
    }
    void TearDown() override {
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    // A snapshot by value: requests made afterwards do not show up in it, so a test that goes on
    // asks again.
    std::vector<test_https::Request> requests() const { return server_.requests(); }

    test_https::Server server_;
    // Declared before the two variables below because both are built from its path, and members
    // are initialised in order of declaration. They are also destroyed before the folder is.
    TempDir dir_;
    EnvVar tmp_{"TMPDIR", dir_.path().string()};
    EnvVar config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
};

TEST_F(Loopback, FetchAnswersTheBodyOrCurlsMessage) {
    write_file(server_.root() / "doc.json", "{\"v\":1}");
    auto ok = update::fetch(server_.url("/doc.json"), 20);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(text_of(*ok), "{\"v\":1}");

    // For fetch a 404 is an error carrying curl's own text, exit code 22 included, whereas post
    // hands even a 503 back as a reply.
    auto missing = update::fetch(server_.url("/status/404"), 20);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "curl: (22) The requested URL returned error: 404");

    // A throttling own host is paused for every caller.
    auto busy = update::fetch(server_.url("/hub/status/429"), 20);
    ASSERT_FALSE(busy);
    // This address was never asked for: the pause belongs to the kind of host, not to one address.
    // The next line uses the same server without "/hub/", which makes it another kind and leaves
    // it free.
    EXPECT_TRUE(mirror::paused(server_.url("/hub/doc.json")));
    EXPECT_FALSE(mirror::paused(server_.url("/doc.json")));
}

TEST_F(Loopback, ALimitedFetchRefusesALongerBody) {
    write_file(server_.root() / "ten.txt", "0123456789");
    // With and without a length announced in advance.
    for (const char* path : {"/ten.txt", "/nolength/ten.txt"}) {
        const auto url = server_.url(path);
        // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. Under
        // "/nolength/" no length is announced, so the refusal cannot rest on a header alone.
        auto exact = update::fetch(url, 20, 10);
        ASSERT_TRUE(exact) << path << ": " << exact.error();
        EXPECT_EQ(text_of(*exact), "0123456789");
        auto over = update::fetch(url, 20, 9);
        ASSERT_FALSE(over) << path;
        EXPECT_EQ(over.error(), update::TOO_BIG) << path;

        const auto copy = dir_ / "copy.json";
        // The cached variant keeps the same limit, and a body cut off by it must not leave a copy
        // behind, even though YES would accept it.
        auto cached = update::fetch_cached(url, 20, copy, YES, 9);
        ASSERT_FALSE(cached) << path;
        EXPECT_EQ(cached.error(), update::TOO_BIG) << path;
        EXPECT_FALSE(std::filesystem::exists(copy)) << path;
        auto kept = update::fetch_cached(url, 20, copy, YES, 10);
        ASSERT_TRUE(kept) << path << ": " << kept.error();
        EXPECT_EQ(text_of(*kept), "0123456789");
        // The next path starts without a copy; otherwise its check that the refused fetch wrote
        // nothing would find this one.
        std::filesystem::remove(copy);
    }
}

TEST_F(Loopback, AnAddressWithSpacesAndQuotesArrivesIntact) {
    // curl itself refuses a raw space: the address reaches it as one word.
    const std::string spaced = server_.url("/a b'c\"d $(true);&");
    {
        // Puts a wrapper in front of curl that writes its arguments, one per line, to a file in
        // its own folder and then replaces itself with the real curl, arguments unchanged. The
        // block limits its lifetime, so the request further down does not go through it.
        const test_https::CurlOnPath recording(
            "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"; exec \"$REAL_CURL\" \"$@\"");
        auto refused = update::fetch(spaced, 20);
        ASSERT_FALSE(refused);
        // Exit code 3 is curl's own refusal of the address, so nothing was sent.
        EXPECT_EQ(refused.error(), "curl: (3) URL using bad/illegal format or missing URL");
        const auto args = read_file(recording.dir() / "args");
        // The address stands whole on the last line, right after the option. Had a shell split or
        // expanded it, the space would have broken it up and $(true) would have vanished.
        EXPECT_TRUE(args.ends_with("\n--url\n" + spaced + "\n")) << args;
    }
    // Encoded spaces, raw quotes and shell signs reach the server as sent.
    write_file(server_.root() / "a b'c\"d $(true);&", "odd");
    auto got = update::fetch(server_.url("/a%20b'c\"d%20$(true);&"), 20);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(text_of(*got), "odd");
    const auto seen = requests();
    // Only the encoded address got here; the refused one with raw spaces never reached the server.
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].path, "/a%20b'c\"d%20$(true);&");
}

TEST_F(Loopback, CachedFetchKeepsAndReusesItsCopy) {
    write_file(server_.root() / "feed.json", "[1,2,3]");
    const auto address = server_.url("/feed.json");
    const auto copy = dir_ / "feed-copy.json";

    auto first = update::fetch_cached(address, 20, copy, YES);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(text_of(*first), "[1,2,3]");
    // The copy on disk is a StoredCopy in text form, holding the address beside the body and the
    // validators, so that a later call can tell whose copy it is.
    const auto stored = record::from_text<update::StoredCopy>(read_file(copy));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->url, address);
    EXPECT_EQ(stored->body, "[1,2,3]");
    ASSERT_TRUE(stored->etag && stored->last_modified);
    // Pins the order of the fields in the file as well, the address first and the etag second,
    // which reading the record back would not show.
    EXPECT_TRUE(read_file(copy).starts_with("{\"url\":\"" + address + "\",\"etag\":\""));

    // The server now answers 304, which has no body, so the text the caller gets must come from
    // the copy.
    auto second = update::fetch_cached(address, 20, copy, YES);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(text_of(*second), "[1,2,3]");
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_FALSE(seen[0].header("If-None-Match"));
    // The validators go back exactly as stored; the first request had none to send because no copy
    // existed yet.
    EXPECT_EQ(seen[1].header("If-None-Match"), stored->etag);
    EXPECT_EQ(seen[1].header("If-Modified-Since"), stored->last_modified);
    EXPECT_EQ(seen[1].status, 304);

    // A copy whose body is no longer accepted: the 304 is followed by a plain GET.
    auto again = update::fetch_cached(address, 20, copy, NO);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(text_of(*again), "[1,2,3]");
    const auto after = requests();
    ASSERT_EQ(after.size(), 4U);
    EXPECT_EQ(after[2].status, 304);
    EXPECT_EQ(after[3].status, 200);
    EXPECT_FALSE(after[3].header("If-None-Match"));
}

TEST_F(Loopback, CachedFetchIgnoresTheCopyOfAnotherAddress) {
    write_file(server_.root() / "feed.json", "[1]");
    const auto copy = dir_ / "copy.json";
    ASSERT_TRUE(update::fetch_cached(server_.url("/feed.json"), 20, copy, YES));
    const auto kept = read_file(copy);
    // The same file under another spelling of its address.
    auto other = update::fetch_cached(server_.url("/feed.json?"), 20, copy, YES);
    ASSERT_TRUE(other) << other.error();
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_FALSE(seen[1].header("If-None-Match"));
    EXPECT_FALSE(seen[1].header("If-Modified-Since"));
    EXPECT_EQ(seen[1].status, 200);
    EXPECT_NE(read_file(copy), kept);  // now the copy of the other address
}

TEST_F(Loopback, CachedFetchKeepsOnlyAcceptedTextBodiesWithValidators) {
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The byte 0xff never occurs in UTF-8, so this body cannot be kept as text although YES
    // accepts it.
    write_file(server_.root() / "bin", std::string("\xff\xfe\x00x", 4));
    write_file(server_.root() / "text", "text");
    struct Case {
        std::string path;
        update::Accept accept;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/bin", YES, std::string("\xff\xfe\x00x", 4)},
        {"/text", NO, "text"},
        {"/redirect/2/text", NO, "text"},
    };
    for (const auto& c : cases) {
        // One name serves all cases, since none of them may create the file.
        const auto copy = dir_ / "never.json";
        auto got = update::fetch_cached(server_.url(c.path), 20, copy, c.accept);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(text_of(*got), c.body) << c.path;
        EXPECT_FALSE(std::filesystem::exists(copy)) << c.path;
    }

    // A reply without validators leaves the copy as it was.
    const auto copy = dir_ / "kept.json";
    // The copy belongs to the very address that is fetched, so only the missing validators in the
    // reply keep it from being replaced. The caller must get the new, empty body and not "old".
    const update::StoredCopy old{server_.url("/status/200"), "\"e\"", std::nullopt, "old"};
    write_file(copy, record::to_text(old));
    auto got = update::fetch_cached(server_.url("/status/200"), 20, copy, YES);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(got->empty());
    EXPECT_EQ(read_file(copy), record::to_text(old));
}

TEST_F(Loopback, CachedFetchFollowsRedirectsAndReportsStatuses) {
    write_file(server_.root() / "doc", "moved here");
    const auto copy = dir_ / "copy.json";
    const auto address = server_.url("/redirect/2/doc");
    auto got = update::fetch_cached(address, 20, copy, YES);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(text_of(*got), "moved here");
    const auto stored = record::from_text<update::StoredCopy>(read_file(copy));
    ASSERT_TRUE(stored);
    // The copy is filed under the address that was asked for, not the one the redirects led to;
    // the next call knows only the former and would not recognise its copy otherwise.
    EXPECT_EQ(stored->url, address);
    EXPECT_TRUE(stored->etag);

    auto busy = update::fetch_cached(server_.url("/hub/status/429?retry-after=30"), 20, copy, YES);
    ASSERT_FALSE(busy);
    // Here the failure text is made from the status and Retry-After of the reply instead of being
    // curl's message. It has the form that mirror::http_reply takes apart, delay included.
    EXPECT_EQ(busy.error(), "HTTP 429 retry-after 30");
    EXPECT_TRUE(mirror::paused(server_.url("/hub/x")));
    auto gone = update::fetch_cached(server_.url("/status/410"), 20, copy, YES);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "HTTP 410");
    // The copy stays through failures.
    EXPECT_EQ(record::from_text<update::StoredCopy>(read_file(copy)), stored);
}

// The header files in the shared and the private folder.
std::vector<std::string> header_files(const std::filesystem::path& tmp) {
    std::vector<std::string> names;
    for (const auto& folder : {tmp, tmp / "config" / "morvek" / "requests"}) {
        // The private folder need not exist, and directory_iterator throws on a missing one.
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("morvek-cloud-")) {
                names.push_back(entry.path().filename().string());
            }
        }
    }
    return names;
}

TEST_F(Loopback, PostAnswersEveryStatusAsAReply) {
    // The status in the query is what the server should answer with. The last two arguments travel
    // as the version and commit headers checked below.
    auto accepted =
        update::post(server_.url("/echo?status=202"), bytes_of("{}"), 20, "1.7.1", "abcdef0");
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->status, 202);
    EXPECT_EQ(text_of(accepted->body), "{}");
    EXPECT_EQ(accepted->retry_after, std::nullopt);
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("x-morvek-version"), "1.7.1");
    EXPECT_EQ(seen[0].header("x-morvek-commit"), "abcdef0");

    auto busy = update::post(server_.url("/echo?status=503&retry-after=7"), bytes_of("{\"a\":1}"),
                             20, "1.7.1", "abcdef0");
    ASSERT_TRUE(busy) << busy.error();
    EXPECT_EQ(busy->status, 503);
    // For a post the delay is a field of the reply, as a number; the first post, whose reply had
    // no such header, leaves it empty.
    EXPECT_EQ(busy->retry_after, 7U);
    // Neither post may leave its header file behind, whichever of the two folders it used.
    EXPECT_TRUE(header_files(dir_.path()).empty());
}

TEST_F(Loopback, PostFailures) {
    // The server drops the connection without an answer. That is an error, not a reply, because
    // there is no status to report.
    auto closed = update::post(server_.url("/close"), bytes_of("{}"), 20, "1.7.1", "abcdef0");
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), "curl: (52) Empty reply from server");
    {
        const test_https::CurlOnPath stub("cat > /dev/null; printf '\\n000'");
        auto none = update::post(server_.url("/echo"), bytes_of("{}"), 20, "1.7.1", "abcdef0");
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "curl: no HTTP answer");
    }
    {
        const TempDir empty;
        // With only an empty folder on PATH no curl can be found, and the system's message for the
        // failed start comes back. The variable lasts until the end of the block.
        const EnvVar path("PATH", empty.path().string());
        auto missing = update::post(server_.url("/echo"), bytes_of("{}"), 20, "1.7.1", "abcdef0");
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error(), "curl: No such file or directory");
    }
    EXPECT_TRUE(header_files(dir_.path()).empty());
}

// The digits are checked before the conversion because std::stoi would take "42abc" for 42 and
// throws on text without a leading number. The error quotes the body.
base::Result<int, std::string> parse_number(const update::Bytes& body) {
    const auto text = text_of(body);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return base::err("not a number: " + text);
    }
    return std::stoi(text);
}

TEST_F(Loopback, FirstAddressThatAnswers) {
    // With no address there is nothing to try and no earlier failure to report, so the error has a
    // text of its own.
    auto none = mirror::first_ok("remote config", {}, parse_number);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no address");

    write_file(server_.root() / "word", "word");
    write_file(server_.root() / "n", "42");
    const std::vector<std::string> list{server_.url("/hub/n"), server_.url("/word"),
                                        server_.url("/n")};
    mirror::throttled(list[0], 60);  // the own host goes last
    // The throttled "/hub/n" moves behind the others, so "/word" is asked first. Its body arrives
    // but does not parse, which counts as a failure like any other, and "/n" then gives 42.
    // "/hub/n" is never asked, hence the two requests below.
    auto got = mirror::first_ok("remote config", list, parse_number);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->value, 42);
    EXPECT_EQ(got->address, list[2]);
    EXPECT_EQ(text_of(got->body), "42");
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].path, "/word");
    EXPECT_EQ(seen[1].path, "/n");

    auto failing = mirror::first_ok(
        "remote config", {server_.url("/word"), server_.url("/status/404")}, parse_number);
    ASSERT_FALSE(failing);
    // When every address fails, the error of the last one is reported; the "not a number: word" of
    // the first is gone.
    EXPECT_EQ(failing.error(), "curl: (22) The requested URL returned error: 404");
}

}  // namespace requests_tests
}  // namespace
