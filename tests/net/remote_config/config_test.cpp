// The remote configuration: the address and date rules, the document check
// with its log lines, and the start over the loopback server with a
// temporary cache folder.
#include "net/remote_config/config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "support/child.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace remote_config_tests {

namespace fs = std::filesystem;
using remote_config::Config;
using remote_config::Date;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The text is copied into owned bytes of exactly its length, so the result does not depend on the
// view staying valid.
update::Bytes bytes_of(std::string_view text) {
    return update::Bytes(text.begin(), text.end());
}

// The log lines that `body` wrote, without their time stamps.
std::vector<std::string> logged(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    std::istringstream in(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    // Splitting at newlines means that a body which writes nothing gives an empty list. The tests
    // use that to show that a document was taken or refused silently.
    for (std::string line; std::getline(in, line);) {
        const auto stamp = line.find("] ");
        // A stamp is whatever stands between a leading "[" and the first "] ". For example
        // "[10:00] remote config: x" becomes "remote config: x". A line without both marks is kept
        // whole, so output from elsewhere still shows up in the comparison.
        if (line.starts_with("[") && stamp != std::string::npos) line = line.substr(stamp + 2);
        lines.push_back(line);
    }
    return lines;
}

// Only the beginning has to match, because some lines go on with text that the tests do not fix,
// such as curl's own message after its error number.
bool has_line(const std::vector<std::string>& lines, std::string_view wanted) {
    for (const auto& line : lines) {
        if (line.starts_with(wanted)) return true;
    }
    return false;
}

// Base fixture that gives each test fixed host names and a clean configuration. The hosts, the
// pauses and the installed configuration are reached through free functions and outlive a test, so
// they are reset on both sides of it. Otherwise a test would see what the one before it had
// installed.
class RemoteConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        mirror::Hosts hosts;
        // The built-in addresses are formed from these hosts, so the tests can spell out full
        // addresses under own.example without depending on the real ones.
        hosts.own = "own.example";
        hosts.game_own = "https://own.example";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
        remote_config::testing::reset();
    }
    void TearDown() override {
        remote_config::testing::reset();
        mirror::testing::reset();
        // The replaced hosts have to be put back here, since the resets above are separate calls
        // and other tests in the same program expect the built-in hosts.
        mirror::set_hosts(mirror::Hosts::built_in());
    }
};

TEST_F(RemoteConfig, GoodAddresses) {
    for (const char* good : {"https://a", "https://own.example/hub/x?y=1#z", "https://a/é"}) {
        EXPECT_TRUE(remote_config::good_address(good)) << good;
    }
    // The list covers each way to fail: nothing after the scheme, the wrong scheme or case, a
    // character in front of it, and forbidden characters. U+0085, U+00A0 and U+3000 take several
    // bytes in UTF-8, so a check of single ASCII bytes would let them through.
    for (const char* bad :
         {"https://", "http://own.example/x", "HTTPS://own.example/x", "https://a b/x",
          "https://a/x\\y", "https://a/\t", "https://a/\x7f", "https://a/\u0085",
          "https://a/\u00a0", "https://a/\u3000", " https://a/x", "-https://a/x"}) {
        EXPECT_FALSE(remote_config::good_address(bad)) << bad;
    }
}

