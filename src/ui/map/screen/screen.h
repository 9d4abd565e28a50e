// The world map screen over the app: its frame, the map view the app keeps
// with what the last frame left, and the calls the shell makes on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/types.h"
#include "rules/game/events.h"
#include "settings/choices.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/map/pan_world.h"
#include "ui/map/view/map_view.h"

namespace ui::map_screen {

// What the app keeps of the world map. It takes back the per-thread state
// the map leaves for the screens below the shell when it goes: the summary's
// minimap picture, which reads the app's art, and the last camera, which the
// backdrops look through.
struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    world_view::MapView view;
    // The pieces of the frame tests replace; without a battle piece a click
    // on a guarded location asks the shell for the battle.
    world_view::FrameHooks hooks;
    // The view as the last frame left it, for the frame pacer's idle mark.
    std::optional<pan::ViewState> last_state;
    bool summary_minimap = false;
};

// What the frame asks of the shell besides the next screen.
enum class Request : std::uint8_t { None, Battle };

struct Answer {
    // None while the map stays (or when the battle asked for is the next).
    std::optional<Screen> next;
    // Battle: the battle of the pending contact is started by the shell, and
    // its screen is the next unless `next` is set.
    Request request = Request::None;
};

// One frame of the world map; the main menu without a game.
Answer frame(AppContext& app, FrameContext& ctx, screens::WorldMap& shown);

// The map's own screen answer of the game's events.
std::optional<Screen> handle_events(AppContext& app, std::vector<rules::game::Event> events);

// The opening show around the hero; whether shows are due before a window;
// whether the view's shows hold the dialogs.
void open_around_hero(AppContext& app);
bool shows_due(AppContext& app);
bool holds_dialogs(AppContext& app);

// The transient window state and LAST_CAM reset, with the last frame's view;
// what the view kept of the game before forgotten; the drag dropped on
// leaving the map.
void reset_transient(State& state);
void reset_game(State& state);
void left_map(State& state);
// A battle's screen takes over: the toasts of its contact go.
void battle_opened(State& state);

// The camera looking at a point (map units) with the pending shows forgotten.
void look_at(State& state, gfx::Vec2 at);

// The building window to return to after the shows: pending, taken once no
// show plays and no glide returns, kept, dropped.
bool building_pending(const State& state);
std::optional<screens::Building> take_building(State& state);
void keep_building(State& state, screens::Building building);
void drop_building(State& state);

// The world map behind a building window with the game bar: lit (a village)
// or frozen; the screen a bar button asks for.
std::optional<Screen> window_backdrop(AppContext& app, bool lit);

// The minimap's picture built ahead, and the summary's minimap drawn with
// it; nothing without a window.
void prebuild_minimap(AppContext& app);

// A spell's effect shown on the map at the hero (a village's blessing or
// healing, cast from the window over the map).
void spell_effect(AppContext& app, std::uint32_t spell);

// The performance test's pans: the leftmost and rightmost view centre x along
// the map's middle row at the view's zoom, the row's y and the view's width in
// map units; and the view moved to the centre nearest a point.
std::optional<std::array<float, 4>> pan_path(AppContext& app);
void pan_look(AppContext& app, float x, float y);

// The minimap's size and corner as the player left them.
struct Placement {
    std::optional<std::array<float, 2>> size;
    minimap::Corner corner = minimap::Corner::TopRight;
};
// Seeds the minimap's placement from the settings; the placement, none while
// it is dragged or moved.
void seed_minimap(const Placement& placement);
std::optional<Placement> minimap_placement();

}  // namespace ui::map_screen
