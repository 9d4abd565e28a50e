// Checked downloads: one address with throttle retries, a file record over
// all its addresses, and all files of an item (in memory, mod archives and
// files inside zip wrappers made by the real `zip`), from a folder and from
// the loopback server through the real curl.
#include "hub/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hub/fetch.h"
#include "net/http/sha256.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_download_tests {

namespace fs = std::filesystem;
using hub::FileRef;
using hub::Got;
using hub::Hub;
using hub::Kind;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// gtest keeps one capture of standard error at a time, so body must not call this function itself.
// What body writes is returned and no longer reaches the terminal, which is why the tests stream
// the log into their failure messages.
std::string logged(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Each search starts one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa". The tests pass the start of a log line as the part, which makes the
// result a number of lines.
std::size_t times(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The size is passed along with the pointer, so zero bytes inside a zip are hashed like any
// others.
std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A record of `bytes` at `path`, named `name`.
FileRef ref(std::string path, std::string name, const std::string& bytes) {
    // Size and digest come from the bytes argument, not from what is stored at the path. A test
    // gets a mismatch by describing one content here and serving another. The fields not set here
    // keep their defaults until the test changes them.
    FileRef f;
    f.path = std::move(path);
    f.name = std::move(name);
    f.size = bytes.size();
    f.sha256 = digest(bytes);
    return f;
}

std::string bytes_of(const Got& got) {
    // get_if gives null when the result is an archive path, and the marker text then fails the
    // comparison with a readable message instead of throwing.
    const auto* b = std::get_if<Got::Bytes>(&got.value);
    return b ? std::string(b->bytes.begin(), b->bytes.end()) : std::string("(not bytes)");
}

// A zip made by `zip` holding `member` with `content`; its bytes.
std::string zipped(const fs::path& work, const std::string& member, const std::string& content) {
    // The member's name is part of the folder name, so wrappers of different members under one
    // work folder do not write to the same out.zip.
    const fs::path folder = work / ("zip-" + member);
    write_file(folder / member, content);
    const fs::path out = folder / "out.zip";
    // With -j the member is stored under its bare name, which is the name a record's member field
    // has to match. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(test_https::run_quietly(
        {"zip", "-q", "-X", "-j", out.string(), (folder / member).string()}));
    return read_file(out);
}

// The wrapped record of `member` (`content`) inside `wrapper`.
FileRef wrapped(std::string path, const std::string& member, const std::string& content,
                const std::string& wrapper) {
    // Two pairs of size and digest end up in the record: size and sha256 describe the file inside,
    // archive_size and archive_sha256 the zip around it. A test can therefore break either check
    // and leave the other sound.
    FileRef f = ref(std::move(path), member, content);
    f.wrapped = "zip";
    f.member = member;
    f.archive_size = wrapper.size();
    f.archive_sha256 = digest(wrapper);
    return f;
}

std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> out;
    // A folder that was not created counts as empty, so a test can ask for no leftovers without
    // knowing whether the download got far enough to create it.
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // directory_iterator promises no order, and the tests compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// Fixture for hubs that read from the disk. Hub files lie in files_, downloads go to downloads_,
// and gaps_ collects the waits the hub asks for. gtest builds a new fixture for each test, so
// nothing is carried over.
class HubDownloadFolder : public ::testing::Test {
  protected:
    // The returned hub holds a callback that points at this fixture, so it must not outlive the
    // test.
    Hub hub(Source source = {Source::Folder{}}) {
        // A default argument cannot name a member, so the default Folder source arrives without a
        // path and gets files_ here. Another kind of source, such as the mock, passes through
        // unchanged.
        if (auto* f = std::get_if<Source::Folder>(&source.value)) f->path = files_;
        Hub h{dir_ / "hub", std::move(source), {}};
        // The gap is noted and not slept, so a test can check the spacing without taking that
        // long.
        h.pace = [this](std::chrono::milliseconds gap) { gaps_.push_back(gap); };
        return h;
    }
    // The same bytes go to the disk and into the record, so the pair matches until a test alters
    // one side. The path is relative to files_, as it is in a folder hub's catalogue.
    FileRef put(const std::string& path, const std::string& name, const std::string& bytes) {
        write_file(files_ / path, bytes);
        return ref(path, name, bytes);
    }

