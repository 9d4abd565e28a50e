// The hub's catalogue from its sources: folder and mock roots, the index
// files, the walk over the remote hub addresses with stored copies, pinning
// to the own server's release, the cache, single files with their throttle
// retries, and the addresses of a file. Remote cases run the real curl
// against the loopback server.
#include "hub/fetch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hub/mock.h"
#include "net/http/curl.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_fetch_tests {

namespace fs = std::filesystem;
using hub::Hub;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// gtest redirects the file descriptor itself, so what a child process such as curl writes to
// standard error is captured along with the test's own output.
std::string captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Matches may overlap, since the search moves on by one character. The tests look for the fixed
// start of a log line, so the result is the number of such lines.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The bytes are copied one for one, zero bytes included, so the text can be compared with what
// read_file returns.
std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The mock catalogue's text, built once into `folder`.
std::string mock_index(const fs::path& folder) {
    // The whole mock hub is written to the folder, not just its index, so callers can also fetch
    // the files the catalogue names. A failed build is reported here and the function goes on,
    // because ASSERT needs a function without a return value.
    EXPECT_TRUE(hub::mock::build(folder));
    return read_file(folder / "index.json");
}

TEST(HubRoot, BySource) {
    TempDir dir;
    // The root is the source's address as given. Neither this host nor the folder below has to
    // exist for the question to be answered.
    const Hub url{dir.path(), {Source::Url{"https://hub.example/a"}}};
    EXPECT_EQ(url.root(), (hub::Root{hub::Root::Url{"https://hub.example/a"}}));
    const Hub folder{dir.path(), {Source::Folder{"/srv/hub"}}};
    EXPECT_EQ(folder.root(), (hub::Root{hub::Root::Folder{"/srv/hub"}}));
}

TEST(HubMockRoot, BuiltOnFirstUseAndThenLeftAlone) {
    TempDir dir;
    const Hub hub{dir.path(), {Source::Mock{}}};
    auto root = hub.root();
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ(*root, (hub::Root{hub::Root::Folder{dir / "mock-hub"}}));
    const auto index = dir / "mock-hub" / "index.json";
    // Two traces would give a second build away: a new write time on the index, or the return of
    // the file removed below.
    const auto written = fs::last_write_time(index);
    const auto removed = dir / "mock-hub" / "maps" / "black-wood" / "ru" / "Hub_BlackWood.KAm";
    fs::remove(removed);

    // The first root() call built the hub. This call and the catalogue read after it must find the
    // index and leave the folder as it is.
    ASSERT_TRUE(hub.root());
    auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_FALSE(fs::exists(removed));
    EXPECT_EQ(fs::last_write_time(index), written);
    // Mock and folder catalogues keep their relative names.
    EXPECT_EQ(catalog->entries.front().files.front().path, "maps/ford-outpost/ru/Hub_Ford.KAm");
    // The mock is read from the disk each time and has no cached copy, even after a successful
    // read.
    EXPECT_EQ(hub.cached_catalog(), std::nullopt);
}

TEST(HubMockRoot, AFailedBuildLeavesNoCatalogue) {
    TempDir dir;
    // A file where the maps folder belongs.
    write_file(dir / "mock-hub" / "maps", "");
    const Hub hub{dir.path(), {Source::Mock{}}};
    auto root = hub.root();
    ASSERT_FALSE(root);
    EXPECT_TRUE(root.error().starts_with("mock hub: ")) << root.error();
    EXPECT_FALSE(fs::exists(dir / "mock-hub" / "index.json"));
    // A single fetch needs the root first and hands on its error unchanged, so both calls report
    // the same reason.
    auto fetched = hub.fetch("index.json");
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), root.error());
}

// Fixture for a folder hub filled with the mock's files. The hub's own data folder and the folder
// it serves are kept apart below dir_.
class HubFolder : public ::testing::Test {
  protected:
    TempDir dir_;
    // The order of these members matters: folder_ is used by both initialisers below it, and
    // building the mock for index_ is what fills the folder before a test starts.
    fs::path folder_ = dir_ / "hub-files";
    Hub hub_{dir_ / "hub", {Source::Folder{folder_}}};
    std::string index_ = mock_index(folder_);
};

