/*
 * Lists the maps of small installs and checks that a map's name is its file name without the .kam
 * ending, in whatever letter case.
 */
#include "ka/install/maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::install::list_maps;
using ka::install::map_stem;
using ka::install::MapEntry;
using testing_support::TempDir;
using testing_support::write_file;

TEST(InstallMaps, ListsKamFilesSortedByName) {
    const TempDir dir;
    write_file(dir / "maps_rus/b.KAM", "");
    write_file(dir / "maps_rus/a.kam", "");
    write_file(dir / "maps_rus/Zed.KAm", "");
    write_file(dir / "maps_rus/notes.txt", "");
    write_file(dir / "maps_rus/plain", "");
    // With nothing before the dot, .kam does not count as a map; nor does the folder below,
    // despite its ending.
    write_file(dir / "maps_rus/.kam", "");
    fs::create_directories(dir / "maps_rus/Folder.kam");

    const auto maps = list_maps(dir.path());
    ASSERT_TRUE(maps) << maps.error();
    // Byte order, not alphabetical: "Z" is 0x5A and "a" is 0x61, so Zed comes first.
    EXPECT_EQ(*maps, (std::vector<MapEntry>{{"Zed", dir / "maps_rus/Zed.KAm"},
                                            {"a", dir / "maps_rus/a.kam"},
                                            {"b", dir / "maps_rus/b.KAM"}}));

    const TempDir empty;
    const auto none = list_maps(empty.path());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(),
              "cannot read " + (empty / "Maps_Rus").string() + ": No such file or directory");
}

TEST(InstallMaps, StemDropsTheExtension) {
    // Outer blanks and one .kam ending in any case are dropped, so "  Island.KaM \t" gives Island.
    // A bare .KAm stays whole.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Island.KaM \t", "Island"}, {".KAm", ".KAm"},     {"a.kam", "a"},
        {"Island", "Island"},          {"x.kamx", "x.kamx"}, {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(map_stem(in), want) << in;
}

}  // namespace