    // dir_ has to stay first: members are initialised in the order of declaration, and the two
    // paths below are built from it.
    TempDir dir_;
    fs::path files_ = dir_ / "files";
    fs::path downloads_ = dir_ / "hub" / "downloads";
    std::vector<std::chrono::milliseconds> gaps_;
};

// Results come back in the order of the records. An archive is named after the item and its
// position in the list, not after the number of archives so far: the loose file takes position 1,
// so the two zips become x-0.zip and x-2.zip.
TEST_F(HubDownloadFolder, FilesInMemoryAndModArchives) {
    FileRef first = put("mods/x/a.zip", "a.zip", "zip one");
    first.archive = true;
    const FileRef loose = put("mods/x/data/units.ini", "data/units.ini", "[units]");
    FileRef third = put("mods/x/b.zip", "b.zip", "zip two");
    third.archive = true;
    third.sha256 = digest("zip two");
    // The digest is turned to upper case, so this file passes only if the comparison ignores the
    // case of the hex digits.
    for (char& c : third.sha256) c = static_cast<char>(std::toupper(c));

    auto got = hub().fetch_files("x", Kind::Mod, {first, loose, third}, downloads_);
    ASSERT_TRUE(got) << got.error();
    ASSERT_EQ(got->size(), 3u);
    EXPECT_EQ((*got)[0].second, (Got{Got::Archive{downloads_ / "x-0.zip"}}));
    EXPECT_EQ(bytes_of((*got)[1].second), "[units]");
    EXPECT_EQ((*got)[1].first, loose);
    EXPECT_EQ((*got)[2].second, (Got{Got::Archive{downloads_ / "x-2.zip"}}));
    EXPECT_EQ(read_file(downloads_ / "x-2.zip"), "zip two");
    // The loose file is absent from this list: it is handed over in memory and leaves nothing on
    // the disk.
    EXPECT_EQ(leftovers(downloads_), (std::vector<std::string>{"x-0.zip", "x-2.zip"}));
    // A folder source does not wait between files.
    EXPECT_TRUE(gaps_.empty());
}

TEST_F(HubDownloadFolder, RefusedNamesStopTheItem) {
    // The record with the doubtful name is last in the list passed below. By the time it is
    // refused the archive at position 0 has been stored, which is what the check for x-0.zip
    // relies on.
    const FileRef good = put("maps/a.KAm", "a.KAm", "map a");
    FileRef archive = put("maps/z.zip", "z.zip", "zip");
    archive.archive = true;
    struct Case {
        Kind kind;
        std::string name;
        bool refused;
    };
    // A map's name is a single file name, so "a/b" is refused, while a mod's name may contain
    // folders. Each part of a mod's name still has to be usable: "a/CON" fails on the reserved
    // Windows device name and "a//b" on its empty part. "con.KAm" shows that neither lower case
    // nor an extension makes the device name acceptable.
    const Case cases[] = {
        {Kind::Map, "CON", true},   {Kind::Map, "a/b", true},  {Kind::Campaign, "con.KAm", true},
        {Kind::Mod, "a/CON", true}, {Kind::Mod, "a//b", true}, {Kind::Mod, "a/b", false},
    };
    for (const auto& c : cases) {
        // Without this, the x-0.zip of an earlier case could satisfy the check after a refusal.
        fs::remove_all(downloads_);
        // The path on the hub is the same plain one in each case and the file exists there, so
        // only the name can cause a refusal.
        const FileRef named = put("maps/b", c.name, "b");
        auto got = hub().fetch_files("x", c.kind, {archive, good, named}, downloads_);
        if (c.refused) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), c.name + ": not a file name the hub may use");
            // What came before stays in the downloads folder.
            EXPECT_TRUE(fs::exists(downloads_ / "x-0.zip"));
        } else {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(bytes_of(got->back().second), "b");
        }
    }
}

