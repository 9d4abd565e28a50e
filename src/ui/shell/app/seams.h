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

// 26: new game, saves and replay screens.
struct NewGame {
    virtual ~NewGame() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual std::optional<Screen> scenario_select(App&) { return std::nullopt; }
    virtual std::optional<Screen> tutorial_offer(App&) { return std::nullopt; }
    virtual std::optional<Screen> class_select(App&, screens::ClassSelect&) { return std::nullopt; }
    virtual std::optional<Screen> load(App&, screens::Load&) { return std::nullopt; }
    virtual bool tutorial_offered(App&) { return false; }
    virtual bool saves_move_busy() { return false; }
    // The save-folder move's window: open, and drawn.
    virtual bool saves_move_open() { return false; }
    virtual void saves_move_modal(App&) {}
    // The exit dialog: -1 dismissed, 0 to 6 a choice, none: nothing chosen.
    virtual std::optional<int> exit_dialog(App&, screens::Menu&, std::string_view /*title*/,
                                           std::string_view /*warning*/) {
        return std::nullopt;
    }
    // A Watch screen that returns to `back` (moved into it), or the error
    // with `back` left as it was.
    virtual base::Result<Screen, std::string> open_record(App&, std::unique_ptr<Screen>& back) {
        (void)back;
        return base::err(std::string("no replay viewer in this build"));
    }
    // Loads a save into the app; a failure leaves `load_error`.
    virtual void load_game(App&, const std::string&) {}
    virtual void restart_battle(App&, BattleStart) {}
    // The next custom battle round's screen.
    virtual std::optional<Screen> custom_round(App&) { return std::nullopt; }
    // A new game on the built-in content for a restart; none when it cannot start.
    // (the old game's experimental-rules choice and hero name).
    virtual std::optional<rules::game::Game> start_with_rules(App&, const rules::game::Game&) {
        return std::nullopt;
    }
    // Story end: 1 victory, 2 defeat, 0 none.
    virtual std::uint8_t story_end(const App&) { return 0; }
    virtual std::optional<Screen> victory_end(App&) { return Screen(screens::Victory{}); }
    // A won game finished from the summary.
    virtual std::optional<Screen> finish_victory(App&) { return Screen(screens::Victory{}); }
    virtual std::optional<Screen> defeat_end(App&) { return std::nullopt; }
    virtual void watch_frame(App&, screens::Watch&, float) {}
    virtual std::optional<Screen> victory(App&) { return std::nullopt; }
    virtual std::optional<Screen> authors(App&, screens::Authors&) { return std::nullopt; }
    virtual std::optional<Screen> save(App&, screens::Save&) { return std::nullopt; }
    // The summary leaves its answer in the frame context.
    virtual void summary(App&, FrameContext&) {}
    // The battle screen of the pending contact (autosave written).
    virtual std::optional<Screen> battle(App&) { return std::nullopt; }
    // Ends the custom session's round while its battle is not on screen.
    virtual void end_round(App&) {}
    // 0 a round, 1 (any odd) back, 2 stay.
    virtual std::uint8_t custom_setup(App&) { return 2; }
    // Staging: the missing-mod box of a sample save (its file name and load
    // error) with the offer "confirm", "downloadable", "installed",
    // "installed-long" or none.
    virtual void stage_lacking(App&, const std::string& /*file*/,
                               const rules::save::SaveError& /*error*/,
                               std::string_view /*offer*/) {}
    // Staging: a mod switch under way, without a status text.
    virtual void stage_mod_busy(App&) {}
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
    std::unique_ptr<seams::NewGame> new_game = std::make_unique<seams::NewGame>();
    std::unique_ptr<seams::Hub> hub = std::make_unique<seams::Hub>();
    std::unique_ptr<seams::Services> services = std::make_unique<seams::Services>();
    std::unique_ptr<seams::Editor> editor = std::make_unique<seams::Editor>();
    std::unique_ptr<seams::Imports> imports = std::make_unique<seams::Imports>();
};

// The seams of this program: each subsystem registers its implementation
// here when it lands.
Seams program_seams();

}  // namespace ui
