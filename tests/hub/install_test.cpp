// Installs, updates and removals over the mock hub, small folder hubs with
// zips made by the real `zip`, and the loopback HTTPS server through curl.
#include "hub/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "hub/fetch.h"
#include "hub/mock.h"
#include "hub/mods/store.h"
#include "hub/mods/unpack.h"
#include "net/http/sha256.h"
#include "rules/world/world_helpers.h"
#include "support/hostile_maps.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_install_tests {

namespace fs = std::filesystem;
using hub::Catalog;
using hub::Entry;
using hub::FileRef;
using hub::Hub;
using hub::Kind;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Ids = std::vector<std::string>;

// Reads the string's bytes in place. The fixture puts the result into file records, and the hub
// compares it with what it fetched.
std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A map file whose title is `title`.
std::string map_bytes(const std::string& title) {
    // A tiny 4 × 4 scenario is enough to be accepted as a map. Different titles give different
    // bytes, so a test can tell whose map landed in the folder.
    auto map = world_test::scenario(4, 4);
    map.title = title;
    const auto payload = map.to_payload();
    EXPECT_TRUE(payload);
    // If the map cannot be written out, the failure is already noted above and an empty string
    // goes back, which avoids reading a payload that is not there.
    return payload ? std::string(payload->begin(), payload->end()) : std::string();
}

// Accepts two spellings of the ending, and the name must be longer than the ending, so a bare
// ".KAm" is not a map name. `put` relies on this to choose between map bytes and plain bytes.
bool is_map_name(const std::string& name) {
    return name.size() > 4 && (name.ends_with(".KAm") || name.ends_with(".kam"));
}

std::size_t times(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Restarts one character after each hit, so overlapping hits count too: "aa" is found twice in
    // "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(HubInstallMock, ACampaignWithItsModsThenRemovals) {
    const TempDir dir;
    const Hub hub{dir.path(), {Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    // The last argument asks for Russian files when true. English is asked here, yet the campaign
    // has only Russian ones, so the record below says "ru".
    const auto got = hub.install(*catalog, "merc-road", false);
    ASSERT_TRUE(got) << got.error();
    // What an item needs goes in before the item: the mod at the bottom, the mod built on it, then
    // the campaign.
    EXPECT_EQ(*got, (Ids{"varnel-mock", "varnel-mercs", "merc-road"}));

    const auto installed = hub::read_installed(dir.path());
    EXPECT_EQ(installed.entries.size(), 3u);
    const std::string record = read_file(dir / "installed.json");
    // The keys are searched with their quotes, so a title or path that contains the same word is
    // not counted. Three entries give three of each.
    for (const char* key :
         {"\"version\"", "\"kind\"", "\"title\"", "\"requires\"", "\"files\"", "\"sources\""})
        EXPECT_EQ(times(record, key), 3u) << key;
    // Each entry's and each of the campaign's two Russian file records.
    EXPECT_EQ(times(record, "\"lang\""), 5u);
    EXPECT_TRUE(fs::is_regular_file(dir / "maps/Hub_Merc1.KAm"));
    EXPECT_TRUE(fs::is_regular_file(dir / "maps/Hub_Merc2.KAm"));
    EXPECT_TRUE(fs::is_regular_file(dir / "mods/varnel-mock/files/mod.json"));
    EXPECT_TRUE(fs::is_regular_file(dir / "mods/varnel-mock/manifest.json"));
    // The download folder is gone once an install has succeeded.
    EXPECT_FALSE(fs::exists(dir / "downloads"));
    const auto& campaign = installed.entries.at("merc-road");
    EXPECT_EQ(campaign.files, (Ids{"maps/Hub_Merc1.KAm", "maps/Hub_Merc2.KAm"}));
    EXPECT_EQ(campaign.lang, "ru");
    // A campaign keeps the catalogue records of its files in installed.json. A mod's entry leaves
    // that list empty and its manifest holds them, as the checks below show.
    EXPECT_EQ(campaign.sources.size(), 2u);
    EXPECT_EQ(installed.entries.at("varnel-mock").files, (Ids{"mods/varnel-mock/files/mod.json"}));
    EXPECT_TRUE(installed.entries.at("varnel-mock").sources.empty());
    const auto manifest = hub::mods::read_manifest(dir.path(), "varnel-mock");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sources.size(), 1u);

    // Removal is refused while another installed item needs this one, and the error names that
    // item.
    const auto refused = hub.remove(*catalog, "varnel-mock");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "varnel-mock: needed by varnel-mercs");
    EXPECT_TRUE(fs::exists(dir / "mods/varnel-mock/files/mod.json"));

    // An id not installed: nothing changes, the record is not written.
    const auto before = fs::last_write_time(dir / "installed.json");
    EXPECT_TRUE(hub.remove(*catalog, "ford-outpost"));
    EXPECT_EQ(read_file(dir / "installed.json"), record);
    EXPECT_EQ(fs::last_write_time(dir / "installed.json"), before);

    // The campaign's files only, then the mods from the top.
    write_file(dir / "maps/Other.KAm", "someone else's");
    EXPECT_TRUE(hub.remove(*catalog, "merc-road"));
    EXPECT_FALSE(fs::exists(dir / "maps/Hub_Merc1.KAm"));
    EXPECT_TRUE(fs::exists(dir / "maps/Other.KAm"));
    // The dependent mod has to go first; the other order would meet the refusal seen above.
    EXPECT_TRUE(hub.remove(*catalog, "varnel-mercs"));
    EXPECT_TRUE(hub.remove(*catalog, "varnel-mock"));
    EXPECT_FALSE(fs::exists(dir / "mods/varnel-mock"));
    EXPECT_TRUE(hub::read_installed(dir.path()).entries.empty());
}

