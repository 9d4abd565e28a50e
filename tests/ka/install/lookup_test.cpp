/*
 * Runs name lookups on small folder trees written to disk and checks the path found or the path
 * named in the error. find_here looks in one folder only; find and find_path also follow the
 * overlay, where a mod folder falls back to a base folder, and read_dir_overlaid merges listings
 * along the same fallback. Overlays set here are not removed afterwards, so each test registers
 * paths under its own TempDir.
 */
#include "ka/install/lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::KaError;
using ka::install::find;
using ka::install::find_here;
using ka::install::find_path;
using ka::install::overlay_fallback;
using ka::install::read_dir_overlaid;
using ka::install::set_overlay;
using testing_support::TempDir;
using testing_support::write_file;

// Gives the path held in a read error. Another kind of error gives a text that matches no expected
// path, so the check fails and prints the message.
std::string io_path(const KaError& e) {
    const auto* io = std::get_if<KaError::Io>(&e.detail());
    return io ? io->path : "(not a read error: " + e.message() + ")";
}

std::vector<std::string> lookup_names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

TEST(InstallFind, ExactSpellingFirstThenAnyAsciiCase) {
    const TempDir dir;
    // The two names differ only in letter case, so the file system has to keep them as separate
    // files.
    write_file(dir / "Rus_Units.ini", "a");
    write_file(dir / "RUS_UNITS.INI", "b");
    write_file(dir / "Maps_Rus/x.KAm", "");
    write_file(dir / "Ёлка.ini", "");

    EXPECT_EQ(find_here(dir.path(), "Rus_Units.ini"), dir / "Rus_Units.ini");
    EXPECT_EQ(find_here(dir.path(), "RUS_UNITS.INI"), dir / "RUS_UNITS.INI");
    const auto third = find_here(dir.path(), "rus_units.ini");
    ASSERT_TRUE(third);
    // Neither name matches exactly and both match when case is ignored. Directory order is
    // unspecified, so either one is right.
    EXPECT_TRUE(*third == dir / "Rus_Units.ini" || *third == dir / "RUS_UNITS.INI") << *third;
    EXPECT_EQ(find_path(dir.path(), "maps_rus/X.kam"), dir / "Maps_Rus/x.KAm");
    // Only ASCII letters fold: a Cyrillic letter in another case is not found.
    EXPECT_FALSE(find_here(dir.path(), "ёлка.ini"));
    EXPECT_EQ(find_here(dir.path(), "ЁЛКА.ini").error(),
              KaError(KaError::Io{(dir / "ЁЛКА.ini").string(), "No such file or directory"}));
    EXPECT_EQ(find_here(dir.path(), "ЁЛКА.ini").error().message(),
              "cannot read " + (dir / "ЁЛКА.ini").string() + ": No such file or directory");
    // A folder that cannot be listed names itself.
    EXPECT_EQ(io_path(find_here(dir / "absent", "x").error()), (dir / "absent").string());
}

TEST(InstallFind, PathRuleAndNamesThatWouldLeaveTheFolder) {
    const TempDir dir;
    write_file(dir / "game/Data/Sound.wav", "");
    write_file(dir / "game/a\\b.txt", "");
    write_file(dir / "secret.ini", "");
    const fs::path root = dir / "game";

    EXPECT_EQ(find_path(root, "/data//SOUND.wav"), root / "Data/Sound.wav");
    EXPECT_EQ(find_path(root, "///"), root);
    EXPECT_EQ(find_path(root, ""), root);
    // A backslash is an ordinary character here: it matches a file whose name contains one, and in
    // the next check it does not separate Data from Sound.wav.
    EXPECT_EQ(find_path(root, "A\\B.txt"), root / "a\\b.txt");
    EXPECT_FALSE(find_path(root, "Data\\Sound.wav"));
    EXPECT_EQ(io_path(find_path(root, "Data/Missing/x").error()), (root / "Data/Missing").string());

    // secret.ini exists one level up, so a plain join would find it. The length 6 keeps the NUL
    // and the x; cut at the NUL, the name would be Data, which exists.
    for (const std::string& name :
         std::vector<std::string>{"..", "../secret.ini", std::string("Data\0x", 6)}) {
        EXPECT_FALSE(find_path(root, name)) << name;
    }
    EXPECT_FALSE(find_path(root, "Data/../../secret.ini"));
    EXPECT_FALSE(find_here(root, ".."));
    EXPECT_FALSE(find_here(root, "../secret.ini"));
    // Joining an absolute path with operator/ drops the left side, so without a refusal this would
    // reach the file outside root.
    EXPECT_FALSE(find_here(root, (dir / "secret.ini").string()));
    EXPECT_FALSE(find(root, std::string("Data\0", 5)));
}

