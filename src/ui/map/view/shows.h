// The map shows queue: the shows the world map plays when the rules open the
// fog, the opening show around the hero when a game comes onto the map, and
// what the app asks of them (whether they hold its dialogs back, whether one
// is due while another screen is open).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/types.h"
#include "ui/core/dialog.h"
#include "ui/map/scene/showing.h"

namespace rules::game {
struct Game;
struct Shown;
}  // namespace rules::game

namespace ui::world_view {

struct MapView;

// The camera's glide to a show and the return glide (seconds).
inline constexpr double SHOW_GLIDE_S = 0.8;
// A show is dropped this long after its start.
inline constexpr double SHOW_LENGTH_S = 2.0;
// Its ring runs from SHOW_GLIDE_S for this long.
inline constexpr double SHOW_RING_S = 1.2;

// A show waits while a queued dialog shows its window, or, without a
// window, while any dialog is queued.
bool waits(const std::optional<std::uint16_t>& after_window,
           const std::deque<dialog::Dialog>& dialogs);

// Drops every show, the return glide, the opening show, the spell effects,
// the route plan and the building to return to, with the figures' idle
// state, the ships' wakes and the weather's shown state.
void forget_shows(MapView& view);
// Forgets the shows, then opens the explored cells around the hero (9, 10
// or 11 cells by the hero's archetype) as the opening show, already past
// its camera phase.
void open_around_hero(MapView& view, const rules::game::Game& game);
// The app keeps its front dialog back this frame: a return glide runs, the
// front show does not wait, or a spell effect is queued.
bool holds_dialogs(const MapView& view, const std::deque<dialog::Dialog>& dialogs);
// A show is ready to play (queued or still in the game's list), so another
// screen must give way to the map.
bool shows_due(const MapView& view, const rules::game::Game& game,
               const std::deque<dialog::Dialog>& dialogs);
// A return glide runs or the front show plays: spell effects wait.
bool shows_playing(const MapView& view, const std::deque<dialog::Dialog>& dialogs);

// Takes the game's new shows whole into the queue.
void take_new_shows(MapView& view, rules::game::Game& game);
// One frame of the queue at the map clock: the return glide, else the front
// show's glide and end; the opening show's end. `followed` is the view
// centre the map follows without shows.
void play_shows(MapView& view, const std::deque<dialog::Dialog>& dialogs, gfx::Vec2 followed);

// The ring's progress at `now`, eased: 0 until SHOW_GLIDE_S after the start
// (and for a show not started), 1 at SHOW_LENGTH_S.
float ring_progress(const Showing& show, double now);

// The opening show and the queue, for the scene.
std::vector<std::shared_ptr<const Showing>> shows_in_progress(const MapView& view);

}  // namespace ui::world_view
