// The screen after a won or lost map, the hand-over of a won campaign map,
// and the custom battle set-up with its rounds.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/screen.h"

namespace ui::assets {
class Assets;
}

namespace ui {

struct AppContext;

// The summary when the setting asks for it (never in a test play), else
// `finish_victory`.
Screen victory_end(AppContext& app);
// The victory screen of a game won in battle, after the summary when the
// setting asks for it (never in a test play).
Screen battle_won(AppContext& app);
// The summary as above, else the game is dropped for the main menu.
Screen defeat_end(AppContext& app);
// A test play shows the victory screen and keeps its game; else the next
// campaign map's world map, or the main menu without the game.
Screen finish_victory(AppContext& app);
// The custom battle set-up, made on the first visit and kept.
void open_custom(AppContext& app);
// The next round's custom battle screen; none when no battle can start.
std::optional<Screen> custom_round(AppContext& app);
// One frame of the set-up screen, drawn with the art: 0 fight a round, 1
// back, 2 stay.
std::uint8_t custom_setup(AppContext& app, assets::Assets& assets);

}  // namespace ui