// A folder hub whose catalogue the test writes in memory.
class HubInstallFolder : public ::testing::Test {
  protected:
    // Each call makes a fresh Hub over the same two folders, so whatever one install leaves for
    // the next is what it wrote to disk.
    Hub hub() const { return Hub{dir_ / "hub", {Source::Folder{files_}}, {}}; }
    // A map's bytes are a map of that title.
    FileRef put(const std::string& path, const std::string& name, std::string bytes,
                std::optional<std::string> lang = std::nullopt) {
        // For a map name, `bytes` is taken as a title and replaced by a whole map file. Size and
        // digest are worked out after this, so the record describes what is really on disk.
        if (is_map_name(name)) bytes = map_bytes(bytes);
        // A second call with the same path overwrites the hub's file, which is how a test
        // publishes an update.
        write_file(files_ / path, bytes);
        FileRef f;
        f.path = path;
        f.name = name;
        f.lang = std::move(lang);
        f.size = bytes.size();
        f.sha256 = digest(bytes);
        return f;
    }
    // The version is the same for every item, so an update made with this helper differs by its
    // files alone.
    static Entry item(std::string id, Kind kind, std::vector<FileRef> files, Ids needs = {}) {
        Entry e;
        e.id = std::move(id);
        e.kind = kind;
        e.version = "1.0";
        e.title = {"Название", "Title"};
        e.files = std::move(files);
        // Ids of the items that must be installed before this one.
        e.requires_ = std::move(needs);
        return e;
    }
    // A zip of (name, content) members made by `zip`, at `path` of the hub.
    FileRef zip(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& members) {
        // The counter gives each archive its own source folder, so members of an earlier zip
        // cannot end up in a later one.
        const fs::path src = dir_ / ("zip-src-" + std::to_string(++zips_));
        // Changing into the source folder first makes the member names relative to it, such as
        // data/units.ini. The command is only built here; it runs after the members are written.
        std::vector<std::string> words{
            "sh", "-c",
            "cd '" + src.string() + "' && zip -q -X -r '" + (dir_ / "made.zip").string() + "' ."};
        for (const auto& [name, content] : members) write_file(src / name, content);
        // `zip` adds to an archive that already exists, so the previous one has to go first.
        fs::remove(dir_ / "made.zip");
        EXPECT_TRUE(test_https::run_quietly(words));
        // The path ends in the archive's own name, not a map's, so `put` stores these bytes
        // unchanged.
        FileRef f = put(path, fs::path(path).filename().string(), read_file(dir_ / "made.zip"));
        f.archive = true;
        return f;
    }
    fs::path hub_dir() const { return dir_ / "hub"; }

    // Must stay above `files_`, whose initial value is built from it; members are initialised in
    // the order they are declared.
    TempDir dir_;
    fs::path files_ = dir_ / "files";
    int zips_ = 0;
};

