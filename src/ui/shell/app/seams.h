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

// 34: the mod hub.
struct Hub {
    virtual ~Hub() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual void frame(App&, screens::Hub&) {}
    virtual screens::Hub open(bool on_mods) {
        screens::Hub h;
        h.on_mods = on_mods;
        return h;
    }
    virtual void reload_maps(App&) {}
    // The mods of the hub folder's store, and the active one.
    virtual std::vector<std::pair<std::string, std::string>> installed_mods(
        const std::filesystem::path&) {
        return {};
    }
    virtual std::optional<std::string> active_mod(const std::filesystem::path&) {
        return std::nullopt;
    }
    // The map check of the folder, run once on the "hub-maps" worker; none:
    // no check. It owns what it needs and never touches the app.
    virtual std::function<MapRepair()> map_check(const std::filesystem::path&) { return {}; }
    // The main menu's seasonal look step.
    virtual void holiday_step(App&) {}
    // The seasonal files' tick, told whether an install is present and a
    // game import is busy.
    virtual void holiday_files_tick(App&, bool /*install*/, bool /*import_busy*/) {}
    // Staging: the hub screen on the tab (clamped), with the pick and the
    // search text.
    virtual Screen stage(App&, std::uint64_t /*tab*/, std::optional<std::string> /*pick*/,
                         std::optional<std::string> /*search*/) {
        return Screen(screens::Hub{});
    }
};

// 33, 36, 37: the update window, cloud and telemetry windows, analytics.
struct Services {
    virtual ~Services() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual void analytics_frame(App&) {}
    // The promotion's sync.
    virtual void ads_tick(App&) {}
    virtual void update_poll(App&) {}
    // Whether the update window is up this frame, and its drawing.
    virtual bool update_window_up(App&) { return false; }
    virtual void update_window(App&) {}
    // The telemetry consent and cloud windows, and whether one is up this
    // frame (the screen below then takes no input).
    virtual void modals(App&) {}
    virtual bool modals_up(App&) { return false; }
    // Staging: the update offer with sample notes.
    virtual void stage_offer(App&) {}
};

// 14: the map and game imports of the older game's install.
struct Imports {
    virtual ~Imports() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    // One frame of the imports: maps written go to `App::maps_written`, a
    // landed game to `App::reload_install`.
    virtual void tick(App&) {}
    // Whether an import's window or job holds the screen.
    virtual bool holds_screen() { return false; }
    // The import windows over the screen.
    virtual void windows(App&) {}
};

// 39: the map editor.
struct Editor {
    virtual ~Editor() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    struct Answer {
        enum class Kind : std::uint8_t { Stay, Close, TestPlay } kind = Kind::Stay;
        std::optional<rules::game::Game> game;  // a test play's game
    };
    virtual bool create(App&) { return true; }
    virtual Answer frame(App&) { return {}; }
    // The warning window; true when it closed.
    virtual bool notice_window(App&, std::string_view, std::string_view) { return false; }
    // Staging: the map file open in the editor, with a search run.
    virtual void open_for_snapshot(App&, const std::filesystem::path&,
                                   std::optional<std::string> /*search*/) {}
};

}  // namespace seams

struct Seams {
    std::unique_ptr<seams::WorldMap> world_map = std::make_unique<seams::WorldMap>();
    std::unique_ptr<seams::Hub> hub = std::make_unique<seams::Hub>();
    std::unique_ptr<seams::Services> services = std::make_unique<seams::Services>();
    std::unique_ptr<seams::Editor> editor = std::make_unique<seams::Editor>();
    std::unique_ptr<seams::Imports> imports = std::make_unique<seams::Imports>();
};

// The seams of this program: each subsystem registers its implementation
// here when it lands.
Seams program_seams();

}  // namespace ui