TEST_F(HubFolder, TheNewerIndexFirstThenTheOlderWithALine) {
    struct Case {
        const char* v2;  // nullptr: no file
        const char* why;
    };
    // The newer index is missing, then cut off, then of an unknown format. In each case the hub
    // logs one line with the reason and falls back to the older index, so a bad newer file does
    // not cost the user the catalogue.
    const Case cases[] = {
        {nullptr, "(index-v2.json: No such file or directory)"},
        {"{", "(index.json: EOF while parsing an object at line 1 column 1)"},
        {"{\"format\": 2}", "(index.json: format 2 is not known)"},
    };
    for (const auto& c : cases) {
        if (c.v2) {
            write_file(folder_ / "index-v2.json", c.v2);
        } else {
            // Removing a file that does not exist is no error here, so the case works whether or
            // not an earlier one wrote the file.
            fs::remove(folder_ / "index-v2.json");
        }
        base::Result<hub::Catalog, std::string> got;
        const std::string log = captured([&] { got = hub_.catalog(); });
        ASSERT_TRUE(got) << got.error();
        // Eight is the number of entries in the mock's index.json, which shows that the older file
        // was read in full.
        EXPECT_EQ(got->entries.size(), 8u);
        EXPECT_EQ(count(log, "hub: index-v2.json is not used "), 1u) << log;
        EXPECT_NE(log.find(std::string("hub: index-v2.json is not used ") + c.why +
                           ", reading index.json"),
                  std::string::npos)
            << log;
    }

    // A good newer index is used alone.
    auto older = hub::Catalog::parse(index_);
    ASSERT_TRUE(older);
    // Cut to one entry, the newer index can be told from the older one with its eight. The empty
    // log then shows that no fallback took place.
    older->entries.resize(1);
    write_file(folder_ / "index-v2.json", record::to_text(*older));
    std::string log = captured([&] { EXPECT_EQ(hub_.catalog(), *older); });
    EXPECT_EQ(log, "");

    fs::remove(folder_ / "index-v2.json");
    fs::remove(folder_ / "index.json");
    // With both files gone the error is about index.json, the last one tried.
    auto none = hub_.catalog();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "index.json: No such file or directory");
}

TEST_F(HubFolder, NamesOutsideTheFolderAreRefused) {
    // The file really exists one level above the served folder, so the refusals below come from
    // the name and not from a missing file. "maps/../../secret.txt" starts in a folder that exists
    // and still ends up outside.
    write_file(dir_ / "secret.txt", "x");
    for (const char* name :
         {"../secret.txt", "maps/../../secret.txt", "https://hub.example/x", "/etc/passwd", ""}) {
        auto got = hub_.fetch(name);
        ASSERT_FALSE(got) << name;
        EXPECT_EQ(got.error(), std::string(name) + ": not a path inside the hub folder");
    }
    auto ok = hub_.fetch("mods/varnel-mock/mod.json");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(text_of(*ok), read_file(folder_ / "mods/varnel-mock/mod.json"));
}

TEST_F(HubFolder, CatalogFilesOfAnInstalledItem) {
    // An error becomes a list with the message as its one element, so files and failures can be
    // compared in the same way.
    const auto names = [&](const char* id, const char* version, const char* lang) {
        auto got = hub_.catalog_files(id, version, lang);
        if (!got) return std::vector<std::string>{got.error()};
        std::vector<std::string> out;
        for (const auto& f : *got) out.push_back(f.path);
        return out;
    };
    EXPECT_EQ(names("ford-outpost", "1.0", "en"),
              (std::vector<std::string>{"maps/ford-outpost/en/Hub_Ford.KAm"}));
    // No English file: the Russian ones.
    EXPECT_EQ(names("black-wood", "1.0", "en"),
              (std::vector<std::string>{"maps/black-wood/ru/Hub_BlackWood.KAm"}));
    // Files are given only for the version the hub offers. With 0.9 installed and 1.0 on the hub
    // the answer is an error, because the catalogue's files would not be those of the installed
    // item.
    EXPECT_EQ(
        names("ford-outpost", "0.9", "ru"),
        (std::vector<std::string>{"ford-outpost: the hub has version 1.0, 0.9 is installed"}));
    EXPECT_EQ(names("nowhere", "1.0", "ru"), (std::vector<std::string>{"nowhere: not in the hub"}));
}

