// The building window: a town, castle, village or harbour the hero stands
// in. Each frame it lets the scenario's events run, picks one of three
// windows (the harbour, the village, or the general window with its tab
// column and pane), shows the message line under it and decides whether it
// stays. Every action is a recorded rules input; the view (ui/core/
// building_view.h) keeps only what is on screen.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "rules/economy/town.h"
#include "rules/game/game.h"
#include "runtime/local.h"
#include "ui/core/building_view.h"
#include "ui/core/dialog.h"
#include "ui/core/screen.h"

namespace ui::assets {
class Assets;
}

namespace ui::building_view {

// Set by the market's search field in a frame in which it holds the
// keyboard; read and cleared by the frame's close check.
inline constinit local::Local<bool> FILTER_KEYS{[] { return false; }};

// What the window asks of the world map behind it.
struct MapSide {
    virtual ~MapSide() = default;
    // The world map behind the window with the game bar: lit (a village) or
    // frozen at the window scale 0; the screen a bar button asks for.
    virtual std::optional<Screen> backdrop(bool lit) = 0;
    // The world map's answer of the game's events: their dialogs, notices
    // and the screen they ask for.
    virtual std::optional<Screen> handle_events(std::vector<rules::game::Event> events) = 0;
    // A spell's effect shown on the map (a village's blessing or healing).
    virtual void spell_effect(std::uint32_t spell) = 0;
};

// One frame's inputs: the game, the message line and the dialog queue the
// app owns, the map behind, and the art the unit cards and items are drawn
// with (none: the unit card panes draw nothing, item placeholders are left
// out).
struct Frame {
    rules::game::Game& game;
    std::optional<std::string>& notice;
    std::deque<dialog::Dialog>& dialogs;
    MapSide& map;
    const assets::Assets* assets = nullptr;
};

// The tall phone layout: a touch display taller than wide.
bool tall_layout();
// The location the hero stands in; none outside one.
const rules::world::Location* location_here(const rules::game::Game& game);

// The view reset to a fresh state on `tab`; the tribute fields kept.
void switch_to(BuildingView& view, BuildingTab tab);
// The view a window opens with at the location: on the tab `window_at`
// gives; none when the location opens no window.
std::optional<BuildingView> new_view(const rules::game::Game& game, rules::game::LocationIndex at);
// An army screen result carries a copy of the view back to this window.
std::optional<Screen> with_back(std::optional<Screen> result, const BuildingView& view);

// The label of a tab (Exit for 8) in the language in force.
std::string tab_label(BuildingTab tab);

// The tab column's geometry with n tabs: the rectangle of tab i and Exit's.
struct TabColumn {
    gfx::Rect column;
    std::vector<gfx::Rect> tabs;
    gfx::Rect exit;
};
TabColumn tab_column(const gfx::Rect& window, std::size_t n, float k);

// The place the hero stands in opens the village window: it takes tribute
// and no offer waits (an offer asks its question over the map instead).
bool village_window_up(const rules::game::Game& game);

// One frame of the building screen; none keeps it, the world map closes it,
// any other screen replaces it.
std::optional<Screen> frame(Frame in, BuildingView& view);

}  // namespace ui::building_view