TEST_F(HubDownloadFolder, MismatchesAndLongerFiles) {
    FileRef map = put("maps/a.KAm", "a.KAm", "map a");
    // "map a" and "map b" are both 5 bytes long, so the size agrees and the digest alone gives the
    // mismatch away.
    map.sha256 = digest("map b");
    auto got = hub().fetch_files("x", Kind::Map, {map}, downloads_);
    EXPECT_EQ(got.error(), "maps/a.KAm: the file does not match the catalog");
    // A longer file is never read past its catalogue size.
    map = ref("maps/a.KAm", "a.KAm", "map");
    // The file on the disk still holds the 5 bytes "map a", while the record now describes the 3
    // bytes "map". Its digest is right for those first 3 bytes, so a reader that stopped at the
    // catalogue size without noticing the rest would accept the file.
    got = hub().fetch_files("x", Kind::Map, {map}, downloads_);
    EXPECT_EQ(got.error(), "maps/a.KAm: the file does not match the catalog");

    FileRef zip = put("mods/x/a.zip", "a.zip", "zip one");
    zip.archive = true;
    // The digest still fits the 7 bytes of "zip one", so the wrong size alone has to stop the
    // archive.
    zip.size = 3;
    got = hub().fetch_files("x", Kind::Mod, {zip}, downloads_);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with("mods/x/a.zip: ")) << got.error();

    // A folder hub serves relative paths below its root. Climbing out with ".." and a full address
    // are both refused, and the message repeats the address as it was given.
    for (const char* address : {"../outside.KAm", "https://hub.example/a.KAm"}) {
        auto down = hub().download(address, dir_ / "out", 100, std::nullopt);
        EXPECT_EQ(down.error(), std::string(address) + ": not a path inside the hub folder");
    }
    // The record is for an empty file, but a missing file must not pass as an empty one: the
    // system's own error is reported, after the path.
    auto missing =
        hub().fetch_files("x", Kind::Map, {ref("maps/none.KAm", "n.KAm", "")}, downloads_);
    EXPECT_EQ(missing.error(), "maps/none.KAm: No such file or directory");
}

// A folder hub's file is measured before it is copied: only a regular file
// within the cap and of the expected size is copied, and the rest leave
// nothing in the destination's folder (a 1 GiB sparse file is never read).
TEST_F(HubDownloadFolder, AFolderFileIsMeasuredBeforeItIsCopied) {
    // The length is chosen with the caps in the table: a cap of 1550 lets these bytes through, so
    // the cap is inclusive, and a cap of 1549 refuses them.
    const std::string bytes(1550, 'z');
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::uint64_t cap;
        std::optional<std::uint64_t> expected;
        bool copied;
    } cases[] = {
        {"the expected size", [&](const fs::path& f) { write_file(f, bytes); }, 4096, 1550, true},
        {"no expected size, within the cap", [&](const fs::path& f) { write_file(f, bytes); }, 1550,
         std::nullopt, true},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, 4096, 1550,
         false},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, 4096, 1550,
         false},
        {"past the cap", [&](const fs::path& f) { write_file(f, bytes); }, 1549, std::nullopt,
         false},
        {"another size", [&](const fs::path& f) { write_file(f, bytes + "z"); }, 4096, 1550, false},
        {"a 1 GiB sparse file",
         [](const fs::path& f) {
             write_file(f, "");
             // Growing the file by its length alone writes no data, so on a file system with
             // sparse files the gigabyte takes almost no space.
             fs::resize_file(f, std::uintmax_t{1} << 30);
         },
         hub::DOWNLOAD_CAP, 1550, false},
    };
    for (const auto& c : cases) {
        // Both folders start empty in each case. mkfifo fails on a name that exists, and the check
        // for leftovers must see this case's files only.
        fs::remove_all(files_);
        fs::remove_all(downloads_);
        fs::create_directories(files_ / "mods/tmod");
        fs::create_directories(downloads_);
        // An ASSERT inside one of these makers leaves only the maker, not the test, so the checks
        // below still run after it.
        c.make(files_ / "mods/tmod/tmod.zip");
        const fs::path to = downloads_ / "tmod-0.zip";
        const auto started = std::chrono::steady_clock::now();
        const auto got = hub().download("mods/tmod/tmod.zip", to, c.cap, c.expected);
        // The limit is about the sparse file, which has to be refused by its measured size and not
        // after reading it. A plain open of the pipe would not even get here, since opening a pipe
        // for reading waits for a writer.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
        if (c.copied) {
            EXPECT_TRUE(got) << c.what << ": " << got.error();
            EXPECT_EQ(read_file(to), bytes) << c.what;
            EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{"tmod-0.zip"}) << c.what;
        } else {
            // error() is asked for only on a failure. A copy that should have been refused shows
            // up as the word "copied" in the message.
            EXPECT_EQ(got ? std::string("copied") : got.error(),
                      "mods/tmod/tmod.zip: the file does not match the catalog")
                << c.what;
            // The folder was created above, so an empty list means that not even a partial file
            // was left in it.
            EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{}) << c.what;
        }
    }
}

