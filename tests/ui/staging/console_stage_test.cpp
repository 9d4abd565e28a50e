// The staging's console variables on the app's own console: the
// commands of MORVEK_SCENE_CONSOLE entered with their results and errors,
// and the input line of MORVEK_SCENE_CONSOLE_LINE set as a recall.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/game/cheats.h"
#include "ui/dialogs/console.h"
#include "ui/staging/scenes.h"
#include "ui/staging/staging_fixture.h"

namespace {
namespace console_stage_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;
using ui::console::LogLine;

using ConsoleStaging = staging_test::StagingApp;

TEST_F(ConsoleStaging, TheStagedLinesAndInputReachTheConsole) {
    ui::console::Console& console = app->console;
    auto g = snap::staged_game(*app, "Isles");
    ASSERT_TRUE(g);
    app->game = std::move(*g);
    const std::int32_t gold = app->game->gold;
    EnvVar scene_text("MORVEK_SCENE", "fonts");
    EnvVar commands("MORVEK_SCENE_CONSOLE", "gold 50; nosuch");
    EnvVar line("MORVEK_SCENE_CONSOLE_LINE", "mana");
    snap::stage(*app);
    EXPECT_TRUE(console.open);
    EXPECT_EQ(console.log, (std::vector<LogLine>{
                               {"Cheat console: help lists the commands; ~ or Esc closes it.", 1},
                               {"> gold 50", 0},
                               {"Gold: " + std::to_string(gold + 50) + ".", 1},
                               {"> nosuch", 0},
                               {rules::cheats::parse("nosuch").error().message(), 2}}));
    EXPECT_EQ(console.line, "mana");
    EXPECT_EQ(console.shown, "mana") << "set as a recall: no completions";
    EXPECT_TRUE(console.suggestions.empty());
    EXPECT_TRUE(console.history.empty()) << "the staging runs its commands itself";
}

}  // namespace console_stage_tests
}  // namespace