TEST(HubPinnedBase, OnlyAPlainTagPins) {
    const std::string latest = "https://own.example/hub/quillane/morvek/releases/latest/download";
    const std::string pinned = "https://own.example/hub/quillane/morvek/releases/download/";
    struct Case {
        // No value stands for a status text that could not be had, which is different from an
        // empty or broken one.
        std::optional<std::string> status;
        std::string want;
    };
    // A tag becomes one part of an address, so only letters, digits, dots, dashes and underscores
    // pass. A slash would add a part to the path, and a space or a letter outside ASCII does not
    // belong there either. A wrong type, a missing key or text that is no JSON also leaves the
    // address as it was, while extra keys do no harm.
    const Case cases[] = {
        {R"({"catalog":"v1.2"})", pinned + "v1.2"},
        {R"({"catalog":"hub-2026_09.1","other":1})", pinned + "hub-2026_09.1"},
        {R"({"catalog":""})", latest},
        {R"({"catalog":12})", latest},
        {R"({"catalog":"v1/2"})", latest},
        {R"({"catalog":"v 1"})", latest},
        {R"({"catalog":"v1\u00e9"})", latest},
        {R"({"other":"v1"})", latest},
        {R"(["v1"])", latest},
        {"not json", latest},
        {std::nullopt, latest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hub::pinned_base(latest, c.status), c.want) << c.status.value_or("(none)");
    }
    // The tag is good here, but the base does not end in releases/latest/download, so there is
    // nothing to replace and it comes back unchanged.
    EXPECT_EQ(hub::pinned_base("https://own.example/hub/x", R"({"catalog":"v1"})"),
              "https://own.example/hub/x");
}

TEST(HubRebase, OnlyTheListedAddresses) {
    hub::Catalog c;
    c.format = 1;
    hub::Entry e;
    e.files.push_back({.path = "/maps/a.KAm", .mirrors = {"https://m.example/a.KAm"}});
    e.files.push_back({.path = "https://elsewhere.example/b.KAm"});
    e.preview = hub::FileRef{.path = "previews/p.png"};
    // This page, the mirrors and the ad's link stay as they are, even when relative. Only the
    // addresses of files the hub itself serves are joined to the base.
    e.source_url = "relative/page";
    c.entries.push_back(e);
    c.game = hub::GameRef{.url = "game.zip", .mirrors = {"mirror/game.zip"}};
    c.ad = hub::AdRef{.image = "ads/a.png", .url = "ads/link"};
    c.holiday = hub::HolidayRef{.music = "holiday/m.ogg",
                                .hover = hub::HolidayFile{.path = "holiday/h.ogg"},
                                .sleigh = std::vector<hub::HolidayFile>{{.path = "s/1.png"}}};
    hub::rebase(c, "https://hub.example/base//");
    const auto& f = c.entries[0].files;
    EXPECT_EQ(f[0].path, "https://hub.example/base/maps/a.KAm");
    EXPECT_EQ(f[0].mirrors, (std::vector<std::string>{"https://m.example/a.KAm"}));
    EXPECT_EQ(f[1].path, "https://elsewhere.example/b.KAm");
    EXPECT_EQ(c.entries[0].preview->path, "https://hub.example/base/previews/p.png");
    EXPECT_EQ(c.entries[0].source_url, "relative/page");
    EXPECT_EQ(c.game->url, "https://hub.example/base/game.zip");
    EXPECT_EQ(c.game->mirrors, (std::vector<std::string>{"mirror/game.zip"}));
    EXPECT_EQ(c.ad->image, "https://hub.example/base/ads/a.png");
    EXPECT_EQ(c.ad->url, "ads/link");
    EXPECT_EQ(c.holiday->music, "https://hub.example/base/holiday/m.ogg");
    EXPECT_EQ(c.holiday->hover->path, "https://hub.example/base/holiday/h.ogg");
    EXPECT_EQ((*c.holiday->sleigh)[0].path, "https://hub.example/base/s/1.png");
    // Again on an https base: nothing changes.
    const auto once = c;
    // The addresses that were joined are full ones by now, so another base does not touch them.
    // The fields that stay relative are the ones rebase leaves alone, so calling it twice is
    // harmless.
    hub::rebase(c, "https://other.example");
    EXPECT_EQ(c, once);
}

