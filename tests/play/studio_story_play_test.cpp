// The studio's Story workspace played through the real program by its
// script, as a modder writes a package's story: a trigger for the hero
// entering a building, a dialog it shows, a story variable, every file
// saved and built with no problem, and the package played from the studio
// until the hero walks into the building and wins; in English and Russian.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/atomic_file.h"
#include "play/player.h"
#include "play/script.h"
#include "studio/newpkg.h"
#include "support/support.h"
#include "ui/games/test_install.h"
#include "ui/shell/app/app.h"
#include "ui/shell/studio_seam.h"
#include "ui/studio/screen.h"

namespace {
namespace studio_story_play_tests {

namespace fs = std::filesystem;

void append(const fs::path& path, std::string_view text) {
    ASSERT_TRUE(base::write_atomically(path, testing_support::read_file(path) + std::string(text)))
        << path;
}

// What a modder typed into the package's texts in another editor before
// opening it in the studio: a comment and a key of their own.
constexpr std::string_view HAND_EDIT =
    "\n# Notes kept by hand: the studio leaves them be.\n"
    "[notes]\n"
    "todo = \"a second map\"\n";

// The package the story is written for: the new package's starter map with
// a village a few cells east of the hero's start (25, 25), then the hand
// edit. Takes the package folder a map made in the studio leaves as well.
void prepare_story_map(const fs::path& package) {
    const fs::path map = package / "maps/main/map.toml";
    ASSERT_TRUE(fs::is_regular_file(map)) << map;
    append(map,
           "\n[[building]]\n"
           "id = \"mill\"\n"
           "type = \"village\"\n"
           "name = \"mill.name\"\n"
           "cell = [30, 24]\n"
           "faction = \"ally\"\n");
    append(package / "texts/en.toml", "\n[mill]\nname = \"Old Mill\"\n");
    append(package / "texts/ru.toml", "\n[mill]\nname = \"Старая мельница\"\n");
    append(package / "texts/en.toml", HAND_EDIT);
    append(package / "texts/ru.toml", HAND_EDIT);
}

struct StoryRun {
    const char* file;
    const char* name;
    const char* language;
    // The texts the script typed, as the language's file holds them.
    const char* texts;
};

// The trigger and the variable the script made, as the studio writes them.
constexpr std::string_view TRIGGERS =
    "# The triggers of the map main: when the story moves, and what it does.\n"
    "\n"
    "[[trigger]]\n"
    "id = \"trigger_1\"\n"
    "map = \"main\"\n"
    "when = { event = \"hero_enters_building\", building = \"mill\" }\n"
    "then = [\n"
    "    { dialog = \"new_dialog\" },\n"
    "    { set = \"mill_visited\", value = 1 },\n"
    "    { victory = true },\n"
    "]\n"
    "\n"
    "[vars]\n"
    "mill_visited = 0\n";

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

void play_story(const StoryRun& r) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / r.file).string());
    ASSERT_FALSE(script.error) << *script.error;
    testing_support::TempDir home;
    testing_support::EnvVar home_var("HOME", home.path().string());
    const auto made = studio::newpkg::create(home.path(), "Mill Road");
    ASSERT_TRUE(made) << made.error();
    const fs::path package = *made;
    prepare_story_map(package);
    if (testing::Test::HasFatalFailure()) return;
    const std::string en_before = testing_support::read_file(package / "texts/en.toml");
    const std::string ru_before = testing_support::read_file(package / "texts/ru.toml");
    // The small install the map needs, with the bandit (unit 62) of the
    // starter's raiders.
    testing_support::TempDir ka;
    test_install::Install install = test_install::with_tutorial();
    while (install.units.size() < 62)
        install.units.push_back("Unit" + std::to_string(install.units.size() + 1));
    install.units.back() = "Разбойник";
    test_install::write(ka / "Kovendar", install);
    testing_support::EnvVar ka_var("MORVEK_KA_DIR", (ka / "Kovendar").string());

    play::Player player(play::reviewed_run(r.name, r.language, {"--studio", package.string()}));
    const play::Outcome out = player.play(script.steps);
    if (!play::walked(out, player, script.steps.size())) return;
    auto* seam = dynamic_cast<ui::StudioSeam*>(player.app().seams.studio.get());
    ASSERT_TRUE(seam && seam->screen()) << "the run ends in the studio";
    const ui::studio::StudioScreen& studio = *seam->screen();
    EXPECT_EQ(studio.name, "Mill Road");
    EXPECT_FALSE(studio.ws.any_dirty());
    EXPECT_GT(studio.slow_gen, 0u);
    for (const auto& d : studio.problems) ADD_FAILURE() << d.file << ": " << d.message;
    for (const auto& d : studio.ws.diagnostics) ADD_FAILURE() << d.file << ": " << d.message;

    // The files on disk: the trigger, the variable and the dialog in the
    // files made for the map, the typed texts in the language's file.
    EXPECT_EQ(testing_support::read_file(package / "triggers/main.toml"), TRIGGERS);
    EXPECT_EQ(testing_support::read_file(package / "dialogs/main.toml"), DIALOGS);
    // Each language file as it was, the hand edit byte for byte, and the
    // dialog's table after it.
    const std::string en = testing_support::read_file(package / "texts/en.toml");
    const std::string ru = testing_support::read_file(package / "texts/ru.toml");
    ASSERT_TRUE(en.starts_with(en_before)) << en;
    ASSERT_TRUE(ru.starts_with(ru_before)) << ru;
    const bool russian = std::string_view(r.language) == "ru";
    const std::string placeholders =
        "\n[new_dialog]\ntitle = \"new_dialog\"\ntext = \"new_dialog\"\nchoice = \"choice\"\n";
    EXPECT_EQ(en.substr(en_before.size()), russian ? placeholders : r.texts);
    EXPECT_EQ(ru.substr(ru_before.size()), russian ? r.texts : placeholders);
}

TEST(StudioStoryScript, ATriggerDialogAndVariablePlayedToVictory) {
    play_story({"studio_story.play", "story", "en",
                "\n[new_dialog]\ntitle = \"The Old Mill\"\ntext = \"The miller waves you in.\"\n"
                "choice = \"Thank you.\"\n"});
}

TEST(StudioStoryScript, TheSameInRussian) {
    play_story({"studio_story_ru.play", "story-ru", "ru",
                "\n[new_dialog]\ntitle = \"Старая мельница\"\ntext = \"Мельник машет вам "
                "рукой.\"\nchoice = \"Спасибо.\"\n"});
}

}  // namespace studio_story_play_tests
}  // namespace