TEST_F(HubInstallFolder, AFailureOnTheSecondItemKeepsTheFirst) {
    Catalog c;
    // a needs b and b needs c, so the install runs c, b, a.
    c.entries = {item("a", Kind::Map, {put("a/A.KAm", "A.KAm", "a")}, {"b"}),
                 item("b", Kind::Map, {put("b/B.KAm", "B.KAm", "b")}, {"c"}),
                 item("c", Kind::Map, {put("c/C.KAm", "C.KAm", "c")})};
    // The catalogue still lists the file, so the plan is made and c goes in, and then fetching b
    // fails.
    fs::remove(files_ / "b/B.KAm");
    const auto got = hub().install(c, "a", true);
    ASSERT_FALSE(got);
    const auto installed = hub::read_installed(hub_dir());
    // Each finished item is recorded by itself: c stays installed and usable, b fails, and a is
    // not reached.
    EXPECT_EQ(installed.entries.size(), 1u);
    EXPECT_TRUE(installed.has("c"));
    EXPECT_TRUE(fs::is_regular_file(hub_dir() / "maps/C.KAm"));
    EXPECT_FALSE(fs::exists(hub_dir() / "maps/A.KAm"));
    EXPECT_FALSE(fs::exists(hub_dir() / "downloads"));

    // A plan that cannot be made touches nothing.
    c.entries = {item("p", Kind::Map, {}, {"q"}), item("q", Kind::Map, {}, {"p"})};
    const auto before = read_file(hub_dir() / "installed.json");
    const auto circle = hub().install(c, "p", true);
    ASSERT_FALSE(circle);
    EXPECT_EQ(circle.error(), "p: mods need each other");
    EXPECT_EQ(read_file(hub_dir() / "installed.json"), before);
}

TEST_F(HubInstallFolder, TheLanguageOfTheFiles) {
    struct Case {
        const char* what;
        std::vector<FileRef> files;
        bool russian;
        // Expected places in the order of the catalogue's records, not grouped by language.
        Ids written;
        std::string lang;
    };
    const FileRef ru = put("x/ru.KAm", "ru.KAm", "ru", "ru");
    const FileRef en = put("x/en.KAm", "en.KAm", "en", "en");
    // Without a language, this file goes along with whichever language is chosen.
    const FileRef neutral = put("x/any.txt", "any.txt", "any");
    // The asked language wins if the item has it, otherwise the other one is taken. With {ru,
    // neutral} and English asked, both files are written and the entry says "ru". If no file has a
    // language, the entry's is empty.
    const std::vector<Case> cases = {
        {"ru and neutral, English asked",
         {ru, neutral},
         false,
         {"maps/ru.KAm", "maps/any.txt"},
         "ru"},
        {"both, English asked", {ru, en, neutral}, false, {"maps/en.KAm", "maps/any.txt"}, "en"},
        {"neutral only", {neutral}, true, {"maps/any.txt"}, ""},
        {"English only, Russian asked", {en}, true, {"maps/en.KAm"}, "en"},
        {"English and neutral, Russian asked",
         {neutral, en},
         true,
         {"maps/any.txt", "maps/en.KAm"},
         "en"},
        {"no files at all", {}, true, {}, ""},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty hub, or the item recorded by the case before could affect
        // the result.
        fs::remove_all(hub_dir());
        Catalog catalog;
        catalog.entries = {item("x", Kind::Map, c.files)};
        const auto got = hub().install(catalog, "x", c.russian);
        ASSERT_TRUE(got) << c.what << ": " << got.error();
        const auto installed = hub::read_installed(hub_dir());
        ASSERT_TRUE(installed.has("x")) << c.what;
        EXPECT_EQ(installed.entries.at("x").files, c.written) << c.what;
        EXPECT_EQ(installed.entries.at("x").lang, c.lang) << c.what;
        for (const auto& place : c.written) EXPECT_TRUE(fs::exists(hub_dir() / place)) << c.what;
    }
}

