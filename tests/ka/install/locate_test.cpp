#include "ka/install/locate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::install::Getenv;
using ka::install::is_install;
using ka::install::locate;
using ka::install::locate_with;
using ka::install::Path;
using ka::install::search;
using ka::install::why_not_install;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

void make_install(const Path& folder) {
    fs::create_directories(folder / "Maps_Rus");
    write_file(folder / "Rus_Units.ini", "");
}

Getenv env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// A made-up machine: home, configuration folder and program under `dir`.
platform::System machine(const TempDir& dir) {
    platform::System sys;
    sys.home = dir / "home";
    sys.config = dir / "config";
    sys.program = dir / "app/morvek";
    fs::create_directories(*sys.home);
    fs::create_directories(dir / "app");
    write_file(*sys.program, "");
    return sys;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(InstallTest, WhyAFolderIsNotAnInstall) {
    const TempDir dir;
    fs::create_directories(dir / "maps_file");
    write_file(dir / "maps_file/Maps_Rus", "");
    write_file(dir / "maps_file/Rus_Units.ini", "");
    fs::create_directories(dir / "units_folder/Maps_Rus");
    fs::create_directories(dir / "units_folder/Rus_Units.ini");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "lower/maps_rus");
    write_file(dir / "lower/RUS_UNITS.INI", "");
    make_install(dir / "exact");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"maps_file", "missing Maps_Rus/"},
        {"units_folder", "missing Rus_Units.ini"},
        {"empty", "missing Maps_Rus/, Rus_Units.ini"},
        {"absent", "no such folder"},
    };
    for (const auto& [name, why] : cases) {
        EXPECT_FALSE(is_install(dir / name)) << name;
        EXPECT_EQ(why_not_install(dir / name), why) << name;
    }
    EXPECT_EQ(ka::install::missing(dir / "empty"),
              (std::vector<std::string>{"Maps_Rus/", "Rus_Units.ini"}));
    EXPECT_TRUE(is_install(dir / "exact"));
    // A copy whose names differ in letter case is read by every lookup, so
    // it is an install too.
    EXPECT_TRUE(is_install(dir / "lower"));
    EXPECT_TRUE(ka::install::missing(dir / "lower").empty());
}

TEST(InstallTest, InstallPaths) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"MAPS_RUS/a.KAm", true},
        {"Maps_Rus", true},
        {"maps_rus/", true},
        {"Rus_Units.INI", true},
        {"_global.ini", true},
        {"Rus_Spells.ini", true},
        {"RUS_ARTEFACTS.ini", true},
        {"Rus_KovendarAges.ini", true},
        {"Data/Rus_Units.ini", false},
        {"Maps_Rus2/a.kam", false},
        {"Rus_Units.ini/x", false},
        {"KovendarAges.exe", false},
        {"", false},
    };
    for (const auto& [path, want] : cases)
        EXPECT_EQ(ka::install::is_install_path(path), want) << path;
}

TEST(InstallSearch, DepthOrderDotFoldersAndLinks) {
    const TempDir dir;
    make_install(dir / "root/a/b/three");
    EXPECT_EQ(search(dir / "root", 3), dir / "root/a/b/three");
    EXPECT_EQ(search(dir / "root", 2), std::nullopt);
    make_install(dir / "deep/a/b/c/four");
    EXPECT_EQ(search(dir / "deep", 3), std::nullopt);

    // Depth first, in byte order: "B" sorts before "a", and B's whole subtree
    // comes before "a".
    make_install(dir / "order/a/game");
    make_install(dir / "order/B/x/game");
    EXPECT_EQ(search(dir / "order", 3), dir / "order/B/x/game");

    make_install(dir / "hidden/.cache/game");
    make_install(dir / "outside/game");
    fs::create_directories(dir / "linked");
    fs::create_directory_symlink(dir / "outside", dir / "linked/link");
    EXPECT_EQ(search(dir / "hidden", 3), std::nullopt);
    EXPECT_EQ(search(dir / "linked", 3), std::nullopt);
    EXPECT_EQ(search(dir / "absent", 3), std::nullopt);
    // A root that is itself an install is found at depth 0.
    EXPECT_EQ(search(dir / "outside/game", 0), dir / "outside/game");
}

