// The frame's saving step: the game's requested autosave, then the session
// keeper's tick with the frame's judgement of whether the player is playing.
#pragma once

namespace ui {
struct AppContext;
}

namespace ui::session {

class Keeper;

// `playing_early` is the first half of the playing judgement, taken before
// the screen body (no dialog, update window, benchmark, pending building,
// battle contact or endless wait).
bool playing(const AppContext& app, bool playing_early);
void saving_step(AppContext& app, Keeper& keeper, bool playing_early);

}  // namespace ui::session
