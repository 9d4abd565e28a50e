// The replay recording of the running game, followed once a frame: started,
// resumed from a loaded save's replay place, fed and closed as the option
// `record_game` and the game come and go, and closed at exit.
#pragma once

#include <filesystem>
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
// Before the record `path` is watched: when it is the live session's file,
// everything recorded so far is written, with a checkpoint of `game` (the
// running one, if any) when its day is past the last one.
void bring_up_to_date(const std::filesystem::path& path, const rules::game::Game* game);
// Once at exit, before the session keeper ends.
void quit(std::optional<rules::game::Game>& game);

}  // namespace ui::recording
