// The games' screens as the shell's screen table calls them: the scenario
// list, the tutorial offer, the class choice, loading, the victory screen,
// the summary, the replay, the save window and the custom battle set-up; and
// the game flow's steps around them: the exit dialog's answer, a record
// opened, a save loaded, a battle restarted or begun, the story's end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "ui/core/screen.h"

namespace rules::game {
struct Game;
}

namespace ui {
struct AppContext;
struct FrameContext;
}  // namespace ui

namespace ui::saves {
struct Cloud;
}  // namespace ui::saves

namespace ui::new_game {
struct BarPort;
}  // namespace ui::new_game

namespace ui::games {

// The choice bar asks `bar` for the staged mod list.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::ScenarioSelect& state,
                            new_game::BarPort& bar);
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::TutorialOffer& state);
// Refuses a scenario whose map needs units or items the install lacks.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::ClassSelect& state);
// The load screen asks `cloud` for the cloud saves.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Load& state,
                            saves::Cloud& cloud);
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Victory& state);
// Leaves its answer in the frame context.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Summary& state);
// The replay's next screen once it finished: the one it holds, else the map.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Watch& state);
// The save window asks `cloud` for the save lines' marks.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Save& state,
                            saves::Cloud& cloud);
// A round to fight sets the frame's custom-round request.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::CustomBattleSetup& state);

// The exit dialog's answer, numbered as its buttons; none while nothing is chosen.
enum class ExitAnswer : std::int8_t {
    Dismissed = -1,
    Quit = 0,
    ToMenu = 1,
    Restart = 2,
    Keys = 3,
    Photo = 4,
    Retreat = 5,
    BattleCode = 6,
};
std::optional<ExitAnswer> exit_dialog(screens::Menu& menu, std::string_view title,
                                      std::string_view warning);

// Whether a new game starts with the tutorial offer.
bool tutorial_offered(const AppContext& app);
// A replay of the running game's record that returns to `back` (moved into
// it), on the content in play; the error with `back` left as it was.
base::Result<Screen, std::string> open_record(AppContext& app, std::unique_ptr<Screen>& back);
// The battle of a start record again.
void restart_battle(AppContext& app, BattleStart start);
// A new game on the built-in content for a restart, with the old game's
// experimental-rules choice and hero name; none when it cannot start.
std::optional<rules::game::Game> start_with_rules(AppContext& app, const rules::game::Game& old);
// The game's ending, a package story's or the map events', once what its
// last events showed reached the screens and no event window or question is
// open: 1 victory, 2 defeat, 0 none.
std::uint8_t story_end(const AppContext& app);
// The battle screen of the pending contact, its autosave written (with the
// session snapshot when `keeper`); none without a game.
std::optional<Screen> battle(AppContext& app, bool keeper);
// As above, with the session snapshot outside a test play: a map battle.
std::optional<Screen> battle(AppContext& app);
// The summary of the game's end; none without a game.
std::optional<Screen> summary(AppContext& app, bool defeat);
// The next campaign map's game of a won game.
std::optional<rules::game::Game> hand_over(AppContext& app);

}  // namespace ui::games