TEST_F(HubDownloadFolder, AWrappedFileFromItsZip) {
    const std::string wrapper = zipped(dir_.path(), "Hub_A.KAm", "the map");
    write_file(files_ / "maps/a.zip", wrapper);
    const FileRef good = wrapped("maps/a.zip", "Hub_A.KAm", "the map", wrapper);
    auto got = hub().fetch_files("w", Kind::Map, {good}, downloads_);
    ASSERT_TRUE(got) << got.error();
    // The record's path names a zip, but the caller gets the bytes of the member, as for a file
    // that was not wrapped.
    EXPECT_EQ(bytes_of(got->front().second), "the map");

    // The wrapper passes its check, the member does not.
    FileRef wrong = good;
    // The record's size is still the 7 bytes of "the map", so this fails on the digest of the
    // extracted member alone.
    wrong.sha256 = digest("another map");
    got = hub().fetch_files("w", Kind::Map, {wrong}, downloads_);
    EXPECT_EQ(got.error(), "maps/a.zip: the file in the archive does not match the catalog");
    EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{});

    FileRef bad_wrapper = good;
    // The wrapper's digest stays right and its size is one byte too large. Only the start of the
    // message is compared, so the reason's wording is left open.
    bad_wrapper.archive_size = wrapper.size() + 1;
    got = hub().fetch_files("w", Kind::Map, {bad_wrapper}, downloads_);
    EXPECT_TRUE(got.error().starts_with("maps/a.zip: ")) << got.error();

    FileRef no_member = good;
    // The wrapper itself matches its size and digest, so the failure comes from looking up a
    // member that the zip does not hold.
    no_member.member = "Other.KAm";
    got = hub().fetch_files("w", Kind::Map, {no_member}, downloads_);
    EXPECT_TRUE(got.error().starts_with("maps/a.zip: ")) << got.error();
    // This covers the last two attempts: neither the refused wrapper nor the one without the
    // member may stay behind.
    EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{});

    FileRef unsized = good;
    // The archive's digest is still in the record. The missing size alone is enough for
    // wrapped_from to refuse, since both are needed to check the wrapper.
    unsized.archive_size.reset();
    auto bytes =
        hub().wrapped_from(unsized, unsized.path, downloads_ / "w.wrapped.zip", false, false);
    EXPECT_EQ(bytes.error(), "maps/a.zip: the archive's size and SHA-256 are not in the catalog");
}

TEST_F(HubDownloadFolder, TheMockServesItsItems) {
    Hub from_mock = hub({Source::Mock{}});
    auto catalog = from_mock.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    for (const char* id : {"north-march", "varnel-mock"}) {
        const hub::Entry* entry = catalog->entry(id);
        ASSERT_NE(entry, nullptr);
        auto got = from_mock.fetch_files(entry->id, entry->kind, entry->files, downloads_);
        ASSERT_TRUE(got) << got.error();
        ASSERT_EQ(got->size(), entry->files.size());
        for (const auto& [file, bytes] : *got) {
            // The mock builds its files under the hub's own folder, here dir_/hub/mock-hub, so
            // what was fetched is compared with what was built. An archive result would fail here,
            // as bytes_of returns its marker for one.
            EXPECT_EQ(bytes_of(bytes), read_file(dir_ / "hub" / "mock-hub" / file.path));
        }
    }
    // The mock does not wait between files.
    EXPECT_TRUE(gaps_.empty());
}

