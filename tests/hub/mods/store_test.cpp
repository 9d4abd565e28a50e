// The mod store's records: the active mod with its id rule, manifests and
// stamps in their pretty form, and the installed mods in id order.
#include "hub/mods/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hub/installed.h"
#include "record/record.h"
#include "support/support.h"

namespace {
namespace hub_store_tests {

namespace fs = std::filesystem;
using hub::mods::LayerStamp;
using hub::mods::Manifest;
using hub::mods::Stamp;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Both helpers build a path from the hub folder and the id without touching the disk. The last
// check shows this: asking for folders under /h must not create /h, so it relies on a machine that
// has no such folder.
TEST(HubModStore, FoldersOnlyJoinPaths) {
    EXPECT_EQ(hub::mods::mod_dir("/h", "x"), fs::path("/h/mods/x"));
    EXPECT_EQ(hub::mods::mod_files_dir("/h", "x"), fs::path("/h/mods/x/files"));
    EXPECT_FALSE(fs::exists("/h"));
}

TEST(HubModStore, TheActiveModRecord) {
    TempDir dir;
    ASSERT_TRUE(hub::mods::write_active(dir.path(), "x"));
    // The text is compared byte for byte, so two-space indents and the lack of a final newline are
    // part of the record's form.
    EXPECT_EQ(read_file(dir / "active.json"), "{\n  \"mod\": \"x\"\n}");
    EXPECT_EQ(hub::mods::active_mod(dir.path()), "x");

    // No active mod is kept as no file at all, not as an empty id, so writing nullopt deletes the
    // record.
    ASSERT_TRUE(hub::mods::write_active(dir.path(), std::nullopt));
    EXPECT_FALSE(fs::exists(dir / "active.json"));
    EXPECT_EQ(hub::mods::active_mod(dir.path()), std::nullopt);
    // Deleting an absent record succeeds.
    EXPECT_TRUE(hub::mods::write_active(dir.path(), std::nullopt));

    // An id may have 64 characters. This one sits on the limit, and the case that adds a "b" makes
    // 65 and is refused.
    const std::string longest(64, 'a');
    struct Case {
        std::string text;
        std::optional<std::string> id;
    };
    // Letters, digits, "_" and "-" make an id; a space, a dot or an accented letter spoils it.
    // Other keys around "mod" are skipped, but a repeated "mod", an array in place of an object,
    // or empty text reads as no active mod, never as an error.
    const Case cases[] = {
        {R"({"mod": ""})", std::nullopt},
        {R"({"mod": ")" + longest + R"("})", longest},
        {R"({"mod": ")" + longest + R"(b"})", std::nullopt},
        {R"({"mod": "a b"})", std::nullopt},
        {R"({"mod": "a.b"})", std::nullopt},
        {R"({"mod": "varnel-é"})", std::nullopt},
        {R"({"mod": "Var_nel-2"})", "Var_nel-2"},
        {R"({"other": 1, "mod": "x", "more": [1]})", "x"},
        {R"({"other": "x"})", std::nullopt},
        {R"({"mod": "x", "mod": "y"})", std::nullopt},
        {R"(["x"])", std::nullopt},
        {"", std::nullopt},
    };
    // Each case overwrites the same record, and its text is printed when the check fails, since
    // the loop gives no other hint which one it was.
    for (const auto& c : cases) {
        write_file(dir / "active.json", c.text);
        EXPECT_EQ(hub::mods::active_mod(dir.path()), c.id) << c.text;
    }

    // A plain file stands where the hub folder should be, so the record cannot be created inside
    // it. The prefix is compared alone because the rest describes the failure.
    write_file(dir / "hub", "");
    EXPECT_TRUE(hub::mods::write_active(dir / "hub", "x").error().starts_with("active.json: "));
}

TEST(HubModStore, ManifestsRoundTripInKeyOrder) {
    TempDir dir;
    const Manifest empty;
    // Nothing has made mods/m yet, so writing a manifest must also create the mod's folder.
    ASSERT_TRUE(hub::mods::write_manifest(dir.path(), "m", empty));
    // Empty lists are still written out, because reading refuses a manifest that lacks a key.
    EXPECT_EQ(read_file(dir / "mods/m/manifest.json"), "{\n  \"files\": [],\n  \"sources\": []\n}");
    EXPECT_EQ(hub::mods::read_manifest(dir.path(), "m"), empty);

    Manifest full;
    // The paths are deliberately not in alphabetical order, and one size is zero: the round trip
    // must keep the order given and must not treat 0 as absent.
    full.files = {{"data/units.ini", 7, std::string(64, 'b')}, {"a.ugs", 0, std::string(64, 'c')}};
    full.sources = {{.path = "mods/m/m.zip",
                     .name = "m.zip",
                     .size = 10,
                     .sha256 = std::string(64, 'd'),
                     .archive = true}};
    // This replaces the empty manifest written above for the same mod.
    ASSERT_TRUE(hub::mods::write_manifest(dir.path(), "m", full));
    const std::string text = read_file(dir / "mods/m/manifest.json");
    EXPECT_TRUE(
        text.starts_with("{\n  \"files\": [\n    {\n      \"path\": \"data/units.ini\",\n"
                         "      \"size\": 7,\n      \"sha256\": \""))
        << text;
    // The beginning compared above covers the first file entry, so the place of the second list is
    // checked separately.
    EXPECT_LT(text.find("\"files\""), text.find("\"sources\""));
    EXPECT_EQ(hub::mods::read_manifest(dir.path(), "m"), full);

    // Every key is required.
    write_file(dir / "mods/m/manifest.json", R"({"files": []})");
    EXPECT_EQ(hub::mods::read_manifest(dir.path(), "m"), std::nullopt);
    // A mod without a manifest gives the same nullopt as a malformed one, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(hub::mods::read_manifest(dir.path(), "none"), std::nullopt);

    // With "mods" as a plain file the mod's own folder cannot be made, and the error still names
    // the record.
    write_file(dir / "hub" / "mods", "");
    EXPECT_TRUE(
        hub::mods::write_manifest(dir / "hub", "m", full).error().starts_with("manifest.json: "));
}

TEST(HubModStore, StampsRoundTripAndCompareInOrder) {
    TempDir dir;
    Stamp stamp;
    stamp.base = "/games/ka";
    stamp.base_files = "fingerprint";
    // Each file of a layer is a pair, which the text form writes as an array of two strings. The
    // second layer has no files, so an empty list takes part in the round trip too.
    stamp.layers = {{"a", "1.0", {{"x.txt", "11"}, {"y.txt", "22"}}}, {"b", "2", {}}};
    stamp.game = "";
    stamp.layout = 3;
    // The test writes the stamp itself through the record layer, so what it checks is that layer's
    // text and read_stamp.
    write_file(dir / "stamp.json", record::to_text(stamp, {.pretty = true}));
    const std::string text = read_file(dir / "stamp.json");
    EXPECT_TRUE(
        text.starts_with("{\n  \"base\": \"/games/ka\",\n  \"base_files\": \"fingerprint\",\n"
                         "  \"layers\": [\n    {\n      \"id\": \"a\",\n"
                         "      \"version\": \"1.0\",\n      \"files\": [\n        [\n"
                         "          \"x.txt\",\n          \"11\"\n        ],\n"))
        << text;
    EXPECT_TRUE(text.ends_with("  \"game\": \"\",\n  \"layout\": 3\n}")) << text;
    EXPECT_EQ(hub::mods::read_stamp(dir.path()), stamp);

    // The same files in another order make a different stamp, so code that builds stamps to
    // compare them must list files in a stable order.
    Stamp swapped = stamp;
    std::swap(swapped.layers[0].files[0], swapped.layers[0].files[1]);
    EXPECT_NE(swapped, stamp);

    // The first and the last key are tried. The quotes belong to the search text, so "base" does
    // not match inside "base_files", and renaming the key leaves the JSON well formed.
    for (const char* key : {"\"base\"", "\"layout\""}) {
        std::string missing = text;
        missing.replace(missing.find(key), std::string_view(key).size(), "\"unknown\"");
        write_file(dir / "stamp.json", missing);
        EXPECT_EQ(hub::mods::read_stamp(dir.path()), std::nullopt) << key;
    }
    // The file entry holds one string where a pair needs two, and that alone makes the whole stamp
    // unreadable.
    write_file(dir / "stamp.json",
               R"({"base":"","base_files":"","layers":[{"id":"a","version":"1","files":[["x"]]}],)"
               R"("game":"","layout":1})");
    EXPECT_EQ(hub::mods::read_stamp(dir.path()), std::nullopt);
}

TEST(HubModStore, InstalledModsInIdOrderWithoutMaps) {
    TempDir dir;
    // A hub with no saved record of installed content has no mods, and this is not an error.
    EXPECT_TRUE(hub::mods::installed_mods(dir.path()).empty());
    hub::Installed installed;
    installed.entries["a-mod"] = {.version = "1", .kind = hub::Kind::Mod, .title = {"а", "a"}};
    // Ids are ordered by their bytes: "B" is 0x42 and "a" is 0x61, so B-mod comes before a-mod,
    // unlike in a dictionary.
    installed.entries["B-mod"] = {.version = "1", .kind = hub::Kind::Mod, .title = {"б", "b"}};
    installed.entries["a-map"] = {.version = "1", .kind = hub::Kind::Map, .title = {"к", "m"}};
    installed.entries["c-campaign"] = {.version = "1", .kind = hub::Kind::Campaign};
    // installed_mods reads the record from disk, so it has to be saved first.
    ASSERT_TRUE(hub::Hub::save_installed(dir.path(), installed));
    const auto mods = hub::mods::installed_mods(dir.path());
    // Four entries go in and two come out, as the map and the campaign are left out. The check
    // stops the test here on a wrong count, before the list is indexed.
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0].first, "B-mod");
    EXPECT_EQ(mods[0].second, (hub::Text{"б", "b"}));
    EXPECT_EQ(mods[1].first, "a-mod");
}

}  // namespace hub_store_tests
}  // namespace
