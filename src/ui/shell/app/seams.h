// What the app shell asks of the subsystems that build on it: one small
// interface per subsystem, whose defaults do nothing and answer none or
// false. Each subsystem replaces its default when it lands (`Seams`).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "rules/game/game.h"
#include "rules/save/format.h"
#include "ui/audio/choices.h"
#include "ui/core/dialog.h"
#include "ui/core/frame_context.h"
#include "ui/core/map_repair.h"
#include "ui/core/screen.h"

namespace ui {

class App;
class Host;
struct FrameContext;

namespace seams {

// Every interface has `present`: false for the do-nothing default, so the
// screens whose subsystem is missing draw as empty entries.

// 20: what the other subsystems still ask of the world map (the map itself
// is ui/map/screen/).
struct WorldMap {
    virtual ~WorldMap() = default;
    virtual void open_around_hero(App&) {}
    // Resets the transient window state and forgets LAST_CAM's camera.
    virtual void reset_transient(App&) {}
    // Forgets what the view kept of the game before (a load, the next map
    // after a victory) and LAST_CAM's camera.
    virtual void reset_game(App&) {}
    virtual bool building_pending(const App&) { return false; }
    // The performance test's pans: the leftmost and rightmost view centre x
    // along the map's middle row at the view's zoom, the row's y and the
    // view's width in map units; and the view moved to the centre nearest a
    // point. None and nothing here.
    virtual std::optional<std::array<float, 4>> pan_path(App&) { return std::nullopt; }
    virtual void pan_look(App&, float /*x*/, float /*y*/) {}
    // The world map behind a building window with the game bar: lit (a
    // village) or frozen; the screen a bar button asks for.
    virtual std::optional<Screen> window_backdrop(App&, bool /*lit*/) { return std::nullopt; }
};

}  // namespace seams

struct Seams {
    std::unique_ptr<seams::WorldMap> world_map = std::make_unique<seams::WorldMap>();
};

// The seams of this program: each subsystem registers its implementation
// here when it lands.
Seams program_seams();

}  // namespace ui
