/*
 * Checks how a release feed turns into an update decision: version texts are read and ordered, the
 * newest release is picked from JSON together with its program, checksum list and notes, and data
 * is compared with a digest. Small builders write the feed bodies, which go either straight to the
 * parser or onto a loopback server for feed_from to fetch. The tests with the server add the kept
 * copy on disk, the move from one address to the next, and the check's thread. That thread reports
 * through a status shared by the whole process, so its test puts the state back.
 */
#include "net/update/feed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/http/sha256.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "net/update/state.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace feed_tests {

using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;
using update::Note;
using update::Release;
using update::Version;

// This is a view and not a copy, so the string must outlive its use. A temporary is fine only
// within the same full expression.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A version is exactly three numbers with dots between them. Blanks around it, U+3000 included,
// one lower-case "v" and a "+" before a number are accepted. Each number must fit in 32 bits:
// 4294967295 is read and 4294967296 is refused instead of wrapping to 0.
TEST(UpdateVersion, ReadingAndOrder) {
    struct Case {
        std::string text;
        std::optional<Version> version;
    };
    const std::vector<Case> cases = {
        {"1.7.1", Version{1, 7, 1}},
        {"v1.7.1", Version{1, 7, 1}},
        {" \t v1.8.0\u3000\n", Version{1, 8, 0}},
        {"+1.+2.3", Version{1, 2, 3}},
        {"0.0.4294967295", Version{0, 0, 4294967295u}},
        {"1.7", std::nullopt},
        {"1.7.1.0", std::nullopt},
        {"1.7.1-rc1", std::nullopt},
        {"V1.7.1", std::nullopt},
        {"v", std::nullopt},
        {"", std::nullopt},
        {"vv1.7.1", std::nullopt},
        {"1..1", std::nullopt},
        {"1.+.1", std::nullopt},
        {"1.-7.1", std::nullopt},
        {"0.0.4294967296", std::nullopt},
        {"1.7. 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Version::parse(c.text), c.version) << c.text;
    // Compared as text, "1.10.0" would come before "1.9.9" because "1" sorts before "9". The parts
    // have to be compared as numbers.
    EXPECT_LT(*Version::parse("1.9.9"), *Version::parse("1.10.0"));
    EXPECT_LT(*Version::parse("1.7.10"), *Version::parse("2.0.0"));
    // The text is made anew from the three numbers, so the "v" and the leading zeros do not come
    // back.
    EXPECT_EQ(Version::parse("v01.007.1")->text(), "1.7.1");
}

// The variable lets a run pose as another version. A value that cannot be read as a version, such
// as "soon", leaves the built-in 1.7.1 in force and is not an error.
TEST(UpdateVersion, RunningVersion) {
    struct Case {
        std::optional<std::string> env;
        std::string version;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "1.7.1"}, {"0.0.1", "0.0.1"}, {" v2.0.0 ", "2.0.0"},
        {"soon", "1.7.1"},       {"", "1.7.1"},      {"\xff", "1.7.1"},
    };
    for (const Case& c : cases) {
        const EnvVar as("MORVEK_UPDATE_AS", c.env);
        EXPECT_EQ(update::current().text(), c.version) << c.env.value_or("(unset)");
    }
}

// Builds one asset object. The extra text goes in before the closing brace, so it has to bring its
// own leading comma, as in ,"archive":"zip". The address ends in the name, which lets a test work
// out the expected URL from the asset alone.
std::string asset(const std::string& name, const std::string& extra = "") {
    return R"({"name":")" + name + R"(","browser_download_url":"https://dl/)" + name + "\"" +
           extra + "}";
}

// The page address ends in the tag exactly as given. Tests use it to tell apart two releases whose
// versions are equal, such as "1.8.0" and "v1.8.0". Extra fields need a leading comma here too.
std::string release(const std::string& tag, const std::vector<std::string>& assets,
                    const std::string& extra = "") {
    std::string list;
    for (const auto& a : assets) list += (list.empty() ? "" : ",") + a;
    return R"({"tag_name":")" + tag + R"(","html_url":"https://page/)" + tag + R"(","assets":[)" +
           list + "]" + extra + "}";
}

std::string feed(const std::vector<std::string>& releases) {
    std::string out = "[";
    // The text holds just "[" before the first release, so a size above 1 means that a comma is
    // due.
    for (const auto& r : releases) out += (out.size() > 1 ? "," : "") + r;
    return out + "]";
}

// The smallest set of assets that makes a release usable for the program name "morvek": the
// program and its checksum list.
const std::vector<std::string> PLAIN = {asset("morvek"), asset("SHA256SUMS")};

// Drafts, prereleases and tags that are not versions are passed over, and the highest remaining
// version wins, with the first in the feed chosen among equals. Within that release the file named
// with its version is preferred, then the plain name, then a zip that states its member.
TEST(UpdateFeed, ChoosesTheNewestRelease) {
    const Version running{1, 7, 1};
    struct Case {
        std::string name;
        std::string body;
        // tag of the page, asset, sums, member; empty tag: up to date
        std::string tag;
        // The defaults describe a plain release, so a row names just what differs. The member is
        // set only when the program has to be taken out of an archive.
        std::string asset = "morvek";
        std::string sums = "https://dl/SHA256SUMS";
        std::optional<std::string> member;
    };
    // The order in which the assets are listed does not decide: SHA256SUMS is taken although
    // SHA256SUMS.txt stands before it, and the plain program is taken although the zip does. An
    // archive of type "tar" is passed over even when its member matches.
    const std::vector<Case> cases = {
        {"nothing newer", feed({release("v1.7.1", PLAIN), release("1.0.0", PLAIN)}), ""},
        {"empty", "[]", ""},
        {"draft newest",
         feed({release("1.9.0", PLAIN, R"(,"draft":true)"), release("1.8.0", PLAIN)}), "1.8.0"},
        {"prerelease newest",
         feed({release("1.9.0", PLAIN, R"(,"prerelease":true)"), release("1.8.0", PLAIN)}),
         "1.8.0"},
        {"numeric order", feed({release("1.9.9", PLAIN), release("v1.10.0", PLAIN)}), "v1.10.0"},
        {"tags not versions skipped",
         feed({release("1.8", PLAIN), release("1.8.0-beta", PLAIN), release("1.7.2", PLAIN)}),
         "1.7.2"},
        {"equal versions keep feed order",
         feed({release("1.8.0", PLAIN), release("v1.8.0", PLAIN)}), "1.8.0"},
        {"version-named before plain",
         feed({release("1.8.0",
                       {asset("morvek"), asset("morvek-1.8.0-linux"), asset("SHA256SUMS")})}),
         "1.8.0", "morvek-1.8.0-linux"},
        {"plain before zip",
         feed({release("1.8.0", {asset("m.zip", R"(,"archive":"zip","member":"morvek")"),
                                 asset("morvek"), asset("SHA256SUMS")})}),
         "1.8.0", "morvek"},
        {"zip with its member",
         feed({release("1.8.0", {asset("a.zip", R"(,"archive":"tar","member":"morvek")"),
                                 asset("m.zip", R"(,"archive":"zip","member":"morvek")"),
                                 asset("SHA256SUMS")})}),
         "1.8.0", "m.zip", "https://dl/SHA256SUMS", "morvek"},
        {"sums before sums.txt",
         feed({release("1.8.0", {asset("SHA256SUMS.txt"), asset("morvek"), asset("SHA256SUMS")})}),
         "1.8.0"},
        {"sums.txt alone", feed({release("1.8.0", {asset("SHA256SUMS.txt"), asset("morvek")})}),
         "1.8.0", "morvek", "https://dl/SHA256SUMS.txt"},
        {"unknown keys ignored",
         feed({release("1.8.0", {asset("morvek", R"(,"size":3,"x":[1])"), asset("SHA256SUMS")},
                       R"(,"author":{"login":"a"},"body":null)")}),
         "1.8.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = update::parse_releases(bytes_of(c.body), running, "morvek");
        ASSERT_TRUE(got) << got.error();
        if (c.tag.empty()) {
            EXPECT_TRUE(std::holds_alternative<update::UpToDate>(*got));
            // There is no release to look at when the result is up to date, so the checks below
            // would fail on it.
            continue;
        }
        const auto* r = std::get_if<Release>(&*got);
        // get_if gives null for the other alternative, and the lines below read through the
        // pointer.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->page, "https://page/" + c.tag);
        EXPECT_EQ(r->asset, c.asset);
        EXPECT_EQ(r->url, "https://dl/" + c.asset);
        EXPECT_EQ(r->sums, c.sums);
        EXPECT_EQ(r->member, c.member);
        // The tag is parsed again because it may carry a "v" that the version does not keep.
        EXPECT_EQ(r->version, *Version::parse(c.tag));
    }
}

// Once the newest release is chosen, a missing part is an error. The first case has a complete
// 1.8.0 behind a 1.9.0 without the program, and the older one is not used instead. Names are
// compared with their case, so Morvek.exe and sha256sums do not count, and neither does a zip that
// does not declare its archive type.
TEST(UpdateFeed, FeedsThatFail) {
    struct Case {
        std::string body;
        std::string error;
    };
    const std::vector<Case> cases = {
        {feed({release("1.9.0", {asset("SHA256SUMS")}), release("1.8.0", PLAIN)}),
         "1.9.0 has no morvek"},
        {feed({release("1.9.0", {asset("Morvek.exe"), asset("SHA256SUMS")})}),
         "1.9.0 has no morvek"},
        {feed({release("1.9.0", {asset("m.zip", R"(,"member":"morvek")"), asset("SHA256SUMS")})}),
         "1.9.0 has no morvek"},
        {feed({release("1.9.0", {asset("morvek"), asset("sha256sums")})}),
         "1.9.0 has no SHA256SUMS"},
    };
    for (const Case& c : cases) {
        const auto got = update::parse_releases(bytes_of(c.body), {1, 7, 1}, "morvek");
        ASSERT_FALSE(got) << c.body;
        EXPECT_EQ(got.error(), c.error);
    }
    // Bodies with the wrong shape: no list at the top, a missing page address, a repeated key, an
    // asset without its URL, and text that is not JSON. Only the "reply: " prefix is compared,
    // since the rest may be the JSON reader's wording.
    for (const std::string& body :
         {std::string("{}"), std::string("[{\"tag_name\":\"1.8.0\"}]"),
          std::string("[{\"tag_name\":\"1.8.0\",\"tag_name\":\"1.9.0\",\"html_url\":\"x\"}]"),
          std::string(
              "[{\"tag_name\":\"1.8.0\",\"html_url\":\"x\",\"assets\":[{\"name\":\"a\"}]}]"),
          std::string("not json")}) {
        const auto got = update::parse_releases(bytes_of(body), {1, 7, 1}, "morvek");
        ASSERT_FALSE(got) << body;
        EXPECT_TRUE(got.error().starts_with("reply: ")) << got.error();
    }
}

// Someone on 1.7.1 gets the notes of each newer release, not just of the one offered. They come
// newest first although the feed has 1.7.3 before 1.8.0. A release without a body still
// contributes its version line, as 1.7.2 does, and 1.7.0 is left out because it is older.
TEST(UpdateFeed, NotesOfEveryNewerRelease) {
    const std::string body =
        feed({release("1.7.3", PLAIN, R"(,"body":"- three")"),
              release("1.8.0", PLAIN, R"(,"body":"### Added\n- **bold** `code`")"),
              release("1.7.2", PLAIN), release("1.7.0", PLAIN, R"(,"body":"old")")});
    const auto got = update::parse_releases(bytes_of(body), {1, 7, 1}, "morvek");
    ASSERT_TRUE(got);
    const std::vector<Note> notes = {Note::of_version({1, 8, 0}), Note::heading("Added"),
                                     Note::bullet("bold code"),   Note::of_version({1, 7, 3}),
                                     Note::bullet("three"),       Note::of_version({1, 7, 2})};
    EXPECT_EQ(std::get<Release>(*got).notes, notes);
}

// Only a small part of Markdown is understood: "### " makes a heading, "- " or "* " a bullet, and
// following lines join the open block with a blank. So "- one\ntwo" becomes the bullet "one two",
// and an empty line ends the block.
TEST(UpdateFeed, ReleaseNotes) {
    struct Case {
        std::string body;
        std::vector<Note> notes;
    };
    // A line that starts with "## " ends the notes, so nothing from an older section below it is
    // taken. The blank after a marker is required: "-x" and "##x" are ordinary text. Bold marks
    // and backquotes are removed, while links and HTML stay as written.
    const std::vector<Case> cases = {
        {"Fixed\n- one\ntwo\n\n### Next\n* three",
         {Note::paragraph("Fixed"), Note::bullet("one two"), Note::heading("Next"),
          Note::bullet("three")}},
        {"a\r\nb\r\n\r\nc", {Note::paragraph("a b"), Note::paragraph("c")}},
        {"- x\n## Older\n- y", {Note::bullet("x")}},
        {"  ## Stop\nz", {}},
        {"#### four\n###\n##x", {Note::paragraph("#### four ### ##x")}},
        {"### **Bold** `head`", {Note::heading("Bold head")}},
        {"-x\n*y", {Note::paragraph("-x *y")}},
        {"  - spaced  \n   more  ", {Note::bullet("spaced more")}},
        {"[link](https://x) <b>html</b>", {Note::paragraph("[link](https://x) <b>html</b>")}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(update::parse_notes(c.body), c.notes) << c.body;
}

// The version goes in before the file's extension or before the platform suffix: "morvek-macos"
// becomes "morvek-1.8.0-macos". The bare "morvek" has neither and gets "-linux" added. A name
// outside the known forms, such as "Morvek", has no versioned name.
TEST(UpdateFeed, VersionNamedAssets) {
    const Version v{1, 8, 0};
    EXPECT_EQ(update::versioned_asset("morvek", v), "morvek-1.8.0-linux");
    EXPECT_EQ(update::versioned_asset("Morvek.exe", v), "Morvek-1.8.0.exe");
    EXPECT_EQ(update::versioned_asset("morvek-macos", v), "morvek-1.8.0-macos");
    EXPECT_EQ(update::versioned_asset("morvek.apk", v), "morvek-1.8.0.apk");
    EXPECT_EQ(update::versioned_asset("morvek.ipa", v), "morvek-1.8.0.ipa");
    EXPECT_EQ(update::versioned_asset("Morvek", v), std::nullopt);
}

// A line holds the sum, blanks and the file name, which may have "*" before it. The sum is
// returned in lower case. The name must match exactly, so "morvek.zip" does not serve for
// "morvek". With two lines for one name the first counts, and a sum without a name belongs to no
// file.
TEST(UpdateFeed, ChecksumLines) {
    struct Case {
        std::string list;
        std::string name;
        std::optional<std::string> sum;
    };
    const std::vector<Case> cases = {
        {"ABCdef  *morvek\r\n", "morvek", "abcdef"},
        {"abc morvek", "morvek", "abc"},
        {"abc\tmorvek   ", "morvek", "abc"},
        {"abc **morvek", "morvek", "abc"},
        {"abc\n111 morvek\n222 morvek", "morvek", "111"},
        {"deadbeef", "morvek", std::nullopt},
        {"abc Morvek", "morvek", std::nullopt},
        {"abc morvek.zip", "morvek", std::nullopt},
        {"abc other\n\n  def morvek  \n", "morvek", "def"},
        {"", "morvek", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(update::sum_for(c.list, c.name), c.sum) << c.list;

    // The byte FF is not valid UTF-8. It is replaced by U+FFFD, whose bytes are EF BF BD, so one
    // bad byte does not make the whole list unreadable.
    const std::string list = "AA\xff morvek\n";
    EXPECT_EQ(update::expected_sum(bytes_of(list), "morvek").value(), "aa\xef\xbf\xbd");
    EXPECT_EQ(update::expected_sum(bytes_of(list), "x").error(), "SHA256SUMS has no x");
    const std::string data = "program";
    // Computed here instead of written out, so the check passes on a matching digest and the
    // expected error text can name the real one.
    const std::string sum = update::sha256_hex(bytes_of(data));
    EXPECT_TRUE(update::check_sum(bytes_of(data), sum));
    EXPECT_EQ(update::check_sum(bytes_of(data), "00").error(),
              "SHA-256 " + sum + " is not the release's 00");
}

// The feed over the loopback server, its kept copy in a fresh cache folder.
class FeedServer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.up()); }
    std::filesystem::path copy() const {
        return dir / "config" / "morvek" / "cache" / "update-feed.json";
    }

    test_https::Server server;
    TempDir dir;
    // Must stay below dir, whose path it reads while the members are being initialised. It leads
    // the program's cache into the temporary folder, where copy() looks for it.
    EnvVar config{"XDG_CONFIG_HOME", (dir / "config").string()};
};

TEST_F(FeedServer, KeptCopyAnswersNotModified) {
    write_file(server.root() / "feed.json", feed({release("1.8.0", PLAIN)}));
    const std::vector<std::string> addresses = {server.url("/feed.json")};
    // The first round downloads the feed and keeps it. The second is answered with 304, which
    // carries no body, so the release can come only from the kept copy.
    for (int round = 0; round < 2; ++round) {
        const auto got = update::feed_from(addresses, "morvek", {1, 7, 1});
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(std::get<Release>(*got).version, (Version{1, 8, 0}));
    }
    EXPECT_TRUE(std::filesystem::exists(copy()));
    const auto requests = server.requests();
    // One request for each round. The second still asks the server, so the copy saves the download
    // but not the question.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].status, 200);
    EXPECT_EQ(requests[1].status, 304);
}

TEST_F(FeedServer, TheSecondAddressServes) {
    write_file(server.root() / "bad.json", feed({release("1.9.0", {asset("SHA256SUMS")})}));
    write_file(server.root() / "feed.json", feed({release("1.8.0", PLAIN)}));
    // Each first address fails at a different stage: the file is missing, the feed arrives but its
    // release lacks the program, or the /close address gives no usable reply. A feed that
    // downloads well but cannot be used therefore also leads on to the next address.
    for (const char* first : {"/missing.json", "/bad.json", "/close"}) {
        SCOPED_TRACE(first);
        const auto got =
            update::feed_from({server.url(first), server.url("/feed.json")}, "morvek", {1, 7, 1});
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(std::get<Release>(*got).version, (Version{1, 8, 0}));
    }
    // A bad answer is never kept: the copy is the good feed's.
    EXPECT_NE(testing_support::read_file(copy()).find("feed.json"), std::string::npos);
    // The same feed gives another answer for a higher running version: the decision is made anew
    // for each call and is not part of what is kept.
    const auto up = update::feed_from({server.url("/feed.json")}, "morvek", {2, 0, 0});
    ASSERT_TRUE(up);
    EXPECT_TRUE(std::holds_alternative<update::UpToDate>(*up));
}

TEST_F(FeedServer, EveryAddressFailing) {
    write_file(server.root() / "bad.json", feed({release("1.9.0", {asset("SHA256SUMS")})}));
    // An empty list has its own error, as there is no failed request to report.
    EXPECT_EQ(update::feed_from({}, "morvek", {1, 7, 1}).error(), "no address");
    EXPECT_EQ(
        update::feed_from({server.url("/missing"), server.url("/bad.json")}, "morvek", {1, 7, 1})
            .error(),
        "1.9.0 has no morvek");
    // The same two failures are tried in both orders. The error returned is that of the last
    // address, so the order of the list decides what the user is told.
    EXPECT_EQ(
        update::feed_from({server.url("/bad.json"), server.url("/missing")}, "morvek", {1, 7, 1})
            .error(),
        "HTTP 404");
    write_file(server.root() / "nosums.json", feed({release("1.9.0", {asset("morvek")})}));
    EXPECT_EQ(update::feed_from({server.url("/nosums.json")}, "morvek", {1, 7, 1}).error(),
              "1.9.0 has no SHA256SUMS");
}

// The check's thread over the remote configuration's feed.
TEST_F(FeedServer, CheckSetsTheStatus) {
    write_file(server.root() / "feed.json",
               feed({release("1.8.0", PLAIN), release("1.7.9", PLAIN)}));
    remote_config::testing::reset();
    remote_config::Config config = remote_config::Config::builtin();
    config.update_feed = {server.url("/feed.json")};
    // The check takes its addresses from the installed configuration, so this has to come before
    // check().
    remote_config::install({config, "test", std::nullopt});
    // Polls for up to about 30 seconds until the status is no longer Checking. Any other state
    // ends the wait, so this works only if check() has already set Checking when it returns.
    const auto finished = [] {
        for (int i = 0; i < 3000; ++i) {
            const update::Status s = update::status();
            if (!s.is<update::Status::Checking>()) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return update::status();
    };
    // The built-in 1.7.1 finds 1.8.0 (Available); 9.0.0 is up to date.
    for (const auto& [as, done] :
         std::vector<std::pair<std::optional<std::string>, int>>{{std::nullopt, 4}, {"9.0.0", 2}}) {
        const EnvVar env("MORVEK_UPDATE_AS", as);
        // The first round leaves a finished result behind, so each round is put back to Idle
        // before its check.
        update::set({update::Status::Idle{}});
        update::check();
        const update::Status s = finished();
        // The expected numbers are positions in the status variant. Adding or moving an
        // alternative in front of them means changing the table above.
        EXPECT_EQ(s.value.index(), std::size_t(done)) << as.value_or("built");
    }
    // A check never leaves an install under way or done.
    for (const update::Status& s : {update::Status{update::Status::Downloading{}},
                                    update::Status{update::Status::Installed{}},
                                    update::Status{update::Status::AwaitingInstaller{}},
                                    update::Status{update::Status::Checking{}}}) {
        update::set(s);
        update::check();
        // check() returns with the status untouched in these states. A download or a finished
        // install is not overwritten, and a check already under way is not replaced by another.
        EXPECT_EQ(update::status(), s);
    }
    // The loop ends with the status at Checking, and a check does nothing in that state. Left like
    // this, it would block a later test in the same program.
    update::set({update::Status::Idle{}});
    remote_config::testing::reset();
}

}  // namespace feed_tests
}  // namespace
