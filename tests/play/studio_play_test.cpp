// The studio played through the real program by its scripts, as a modder
// makes a first package and plays it: from the start page's New package to a
// package folder of its own, its map painted with two terrains and a road,
// the hero's start, a castle and an army placed, the army moved, the move
// undone and redone, a mistake in its troops shown by the build and mended,
// the files saved and the package played to its map and back; then, after a
// hand edit of its texts made in another editor, the same folder opened with
// `morvek --studio`: a trigger for the hero entering the castle, the dialog it
// shows, a story variable, every file saved and built with no problem, and
// the package played until the hero walks into the castle and wins; in
// English and in Russian.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>

#include "base/atomic_file.h"
#include "pack/map/map.h"
#include "pack/terrain/terrain.h"
#include "play/player.h"
#include "play/script.h"
#include "studio/newpkg.h"
#include "support/support.h"
#include "ui/games/test_install.h"
#include "ui/shell/app/app.h"
#include "ui/studio/screen.h"

namespace {
namespace studio_play_tests {

namespace fs = std::filesystem;

using testing_support::read_file;

struct StudioRun {
    const char* map_file;    // the map half's script
    const char* story_file;  // the story half's script
    const char* name;        // the map run's name
    const char* story_name;  // the story run's
    const char* language;
    std::string folder;  // the folder name the script types
    std::string id;      // the package id made of it
    // The castle's and the army's names, which placing them wrote as their
    // ids into every language file, as the modder gives them by hand in the
    // other language's file.
    const char* other_language;
    const char* castle_name;
    const char* army_name;
    // The dialog's texts the story script typed, as the run's language's
    // file holds them.
    const char* dialog_texts;
};

// What a modder typed into the package's texts in another editor between
// the two runs: a comment and a key of their own.
constexpr std::string_view HAND_EDIT =
    "\n# Notes kept by hand: the studio leaves them be.\n"
    "[notes]\n"
    "todo = \"a second map\"\n";

// The trigger and the variable the story script made, as the studio writes
// them.
constexpr std::string_view TRIGGERS =
    "# The triggers of the map main: when the story moves, and what it does.\n"
    "\n"
    "[[trigger]]\n"
    "id = \"trigger_1\"\n"
    "map = \"main\"\n"
    "when = { event = \"hero_enters_building\", building = \"castle_1\" }\n"
    "then = [\n"
    "    { dialog = \"new_dialog\" },\n"
    "    { set = \"castle_visited\", value = 1 },\n"
    "    { victory = true },\n"
    "]\n"
    "\n"
    "[vars]\n"
    "castle_visited = 0\n";

constexpr std::string_view DIALOGS =
    "# The dialogs of the map main: windows the story opens, with their choices.\n"
    "\n"
    "[[dialog]]\n"
    "id = \"new_dialog\"\n"
    "title = \"new_dialog.title\"\n"
    "text = \"new_dialog.text\"\n"
    "\n"
    "[[dialog.choice]]\n"
    "id = \"choice\"\n"
    "text = \"new_dialog.choice\"\n";

play::Script script_of(const char* file) {
    return play::load((testing_support::source_dir() / "tests/play" / file).string());
}

void append(const fs::path& path, std::string_view text) {
    ASSERT_TRUE(base::write_atomically(path, read_file(path) + std::string(text))) << path;
}

// The files the map run left: the new package under its folder name, its
// map with every entry the script placed at its cell, the brush's strokes
// in terrain.png.
void check_map_files(const StudioRun& r, const fs::path& package) {
    ASSERT_TRUE(fs::is_regular_file(package / "package.toml")) << "no package in " << package;
    EXPECT_NE(read_file(package / "package.toml").find("id = \"" + r.id + "\""), std::string::npos);
    const std::string text = read_file(package / "maps/main/map.toml");
    const auto map = pack::map::read(text);
    ASSERT_TRUE(map) << map.error().message << "\n" << text;
    // The hero dragged to its start; the starter's comment kept in place.
    EXPECT_EQ(map->hero.cell, (pack::map::Cell{21, 24})) << text;
    EXPECT_NE(text.find("# The one enemy army: the victory is beating it.\n[[army]]\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(map->building.size(), 1u) << text;
    EXPECT_EQ(map->building[0].value.id, "castle_1");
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
    // Marsh (8) on row 10 and sand dunes (10) on row 14 from column 8 to 20,
    // the road (4) on row 25 from column 2 to 22; every other cell the
    // starter's.
    testing_support::TempDir fresh;
    const auto starter = studio::newpkg::create(fresh.path(), r.folder);
    ASSERT_TRUE(starter) << starter.error();
    const auto grid_of = [](const fs::path& png) {
        const std::string bytes = read_file(png);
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

void play_studio(const StudioRun& r) {
    const play::Script map_script = script_of(r.map_file);
    ASSERT_FALSE(map_script.error) << *map_script.error;
    const play::Script story_script = script_of(r.story_file);
    ASSERT_FALSE(story_script.error) << *story_script.error;
    // The home folder, where a new package goes, shows on the start page:
    // one of a fixed length under /tmp whatever the temporary folder.
    const fs::path home =
        fmt::format("/tmp/morvek-play-{}-{:08}", r.name, static_cast<long>(::getpid()));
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
    const fs::path package = home / r.folder;
    {
        play::Player player(play::reviewed_run(r.name, r.language));
        const play::Outcome out = player.play(map_script.steps);
        if (!play::walked(out, player, map_script.steps.size())) return;
    }
    check_map_files(r, package);
    if (testing::Test::HasFatalFailure()) return;

    // The hand edit outside the studio: the castle's and the army's names in
    // the other language, and a note of the modder's own in both files.
    const fs::path other = package / "texts" / (std::string(r.other_language) + ".toml");
    std::string other_text = read_file(other);
    for (const auto& [id, name] : {std::pair{"castle_1", r.castle_name}, {"army_1", r.army_name}}) {
        const std::string placed = "name = \"" + std::string(id) + "\"";
        const std::size_t at = other_text.find(placed);
        ASSERT_NE(at, std::string::npos) << id << " is not named in " << other << ":\n"
                                         << other_text;
        other_text.replace(at, placed.size(), "name = \"" + std::string(name) + "\"");
    }
    ASSERT_TRUE(base::write_atomically(other, other_text)) << other;
    append(package / "texts/en.toml", HAND_EDIT);
    append(package / "texts/ru.toml", HAND_EDIT);
    if (testing::Test::HasFatalFailure()) return;
    const std::string en_before = read_file(package / "texts/en.toml");
    const std::string ru_before = read_file(package / "texts/ru.toml");
    const std::string map_before = read_file(package / "maps/main/map.toml");

    play::Player player(
        play::reviewed_run(r.story_name, r.language, {"--studio", package.string()}));
    const play::Outcome out = player.play(story_script.steps);
    if (!play::walked(out, player, story_script.steps.size())) return;
    const auto& shown = player.app().studio_state.screen;
    ASSERT_TRUE(shown) << "the run ends in the studio";
    const ui::studio::StudioScreen& studio = *shown;
    EXPECT_EQ(studio.name, r.folder);
    EXPECT_FALSE(studio.ws.any_dirty());
    EXPECT_GT(studio.slow_gen, 0u);
    for (const auto& d : studio.problems) ADD_FAILURE() << d.file << ": " << d.message;
    for (const auto& d : studio.ws.diagnostics) ADD_FAILURE() << d.file << ": " << d.message;

    // The files on disk: the trigger, the variable and the dialog in the
    // files made for the map, the typed texts in the language's file.
    EXPECT_EQ(read_file(package / "triggers/main.toml"), TRIGGERS);
    EXPECT_EQ(read_file(package / "dialogs/main.toml"), DIALOGS);
    // Each language file as it was, the hand edit byte for byte, and the
    // dialog's table after it.
    const std::string en = read_file(package / "texts/en.toml");
    const std::string ru = read_file(package / "texts/ru.toml");
    ASSERT_TRUE(en.starts_with(en_before)) << en;
    ASSERT_TRUE(ru.starts_with(ru_before)) << ru;
    const bool russian = std::string_view(r.language) == "ru";
    const std::string placeholders =
        "\n[new_dialog]\ntitle = \"new_dialog\"\ntext = \"new_dialog\"\nchoice = \"choice\"\n";
    EXPECT_EQ(en.substr(en_before.size()), russian ? placeholders : r.dialog_texts);
    EXPECT_EQ(ru.substr(ru_before.size()), russian ? r.dialog_texts : placeholders);
    // The map as the map run left it: the story run writes no map file.
    EXPECT_EQ(read_file(package / "maps/main/map.toml"), map_before);
}

TEST(StudioScript, ANewPackageMadeWrittenAndPlayedToVictory) {
    play_studio({"studio.play", "studio_story.play", "studio", "story", "en", "Ford Watch",
                 "ford-watch", "ru", "Дозорный замок", "Ополчение брода",
                 "\n[new_dialog]\ntitle = \"Watch Castle\"\ntext = \"The warden opens the "
                 "gate.\"\nchoice = \"Thank you.\"\n"});
}

TEST(StudioScript, TheSameInRussian) {
    play_studio({"studio_ru.play", "studio_story_ru.play", "studio-ru", "story-ru", "ru",
                 "Брод Дозор", "new-package", "en", "Watch Castle", "Ford Militia",
                 "\n[new_dialog]\ntitle = \"Дозорный замок\"\ntext = \"Страж открывает "
                 "ворота.\"\nchoice = \"Спасибо.\"\n"});
}

}  // namespace studio_play_tests
}  // namespace