TEST(HubCache, KeyedAndValidatedAgainOnReading) {
    TempDir dir;
    TempDir files;
    auto catalog = hub::Catalog::parse(mock_index(files.path()));
    ASSERT_TRUE(catalog);
    const std::string base = "https://hub.example/a";
    // The base is stored with the catalogue as its key. A reader has to name the same source, so
    // changing the hub's address cannot bring up the old hub's entries.
    ASSERT_TRUE(hub::write_cache(dir.path(), base, *catalog));
    const std::string text = read_file(dir / "cache" / "index.json");
    EXPECT_TRUE(
        text.starts_with("{\"source\":\"https://hub.example/a\",\"catalog\":{\"format\":1,"))
        << text.substr(0, 80);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    auto back = hub::read_cache(dir.path(), base);
    ASSERT_TRUE(back);
    // The catalogue handed to write_cache had relative names, and the one read back has full
    // addresses on the base.
    EXPECT_EQ(back->entries[0].files[0].path, base + "/maps/ford-outpost/ru/Hub_Ford.KAm");
    EXPECT_EQ(hub::read_cache(dir.path(), "https://hub.example/b"), std::nullopt);
    // "mirrors" is the key for a hub that walks over the configured addresses. It stands for the
    // list as a whole, not for the address that answered.
    EXPECT_EQ(hub::read_cache(dir.path(), "mirrors"), std::nullopt);
    EXPECT_EQ((Hub{dir.path(), {Source::Url{base}}}.cached_catalog()), back);
    EXPECT_EQ((Hub{dir.path(), {Source::Mirrors{}}}.cached_catalog()), std::nullopt);
    EXPECT_EQ((Hub{dir.path(), {Source::Folder{files.path()}}}.cached_catalog()), std::nullopt);
    EXPECT_TRUE((Hub{dir.path(), {Source::Url{base}}}.cache_time()));

    // A catalogue that no longer validates, and a cache that does not parse.
    auto bad = *catalog;
    // The text is still well-formed JSON with the right key, so only checking the catalogue again
    // on reading can reject it.
    bad.entries[0].files[0].sha256 = "not a digest";
    write_file(dir / "cache" / "index.json",
               R"({"source":"mirrors","catalog":)" + record::to_text(bad) + "}");
    EXPECT_EQ(hub::read_cache(dir.path(), "mirrors"), std::nullopt);
    write_file(dir / "cache" / "index.json", "{\"source\":\"mirrors\"}");
    EXPECT_EQ(hub::read_cache(dir.path(), "mirrors"), std::nullopt);
    fs::remove(dir / "cache" / "index.json");
    // Without a cache file there is no time to give. This is an empty value and not an error.
    EXPECT_EQ((Hub{dir.path(), {Source::Url{base}}}.cache_time()), std::nullopt);
}

