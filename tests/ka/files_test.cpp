/*
 * Checks how a file name taken from game data is split into parts and then found below a root
 * directory regardless of letter case, and how a directory is listed.
 */
#include "ka/files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::files::plain;
using ka::files::safe_parts;
using testing_support::TempDir;
using testing_support::write_file;

TEST(SafeParts, RefusesNamesThatLeaveTheInstall) {
    using Parts = std::optional<std::vector<std::string_view>>;
    // Both slashes separate parts, and empty or "." parts vanish. A part that is exactly ".."
    // refuses the whole name wherever it stands, while "a..b" and "..." are ordinary names. A name
    // with nothing left, a leading separator or a NUL byte is refused too; that last case needs
    // its explicit length, or the string would end after "a".
    const std::vector<std::pair<std::string, Parts>> cases = {
        {"Rus_Units.ini", Parts{{"Rus_Units.ini"}}},
        {"Graphics/Items/sword.bmp", Parts{{"Graphics", "Items", "sword.bmp"}}},
        {"Graphics\\Items\\sword.bmp", Parts{{"Graphics", "Items", "sword.bmp"}}},
        {"./a//b/", Parts{{"a", "b"}}},
        {"a..b", Parts{{"a..b"}}},
        {"...", Parts{{"..."}}},
        {"", std::nullopt},
        {".", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\Windows\\win.ini", std::nullopt},
        {"C:\\game\\x.bmp", std::nullopt},
        {"c:x.bmp", Parts{{"c:x.bmp"}}},
        {"..", std::nullopt},
        {"../secret", std::nullopt},
        {"Graphics/../../secret", std::nullopt},
        {"Graphics\\..\\..\\secret", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(safe_parts(name), want) << name;
}

TEST(PlainFiles, FindsIgnoringAsciiCase) {
    const TempDir dir;
    write_file(dir / "Graphics/Items/Sword.bmp", "x");
    write_file(dir / "Rus_Units.ini", "x");
    // This file lies beside the root, so the "../" lookup below fails because the name is refused
    // and not because nothing is there.
    write_file(dir.path().parent_path() / (dir.path().filename().string() + "-outside.ini"), "x");

    const auto& f = plain();
    // The result is spelled as on disk, not as asked for.
    EXPECT_EQ(f.find_path(dir.path(), "Rus_Units.ini"), dir / "Rus_Units.ini");
    EXPECT_EQ(f.find_path(dir.path(), "RUS_UNITS.INI"), dir / "Rus_Units.ini");
    EXPECT_EQ(f.find_path(dir.path(), "graphics/ITEMS/sword.BMP"),
              dir / "Graphics/Items/Sword.bmp");
    EXPECT_EQ(f.find_path(dir.path(), "graphics\\items\\sword.bmp"),
              dir / "Graphics/Items/Sword.bmp");
    EXPECT_FALSE(f.find_path(dir.path(), "Eng_Units.ini"));
    EXPECT_FALSE(f.find_path(dir.path(), "Graphics/Missing/sword.bmp"));
    EXPECT_FALSE(f.find_path(dir.path() / "absent", "x"));
    // A name from a table never reaches outside the root.
    EXPECT_FALSE(f.find_path(dir.path(), "../" + dir.path().filename().string() + "-outside.ini"));
    // An absolute path is refused even though it names an existing file inside the root.
    EXPECT_FALSE(f.find_path(dir.path(), (dir / "Rus_Units.ini").string()));
    // It lies outside the temporary directory, so it is removed by hand.
    fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-outside.ini"));
}

TEST(PlainFiles, ListsInNameOrder) {
    const TempDir dir;
    // Written out of order, so the sorted result cannot come from the order of creation. "A.ini"
    // and "a.ini" need a file system that tells case apart.
    for (const char* name : {"b.ini", "A.ini", "c", "a.ini"}) write_file(dir / name, "");
    fs::create_directory(dir / "sub");
    auto listed = plain().read_dir_overlaid(dir.path());
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& p : *listed) names.push_back(p.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.ini", "a.ini", "b.ini", "c", "sub"}));
    // A missing directory gives no list at all, which differs from an empty one.
    EXPECT_FALSE(plain().read_dir_overlaid(dir / "absent"));
}

}  // namespace
