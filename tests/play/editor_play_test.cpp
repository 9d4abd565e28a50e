// The map editor played through the real program by its script, as a
// modder would: a new map painted, a building, an army and an event with a
// dialog placed, the map checked with a problem shown and mended, saved as
// a .KAm, test-played to the map with the placed objects, and opened again
// from the file with every record as saved; in English and in Russian.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ka/kam.h"
#include "play/player.h"
#include "play/script.h"
#include "support/support.h"
#include "ui/editor/screen.h"
#include "ui/shell/app/app.h"

namespace {

// `map`: the name the script saves the map under; `message`: the dialog it
// types into the event.
void play_editor(const char* file, const char* name, const char* language, const std::string& map,
                 const std::string& message) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / file).string());
    ASSERT_FALSE(script.error) << *script.error;
    // The maps folder shows on the screen (Save as, the status line): one of
    // a fixed length under /tmp whatever the temporary folder, so that the
    // pictures differ in a few digits of the process id at most.
    const std::filesystem::path maps =
        fmt::format("/tmp/morvek-play-{}-{:08}/maps", name, static_cast<long>(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(maps.parent_path(), ec);
    struct Gone {
        std::filesystem::path dir;
        ~Gone() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } gone{maps.parent_path()};
    testing_support::EnvVar maps_var("MORVEK_MAPS_DIR", maps.string());
    play::Player player(play::reviewed_run(name, language, {"--editor"}));
    const play::Outcome out = player.play(script.steps);
    if (!play::walked(out, player, script.steps.size())) return;

    // The script ends on the saved map opened again over a new one: the
    // editor shows every record of the file.
    const auto saved = ka::kam::Scenario::load(maps / (map + ".KAm"));
    ASSERT_TRUE(saved) << "no map saved in " << maps;
    ASSERT_TRUE(player.app().editor_screen);
    const ka::kam::Scenario& shown = player.app().editor_screen->doc.scenario;
    EXPECT_EQ(shown.buildings.size(), 1u);
    EXPECT_EQ(shown.armies.size(), 1u);
    ASSERT_EQ(shown.events.size(), 1u);
    EXPECT_EQ(shown.events[0].message, message);
    EXPECT_EQ(shown, *saved);
}

TEST(EditorPlay, AMapMadeSavedTestPlayedAndOpenedAgain) {
    play_editor("editor.play", "editor", "en", "Marsh road", "The ford is watched. Turn back.");
}

TEST(EditorPlay, TheSameInRussian) {
    play_editor("editor_ru.play", "editor-ru", "ru", "Болотная дорога",
                "Брод стерегут. Поворачивай назад.");
}

}  // namespace