// A cache file past the bound or not a regular file is none before it is
// read, with nothing logged: a 3 GiB sparse file under a 4 GiB address
// space, a pipe without a writer, a folder, and a sound cache padded just past
// the bound (it reads at the bound). A catalogue whose text is past the bound
// is not written.
TEST(HubCache, PastTheBoundOrNotARegularFileIsNone) {
    TempDir files;
    auto catalog = hub::Catalog::parse(mock_index(files.path()));
    ASSERT_TRUE(catalog);
    const std::string base = "https://hub.example/a";
    // This runs in the child only and must not return: it ends with _Exit, so the child neither
    // goes on with the rest of the test nor runs the parent's exit handlers.
    const auto run = [&] {
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        // The hard limit is lowered too, and an ordinary process cannot raise it again, which is
        // one reason for the separate child. Exit code 2 means that the limit could not be set, as
        // opposed to 1 for a failed case.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ::alarm(60);  // a read that waits for a writer ends the child
        const struct {
            const char* what;
            std::function<void(const fs::path&)> make;
        } cases[] = {
            {"a 3 GiB sparse file",
             [](const fs::path& file) {
                 write_file(file, "");
                 // One buffer of 3 GiB may still fit into 4 GiB of address space, but a second
                 // copy does not. Refusing the file by its size needs neither.
                 fs::resize_file(file, std::uintmax_t{3} << 30);
             }},
            {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
            {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
            {"just past the bound",
             [&](const fs::path& file) {
                 // write_cache and read_cache take the hub's data folder and add cache/index.json
                 // themselves. Going up twice from the file gives that folder back.
                 ASSERT_TRUE(hub::write_cache(file.parent_path().parent_path(), base, *catalog));
                 std::string text = read_file(file);
                 // JSON allows spaces after the last brace, so the padded text is still a valid
                 // cache of exactly CACHE_CAP bytes. It is read once to prove that, and the single
                 // space added afterwards is then the only reason for a refusal.
                 text.resize(hub::CACHE_CAP, ' ');
                 write_file(file, text);
                 if (!hub::read_cache(file.parent_path().parent_path(), base))
                     ADD_FAILURE() << "the cache at the bound is not read";
                 write_file(file, text + " ");
             }},
        };
        std::string wrong;
        for (const auto& c : cases) {
            TempDir dir;
            fs::create_directories(dir / "cache");
            c.make(dir / "cache" / "index.json");
            std::optional<hub::Catalog> read;
            // The capture covers the read alone, so messages from preparing the file are not taken
            // for log lines of the reader.
            const std::string log = captured([&] { read = hub::read_cache(dir.path(), base); });
            if (read) wrong += std::string(c.what) + ": read\n";
            if (!log.empty()) wrong += std::string(c.what) + ": logged " + log + "\n";
        }
        std::fputs(wrong.c_str(), stderr);
        // The parent's gtest does not see checks that fail in the child. HasFailure carries them
        // over in the exit code, and the text written just before shows which case it was.
        std::_Exit(wrong.empty() && !::testing::Test::HasFailure() ? 0 : 1);
    };
    // A child of its own, not a death test: the cases capture standard error.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) run();
    // A child ended by the alarm has no exit code, so both parts of the check below are needed:
    // that it exited by itself, and that it did so with 0.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    TempDir dir;
    ASSERT_TRUE(hub::write_cache(dir.path(), base, *catalog));
    const std::string sound = read_file(dir / "cache" / "index.json");
    auto big = *catalog;
    // The description alone is as long as the bound, so with the rest of the catalogue around it
    // the text is certain to be past it.
    big.entries[0].description.en = std::string(hub::CACHE_CAP, 'a');
    const auto written = hub::write_cache(dir.path(), base, big);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "cache: the text is larger than 128 MiB");
    // The refusal comes before the old file is touched, so a catalogue that is too large does not
    // destroy a good cache.
    EXPECT_EQ(read_file(dir / "cache" / "index.json"), sound);
}

TEST(HubFileAddresses, GitHubFirstAndNoneTwice) {
    mirror::Hosts hosts;
    // With this host set, the two addresses below are the same file in two places: own.example
    // under /hub/ and GitHub with the same path.
    hosts.own = "own.example";
    mirror::set_hosts(hosts);
    const std::string own =
        "https://own.example/hub/quillane/morvek-community/releases/download/t/a.zip";
    const std::string github =
        "https://github.com/quillane/morvek-community/releases/download/t/a.zip";
    const std::string other = "https://other.example/a.zip";
    // The record names the own server first and GitHub as a mirror. GitHub still leads the result,
    // and neither address is added a second time as the other's counterpart.
    EXPECT_EQ(hub::file_addresses({.path = own, .mirrors = {github}}),
              (std::vector<std::string>{github, own}));
    // GitHub's address is in neither field. It is derived from the own server's, and both go ahead
    // of the unrelated host although that one is the record's path.
    EXPECT_EQ(hub::file_addresses({.path = other, .mirrors = {own}}),
              (std::vector<std::string>{github, own, other}));
    EXPECT_EQ(hub::file_addresses({.path = "maps/a.KAm"}),
              (std::vector<std::string>{"maps/a.KAm"}));
    // Which addresses serve what `path` serves.
    const auto sources = hub::file_sources({.path = own, .mirrors = {other}});
    // The flag is true for the path and its counterpart, which serve the same bytes. It is false
    // for a listed mirror, which for a wrapped file may serve the member itself.
    EXPECT_EQ(sources, (std::vector<hub::Address>{{github, true}, {own, true}, {other, false}}));
    // The hosts are shared by the whole process. The checks above are EXPECTs, so a failed one
    // does not skip this line.
    mirror::set_hosts(mirror::Hosts::built_in());
}

// The loopback server stands for every remote hub: the own server (its
// "/hub/" addresses), GitHub on "localhost" (which fails: the certificate
// names only 127.0.0.1) and other hosts (its other addresses).
class HubRemote : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        port_ = server_.url("").substr(std::string("https://127.0.0.1:").size());
        mirror::Hosts hosts;
        hosts.own = "127.0.0.1:" + port_;
        hosts.github_web = "localhost:" + port_;
        mirror::set_hosts(hosts);
        mirror::testing::reset();
        // use_hub installs a configuration for the whole process, so it is cleared here and in
        // TearDown along with the mirror state.
        remote_config::testing::reset();
        // The mock hub is served below "/b". A test that needs an address without a catalogue can
        // use another path on the same server.
        index_ = mock_index(server_.root() / "b");
    }
    void TearDown() override {
        remote_config::testing::reset();
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    static void use_hub(std::vector<std::string> hub) {
        // Starting from the built-in configuration keeps the other settings valid; only the list
        // of hub addresses is replaced. A later call replaces the list again, which the tests use
        // to change the addresses midway.
        auto config = remote_config::Config::builtin();
        config.hub = std::move(hub);
        remote_config::install(remote_config::Pick{std::move(config), "test", std::nullopt});
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const auto& r : server_.requests())
            out.push_back(r.path + " " + std::to_string(r.status));
        return out;
    }

    test_https::Server server_;
    TempDir dir_;
    std::string port_;
    std::string index_;
    // Tests also build hubs of their own on dir_, which then share this one's cache folder. That
    // is how they check whose catalogue the cache holds.
    Hub mirrors_{dir_.path(), {Source::Mirrors{}}};
};