TEST_F(HubInstallFolder, AModOfAZipAndAPlainFile) {
    const FileRef archive = zip("m/mod.zip", {{"mod.json", "{}"}, {"data/units.ini", "[units]"}});
    // The name has a folder in it, so the file lands in docs below the mod's files, wherever it
    // lies in the hub.
    const FileRef plain = put("m/readme.txt", "docs/readme.txt", "read me");
    Catalog c;
    c.entries = {item("m", Kind::Mod, {archive, plain})};
    const auto got = hub().install(c, "m", true);
    ASSERT_TRUE(got) << got.error();
    const auto installed = hub::read_installed(hub_dir());
    auto files = installed.entries.at("m").files;
    // Sorted so that the check does not depend on the order in which the archive's members were
    // unpacked.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Ids{"mods/m/files/data/units.ini", "mods/m/files/docs/readme.txt",
                          "mods/m/files/mod.json"}));
    for (const auto& f : files) EXPECT_TRUE(fs::is_regular_file(hub_dir() / f)) << f;
    EXPECT_EQ(read_file(hub_dir() / "mods/m/files/data/units.ini"), "[units]");
    EXPECT_FALSE(fs::exists(hub_dir() / "mods/m/files.tmp"));
    EXPECT_FALSE(fs::exists(hub_dir() / "downloads"));
    const auto manifest = hub::mods::read_manifest(hub_dir(), "m");
    ASSERT_TRUE(manifest);
    // `sources` holds the two catalogue records that were fetched, while `files` lists the three
    // files they turned into. An archive therefore counts once in the first and by its members in
    // the second.
    EXPECT_EQ(manifest->sources, (std::vector<FileRef>{archive, plain}));
    EXPECT_EQ(manifest->files.size(), 3u);
    EXPECT_TRUE(hub::mods::damaged_files(hub_dir(), "m")->empty());

    // A rename that fails while the new files go in keeps the old ones.
    const FileRef changed = put("m/readme.txt", "docs/readme.txt", "read me again");
    c.entries = {item("m", Kind::Mod, {changed})};
    Hub failing = hub();
    // Fails just the step that moves the new files.tmp into place. Any other rename really
    // happens, so an old folder that was moved aside can still be moved back.
    failing.rename_dir = [](const fs::path& from, const fs::path& to) {
        if (from.filename() == "files.tmp")
            return std::make_error_code(std::errc::device_or_resource_busy);
        std::error_code ec;
        fs::rename(from, to, ec);
        return ec;
    };
    const auto broken = failing.install(c, "m", true);
    ASSERT_FALSE(broken);
    // The error names the folder that was to be replaced, followed by the system's message for the
    // code.
    EXPECT_EQ(broken.error(),
              (hub_dir() / "mods/m/files").string() + ": " +
                  std::make_error_code(std::errc::device_or_resource_busy).message());
    // The old text and the old mod.json are both there, with no temporary folder beside them, so
    // the mod is as it was before the attempt.
    EXPECT_EQ(read_file(hub_dir() / "mods/m/files/docs/readme.txt"), "read me");
    EXPECT_TRUE(fs::exists(hub_dir() / "mods/m/files/mod.json"));
    EXPECT_FALSE(fs::exists(hub_dir() / "mods/m/files.tmp"));
    EXPECT_FALSE(fs::exists(hub_dir() / "mods/m/files.old"));
    // The manifest and installed.json must also describe the old files; otherwise the failed
    // update would pass for an installed one.
    EXPECT_EQ(hub::mods::read_manifest(hub_dir(), "m"), manifest);
    EXPECT_EQ(hub::read_installed(hub_dir()), installed);

    // The update replaces the whole files folder.
    ASSERT_TRUE(hub().install(c, "m", true));
    EXPECT_EQ(read_file(hub_dir() / "mods/m/files/docs/readme.txt"), "read me again");
    // The new record lists just the readme. Files of the earlier archive do not survive, because
    // the folder is swapped and not merged.
    EXPECT_FALSE(fs::exists(hub_dir() / "mods/m/files/mod.json"));
    EXPECT_FALSE(fs::exists(hub_dir() / "mods/m/files.old"));
}