// A date is exactly three numbers joined by "-", with blanks around the whole text ignored. The
// month must be 1 to 12 and the day 1 to 31, but the day is not compared with the length of the
// month, so 2025-02-31 is a date.
TEST_F(RemoteConfig, DateTexts) {
    struct Case {
        std::string text;
        std::optional<Date> date;
    };
    // A "+" before a number is accepted, while a "-" is always a separator: "-2025-12-20" has an
    // empty first part and fails. The year may reach INT64_MAX, and one more gives no date instead
    // of wrapping round. A month of 4294967296 fails in the same way.
    const std::vector<Case> cases{
        {"2025-12-20", Date{2025, 12, 20}},
        {"  2025-12-20\t", Date{2025, 12, 20}},
        {"+2025-+1-+2", Date{2025, 1, 2}},
        {"2025-02-31", Date{2025, 2, 31}},
        {"9223372036854775807-1-1", Date{INT64_MAX, 1, 1}},
        {"2025-12-20-", std::nullopt},
        {"-2025-12-20", std::nullopt},
        {"2025-12-20T10:00", std::nullopt},
        {"2025-12", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-00-01", std::nullopt},
        {"2025-12-32", std::nullopt},
        {"2025-12-0", std::nullopt},
        {"2025/12/20", std::nullopt},
        {"2025--20", std::nullopt},
        {"+-12-20", std::nullopt},
        {"9223372036854775808-1-1", std::nullopt},
        {"2025-4294967296-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(remote_config::parse_date(c.text), c.date) << c.text;
}

// There are two grades of trouble. A document with the wrong shape, a repeated known key, a
// missing required key or another schema is refused as a whole with an error. A well-formed
// document with a poor value is accepted: the value is dropped, clamped or replaced by the
// built-in one, and a log line says so where the table lists one.
TEST_F(RemoteConfig, DocumentsAreCheckedEntryByEntry) {
    const Config builtin = Config::builtin();
    const std::string sha(64, 'a');
    // Wraps the given fields in a complete schema 1 document, so that a case shows just the
    // members of its game object.
    const auto game = [&](std::string fields) { return R"({"schema":1,"game":{)" + fields + "}}"; };
    // The text stops right after "size":, so a case finishes it by appending a number: good_game +
    // "0" gives an otherwise valid game of size 0. That leaves the size as the sole reason for the
    // refusal.
    const std::string good_game =
        R"("links":["https://g.example/a.zip"],"sha256":")" + sha + R"(","name":"a.zip","size":)";
    // A game is taken or refused as a unit. One bad member brings back the whole built-in game,
    // and its log line ends with this text.
    const std::string game_line_end = "; the built-in game is used";
    struct Case {
        std::string name;
        std::string document;
        std::function<void(const Config&)> check;  // none: an error
        std::string error;                         // its beginning
        std::vector<std::string> lines;
    };
    const auto same = [&](const Config& c) { EXPECT_EQ(c, builtin); };
    // The two schema 2 cases show the order of the checks. With "hub":7 the wrong type is reported
    // first as "not a config", and the schema number is named only when the rest of the document
    // has the right shape. Null is accepted for the flags, the objects and the saves count, where
    // it means the built-in value, but not for a list.
    const std::vector<Case> cases{
        {"schema only",
         R"({"schema":1})",
         [&](const Config& c) {
             // Keys that are absent take the built-in values. These checks also pin those values:
             // telemetry and cloud are off until a document allows them, and the holiday is on
             // without a window of its own.
             EXPECT_EQ(c, builtin);
             EXPECT_EQ(c.saves_per_device, 100U);
             EXPECT_FALSE(c.telemetry_allowed);
             EXPECT_FALSE(c.cloud_allowed);
             EXPECT_TRUE(c.holiday.on);
             EXPECT_FALSE(c.holiday.window);
         },
         "",
         {}},
        {"schema 2", R"({"schema":2,"hub":7})", nullptr, "not a config: ", {}},
        {"schema 2 alone", R"({"schema":2})", nullptr, "schema 2 (this Morvek reads schema 1)", {}},
        {"no schema", R"({"hub":[]})", nullptr, "not a config: missing field `schema`", {}},
        {"a web page",
         "\n\r\n  <!DOCTYPE html><html></html>",
         nullptr,
         "a web page, not the config",
         {}},
        {"a key twice",
         R"({"schema":1,"cloud":true,"cloud":false})",
         nullptr,
         "not a config: duplicate field `cloud`",
         {}},
        {"unknown keys", R"({"schema":1,"later":{"x":[1]}})", same, "", {}},
        {"a dropped entry",
         R"({"schema":1,"hub":["http://a.example/x","https://b.example/y"]})",
         [](const Config& c) { EXPECT_EQ(c.hub, std::vector<std::string>{"https://b.example/y"}); },
         "",
         {R"(remote config: hub: "http://a.example/x" is dropped (not an https address))"}},
        {"an emptied list",
         R"({"schema":1,"update_feed":["https://f.example"],"api":["http://a.example/x\"\n"]})",
         [&](const Config& c) {
             // Dropping the single entry leaves the list empty, so this key alone falls back to
             // the built-in list while update_feed from the same document still applies. The bad
             // address contains a quote and a newline; the log prints them escaped, which keeps
             // the message on one line.
             EXPECT_EQ(c.api, builtin.api);
             EXPECT_EQ(c.update_feed, std::vector<std::string>{"https://f.example"});
         },
         "",
         {R"(remote config: api: "http://a.example/x\"\n" is dropped (not an https address))"}},
        {"an empty list", R"({"schema":1,"hub":[]})", same, "", {}},
        {"a null list", R"({"schema":1,"hub":null})", nullptr, "not a config: ", {}},
        {"null flags and objects",
         R"({"schema":1,"telemetry":null,"cloud":null,"game":null,"holiday":null,)"
         R"("cloud_saves_per_device":null})",
         same,
         "",
         {}},
        {"switched on",
         R"({"schema":1,"telemetry":true,"cloud":true})",
         [](const Config& c) {
             EXPECT_TRUE(c.telemetry_allowed);
             EXPECT_TRUE(c.cloud_allowed);
         },
         "",
         {}},
        {"a string flag", R"({"schema":1,"telemetry":"yes"})", nullptr, "not a config: ", {}},
        {"saves 0",
         R"({"schema":1,"cloud_saves_per_device":0})",
         [](const Config& c) { EXPECT_EQ(c.saves_per_device, 1U); },
         "",
         {"remote config: cloud_saves_per_device 0 is out of 1..=100; it is clamped"}},
        {"saves 1",
         R"({"schema":1,"cloud_saves_per_device":1})",
         [](const Config& c) { EXPECT_EQ(c.saves_per_device, 1U); },
         "",
         {}},
        {"saves 100",
         R"({"schema":1,"cloud_saves_per_device":100})",
         [](const Config& c) { EXPECT_EQ(c.saves_per_device, 100U); },
         "",
         {}},
        {"saves 250",
         R"({"schema":1,"cloud_saves_per_device":250})",
         [](const Config& c) { EXPECT_EQ(c.saves_per_device, 100U); },
         "",
         {"remote config: cloud_saves_per_device 250 is out of 1..=100; it is clamped"}},
        {"saves -1", R"({"schema":1,"cloud_saves_per_device":-1})", nullptr, "not a config: ", {}},
        {"saves 1.5",
         R"({"schema":1,"cloud_saves_per_device":1.5})",
         nullptr,
         "not a config: ",
         {}},
        {"a one-day window",
         R"({"schema":1,"holiday":{"from":"2025-12-20","to":"2025-12-20"}})",
         [](const Config& c) {
             // Equal dates count as being in order, so a window from 2025-12-20 to 2025-12-20 is
             // kept. Reversing them by a single day, as the next case does, loses the window but
             // not the rest of the configuration.
             EXPECT_TRUE(c.holiday.on);
             ASSERT_TRUE(c.holiday.window);
             EXPECT_EQ(c.holiday.window->first, (Date{2025, 12, 20}));
             EXPECT_EQ(c.holiday.window->second, (Date{2025, 12, 20}));
         },
         "",
         {}},
        {"reversed dates",
         R"({"schema":1,"holiday":{"from":"2025-12-21","to":"2025-12-20"}})",
         [](const Config& c) { EXPECT_FALSE(c.holiday.window); },
         "",
         {R"(remote config: holiday window "2025-12-21".."2025-12-20" is not two dates in order; )"
          R"(the built-in season is used)"}},
        {"month 13",
         R"({"schema":1,"holiday":{"from":"2025-13-01","to":"2026-01-01"}})",
         [](const Config& c) { EXPECT_FALSE(c.holiday.window); },
         "",
         {R"(remote config: holiday window "2025-13-01".."2026-01-01" is not two dates in order; )"
          R"(the built-in season is used)"}},
        {"four numbers",
         R"({"schema":1,"holiday":{"from":"2025-12-20-1","to":"2026-01-01"}})",
         [](const Config& c) { EXPECT_FALSE(c.holiday.window); },
         "",
         {R"(remote config: holiday window "2025-12-20-1".."2026-01-01" is not two dates in )"
          R"(order; the built-in season is used)"}},
        {"slashes",
         R"({"schema":1,"holiday":{"from":"2025/12/20","to":"2026/01/01"}})",
         [](const Config& c) { EXPECT_FALSE(c.holiday.window); },
         "",
         {R"(remote config: holiday window "2025/12/20".."2026/01/01" is not two dates in order; )"
          R"(the built-in season is used)"}},
        {"switched off",
         R"({"schema":1,"holiday":{"on":false}})",
         [](const Config& c) {
             // Switching the holiday off needs no dates, and their absence is not logged.
             EXPECT_FALSE(c.holiday.on);
             EXPECT_FALSE(c.holiday.window);
         },
         "",
         {}},
        {"one date only",
         R"({"schema":1,"holiday":{"from":"2025-12-20"}})",
         [](const Config& c) {
             // A window needs both ends. A lone "from" is ignored without a log line, unlike two
             // dates that are present but unreadable or reversed.
             EXPECT_TRUE(c.holiday.on);
             EXPECT_FALSE(c.holiday.window);
         },
         "",
         {}},
        {"a game",
         game(R"("links":["https://g.example/a.zip","http://g.example/b.zip"],"sha256":")" +
              std::string(64, 'A') + R"(","name":"a.zip","size":268435456)"),
         [](const Config& c) {
             // One https link is enough: the http one is dropped and the game is kept. The 64
             // capital digits come back in lower case. The size 268435456, which is 256 * 1024 *
             // 1024, is the largest accepted, as the next case with one more is refused. The later
             // cases with a bad name also have no links, a bad digest and size 0, yet only the
             // name is reported, so the name is checked before those.
             EXPECT_EQ(
                 c.game,
                 (remote_config::Game{
                     {"https://g.example/a.zip"}, std::string(64, 'a'), "a.zip", 268'435'456}));
         },
         "",
         {R"(remote config: game: "http://g.example/b.zip" is dropped (not an https address))"}},
        {"a size too big",
         game(good_game + "268435457"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {"remote config: game: bad size 268435457" + game_line_end}},
        {"size 0",
         game(good_game + "0"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {"remote config: game: bad size 0" + game_line_end}},
        {"a slash in the name",
         game(R"("links":[],"sha256":"x","size":0,"name":"a/b.zip")"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {R"(remote config: game: bad file name "a/b.zip")" + game_line_end}},
        {"the name ..",
         game(R"("links":[],"sha256":"x","size":0,"name":"..")"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {R"(remote config: game: bad file name "..")" + game_line_end}},
        {"a short digest",
         game(R"("links":["https://g.example/a.zip"],"sha256":"abc","name":"a.zip","size":1)"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {"remote config: game: the SHA-256 is not 64 hex digits" + game_line_end}},
        {"no https link",
         game(R"("links":["http://g.example/a.zip"],"sha256":")" + sha +
              R"(","name":"a.zip","size":1)"),
         [&](const Config& c) { EXPECT_EQ(c.game, builtin.game); },
         "",
         {R"(remote config: game: "http://g.example/a.zip" is dropped (not an https address))",
          "remote config: game: no https address" + game_line_end}},
        {"a game without its digest",
         game(R"("links":[],"name":"a.zip","size":1)"),
         nullptr,
         "not a config: missing field `sha256`",
         {}},
    };
    for (const auto& c : cases) {
        // The variable lives outside the lambda so that the result is still there once the capture
        // has ended. Its first value is a placeholder that the assignment below replaces.
        base::Result<Config, std::string> got = Config{};
        // Only the parsing runs under the capture, so the lines belong to this document alone.
        const auto lines = logged([&] { got = Config::parse(bytes_of(c.document)); });
        if (c.check) {
            // A failed ASSERT leaves the whole test, so the cases after it are not run. The error
            // in the message is read only on failure, which is when there is one.
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            c.check(*got);
        } else {
            ASSERT_FALSE(got) << c.name;
            // The beginning is compared instead of the whole text, because what follows "not a
            // config: " can be the JSON reader's own wording.
            EXPECT_TRUE(got.error().starts_with(c.error)) << c.name << ": " << got.error();
        }
        // The whole list is compared, in order, so an extra line fails the case too. For refused
        // documents the expected list is empty: the error is handed to the caller and not logged
        // by the parser.
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Pins the configuration that serves when nothing else can. The own host comes first in both the
// update feed and the document addresses, with GitHub after it.
TEST_F(RemoteConfig, TheBuiltInConfigurationAndTheCloudSwitch) {
    const Config c = Config::builtin();
    EXPECT_EQ(c.api, std::vector<std::string>{"https://own.example/api"});
    EXPECT_EQ(c.update_feed,
              (std::vector<std::string>{
                  "https://own.example/hub/pages/morvek-community/releases.json",
                  "https://api.github.com/repos/quillane/morvek/releases?per_page=30"}));
    EXPECT_EQ(c.game.links.size(), 2U);
    EXPECT_EQ(c.game.name, "kovendar-ages-hu.zip");
    EXPECT_EQ(c.game.size, 44'619'982U);
    // Built-in addresses do not pass through the document check, so they are held to the same rule
    // here. A typing mistake in one of them would otherwise show up only when it is used.
    for (const auto* list : {&c.update_feed, &c.hub, &c.game.links, &c.api}) {
        for (const auto& address : *list) EXPECT_TRUE(remote_config::good_address(address));
    }
    // Nothing has been installed since the reset in SetUp, so the current configuration has to be
    // the built-in one.
    EXPECT_EQ(remote_config::current(), c);
    EXPECT_EQ(remote_config::document_addresses(),
              (std::vector<std::string>{"https://own.example/hub/pages/morvek/config.json",
                                        "https://quillane.github.io/morvek/config.json"}));

    EXPECT_FALSE(remote_config::cloud_allowed());
    // The environment variable overrides the configuration, which still does not allow the cloud
    // at this point. The check above it must therefore run before the variable is set.
    EnvVar allowed("MORVEK_SCENE_CLOUD_ALLOWED", "");
    EXPECT_TRUE(remote_config::cloud_allowed());
}

// Adds a loopback server and a temporary configuration folder, so that the real start runs with
// its thread, its requests and its cache file. A test chooses the document addresses, calls start
// with the number of installs it expects, and then looks at the log, the cache and the
// configuration.
class RemoteConfigStart : public RemoteConfig {
  protected:
    void SetUp() override {
        // The override hides the base version, so it has to be called by hand. Without it the
        // hosts and the resets would be missing.
        RemoteConfig::SetUp();
        // A fatal failure in SetUp makes Google Test skip the test body, so no test runs against a
        // server that did not come up.
        ASSERT_TRUE(server_.up());
        write_file(server_.root() / "page.html", "\n<!DOCTYPE html><p>sign in</p>");
        write_file(server_.root() / "config.json", FRESH);
        // Two different failures: a status of 500, and a page that arrives with success but is
        // HTML. The page stands last on purpose, since the tests expect the summary line to give
        // the reason of the last address tried.
        failing_ = {server_.url("/status/500"), server_.url("/page.html")};
    }
    fs::path cache() const { return config_.path() / "morvek" / "cache" / "remote-config.json"; }
    // Starts, and waits for the thread to install its configuration.
    std::vector<std::string> start(std::uint32_t installs) {
        // The wait is inside the capture, so the thread's lines are recorded too. It lasts at most
        // 3000 steps of 10 ms, about 30 seconds, and ends as soon as the count is reached. The
        // comparison after it reports both a timeout and a count that is already too high.
        return logged([&] {
            remote_config::start();
            for (int i = 0; i < 3000 && remote_config::testing::installs() < installs; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(remote_config::testing::installs(), installs);
        });
    }

    // The first hub entry is one the check drops. The installed list therefore differs from the
    // document, which lets a test tell a cache of the received bytes from a rewritten
    // configuration.
    static inline const std::string FRESH =
        R"({"schema":1,"hub":["http://dropped.example","https://fresh.example/hub"]})";
    static inline const std::string CACHED = R"({"schema":1,"hub":["https://cached.example"]})";
    test_https::Server server_;
    TempDir config_;
    // Must stay below config_: members are initialised in the order of their declaration, and this
    // one reads the folder's path. Destruction runs the other way, so the variable goes before the
    // folder it points to.
    EnvVar home_{"XDG_CONFIG_HOME", config_.path().string()};
    std::vector<std::string> failing_;
};

TEST_F(RemoteConfigStart, AFreshDocumentIsInstalledAndCachedByteForByte) {
    // The good address comes last, so the start has to get past both kinds of failure to reach it.
    auto addresses = failing_;
    addresses.push_back(server_.url("/config.json"));
    remote_config::testing::set_document_addresses(addresses);
    const auto lines = start(1);
    EXPECT_EQ(remote_config::hub(), std::vector<std::string>{"https://fresh.example/hub"});
    // Equal to the document as sent, including the hub entry that was dropped from the
    // configuration. The file is read as soon as the install has been counted, so the cache has to
    // be written before that point.
    EXPECT_EQ(read_file(cache()), FRESH);
    // 22 is the code curl uses for an HTTP status of 400 or above, here the 500.
    EXPECT_TRUE(has_line(lines, "remote config: " + failing_[0] + ": curl: (22)"));
    EXPECT_TRUE(has_line(lines, "remote config: " + failing_[1] + ": a web page, not the config"));
    EXPECT_TRUE(has_line(lines, "remote config: using the fresh from " + addresses[2]));
    EXPECT_FALSE(has_line(lines, "remote config: the cache is not written"));
    EXPECT_EQ(fs::directory_iterator(cache().parent_path())->path(), cache());  // nothing beside
}

// Two installs are expected: the cached document at once, so that the program has a configuration
// during the fetch, and the same one again after the last address has failed.
TEST_F(RemoteConfigStart, TheCacheServesAtStartAndAgainWhenEveryAddressFails) {
    write_file(cache(), CACHED);
    remote_config::testing::set_document_addresses(failing_);
    const auto lines = start(2);
    EXPECT_EQ(remote_config::hub(), std::vector<std::string>{"https://cached.example"});
    // A failed fetch leaves the cache file as it was, so the next start can still use it.
    EXPECT_EQ(read_file(cache()), CACHED);
    EXPECT_TRUE(has_line(lines, "remote config: using the cached config (the last start's)"));
    EXPECT_TRUE(has_line(
        lines, "remote config: using the cached (no fresh config: a web page, not the config)"));
}

// The first round has no cache file. The second has one with schema 3, which the parser refuses.
// Both must end in the same way, with a single install of the built-in configuration.
TEST_F(RemoteConfigStart, WithoutAUsableCacheTheBuiltInOneServes) {
    for (const std::optional<std::string_view> cached :
         {std::optional<std::string_view>(), std::optional<std::string_view>("{\"schema\":3}")}) {
        // The install count has to begin at zero again. If the first round's install still
        // counted, start(1) would not wait for the second round's thread.
        remote_config::testing::reset();
        remote_config::testing::set_document_addresses(failing_);
        if (cached) write_file(cache(), std::string(*cached));
        const auto lines = start(1);
        EXPECT_EQ(remote_config::current(), Config::builtin());
        std::size_t installs = 0;
        // Each comparison adds 0 or 1. A total of one shows that the refused cache was not
        // announced as being in use before the built-in configuration took over.
        for (const auto& line : lines) installs += line.starts_with("remote config: using");
        EXPECT_EQ(installs, 1U);
        EXPECT_TRUE(has_line(
            lines, "remote config: using the built-in (no config: a web page, not the config)"));
    }
}

// A fetch still under way (a body that never ends) is stopped at once by its
// owner or by the process's exit: nothing is installed or cached, no other
// address is tried, and an exit that runs the static destructors ends well.
TEST_F(RemoteConfigStart, AFetchUnderWayIsStoppedByTheOwnerOrTheExit) {
    // The second address would serve a good document. If a stop were handled like an ordinary
    // failure, the start would move on to it and install it, and the checks below would notice.
    remote_config::testing::set_document_addresses(
        {server_.url("/slow/config.json"), server_.url("/config.json")});
    const auto asked = [&](std::string_view path) {
        std::size_t n = 0;
        for (const auto& r : server_.requests()) n += r.path == path;
        return n;
    };
    // Starts, and waits until the body has begun to come.
    const auto start_and_wait = [&] {
        // The server's list of requests grows over the test, and this helper is used twice.
        // Comparing with the count from before makes the second use wait for its own request
        // instead of being satisfied by the first.
        const std::size_t before = asked("/slow/config.json");
        remote_config::start();
        for (int i = 0; i < 3000 && asked("/slow/config.json") == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return asked("/slow/config.json") > before;
    };

    const auto lines = logged([&] {
        // In a lambda a failed ASSERT leaves only the lambda. The checks after it still run and
        // may then report failures that follow from this one.
        ASSERT_TRUE(start_and_wait());
        remote_config::stop();
    });
    EXPECT_TRUE(has_line(lines, "remote config: the fetch is stopped, nothing is installed"));
    EXPECT_EQ(remote_config::testing::installs(), 0U);
    EXPECT_EQ(asked("/config.json"), 0U);
    EXPECT_FALSE(fs::exists(cache()));

    // The exit has to happen in a child process, because std::exit would end the test program
    // itself. The code 3 marks a fetch that did not begin, so it cannot be mistaken for the clean
    // exit with 0.
    const auto ended = testing_support::in_child({}, [&](std::string&) {
        if (!start_and_wait()) return 3;
        // No stop() comes before this: the fetch is still running when the static destructors do.
        // The expected log line shows that the exit itself stopped it, and signal 0 shows that the
        // process did not crash on the way out.
        std::exit(0);
    });
    EXPECT_EQ(ended.signal, 0) << ended.err;
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_NE(ended.err.find("remote config: the fetch is stopped, nothing is installed"),
              std::string::npos)
        << ended.err;
    EXPECT_EQ(asked("/config.json"), 0U);
    EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(RemoteConfigStart, ACacheThatCannotBeWrittenIsLogged) {
    fs::create_directories(config_.path() / "morvek");
    // A plain file in the place of the folder makes creating the folder fail for root as well,
    // which removing the write permission would not.
    write_file(config_.path() / "morvek" / "cache", "a file where the folder goes");
    const auto lines = logged([] { remote_config::write_cache(bytes_of(CACHED)); });
    // Has to be an ASSERT, as lines[0] below needs at least one element.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].starts_with("remote config: the cache is not written: ")) << lines[0];
}

}  // namespace remote_config_tests
}  // namespace