TEST_F(HubRemote, TheFirstAddressThatAnswers) {
    const std::string failing = server_.url("/status/500");
    const std::string good = server_.url("/b");
    // The failing address is first, so the good one is reached only if the walk goes on after an
    // error.
    use_hub({failing, good});
    base::Result<hub::Catalog, std::string> got;
    const std::string log = captured([&] { got = mirrors_.fetch_catalog(); });
    ASSERT_TRUE(got) << got.error() << log;
    EXPECT_EQ(count(log, "hub catalog: "), 2u) << log;
    EXPECT_NE(log.find("hub catalog: " + failing + ": HTTP 500\n"), std::string::npos) << log;
    EXPECT_NE(log.find("hub catalog: from " + good), std::string::npos) << log;
    // The index holds relative names, and they are joined to the address that answered, not to the
    // first one in the list.
    EXPECT_EQ(got->entries[0].files[0].path, good + "/maps/ford-outpost/ru/Hub_Ford.KAm");
    EXPECT_EQ(got->entries[0].preview->path, good + "/previews/ford-outpost.png");
    EXPECT_EQ(mirrors_.cached_catalog(), *got);
    EXPECT_TRUE(fs::exists(dir_ / "cache" / "copy-index.json"));
}

TEST_F(HubRemote, EveryAddressFailingLeavesTheCache) {
    use_hub({server_.url("/b")});
    // This fills the cache that the failing walk below must leave alone.
    ASSERT_TRUE(mirrors_.fetch_catalog());
    const auto before = read_file(dir_ / "cache" / "index.json");
    const auto cached = mirrors_.cached_catalog();
    ASSERT_TRUE(cached);

    // One address answers with an error and the other fails at the certificate. Both count as no
    // answer and get one line each.
    use_hub({server_.url("/status/404"), "https://localhost:" + port_ + "/x"});
    base::Result<hub::Catalog, std::string> got;
    const std::string log = captured([&] { got = mirrors_.fetch_catalog(); });
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "no address answered for the catalog");
    EXPECT_EQ(count(log, "hub catalog: "), 2u) << log;
    EXPECT_EQ(read_file(dir_ / "cache" / "index.json"), before);
    EXPECT_EQ(mirrors_.cached_catalog(), cached);

    // An empty list gives the same error as a list in which each address failed.
    use_hub({});
    EXPECT_EQ(mirrors_.catalog().error(), "no address answered for the catalog");
}