// The loopback server: other hosts on 127.0.0.1, the own server under
// "/hub/", GitHub on "localhost" (the certificate names only 127.0.0.1, so
// every GitHub address fails).
class HubDownloadRemote : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        port_ = server_.url("").substr(std::string("https://127.0.0.1:").size());
        mirror::Hosts hosts;
        // Both hosts lead to the one server, told apart by name only. GitHub's addresses can thus
        // fail at the certificate without leaving the machine.
        hosts.own = "127.0.0.1:" + port_;
        hosts.github_web = "localhost:" + port_;
        mirror::set_hosts(hosts);
        // Hosts and mirror state belong to the process and not to the fixture. They are reset
        // before and after a test so that no pause or port of one test reaches the next.
        mirror::testing::reset();
        hub_.pace = [this](std::chrono::milliseconds gap) { gaps_.push_back(gap); };
    }
    void TearDown() override {
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    std::string serve(const std::string& path, const std::string& bytes) {
        // The path has to begin with a slash, which is cut off here: joining an absolute path to
        // root() would replace the root instead of extending it.
        write_file(server_.root() / path.substr(1), bytes);
        return server_.url(path);
    }

    // server_ and dir_ are declared before hub_ because its initialiser uses both.
    test_https::Server server_;
    TempDir dir_;
    std::string port_;
    fs::path downloads_ = dir_ / "downloads";
    std::vector<std::chrono::milliseconds> gaps_;
    Hub hub_{dir_.path(), {Source::Url{server_.url("")}}, {}};
};

TEST_F(HubDownloadRemote, TheFirstGoodCopyOfThreeAddresses) {
    const std::string content = "the archive";
    // The first address serves other bytes than the record describes, so it answers well and still
    // has to be rejected by the check.
    FileRef zip = ref(serve("/a/x.zip", "a broken copy"), "x.zip", content);
    zip.archive = true;
    zip.mirrors = {serve("/b/x.zip", content), serve("/c/x.zip", content)};
    std::string log;
    base::Result<std::vector<std::pair<FileRef, Got>>, std::string> got;
    log = logged([&] { got = hub_.fetch_files("x", Kind::Mod, {zip}, downloads_); });
    ASSERT_TRUE(got) << got.error() << log;
    EXPECT_EQ(read_file(downloads_ / "x-0.zip"), content);
    // One line tells of the broken copy and one names the address that was used. A third line
    // would mean that the walk went on after a good copy.
    EXPECT_EQ(times(log, "hub: " + zip.path + ": "), 2u) << log;
    // The address appears three times: as the name of the record, as the address that was tried,
    // and at the start of the error itself.
    EXPECT_NE(log.find("hub: " + zip.path + ": " + zip.path + ": " + zip.path +
                       ": the file does not match the catalog"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("hub: " + zip.path + ": from " + zip.mirrors[0]), std::string::npos) << log;

    // Every address failing: the last one's error, a line for each.
    zip.mirrors = {server_.url("/status/404"), server_.url("/gone/x.zip")};
    log = logged([&] { got = hub_.fetch_files("x", Kind::Mod, {zip}, downloads_); });
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "curl: (22) The requested URL returned error: 404");
    EXPECT_EQ(times(log, "hub: " + zip.path + ": https://"), 3u) << log;
}

TEST_F(HubDownloadRemote, FilesInMemoryOverTheirAddresses) {
    const std::string content = "0123456789";
    // The address serves 18 bytes and the record describes the first 10 of them. Cutting the
    // download at 10 bytes would give a matching digest, so the extra bytes must be noticed before
    // the mirror is tried.
    FileRef file = ref(serve("/a/long.txt", content + "and more"), "long.txt", content);
    file.mirrors = {serve("/b/long.txt", content)};
    auto got = hub_.fetch_files("x", Kind::Map, {file}, downloads_);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(bytes_of(got->front().second), content);

    // Longer than its catalogue size, with and without a length given ahead.
    for (const std::string path : {"/a/long.txt", "/nolength/a/long.txt"}) {
        FileRef alone = ref(server_.url(path), "long.txt", content);
        got = hub_.fetch_files("x", Kind::Map, {alone}, downloads_);
        EXPECT_EQ(got.error(), alone.path + ": the file does not match the catalog") << path;
        // A relative path resolved on the base.
        alone.path = path.substr(1);
        got = hub_.fetch_files("x", Kind::Map, {alone}, downloads_);
        EXPECT_EQ(got.error(), alone.path + ": the file does not match the catalog") << path;
    }
}

