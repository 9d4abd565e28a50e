// The studio played through the real program by its script, as a modder
// makes a first package: from the start page's New package to a package
// folder of its own, its map painted with the brush, an army placed, the
// files saved, the placing undone and redone, and the package played to its
// map and back; in English and in Russian.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "play/player.h"
#include "play/script.h"
#include "studio/newpkg.h"
#include "support/support.h"
#include "ui/games/test_install.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// `folder`: the folder name the script types; `id`: the package id made of it.
void play_studio(const char* file, const char* name, const char* language,
                 const std::string& folder, const std::string& id) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / file).string());
    ASSERT_FALSE(script.error) << *script.error;
    // The home folder, where a new package goes, shows on the start page:
    // one of a fixed length under /tmp whatever the temporary folder.
    const fs::path home =
        fmt::format("/tmp/morvek-play-{}-{:08}", name, static_cast<long>(::getpid()));
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::create_directories(home);
    struct Gone {
        fs::path dir;
        ~Gone() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } gone{home};
    testing_support::EnvVar home_var("HOME", home.string());
    // The small install the map canvas needs, with the bandit (unit 62) of
    // the new package's raiders.
    testing_support::TempDir ka;
    test_install::Install install = test_install::with_tutorial();
    while (install.units.size() < 62)
        install.units.push_back("Unit" + std::to_string(install.units.size() + 1));
    install.units.back() = "Разбойник";
    test_install::write(ka / "Kovendar", install);
    testing_support::EnvVar ka_var("MORVEK_KA_DIR", (ka / "Kovendar").string());
    // Started in the checkout, as `scripts/run` starts it: the start page
    // finds its example there.
    struct Cwd {
        fs::path before = fs::current_path();
        ~Cwd() { fs::current_path(before); }
    } cwd;
    fs::current_path(testing_support::source_dir());
    play::Player player(play::reviewed_run(name, language));
    const play::Outcome out = player.play(script.steps);
    play::walked(out, player, script.steps.size());

    // The files on disk: the new package under its folder name, its map
    // with the army the script placed.
    const fs::path package = home / folder;
    ASSERT_TRUE(fs::is_regular_file(package / "package.toml")) << "no package in " << home;
    EXPECT_NE(read(package / "package.toml").find("id = \"" + id + "\""), std::string::npos);
    // The starter map's one army, and the one placed.
    const std::string map = read(package / "maps/main/map.toml");
    std::size_t armies = 0;
    for (auto at = map.find("[[army]]"); at != std::string::npos; at = map.find("[[army]]", at + 1))
        ++armies;
    EXPECT_EQ(armies, 2u) << map;
    // The brush's stroke: the terrain is not the starter's any more.
    testing_support::TempDir fresh;
    const auto starter = studio::newpkg::create(fresh.path(), folder);
    ASSERT_TRUE(starter) << starter.error();
    EXPECT_NE(read(package / "maps/main/terrain.png"), read(*starter / "maps/main/terrain.png"));
}

TEST(StudioScript, ANewPackagePaintedAndSaved) {
    play_studio("studio.play", "studio", "en", "Ford Watch", "ford-watch");
}

TEST(StudioScript, TheSameInRussian) {
    play_studio("studio_ru.play", "studio-ru", "ru", "Брод Дозор", "new-package");
}

}  // namespace