TEST_F(HubRemote, AnUnchangedCatalogueComesFromItsStoredCopy) {
    // With the newer index in place a catalogue takes one request. Without it each read would also
    // ask for index-v2.json in vain, and the count below would not be 2.
    write_file(server_.root() / "b" / "index-v2.json", index_);
    use_hub({server_.url("/b")});
    auto first = mirrors_.catalog();
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(fs::exists(dir_ / "cache" / "copy-index-v2.json"));
    auto second = mirrors_.catalog();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, *first);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u) << testing::PrintToString(asked());
    EXPECT_EQ(requests[0].status, 200);
    // An answer of 304 has no body, so the second catalogue can only have come from the stored
    // copy. The server could answer so because the request named the copy's tag in If-None-Match.
    EXPECT_EQ(requests[1].status, 304);
    EXPECT_TRUE(requests[1].header("If-None-Match"));
}

TEST_F(HubRemote, TheOwnServerPinnedToItsRelease) {
    const std::string release = "quillane/morvek-community/releases/";
    // The same catalogue is stored for both releases, so only the joined addresses show which
    // release was used.
    mock_index(server_.root() / (release + "latest/download"));
    mock_index(server_.root() / (release + "download/v1.2"));
    const std::string latest = server_.url("/hub/" + release + "latest/download");
    use_hub({latest});

    struct Case {
        std::optional<std::string> status;  // none: no status.json
        std::string base;
    };
    const Case cases[] = {
        {R"({"catalog":"v1.2"})", server_.url("/hub/" + release + "download/v1.2")},
        {R"({"catalog":"v 1"})", latest},
        {std::nullopt, latest},
    };
    for (const auto& c : cases) {
        if (c.status) {
            write_file(server_.root() / "status.json", *c.status);
        } else {
            // A copy of the status from an earlier case may still be in the cache folder. With the
            // file gone from the server the hub must go back to the latest release and not pin to
            // the remembered tag.
            fs::remove(server_.root() / "status.json");
        }
        base::Result<hub::Catalog, std::string> got;
        const std::string log = captured([&] { got = mirrors_.catalog(); });
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->entries[0].files[0].path, c.base + "/maps/ford-outpost/ru/Hub_Ford.KAm");
        // The line names the address as configured.
        EXPECT_NE(log.find("hub catalog: from " + latest + "\n"), std::string::npos) << log;
    }
    EXPECT_TRUE(fs::exists(dir_ / "cache" / "copy-status.json"));
}

