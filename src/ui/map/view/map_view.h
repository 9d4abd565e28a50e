// The world map screen's state kept by the app (`MapView`) and one frame of
// the screen (`world_frame`): input turned into orders to the game, game
// time let pass, the game's events turned into messages and windows, the
// scene and the interface drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/core/building_view.h"
#include "ui/core/dialog.h"
#include "ui/core/screen.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/showing.h"
#include "ui/map/view/picking.h"
#include "ui/map/view/toasts.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}
namespace ui::session {
class Keeper;
}

namespace ui::world_view {

struct Camera;

// A glide of the view: when it started (seconds) and the view centre it
// started from (map units).
struct Glide {
    double start = 0.0;
    gfx::Vec2 from;
    bool operator==(const Glide&) const = default;
};

// Where two armies clashed and when (seconds of `clock::now`).
struct ClashPing {
    rules::map::Tile tile;
    double at = 0.0;
    bool operator==(const ClashPing&) const = default;
};

// The right-button drag of the view.
struct Drag {
    static constexpr std::uint8_t PRESSED = 0;  // pressed, not yet moved
    static constexpr std::uint8_t DRAGGING = 1;
    static constexpr std::uint8_t IDLE = 2;
    std::uint8_t state = IDLE;
    gfx::Vec2 pointer;  // at the press, screen pixels
    gfx::Vec2 centre;   // the view centre at the press, map units
    bool operator==(const Drag&) const = default;
};

// The hover mark handed to the scene: the sprite drawn over the tile.
struct HoverMark {
    std::uint8_t tag = 2;  // 0 or 1 shown, 2 none
    std::uint64_t location = 0;
    rules::map::Tile tile;
    std::optional<std::string> sprite;
    gfx::Color color{0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const HoverMark&) const = default;
};

// Keeps a location's hover alive for a moment after the pointer left it.
struct HoverHold {
    bool on = false;
    std::uint64_t location = 0;
    double at = 0.0;
    bool operator==(const HoverHold&) const = default;
};

// The world map screen's state, kept by the app.
struct MapView {
    // Shows: the glide back after them (map clock), the opening show around
    // the hero (not in the queue; null for none) and the queue, played from
    // the front. Shared with the scene, which reads them as it draws.
    std::optional<Glide> returning;
    std::shared_ptr<Showing> opening;
    std::deque<std::shared_ptr<Showing>> shows;
    // Spell effects still to be played on the map.
    std::deque<SpellFx> spell_fx;
    // The map's own clock (seconds): the frame time clamped to 0 .. 1/30 s
    // added each frame.
    double clock = 0.0;
    // The time of the previous frame in whole milliseconds.
    std::optional<std::int64_t> frame_stamp;
    // Where the view looks instead of at the hero (map units).
    std::optional<gfx::Vec2> view_override;
    // The scale of map units: 1 draws a tile 32 pixels wide (not the
    // camera's pixels per map unit). 1.1 to the power `zoom_step` times the
    // home zoom.
    float zoom = 1.0f;
    std::int32_t zoom_step = 0;
    // The centre-on-hero glide.
    std::optional<Glide> centring;
    std::optional<RoutePlan> route_plan;
    // The building window to return to after the shows.
    std::optional<building_view::BuildingView> back_to;
    // Oldest first, at most 5.
    Toasts toasts;
    // Oldest first, at most 4.
    std::deque<ClashPing> clash_pings;
    bool minimap_open = false;
    bool debug_open = false;
    Drag drag;
    // Hover and cursor.
    HoverMark hover;
    HoverHold hover_hold;
    std::optional<rules::map::Tile> hover_tile;
    std::uint8_t cursor = 0;  // a cursor::WANT kind
    std::uint8_t was_busy = 0;
};

// The pieces of a frame that tests replace.
struct FrameHooks {
    // The click on the hero's own guarded location: the battle with its
    // garrison (the autosave written), or none.
    std::function<std::optional<Screen>(rules::game::Game&, session::Keeper*)> battle;
    // Milliseconds of real time, read by the tick's budget.
    std::function<double()> real_ms;
    // Draws the scene for the camera; none: the world scene.
    std::function<void(const Camera&)> scene;
    // Writes a play-log line; none: the play log itself.
    std::function<void(std::string_view label, std::string_view text)> play;
    // Runs just before the game bar is drawn, at the bar's scale.
    std::function<void()> bar_drawn;
};

// The arguments of one frame; what the app owns, by reference.
struct MapFrame {
    rules::game::Game& game;
    const assets::Assets* assets = nullptr;
    MapView& view;
    std::optional<std::string>& notice;
    std::deque<dialog::Dialog>& dialogs;
    session::Keeper* keeper = nullptr;
    FrameHooks hooks;
};

// The tick's budget: real time a tick may take in a frame.
inline constexpr double TICK_BUDGET_MS = 8.0;
// The longest frame time one tick lets pass (seconds).
inline constexpr double TICK_CAP_S = 0.1;
inline constexpr std::size_t MAX_CLASH_PINGS = 4;

// The tick's budget test: true while less than TICK_BUDGET_MS of `real_ms`
// have passed since the test was made.
std::function<bool()> tick_budget(std::function<double()> real_ms);

// The tilted view turns by itself toward the hero's heading: the automatic
// turn is on, the view is tilted with the first-person camera, and not at
// the hero's eyes.
bool auto_turn_on();

// The compass button: in the tilted view while the target or the shown yaw
// is off north, the first free place beside or above the game bar and clear
// of the open minimap (and, given the game, its army list); none when no
// place is free. The pointer over it is over the interface.
std::optional<gfx::Rect> compass_button(const MapView& view, const Camera& camera,
                                        const rules::game::Game* game = nullptr);

// The hero walks, waits or has an action pending: Space and a right click
// stop him, and that press does nothing else.
bool space_stops(const rules::game::Game& game);

// One frame of the world map; the next screen, none while the map stays.
std::optional<Screen> world_frame(MapFrame frame);

// The transient window state (hover, drag, cursor, the centring glide) and
// LAST_CAM; never the shows, the opening show or the building to return to.
void reset_transient(MapView& view);
// The state of one game: the shows as `forget_shows` drops them, glides,
// toasts, pings and the zoom.
void reset_game(MapView& view);

}  // namespace ui::world_view