TEST(InstallLocateWith, PrecedenceAndTheRememberedFile) {
    const TempDir dir;
    make_install(dir / "env");
    make_install(dir / "exe");
    make_install(dir / "remembered");
    make_install(dir / "root/found");
    fs::create_directories(dir / "not");
    const Path file = dir / "config/morvek/install";
    const std::vector<Path> roots = {dir / "none", dir / "root"};

    // L1: the environment's folder, remembered.
    EXPECT_EQ(locate_with(dir / "env", dir / "exe", file, roots), dir / "env");
    EXPECT_EQ(read_file(file), (dir / "env").string());

    // L2: the program's folder, not remembered.
    write_file(file, "  " + (dir / "remembered").string() + " \r\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate_with(dir / "not", dir / "exe", file, roots), dir / "exe");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "install: MORVEK_KA_DIR=" + (dir / "not").string() +
                                   " is not an install (missing Maps_Rus/, Rus_Units.ini)\n"),
              1)
        << log;

    // L3: the remembered folder, blanks and line end trimmed; not rewritten.
    EXPECT_EQ(locate_with(std::nullopt, std::nullopt, file, roots), dir / "remembered");
    EXPECT_EQ(read_file(file), "  " + (dir / "remembered").string() + " \r\n");

    // L4: the search, remembered; the stale remembered folder is explained.
    fs::remove_all(dir / "remembered");
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate_with(std::nullopt, std::nullopt, file, roots), dir / "root/found");
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("install: the remembered " + (dir / "remembered").string() +
                                   " is not an install (no such folder)\n"));
    EXPECT_EQ(read_file(file), (dir / "root/found").string());

    // A remembered file that is not UTF-8, or holds only blanks, counts as
    // none (the blank one would name the working folder).
    write_file(file, "\xff\xfe");
    EXPECT_EQ(locate_with(std::nullopt, std::nullopt, file, {}), std::nullopt);
    write_file(file, " \n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate_with(std::nullopt, std::nullopt, file, {}), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Without a remembered-path file nothing is written.
    EXPECT_EQ(locate_with(std::nullopt, std::nullopt, std::nullopt, roots), dir / "root/found");
}

TEST(InstallLocate, PlacesByPermissionAndVariable) {
    const TempDir dir;
    const platform::System sys = machine(dir);
    make_install(dir / "home/Games/KA");
    const Path file = dir / "config/morvek/install";
    EXPECT_EQ(ka::install::config_file(sys, env_of({})), file);
    EXPECT_EQ(ka::install::config_file(sys, env_of({{"MORVEK_CONFIG_DIR", (dir / "c").string()}})),
              dir / "c/install");
    EXPECT_EQ(ka::install::config_file(platform::System{}, env_of({})), std::nullopt);

    // Neither the variable, nor the unpack folder, nor permission: nothing,
    // though the home folder holds an install.
    ASSERT_FALSE(ka::install::player_copy_allowed()) << "permission is set only below";
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate(sys, env_of({{"MORVEK_KA_DIR", ""}})), std::nullopt);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, testing::HasSubstr("install: the program's folder " + (dir / "app").string() +
                                        " is not an install (missing Maps_Rus/, Rus_Units.ini)\n"));
    EXPECT_THAT(log, testing::HasSubstr("install: none found (set MORVEK_KA_DIR, or put Morvek "
                                        "into the game folder)\n"));

    // A variable naming a folder that is not an install: explained, then the
    // desktop lookup finds the searched folder and remembers it.
    fs::create_directories(dir / "not");
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate(sys, env_of({{"MORVEK_KA_DIR", (dir / "not").string()}})),
              dir / "home/Games/KA");
    log = testing::internal::GetCapturedStderr();
    const auto why = log.find("install: MORVEK_KA_DIR=" + (dir / "not").string());
    const auto result = log.find("install: " + (dir / "home/Games/KA").string() + "\n");
    EXPECT_NE(why, std::string::npos) << log;
    EXPECT_LT(why, result) << log;
    EXPECT_EQ(read_file(file), (dir / "home/Games/KA").string());

    // The variable naming an install wins and is remembered.
    make_install(dir / "own");
    EXPECT_EQ(locate(sys, env_of({{"MORVEK_KA_DIR", (dir / "own").string()}})), dir / "own");
    EXPECT_EQ(read_file(file), (dir / "own").string());

    // The unpack folder beside the program, taken without the variable and
    // never remembered.
    make_install(dir / "app/KovendarAges");
    EXPECT_EQ(locate(sys, env_of({})), dir / "app/KovendarAges");
    EXPECT_EQ(read_file(file), (dir / "own").string());
    fs::remove_all(dir / "app/KovendarAges");

    // With permission the player's own copy is looked for.
    EXPECT_FALSE(ka::install::allow_player_copy());
    EXPECT_TRUE(ka::install::allow_player_copy());
    EXPECT_TRUE(ka::install::player_copy_allowed());
    EXPECT_EQ(locate(sys, env_of({})), dir / "own");

    // The program's folder, when it is an install, comes before the
    // remembered one.
    make_install(dir / "app");
    EXPECT_EQ(ka::install::exe_dir(sys), dir / "app");
    EXPECT_EQ(locate(sys, env_of({})), dir / "app");
}

TEST(InstallBase, KeepsTheLastFolderSet) {
    ka::install::set_base_dir("/games/one");
    ka::install::set_base_dir("/games/two");
    EXPECT_EQ(ka::install::base_dir(), Path("/games/two"));
}

}  // namespace