TEST_F(HubRemote, AUrlSourceIsRebasedAndCached) {
    const std::string base = server_.url("/b");
    const Hub hub{dir_.path(), {Source::Url{base}}};
    auto got = hub.fetch_catalog();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->entries[0].files[0].path, base + "/maps/ford-outpost/ru/Hub_Ford.KAm");
    EXPECT_EQ(hub.cached_catalog(), *got);
    // The cache was written under the address itself, so a hub that walks the mirrors does not
    // find it.
    EXPECT_EQ(hub::read_cache(dir_.path(), "mirrors"), std::nullopt);

    // This hub shares the data folder with the one above. Its failed fetch must not write there,
    // and the last check finds the first hub's cache unchanged.
    const Hub gone{dir_.path(), {Source::Url{server_.url("/nothing")}}};
    auto failed = gone.fetch_catalog();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "curl: (22) The requested URL returned error: 404");
    EXPECT_EQ(hub.cached_catalog(), *got);
}

TEST_F(HubRemote, ThrottledFetchesAreTriedThreeTimes) {
    write_file(server_.root() / "doc.bin", "body");
    const Hub hub{dir_.path(), {Source::Url{server_.url("")}}};
    // Two throttled answers are followed by the stored file, so the third and last try succeeds. A
    // line is logged before each further try, which makes two.
    server_.answer("/doc.bin", {429, "", 0});
    server_.answer("/doc.bin", {503, "", 0});
    base::Result<std::vector<std::uint8_t>, std::string> got;
    std::string log = captured([&] { got = hub.fetch("doc.bin"); });
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(text_of(*got), "body");
    EXPECT_EQ(count(log, "hub: doc.bin: throttled, another try after the host's pause: "), 2u)
        << log;

    for (int i = 0; i < 3; ++i) server_.answer("/doc.bin", {429, "", 0});
    // This answer would turn a fourth try into a success. The fetch fails with the third 429
    // instead, which shows that it stops after three.
    server_.answer("/doc.bin", {200, "late"});
    log = captured([&] { got = hub.fetch("doc.bin"); });
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "curl: (22) The requested URL returned error: 429");
    // No line follows the last failure, because no other try comes after it.
    EXPECT_EQ(count(log, "throttled, another try"), 2u) << log;

    // Any other failure at once.
    server_.requests();
    log = captured([&] { got = hub.fetch("missing.bin"); });
    EXPECT_EQ(got.error(), "curl: (22) The requested URL returned error: 404");
    EXPECT_EQ(count(log, "throttled"), 0u) << log;
}

TEST_F(HubRemote, ACatalogueAnswerPastItsCapIsRefused) {
    std::string huge = index_;
    // The catalogue is padded with spaces to one byte past the cap. It would still parse, so its
    // length is the only reason to refuse it.
    huge.resize(hub::CATALOG_CAP + 1, ' ');
    write_file(server_.root() / "big" / "index.json", huge);
    write_file(server_.root() / "big" / "nolength" / "index.json", huge);
    // The answer comes once with its length given ahead and once without. The second can be caught
    // only by counting the bytes as they arrive, and the error has to be the same.
    for (const char* where : {"/big", "/nolength/big"}) {
        const Hub hub{dir_.path(), {Source::Url{server_.url(where)}}};
        auto got = hub.catalog();
        ASSERT_FALSE(got) << where;
        EXPECT_EQ(got.error(), update::TOO_BIG) << where;
    }
    const Hub folder{dir_.path(), {Source::Folder{server_.root() / "big"}}};
    // A folder hub holds index.json to a length limit as well, but reports it in its own words
    // with the file's name in front.
    EXPECT_EQ(folder.fetch("index.json").error(), "index.json: the file is too long");
}

}  // namespace hub_fetch_tests
}  // namespace