TEST_F(HubInstallFolder, AMapNameOfAnotherItemIsRefused) {
    Catalog c;
    // The two map names differ only in the case of their letters. That is enough for a refusal,
    // since on a file system that ignores case the second would overwrite the first.
    c.entries = {item("first", Kind::Map, {put("f/Same.KAm", "Same.KAm", "first")}),
                 item("second", Kind::Campaign,
                      {put("s/a.KAm", "a.KAm", "a"), put("s/same.kam", "same.kam", "second")})};
    ASSERT_TRUE(hub().install(c, "first", true));
    const auto got = hub().install(c, "second", true);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "maps/same.kam: already installed by first");
    EXPECT_EQ(read_file(hub_dir() / "maps/Same.KAm"), map_bytes("first"));
    // a.KAm comes first in the list and collides with nothing, yet it is not left behind: one
    // collision refuses the whole item.
    EXPECT_FALSE(fs::exists(hub_dir() / "maps/a.KAm"));
    // Its own files are no collision: an update goes through.
    EXPECT_TRUE(hub().install(c, "first", true));
}

TEST_F(HubInstallFolder, AFolderHubsLinksAndNonMapsAreRefused) {
    // A file record of the folder's `path` named `name`, for these bytes.
    const auto record = [](std::string path, std::string name, const std::string& bytes) {
        FileRef f;
        f.path = std::move(path);
        f.name = std::move(name);
        f.size = bytes.size();
        f.sha256 = digest(bytes);
        return f;
    };
    // A link out of the folder with the digest of what it points at.
    fs::create_directories(files_ / "maps");
    // Size and digest are those of the target, so the file would pass both checks if the link were
    // followed. The refusal has to come from the link itself.
    fs::create_symlink("/etc/passwd", files_ / "maps/Link.KAm");
    const FileRef link = record("maps/Link.KAm", "Link.KAm", read_file("/etc/passwd"));
    // A folder on the way that is a link.
    write_file(dir_ / "elsewhere/B.KAm", map_bytes("b"));
    // Here the last part of the path is an ordinary map file and a folder above it is the link, so
    // looking at the file alone would not notice.
    fs::create_directory_symlink(dir_ / "elsewhere", files_ / "linked");
    const FileRef through = record("linked/B.KAm", "B.KAm", map_bytes("b"));
    // The catalogue's digest of bytes that are no map.
    write_file(files_ / "j/Junk.KAm", "no map at all");
    // The digest is right for these bytes, so the error must come from reading them as a map.
    const FileRef not_map = record("j/Junk.KAm", "Junk.KAm", "no map at all");
    // 1.3 KB that unpack to a 16384 × 16384 picture: refused before it is unpacked.
    const auto huge_bytes = hostile_maps::raw_picture_map();
    const std::string huge(huge_bytes.begin(), huge_bytes.end());
    write_file(files_ / "h/Huge.KAm", huge);
    const FileRef over_bound = record("h/Huge.KAm", "Huge.KAm", huge);

    struct Case {
        const char* name;
        FileRef file;
        // Compared by its beginning, because the map reader may add its own details after "not a
        // map: ".
        std::string error;  // its start
    };
    const Case cases[] = {
        {"a link at the name", link, "maps/Link.KAm: a link, which the hub does not follow"},
        {"a link on the way", through, "linked/B.KAm: a link, which the hub does not follow"},
        {"not a map", not_map, "j/Junk.KAm: not a map: "},
        {"a picture past the bound", over_bound,
         "h/Huge.KAm: not a map: the picture is larger than 4096 × 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalog catalog;
        // A good map beside it is not installed either.
        catalog.entries = {
            item("m", Kind::Campaign, {put("g/Good.KAm", "Good.KAm", "good"), c.file})};
        const auto got = hub().install(catalog, "m", true);
        ASSERT_FALSE(got);
        EXPECT_TRUE(got.error().starts_with(c.error)) << got.error();
        EXPECT_FALSE(fs::exists(hub_dir() / "maps" / c.file.name));
        EXPECT_FALSE(fs::exists(hub_dir() / "maps/Good.KAm"));
        // Also keeps the cases apart: nothing from one is installed when the next begins.
        EXPECT_TRUE(hub::read_installed(hub_dir()).entries.empty());
    }
    // The catalogue itself is read without following a link either.
    fs::remove_all(files_);
    fs::create_directories(files_);
    write_file(dir_ / "index.json", "{}");
    fs::create_symlink(dir_ / "index.json", files_ / "index.json");
    // Both catalogue names are links to a readable file, so neither offers a way round the rule.
    // The error names index.json.
    fs::create_symlink(dir_ / "index.json", files_ / "index-v2.json");
    const auto catalog = hub().catalog();
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error(), "index.json: a link, which the hub does not follow");
}

