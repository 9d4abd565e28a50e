// The installed-items record: reading never fails, saving writes every key
// in the pretty layout, a record that no longer reads is kept aside, and the
// languages of the cached catalogue's files.
#include "hub/installed.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "hub/fetch.h"
#include "hub/mock.h"
#include "support/support.h"

namespace {
namespace hub_installed_tests {

namespace fs = std::filesystem;
using hub::Hub;
using hub::Installed;
using hub::InstalledEntry;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A map entry with a value under each of the seven keys the record writes, so a field lost on
// saving or reading shows up when whole records are compared.
InstalledEntry map_entry() {
    InstalledEntry e;
    e.version = "1.0";
    e.kind = hub::Kind::Map;
    e.lang = "ru";
    e.title = {"Карта", "Map"};
    e.requires_ = {"varnel"};
    e.files = {"maps/Hub_A.KAm"};
    // The source keeps the catalogue's path, while files above holds the installed one under the
    // hub folder. The sum has only the 64-character length of a SHA-256 in hex; no file here
    // matches it.
    e.sources = {{.path = "maps/a/Hub_A.KAm",
                  .name = "Hub_A.KAm",
                  .lang = "ru",
                  .size = 3,
                  .sha256 = std::string(64, 'a')}};
    return e;
}

// A missing record is the normal state of a new hub folder, so reading it gives an empty record
// and no error.
TEST(HubInstalled, NoFileIsAnEmptyRecord) {
    TempDir dir;
    const Installed none = hub::read_installed(dir.path());
    EXPECT_TRUE(none.entries.empty());
    EXPECT_FALSE(none.has("a"));
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ((Hub{dir.path(), {hub::Source::Mock{}}}.installed()), none);
}

// Saves one bare entry and one full one, then checks the record both as read back and as text,
// since a matching read alone would not show the key order or the layout.
TEST(HubInstalled, SavedInIdOrderWithEveryKeyAndReadBack) {
    TempDir dir;
    Installed record;
    InstalledEntry mod;
    mod.version = "2";
    mod.kind = hub::Kind::Mod;
    mod.files = {};
    // Added in the opposite order to the expected one. Ids sort by byte, so "B" (66) comes before
    // "a" (97) in the file.
    record.entries["a"] = mod;
    record.entries["B"] = map_entry();
    ASSERT_TRUE(Hub::save_installed(dir.path(), record));
    EXPECT_EQ(hub::read_installed(dir.path()), record);
    EXPECT_TRUE(record.has("B"));
    // Ids are matched with their case: "B" is recorded, "b" is not.
    EXPECT_FALSE(record.has("b"));

    const std::string text = read_file(dir / "installed.json");
    EXPECT_LT(text.find("\"B\""), text.find("\"a\""));
    // The bare entry shows that empty values are written out as "" or [] and not left out. It also
    // fixes the end of the file: no newline follows the last brace.
    const std::string a_entry =
        "    \"a\": {\n"
        "      \"version\": \"2\",\n"
        "      \"kind\": \"mod\",\n"
        "      \"lang\": \"\",\n"
        "      \"title\": {\n"
        "        \"ru\": \"\",\n"
        "        \"en\": \"\"\n"
        "      },\n"
        "      \"requires\": [],\n"
        "      \"files\": [],\n"
        "      \"sources\": []\n"
        "    }\n"
        "  }\n"
        "}";
    EXPECT_TRUE(
        text.starts_with("{\n  \"entries\": {\n    \"B\": {\n      \"version\": \"1.0\",\n"))
        << text;
    EXPECT_TRUE(text.ends_with(a_entry)) << text;
    // There was no earlier record to replace, so a first save must leave nothing aside.
    EXPECT_FALSE(fs::exists(dir / "installed.json.bad"));
}

// What reading tolerates: missing lang, title, requires and sources, keys it does not know, and an
// id given twice. A key repeated inside an entry is another matter and is refused in the next
// test.
TEST(HubInstalled, OptionalKeysUnknownKeysAndRepeatedIds) {
    TempDir dir;
    write_file(dir / "installed.json", R"({"note": 1, "entries": {
        "x": {"version": "1", "kind": "campaign", "files": ["maps/X.KAm"], "extra": [1]},
        "y": {"version": "1", "kind": "map", "files": []},
        "y": {"version": "2", "kind": "mod", "files": []}}})");
    const Installed got = hub::read_installed(dir.path());
    ASSERT_EQ(got.entries.size(), 2u);
    const InstalledEntry& x = got.entries.at("x");
    EXPECT_EQ(x.kind, hub::Kind::Campaign);
    EXPECT_EQ(x.lang, "");
    EXPECT_EQ(x.title, (hub::Text{}));
    EXPECT_TRUE(x.requires_.empty());
    EXPECT_TRUE(x.sources.empty());
    // Of two entries with one id the later is kept whole, so "y" is version 2 and the count above
    // is two, not three.
    EXPECT_EQ(got.entries.at("y").version, "2");