TEST(InstallOverlay, FallsBackToTheBaseWithTheModsError) {
    const TempDir dir;
    const fs::path base = dir / "base";
    const fs::path mod = dir / "mod";
    write_file(base / "Rus_Units.ini", "base");
    write_file(base / "Rus_Spells.ini", "base");
    write_file(base / "Maps_Rus/Base.KAm", "");
    write_file(base / "Maps_Rus/Both.kam", "");
    write_file(mod / "rus_spells.INI", "mod");
    write_file(mod / "Maps_Rus/BOTH.kam", "");
    write_file(mod / "Maps_Rus/Own.kam", "");
    write_file(base / "Graphics/Only.bmp", "");
    set_overlay(mod, dir / "elsewhere");
    // Replaces the base set just before: a mod has one direct base at a time.
    set_overlay(mod, base);

    EXPECT_EQ(overlay_fallback(mod), base);
    EXPECT_EQ(overlay_fallback(mod / "Maps_Rus" / "x"), base / "Maps_Rus" / "x");
    // "modern" begins with the same letters as "mod", but the match goes by whole path parts.
    EXPECT_EQ(overlay_fallback(dir / "modern"), std::nullopt);

    EXPECT_EQ(find(mod, "RUS_UNITS.ini"), base / "Rus_Units.ini");
    EXPECT_EQ(find(mod, "Rus_Spells.ini"), mod / "rus_spells.INI");
    EXPECT_EQ(find_path(mod, "graphics/only.bmp"), base / "Graphics/Only.bmp");
    EXPECT_EQ(io_path(find(mod, "Rus_Artefacts.ini").error()),
              (mod / "Rus_Artefacts.ini").string());
    EXPECT_FALSE(find_here(mod, "Rus_Units.ini"));

    // Own entries first; the base's merged by lower-case name.
    auto maps = read_dir_overlaid(mod / "Maps_Rus");
    ASSERT_TRUE(maps);
    // The first two entries are the mod's own, in directory order, hence the sort. The base's
    // Both.kam is left out because BOTH.kam has the same lower-case name.
    auto own = lookup_names({maps->begin(), maps->begin() + 2});
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"BOTH.kam", "Own.kam"}));
    EXPECT_EQ(lookup_names({maps->begin() + 2, maps->end()}),
              (std::vector<std::string>{"Base.KAm"}));
    // A folder the mod lacks lists the base's.
    auto graphics = read_dir_overlaid(mod / "Graphics");
    ASSERT_TRUE(graphics);
    EXPECT_EQ(lookup_names(*graphics), (std::vector<std::string>{"Only.bmp"}));
    // Without a fallback a missing folder fails.
    EXPECT_EQ(io_path(read_dir_overlaid(base / "Absent").error()), (base / "Absent").string());

    // The adapter for the readers that take a lookup.
    EXPECT_EQ(ka::install::lookup().find_path(mod, "graphics\\ONLY.bmp"),
              base / "Graphics/Only.bmp");
    // The adapter takes backslashes as separators but still refuses "..", although this path would
    // lead to an existing file.
    EXPECT_FALSE(ka::install::lookup().find_path(mod, "../base/Rus_Units.ini"));
}

TEST(InstallOverlay, ChainsAndLoops) {
    const TempDir dir;
    write_file(dir / "base/Rus_Units.ini", "");
    write_file(dir / "mod1/Rus_Spells.ini", "");
    fs::create_directories(dir / "mod2");
    set_overlay(dir / "mod1", dir / "base");
    set_overlay(dir / "mod2", dir / "mod1");
    EXPECT_EQ(find(dir / "mod2", "rus_units.ini"), dir / "base/Rus_Units.ini");
    EXPECT_EQ(find(dir / "mod2", "rus_spells.ini"), dir / "mod1/Rus_Spells.ini");
    auto listed = read_dir_overlaid(dir / "mod2");
    ASSERT_TRUE(listed);
    // Nearest folder first: mod2 is empty, mod1 gives its file, then base. With one file each, the
    // order is fixed without sorting.
    EXPECT_EQ(lookup_names(*listed), (std::vector<std::string>{"Rus_Spells.ini", "Rus_Units.ini"}));

    // A base inside its own overlay folder, and two folders over each
    // other: lookups end with the first folder's error.
    write_file(dir / "nest/inner/a.ini", "");
    // Paths below an overlaid folder are mapped too, so nest falls back to nest/inner, that to
    // nest/inner/inner, and so on without end.
    set_overlay(dir / "nest", dir / "nest/inner");
    set_overlay(dir / "one", dir / "two");
    set_overlay(dir / "two", dir / "one");
    fs::create_directories(dir / "one");
    EXPECT_EQ(find(dir / "nest", "A.ini"), dir / "nest/inner/a.ini");
    EXPECT_EQ(io_path(find(dir / "nest", "b.ini").error()), (dir / "nest/b.ini").string());
    EXPECT_EQ(io_path(find(dir / "one", "b.ini").error()), (dir / "one/b.ini").string());
    EXPECT_TRUE(read_dir_overlaid(dir / "nest"));
    EXPECT_TRUE(read_dir_overlaid(dir / "one"));
}

}  // namespace
