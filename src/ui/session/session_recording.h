// The replay recording of the running game, followed once a frame: started,
// resumed from a loaded save's replay place, fed and closed as the option
// `record_game` and the game come and go, and closed at exit.
#pragma once

#include <optional>

#include "rules/recording/session.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace rules::game {
struct Game;
}
namespace ui::audio {
struct Settings;
}

namespace ui::recording {

// The live session of the UI thread.
inline constinit local::Local<sharp::Cell<std::optional<rules::recording::session::Session>>> LIVE{
    [] { return sharp::Cell<std::optional<rules::recording::session::Session>>{}; }};

// At the start of every frame.
void follow(std::optional<rules::game::Game>& game, const ui::audio::Settings& settings);
// Once at exit, before the session keeper ends.
void quit(std::optional<rules::game::Game>& game);

}  // namespace ui::recording