    // Saving writes the record from its fields alone, so unknown keys are lost. The old file could
    // be read, which is why no copy of it is put aside.
    ASSERT_TRUE(Hub::save_installed(dir.path(), got));
    const std::string text = read_file(dir / "installed.json");
    EXPECT_EQ(text.find("note"), std::string::npos);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "installed.json.bad"));
}

// Reading is all or nothing: one entry that breaks the rules empties the whole record, and the
// next save must keep the old text before writing over it.
TEST(HubInstalled, OneBadEntryEmptiesTheRecordWhichIsKeptAside) {
    const char* good = R"({"version": "1", "kind": "map", "files": []})";
    // In turn: files is missing, the kind is "Mod" where only lower case is accepted, version is
    // given twice, entries is given twice, and the text is not JSON.
    const std::string bad[] = {
        std::string(R"({"entries": {"a": )") + good + R"(, "b": {"version": "1", "kind": "map"}}})",
        std::string(R"({"entries": {"a": )") + good +
            R"(, "b": {"version": "1", "kind": "Mod", "files": []}}})",
        std::string(R"({"entries": {"a": )") + good +
            R"(, "b": {"version": "1", "version": "2", "kind": "map", "files": []}}})",
        std::string(R"({"entries": {}, "entries": {}})"),
        "not json",
    };
    for (const auto& text : bad) {
        // Each case has its own folder, so a copy set aside by an earlier case cannot satisfy the
        // check below.
        TempDir dir;
        write_file(dir / "installed.json", text);
        // In the first three cases entry "a" is good, yet it is dropped along with the bad "b".
        EXPECT_TRUE(hub::read_installed(dir.path()).entries.empty()) << text;
        Installed next;
        next.entries["new"] = map_entry();
        // The save itself has to look at the existing file: the read above returned only an empty
        // record and reported no failure.
        ASSERT_TRUE(Hub::save_installed(dir.path(), next));
        // The copy is the old text byte for byte, so entries that were dropped on reading can
        // still be recovered by hand.
        EXPECT_EQ(read_file(dir / "installed.json.bad"), text);
        EXPECT_EQ(hub::read_installed(dir.path()), next);
    }
}

// A record that is not a regular file or is past its bound is moved aside
// whole, never read, and a fresh one written; one that the system refuses to
// open fails with the system's own text and is left where it is.
TEST(HubInstalled, ARecordThatCannotBeReadWholeIsSetAsideOrFails) {
    enum class Form : std::uint8_t { Pipe, Folder, PastTheBound, LinkLoop };
    for (const Form form : {Form::Pipe, Form::Folder, Form::PastTheBound, Form::LinkLoop}) {
        // The number in a failure message is the form's place in the enum, from 0 for Pipe to 3
        // for LinkLoop.
        SCOPED_TRACE(static_cast<int>(form));
        TempDir dir;
        const fs::path file = dir / "installed.json";
        const fs::path aside = dir / "installed.json.bad";
        switch (form) {
            case Form::Pipe:
                // An ordinary open of a pipe for reading waits for a writer, and none ever comes
                // here, so a save that opened it that way would hang the test.
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                break;
            case Form::Folder:
                // The inner folder makes the record's place a folder with contents; finding it
                // again under the new name shows that the whole tree was moved.
                fs::create_directories(file / "inside");
                break;
            case Form::PastTheBound:
                write_file(file, "{}");
                // Growing the file fills it with zero bytes up to one byte past the cap, the
                // smallest size that is refused.
                fs::resize_file(file, hub::CATALOG_CAP + 1);
                break;
            case Form::LinkLoop:
                // The link's target is its own name, so following it never ends and opening it
                // fails with ELOOP.
                fs::create_symlink(file.filename(), file);
                break;
        }
        Installed next;
        next.entries["new"] = map_entry();
        const auto saved = Hub::save_installed(dir.path(), next);
        if (form == Form::LinkLoop) {
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error(), "installed.json: " + std::generic_category().message(ELOOP));
            EXPECT_TRUE(fs::is_symlink(file));
            // The status must be taken without following links. A link moved to the .bad name
            // would point at an installed.json that is no longer there, and a plain exists would
            // answer no and hide the move.
            EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
            continue;
        }
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(hub::read_installed(dir.path()), next);
        switch (form) {
            case Form::Pipe:
                EXPECT_TRUE(fs::is_fifo(aside));
                break;
            case Form::Folder:
                EXPECT_TRUE(fs::is_directory(aside / "inside"));
                break;
            default:
                // Only PastTheBound gets here, since LinkLoop has already left the round. The full
                // size shows that the file was moved and not cut or copied in part.
                EXPECT_EQ(fs::file_size(aside), hub::CATALOG_CAP + 1);
                break;
        }
    }
}