TEST_F(HubInstallFolder, AFailedFirstUnpackLeavesNoFolderOfTheMod) {
    // A member "data" that is a link, then a file below that name.
    const fs::path first = dir_ / "zip-link";
    fs::create_directories(first);
    // The link and the file below it cannot lie in one folder, as "data" would have to be both a
    // link and a directory. Hence the two source folders for one archive.
    fs::create_symlink("/tmp", first / "data");
    const fs::path second = dir_ / "zip-file";
    write_file(second / "data/x.txt", "x");
    const std::string made = (dir_ / "link.zip").string();
    ASSERT_TRUE(test_https::run_quietly({"sh", "-c",
                                         "cd '" + first.string() + "' && zip -q -X -y '" + made +
                                             "' data && cd '" + second.string() +
                                             "' && zip -q -X '" + made + "' data/x.txt"}));
    FileRef archive = put("m/link.zip", "link.zip", read_file(made));
    // `put` does not set this. Without it the zip would be installed as a plain file and never
    // unpacked.
    archive.archive = true;
    Catalog c;
    c.entries = {item("linked", Kind::Mod, {archive})};
    const auto got = hub().install(c, "linked", true);
    ASSERT_FALSE(got);
    // symlink_status looks at the name itself, so even a link that points nowhere would be noticed
    // here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(hub_dir() / "mods/linked"))) << got.error();
    EXPECT_TRUE(hub::read_installed(hub_dir()).entries.empty());
}

TEST_F(HubInstallFolder, RemovalSkipsUnsafePaths) {
    write_file(hub_dir() / "maps/Kept.KAm", "kept");
    write_file(dir_ / "outside.txt", "outside");
    hub::Installed installed;
    hub::InstalledEntry entry;
    entry.kind = Kind::Map;
    // One ordinary path, one that climbs out of the hub folder and one with a backslash. The first
    // is deleted; the second is skipped, so outside.txt keeps its text.
    entry.files = {"maps/Kept.KAm", "../outside.txt", "maps\\Kept.KAm"};
    installed.entries["old"] = entry;
    ASSERT_TRUE(Hub::save_installed(hub_dir(), installed));
    // An empty catalogue is enough: what to delete comes from the installed record.
    ASSERT_TRUE(hub().remove(Catalog{}, "old"));
    EXPECT_FALSE(fs::exists(hub_dir() / "maps/Kept.KAm"));
    EXPECT_EQ(read_file(dir_ / "outside.txt"), "outside");
    // The entry goes although some of its paths were skipped, so an odd path cannot make an item
    // impossible to remove.
    EXPECT_TRUE(hub::read_installed(hub_dir()).entries.empty());
}

