// The studio played through the real program by its script, as a modder
// makes a first package: from the start page's New package to a package
// folder of its own, its map painted with two terrains and a road, the hero's
// start, a castle and an army placed, the army moved, the move undone and
// redone, a mistake in its troops shown by the build and mended, the files
// saved and the package played to its map and back; in English and in
// Russian.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "pack/map/map.h"
#include "pack/terrain/terrain.h"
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
    // with every entry the script placed at its cell.
    const fs::path package = home / folder;
    ASSERT_TRUE(fs::is_regular_file(package / "package.toml")) << "no package in " << home;
    EXPECT_NE(read(package / "package.toml").find("id = \"" + id + "\""), std::string::npos);
    const std::string text = read(package / "maps/main/map.toml");
    const auto map = pack::map::read(text);
    ASSERT_TRUE(map) << map.error().message << "\n" << text;
    // The hero dragged to its start; the starter's comment kept in place.
    EXPECT_EQ(map->hero.cell, (pack::map::Cell{21, 24})) << text;
    EXPECT_NE(text.find("# The one enemy army: the victory is beating it.\n[[army]]\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(map->building.size(), 1u) << text;
    EXPECT_EQ(map->building[0].value.type, "castle");
    EXPECT_EQ(map->building[0].value.cell, (pack::map::Cell{30, 16}));
    // The starter's raiders and the army placed, at the cell it was moved to,
    // its troops as mended.
    ASSERT_EQ(map->army.size(), 2u) << text;
    EXPECT_EQ(map->army[0].value.id, "raiders");
    EXPECT_EQ(map->army[0].value.cell, (pack::map::Cell{40, 40}));
    const pack::map::ArmySpec& placed = map->army[1].value;
    EXPECT_EQ(placed.id, "army_1");
    EXPECT_EQ(placed.cell, (pack::map::Cell{19, 32}));
    ASSERT_EQ(placed.troops.size(), 1u);
    EXPECT_EQ(placed.troops[0].unit, "ka:militiaman");
    // The brush's strokes in terrain.png: marsh (8) on row 10 and sand
    // dunes (10) on row 14 from column 8 to 20, the road (4) on row 25 from
    // column 2 to 22; every other cell the starter's.
    testing_support::TempDir fresh;
    const auto starter = studio::newpkg::create(fresh.path(), folder);
    ASSERT_TRUE(starter) << starter.error();
    const auto grid_of = [](const fs::path& png) {
        const std::string bytes = read(png);
        return pack::terrain::decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {});
    };
    const auto painted = grid_of(package / "maps/main/terrain.png");
    const auto before = grid_of(*starter / "maps/main/terrain.png");
    ASSERT_TRUE(painted && before);
    ASSERT_EQ(painted->width, before->width);
    ASSERT_EQ(painted->height, before->height);
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < painted->height; ++y)
        for (std::uint32_t x = 0; x < painted->width; ++x) {
            std::uint8_t want = before->codes[y * before->width + x];
            if (x >= 8 && x <= 20 && y == 10) want = 8;
            if (x >= 8 && x <= 20 && y == 14) want = 10;
            if (x >= 2 && x <= 22 && y == 25) want = 4;
            const std::uint8_t got = painted->codes[y * painted->width + x];
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "terrain at (" << x << ", " << y << "): " << int(got) << ", not "
                              << int(want);
        }
}

TEST(StudioScript, ANewPackagePaintedAndSaved) {
    play_studio("studio.play", "studio", "en", "Ford Watch", "ford-watch");
}

TEST(StudioScript, TheSameInRussian) {
    play_studio("studio_ru.play", "studio-ru", "ru", "Брод Дозор", "new-package");
}

}  // namespace