TEST_F(HubDownloadRemote, RemoteFilesAreSpacedOut) {
    const FileRef a = ref(serve("/a.txt", "a").substr(server_.url("").size() + 1), "a.txt", "a");
    const FileRef b = ref(serve("/b.txt", "b").substr(server_.url("").size() + 1), "b.txt", "b");
    auto got = hub_.fetch_files("x", Kind::Map, {a, b, a}, downloads_);
    ASSERT_TRUE(got) << got.error();
    // The waits lie between files, so three files give two of 400 ms, and the single file below
    // gives none. The repeated record counts as a file of its own.
    EXPECT_EQ(gaps_, (std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(400))));
    gaps_.clear();
    got = hub_.fetch_files("x", Kind::Map, {a}, downloads_);
    EXPECT_TRUE(gaps_.empty());
}

TEST_F(HubDownloadRemote, AThrottledDownloadIsTriedAgain) {
    serve("/t.bin", "data");
    // The queued answers are used up one by one before the stored file is served: the first try
    // gets 429, the second 503 and the third the data.
    server_.answer("/t.bin", {429, "", 0});
    server_.answer("/t.bin", {503, "", 0});
    base::Result<void, std::string> done;
    std::string log = logged([&] { done = hub_.download("t.bin", dir_ / "t.bin", 100, 4); });
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_file(dir_ / "t.bin"), "data");
    EXPECT_EQ(times(log, "hub: t.bin: throttled, another try after the host's pause: "), 2u) << log;

    // A 404 is no sign of throttling, so it fails at once without another try.
    log = logged([&] { done = hub_.download("missing.bin", dir_ / "t.bin", 100, 4); });
    ASSERT_FALSE(done);
    EXPECT_EQ(times(log, "throttled"), 0u) << log;
    // The first download put a good file at this same destination. After the failed one it is
    // gone, so a caller cannot take old content for the new.
    EXPECT_FALSE(fs::exists(dir_ / "t.bin"));
}

TEST_F(HubDownloadRemote, WrappedFilesFromTheirMirrors) {
    const std::string member = "the map";
    const std::string wrapper = zipped(dir_.path(), "Hub_A.KAm", member);
    // The path has the shape of a GitHub release download, which lets the hub work out the
    // matching address on the own server and the other way round.
    const std::string asset = "/quillane/morvek-community/releases/download/t/a.zip";
    serve(asset, wrapper);
    const std::string own = "https://127.0.0.1:" + port_ + "/hub" + asset;
    const std::string github = "https://localhost:" + port_ + asset;

    // The wrapper's own address fails; a listed mirror serves the map itself.
    FileRef file = wrapped(server_.url("/gone/a.zip"), "Hub_A.KAm", member, wrapper);
    // The two addresses serve different things under one record: the path should give the zip and
    // the mirror gives the bare map. The hub has to accept the mirror's bytes by the member's size
    // and digest, without unpacking.
    file.mirrors = {serve("/m/Hub_A.KAm", member)};
    base::Result<std::vector<std::pair<FileRef, Got>>, std::string> got;
    std::string log = logged([&] { got = hub_.fetch_files("w", Kind::Map, {file}, downloads_); });
    ASSERT_TRUE(got) << got.error() << log;
    EXPECT_EQ(bytes_of(got->front().second), member);
    EXPECT_NE(log.find("hub: " + file.path + ": from " + file.mirrors[0]), std::string::npos)
        << log;
    EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{});

    // GitHub's copy fails; the own server's copy of the same path is a wrapper.
    file = wrapped(github, "Hub_A.KAm", member, wrapper);
    file.mirrors = {server_.url("/status/404")};
    log = logged([&] { got = hub_.fetch_files("w", Kind::Map, {file}, downloads_); });
    ASSERT_TRUE(got) << got.error() << log;
    EXPECT_EQ(bytes_of(got->front().second), member);
    EXPECT_NE(log.find("hub: " + github + ": from " + own), std::string::npos) << log;
    EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{});

    // The wrapper is right, the map inside it is not.
    file = wrapped(own, "Hub_A.KAm", "another map", wrapper);
    file.mirrors = {server_.url("/status/404")};
    log = logged([&] { got = hub_.fetch_files("w", Kind::Map, {file}, downloads_); });
    EXPECT_EQ(got.error(), own + ": the file in the archive does not match the catalog") << log;
    EXPECT_EQ(leftovers(downloads_), std::vector<std::string>{});
}

}  // namespace hub_download_tests
}  // namespace