// The folder hub the README lays out: its catalogue reads, and its map
// installs into the hub's maps folder byte for byte.
TEST(HubInstallFolderExample, TheExampleFolderInstalls) {
    const TempDir dir;
    const fs::path example = testing_support::source_dir() / "examples/hub";
    // Reads the example straight from the source tree, while everything installed goes to the
    // temporary folder.
    const Hub hub{dir.path(), {Source::Folder{example}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_EQ(catalog->entries.size(), 1u);
    const auto got = hub.install(*catalog, "example-map", false);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, Ids{"example-map"});
    EXPECT_EQ(read_file(dir / "maps/Example.KAm"), read_file(example / "maps/Example.KAm"));
    ASSERT_EQ(hub::read_installed(dir.path()).entries.size(), 1u);
    // The README shows this catalogue as it stands.
    EXPECT_NE(read_file(testing_support::source_dir() / "README.md")
                  .find(read_file(example / "index.json")),
              std::string::npos);
}

TEST(HubUpdate, DigestsDecide) {
    Entry e;
    e.id = "x";
    e.version = "2.0";
    // Of the three files, this one has no language, the next is English and the last Russian. An
    // English install therefore wants {a, b} and a Russian one {a, c}.
    FileRef a;
    a.sha256 = std::string(64, 'a');
    FileRef b;
    b.sha256 = std::string(64, 'b');
    b.lang = "en";
    FileRef c;
    c.sha256 = std::string(64, 'c');
    c.lang = "ru";
    e.files = {a, b, c};
    // The same digest in capitals, with another name and size. It must still count as the same
    // file, as only the digest is compared and letter case is ignored.
    FileRef upper_a = a;
    upper_a.sha256 = std::string(64, 'A');
    upper_a.name = "renamed";
    upper_a.size = 99;
    struct Case {
        const char* what;
        std::string lang;
        // Unset means that nothing is known about what was installed, while an empty list is a
        // known set of no files. Both lead to an update for this item.
        std::optional<std::vector<FileRef>> records;
        bool update;
    };
    // The records must match the wanted set exactly. For "ru" the wanted set is {a, c}, so {a, b}
    // needs an update; for "en" it is {a, b}, so {a, b, c} has one file too many.
    for (const Case& t : {
             Case{"no records", "en", std::nullopt, true},
             Case{"the same in another order and case", "en", std::vector<FileRef>{b, upper_a},
                  false},
             Case{"the other language's", "ru", std::vector<FileRef>{a, b}, true},
             Case{"one more", "en", std::vector<FileRef>{a, b, c}, true},
             Case{"empty", "en", std::vector<FileRef>{}, true},
         })
        EXPECT_EQ(hub::entry_needs_update(e, t.lang, t.records), t.update) << t.what;

    const TempDir dir;
    Catalog catalog;
    catalog.entries = {e};
    hub::Installed installed;
    hub::InstalledEntry kept;
    kept.version = "1.0";  // versions play no part
    kept.kind = Kind::Map;
    kept.lang = "ru";
    // Matches the Russian set. English is asked below and its set would be {a, b}, so the answer
    // "no update" shows that the language already installed decides.
    kept.sources = {a, c};
    installed.entries["x"] = kept;
    EXPECT_FALSE(hub::update_available(dir.path(), catalog, installed, "x", "en"));
    // For a map, an empty list counts as no record at all: an update is offered, and
    // `installed_sources` below gives nothing.
    installed.entries["x"].sources.clear();
    EXPECT_TRUE(hub::update_available(dir.path(), catalog, installed, "x", "en"));
    // An id that is not installed, or in the next line one the catalogue no longer has, offers no
    // update and is not an error.
    EXPECT_FALSE(hub::update_available(dir.path(), catalog, installed, "y", "en"));
    EXPECT_FALSE(hub::update_available(dir.path(), Catalog{}, installed, "x", "en"));
    EXPECT_EQ(hub::installed_sources(dir.path(), installed, "x"), std::nullopt);
    // As a mod, the entry is no longer where the records are looked up. They come from the
    // manifest, so there are none until one is written.
    installed.entries["x"].kind = Kind::Mod;
    EXPECT_EQ(hub::installed_sources(dir.path(), installed, "x"), std::nullopt);
    hub::mods::Manifest manifest;
    manifest.sources = {a};
    ASSERT_TRUE(hub::mods::write_manifest(dir.path(), "x", manifest));
    EXPECT_EQ(hub::installed_sources(dir.path(), installed, "x"), std::vector<FileRef>{a});
}

TEST(HubInstallRemote, ACampaignOverHttps) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    // Writes the mock hub's files into the folder the server hands out, so the same campaign as in
    // the mock test now travels over HTTPS.
    ASSERT_TRUE(hub::mock::build(server.root()));
    const TempDir dir;
    std::vector<std::chrono::milliseconds> gaps;
    Hub hub{dir.path(), {Source::Url{server.url("")}}, {}};
    // Notes each pause and returns at once, so the test does not wait.
    hub.pace = [&](std::chrono::milliseconds gap) { gaps.push_back(gap); };
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    const auto got = hub.install(*catalog, "merc-road", true);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (Ids{"varnel-mock", "varnel-mercs", "merc-road"}));
    EXPECT_EQ(read_file(dir / "maps/Hub_Merc1.KAm"),
              read_file(server.root() / "maps/merc-road/ru/Hub_Merc1.KAm"));
    // The gap before each further item and each further file of an item.
    EXPECT_EQ(std::count(gaps.begin(), gaps.end(), std::chrono::milliseconds(400)), 3);
    EXPECT_FALSE(fs::exists(dir / "downloads"));
}

}  // namespace hub_install_tests
}  // namespace