// The parent path is a regular file, so no record can be created under it. The failure comes back
// as a result whose text starts with the record's name, not as an exception.
TEST(HubInstalled, SavingIntoAFolderThatCannotHoldItFails) {
    TempDir dir;
    write_file(dir / "hub", "a file, not a folder");
    auto saved = Hub::save_installed(dir / "hub", Installed{});
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("installed.json: ")) << saved.error();
}

TEST(HubCachedFileLangs, FromTheCacheOfARemoteSourceOnly) {
    TempDir dir;
    TempDir files;
    ASSERT_TRUE(hub::mock::build(files.path()));
    auto catalog = hub::Catalog::parse(read_file(files / "index.json"));
    ASSERT_TRUE(catalog);
    hub::Entry* ford = &catalog->entries[0];
    hub::Entry* north = &catalog->entries[2];
    ASSERT_EQ(ford->id, "ford-outpost");
    ASSERT_EQ(north->id, "north-march");
    // Both names become "map.kam" in lower case, which is how the languages are keyed. The Russian
    // file belongs to an earlier entry than the English one, so "en" is expected: the later file
    // wins.
    ford->files[0].name = "Map.KAm";   // ru
    north->files[5].name = "map.kam";  // en
    const std::string base = "https://hub.example";
    ASSERT_TRUE(hub::write_cache(dir.path(), base, *catalog));

    {
        // The source has the address the cache was written for, so the cache is used.
        EnvVar source("MORVEK_HUB", base);
        const auto langs = hub::cached_file_langs(dir.path());
        EXPECT_EQ(langs.at("map.kam"), "en");
        EXPECT_EQ(langs.count("Map.KAm"), 0u);
        EXPECT_EQ(langs.at("hub_north1.kam"), "en");
        EXPECT_EQ(langs.at("hub_blackwood.kam"), "ru");
        // A mod's file has no language in the catalogue and so gets no key at all, not an empty
        // value.
        EXPECT_EQ(langs.count("mod.json"), 0u);
    }
    {
        EnvVar source("MORVEK_HUB", files.path().string());
        EXPECT_TRUE(hub::cached_file_langs(dir.path()).empty());
    }
    {
        // A cache answers only for the address it was saved under; another remote hub gets nothing
        // from it.
        EnvVar source("MORVEK_HUB", "https://other.example");
        EXPECT_TRUE(hub::cached_file_langs(dir.path()).empty());
    }
}

// The Russian and English files of a map share one name: the catalogue
// alone names the later one's language, the installed map its own.
TEST(HubCachedFileLangs, AnInstalledMapsLanguageWinsOverTheCatalogues) {
    TempDir dir;
    TempDir files;
    ASSERT_TRUE(hub::mock::build(files.path()));
    auto catalog = hub::Catalog::parse(read_file(files / "index.json"));
    ASSERT_TRUE(catalog);
    const hub::Entry& ford = catalog->entries[0];
    ASSERT_EQ(ford.id, "ford-outpost");
    ASSERT_EQ(ford.files.size(), 2u);
    ASSERT_EQ(ford.files[0].name, ford.files[1].name);
    const std::string base = "https://hub.example";
    ASSERT_TRUE(hub::write_cache(dir.path(), base, *catalog));
    const EnvVar source("MORVEK_HUB", base);
    // Nothing is installed yet, so the later, English file decides.
    EXPECT_EQ(hub::cached_file_langs(dir.path()).at("hub_ford.kam"), "en");

    // The Russian round is the telling one: the catalogue alone answers "en", so "ru" can come
    // only from the record.
    for (const auto& file : ford.files) {
        SCOPED_TRACE(*file.lang);
        Installed installed;
        installed.entries["ford-outpost"] = {"1.0", hub::Kind::Map,        *file.lang, ford.title,
                                             {},    {"maps/" + file.name}, {file}};
        ASSERT_TRUE(Hub::save_installed(dir.path(), installed));
        EXPECT_EQ(hub::cached_file_langs(dir.path()).at("hub_ford.kam"), *file.lang);
    }
    // Without a cache, the installed map still tells its language.
    const EnvVar folder("MORVEK_HUB", files.path().string());
    // The record still holds the English file of the last round. A folder source does not use the
    // cache, so this answer comes from the record alone.
    EXPECT_EQ(hub::cached_file_langs(dir.path()).at("hub_ford.kam"), "en");
}

}  // namespace hub_installed_tests
}  // namespace
